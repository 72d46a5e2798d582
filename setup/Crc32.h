#pragma once
// CRC-32 as zip archives give it for each entry. No windows.h.
#include <cstddef>
#include <cstdint>

// Continues `crc` (0 to start) over `size` bytes.
uint32_t Crc32Update(uint32_t crc, const void* data, size_t size);
