#pragma once

#include <QString>

// Whether a window can be shown to the user: a real display, not the offscreen or minimal
// platforms that tests and headless runs use.
bool canShowWindows();

// Tells the user in a small window why the program will not start, and returns once they have
// closed it.
void showStartRefusal(const QString& problem);
