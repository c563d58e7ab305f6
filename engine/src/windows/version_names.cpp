/*
 * Reads the company and product strings from the running executable's version resource. It finds
 * the program's path, loads the whole version block, takes the first language and code page in the
 * translation table, and looks up both names in that string table. Any failed step yields empty
 * names.
 */
#include "version_names.h"

#include <windows.h>

#include <cwchar>
#include <vector>

namespace engine {
namespace {

struct Translation {
    WORD language;
    WORD codePage;
};

std::wstring stringValue(const std::vector<char>& block, const Translation& translation, const wchar_t* name)
{
    wchar_t path[64];
    // The sub-block key is the language and code page as eight hex digits: language 0x0409 with
    // code page 0x04b0 gives 040904b0.
    std::swprintf(path, 64, L"\\StringFileInfo\\%04x%04x\\%ls", translation.language, translation.codePage, name);
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path, &value, &length) || !value || length == 0)
        return {};
    // The length counts the closing null.
    return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

} // namespace

VersionNames programVersionNames()
{
    wchar_t program[MAX_PATH];
    const DWORD pathLength = GetModuleFileNameW(nullptr, program, MAX_PATH);
    if (pathLength == 0 || pathLength == MAX_PATH)
        return {};
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program, &ignored);
    if (size == 0)
        return {};
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(program, 0, size, block.data()))
        return {};
    void* translations = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &translations, &length) ||
        length < sizeof(Translation))
        return {};
    const Translation first = *static_cast<const Translation*>(translations);
    return {stringValue(block, first, L"CompanyName"), stringValue(block, first, L"ProductName")};
}

} // namespace engine
