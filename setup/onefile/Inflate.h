#pragma once
// Raw deflate (RFC 1951) decoding for the one-file program, which carries the
// programs of a distribution deflated. Small rather than fast: the programs are
// a few hundred KiB; the archives travel as they are. No windows.h, no
// allocation, every read and write bounds-checked.
#include <cstddef>
#include <cstdint>

namespace onefile {

// True when `in` is one complete deflate stream that gives exactly `outSize`
// bytes, written to `out`; false for anything else (damaged, short, longer).
bool inflateRaw(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize);

}  // namespace onefile
