#pragma once
// The time the terminal's waits are measured in: milliseconds of the
// monotonic clock, which a change of the wall clock does not move.

#include <cstdint>

// Async-signal-safe (clock_gettime only), so the restoring signal handlers
// bound their writes with it too.
std::int64_t monotonicMs();
