#pragma once

#include <string>

namespace engine {

// With BREVLO_ENGINE_TRACE set, the engine reports what it did on the standard error, one
// "engine: ..." line each, for the tests that run the program from outside.
void trace(const std::string& line);

} // namespace engine
