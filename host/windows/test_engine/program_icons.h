#pragma once

// Records the images of the program's icon group 101 (size and bits per pixel of each).
void logProgramIcons();
