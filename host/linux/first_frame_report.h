#pragma once

class QQuickWindow;

// Prints "first-frame" on stdout once the window has shown its first frame, for the start-up
// benchmark that waits for that line.
void reportFirstFrame(QQuickWindow* window);
