#pragma once

// Watches the creation of the host's top-level window from the start of the process: it
// remembers the window's class and, with BREVLO_TEST_ENGINE_REFUSE_WINDOW set, makes the
// system refuse the window. When the process ends it records whether the class is still
// registered ("host window class registered at exit").

// Whether the host's window class is registered now; false before any host window was made.
bool hostWindowClassRegistered();
