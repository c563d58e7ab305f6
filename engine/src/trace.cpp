/*
 * Prints a tagged line to standard error only when the trace variable is non-empty.
 */
#include "trace.h"

#include <QtGlobal>

#include <cstdio>

namespace engine {

void trace(const std::string& line)
{
    if (!qEnvironmentVariableIsEmpty("BREVLO_ENGINE_TRACE"))
        std::fprintf(stderr, "engine: %s\n", line.c_str());
}

} // namespace engine
