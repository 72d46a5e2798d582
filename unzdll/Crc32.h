#pragma once
// CRC-32 as zip uses it (zlib's crc32 convention: pass 0 to start).
#include <cstddef>
#include <cstdint>

namespace unz {

uint32_t crc32(uint32_t crc, const uint8_t* data, size_t n);

}  // namespace unz
