/*
 * Opens a new console, points stdout and stderr at it, falling back to descriptor duplication,
 * then resyncs the C++ and engine streams.
 */
#include "debug_console.h"

#include <engine/view_controller.h>

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

void AttachDebugConsole()
{
    if (!AllocConsole())
        return;
    if (!std::freopen("CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (!std::freopen("CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    engine::resyncOutputStreams();
}
