#include "setup/Crc32.h"

// The table is built on first use: 1 KiB of data instead of code.
static const uint32_t* table() {
    static uint32_t t[256];
    static bool built = false;
    if (!built) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        built = true;
    }
    return t;
}

uint32_t Crc32Update(uint32_t crc, const void* data, size_t size) {
    const uint32_t* t = table();
    const unsigned char* p = static_cast<const unsigned char*>(data);
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = t[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
