#pragma once

namespace engine {

// The host on Windows makes no Qt application object: the engine makes one on first start.
void ensureQtApplication();

} // namespace engine
