#pragma once

namespace engine {

// Windows: the effective DPI of a monitor (an HMONITOR), 96 when the system cannot say.
unsigned dpiForMonitor(void* monitor);

} // namespace engine
