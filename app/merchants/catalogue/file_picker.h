#pragma once

#include <file_selection/file_selector.h>

// The file picker the host published, or the one a test put in its place; null when neither.
file_selection::FileSelector* filePicker();
// Replaces the host's picker until called again with null.
void installFilePicker(file_selection::FileSelector* picker);
