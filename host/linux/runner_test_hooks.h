#pragma once

class EngineWindow;

// Lets tests and the screenshot tool drive the runner without a person:
// BREVLO_RUNNER_CLOSE_AFTER_MS closes the window that long after it is shown;
// BREVLO_RUNNER_SCREENSHOT=<file.png> saves the view's picture there, then closes;
// BREVLO_RUNNER_REPORT_FIRST_FRAME prints "first-frame" when the view shows its first frame;
// BREVLO_RUNNER_SIGN_IN signs a user in through the screens (see runner_sign_in.h).
void installRunnerTestHooks(EngineWindow& window);
