/*
 * Loads icon group 101 from the program's own resources and logs each image as width@bits, or
 * "icon group missing" when the resource is absent. The packed structs are laid over the resource
 * bytes directly.
 */
#include "program_icons.h"

#include "test_log.h"

#include <windows.h>

namespace {

#pragma pack(push, 2)
// Packing to 2 matches the resource layout: a 6-byte header followed by 14-byte entries.
struct IconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
struct IconGroupEntry {
    BYTE width; // 0 means 256
    BYTE height;
    BYTE colorCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

} // namespace

void logProgramIcons()
{
    HMODULE program = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    HGLOBAL loaded = found ? LoadResource(program, found) : nullptr;
    const auto* header = loaded ? static_cast<const IconGroupHeader*>(LockResource(loaded)) : nullptr;
    if (!header) {
        testLog("icon group missing");
        return;
    }
    // The entries start directly after the header, one per count.
    const auto* entries = reinterpret_cast<const IconGroupEntry*>(header + 1);
    std::string images;
    for (WORD i = 0; i < header->count; ++i) {
        // A width byte of 0 stands for 256. Entries of 16 and 0 at 32 bits log "icon group 16@32
        // 256@32".
        const int width = entries[i].width == 0 ? 256 : entries[i].width;
        images += ' ' + std::to_string(width) + '@' + std::to_string(entries[i].bitCount);
    }
    testLog("icon group" + images);
}
