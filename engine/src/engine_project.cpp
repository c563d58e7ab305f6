/*
 * Builds an EngineProject by joining the data folder with fixed file names; the entry name,
 * arguments and settings keep their defaults.
 */
#include "engine/engine_project.h"

namespace engine {

EngineProject projectFromDataFolder(const std::wstring& dataFolder, wchar_t separator)
{
    EngineProject project;
    project.assetFolder = dataFolder + separator + L"assets";
    project.dataFile = dataFolder + separator + L"icudtl.dat";
    project.modulePath = dataFolder + separator + L"app.so";
    return project;
}

} // namespace engine
