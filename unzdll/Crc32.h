#pragma once
// CRC-32 as zip uses it (zlib's crc32 convention: pass 0 to start).
#include <cstddef>
#include <cstdint>

namespace unz {

uint32_t crc32(uint32_t crc, const uint8_t* data, size_t n);

// Whether the system saves the SSE registers, so that the folding path may
// run where the processor has it. Windows 95 and NT 4.0 do not: there the
// processor faults on the first SSE instruction, also on a modern one (as
// in a virtual machine). On by default; the Windows library asks the system.
void allowVectorCrc(bool allowed);

}  // namespace unz
