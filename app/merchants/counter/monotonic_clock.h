#pragma once

#include <QtGlobal>

// Microseconds on a clock that never goes back, for telling fast keys from slow ones.
qint64 monotonicMicros();
