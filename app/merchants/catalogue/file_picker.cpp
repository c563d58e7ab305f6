/*
 * Returns the picker given to installFilePicker while that object still lives; otherwise it looks
 * up the host's file-selection plugin on each call.
 */
#include "file_picker.h"

#include <engine/module_api.h>
#include <plugin_names.h>

#include <QPointer>

namespace {

QPointer<file_selection::FileSelector> g_installed;

} // namespace

file_selection::FileSelector* filePicker()
{
    if (g_installed)
        return g_installed;
    return engine::pluginService<file_selection::FileSelector>(plugin_names::kFileSelection);
}

void installFilePicker(file_selection::FileSelector* picker)
{
    g_installed = picker;
}
