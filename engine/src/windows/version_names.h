#pragma once

#include <string>

namespace engine {

// The company and product names of the running program's version block; they name the
// folder that holds the module's preferences. Empty when the program has no version block.
struct VersionNames {
    std::wstring company;
    std::wstring product;
};

VersionNames programVersionNames();

} // namespace engine
