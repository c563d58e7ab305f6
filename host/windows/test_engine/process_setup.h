#pragma once

// Records how the system set the process up: the DPI awareness that the program's manifest
// declares ("manifest dpi awareness") and whether the process has a console ("console
// attached"). On a console it writes a line there, as the engine's own output would be.
void logProcessSetup();
