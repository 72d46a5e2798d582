// Checking the CRC of every byte written costs as much as a third of the
// inflating itself, so on processors with carry-less multiply the bulk is
// folded 64 bytes at a time (the standard folding method for reflected
// CRC-32); the rest goes through zlib.
#include "unzdll/Crc32.h"
#include <zlib.h>
#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define UNZ_CLMUL 1
#endif

namespace unz {
namespace {

#ifdef UNZ_CLMUL

#define UNZ_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

// Macros rather than helpers: 32-bit builds pass no vectors between functions.
#define UNZ_FOLD(x, k) _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11))
#define UNZ_LOAD(q) _mm_loadu_si128(reinterpret_cast<const __m128i*>(q))

// crc is the bare register (no inversion); n is a multiple of 16, at least 64.
UNZ_CLMUL_TARGET uint32_t foldBlocks(uint32_t crc, const uint8_t* p, size_t n) {
    __m128i x1 = _mm_xor_si128(UNZ_LOAD(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = UNZ_LOAD(p + 16), x3 = UNZ_LOAD(p + 32), x4 = UNZ_LOAD(p + 48);
    p += 64;
    n -= 64;
    const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    for (; n >= 64; p += 64, n -= 64) {
        x1 = _mm_xor_si128(UNZ_FOLD(x1, k1k2), UNZ_LOAD(p));
        x2 = _mm_xor_si128(UNZ_FOLD(x2, k1k2), UNZ_LOAD(p + 16));
        x3 = _mm_xor_si128(UNZ_FOLD(x3, k1k2), UNZ_LOAD(p + 32));
        x4 = _mm_xor_si128(UNZ_FOLD(x4, k1k2), UNZ_LOAD(p + 48));
    }
    const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    x1 = _mm_xor_si128(UNZ_FOLD(x1, k3k4), x2);
    x1 = _mm_xor_si128(UNZ_FOLD(x1, k3k4), x3);
    x1 = _mm_xor_si128(UNZ_FOLD(x1, k3k4), x4);
    for (; n >= 16; p += 16, n -= 16) x1 = _mm_xor_si128(UNZ_FOLD(x1, k3k4), UNZ_LOAD(p));
    // 128 bits to 64, then to 32, then Barrett reduction.
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(k3k4, x1, 0x01), _mm_srli_si128(x1, 8));
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k5, 0x00), _mm_srli_si128(x1, 4));
    const __m128i poly = _mm_set_epi64x(0x1F7011641, 0x1DB710641);
    __m128i t = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x10), mask32);
    x1 = _mm_xor_si128(x1, _mm_clmulepi64_si128(t, poly, 0x00));
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

std::atomic<bool> vectorsAllowed{true};

// CPUID itself, not the compiler's processor model, which adds 5 KiB.
bool processorHasClmul() {
    static const bool have = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_PCLMUL) && (ecx & bit_SSE4_1);
    }();
    return have;
}

bool haveClmul() {
    return vectorsAllowed.load(std::memory_order_relaxed) && processorHasClmul();
}

#endif

uint32_t zlibCrc(uint32_t crc, const uint8_t* p, size_t n) {
    while (n > 0) {
        const uInt step = n > 0x40000000 ? 0x40000000 : static_cast<uInt>(n);
        crc = static_cast<uint32_t>(::crc32(crc, p, step));
        p += step;
        n -= step;
    }
    return crc;
}

}  // namespace

void allowVectorCrc(bool allowed) {
#ifdef UNZ_CLMUL
    vectorsAllowed.store(allowed, std::memory_order_relaxed);
#else
    (void)allowed;
#endif
}

uint32_t crc32(uint32_t crc, const uint8_t* p, size_t n) {
#ifdef UNZ_CLMUL
    if (n >= 64 && haveClmul()) {
        const size_t bulk = n & ~static_cast<size_t>(15);
        crc = ~foldBlocks(~crc, p, bulk);
        p += bulk;
        n -= bulk;
    }
#endif
    return zlibCrc(crc, p, n);
}

}  // namespace unz
