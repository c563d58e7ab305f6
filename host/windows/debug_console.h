#pragma once

// Gives a program started under a debugger a console of its own and points the standard
// streams, the runtime's and the engine's, at it. Silent when that fails.
void AttachDebugConsole();
