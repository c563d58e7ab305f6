#pragma once

#include <array>
#include <string>
#include <vector>

namespace engine {

// Start data that the host hands to the engine. Relative paths are resolved
// by the engine against the program's own folder.
struct EngineProject {
    std::wstring assetFolder;
    std::wstring dataFile;
    std::wstring modulePath;
    std::string entryName; // empty: the module's default entry, "main"
    std::vector<std::string> entryArguments; // UTF-8
    std::array<int, 5> settings{}; // all zero: the engine's defaults
};

// The project for a module laid out in `dataFolder` the way this engine expects it.
EngineProject projectFromDataFolder(const std::wstring& dataFolder, wchar_t separator);

} // namespace engine
