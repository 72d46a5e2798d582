#pragma once
// DOS date and time stamps on one scale that holds every file time.
#include <cstdint>

namespace unz {

// Ticks of 100 ns since 1601-01-01 00:00, local wall-clock time: the scale
// of a FILETIME, which outlives the DOS stamp's 1980-2107.
using WallTicks = uint64_t;

// The stamp (date << 16 | time) on that scale; 0 when it names no valid
// date or time, which orders it before every real time.
WallTicks wallTicksOfDosStamp(uint32_t stamp);

}  // namespace unz
