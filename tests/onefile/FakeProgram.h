// Tests of what a one-file program carries: a minimal Windows program image to
// carry it, and the reading the program does, as one call.
#pragma once

#include "setup/onefile/Inflate.h"
#include "setup/onefile/Payload.h"
#include "setup/onefile/PayloadWriter.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>
#include <cstring>

namespace onefile::test {

using Damage = onefile::Damage;

inline void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A minimal PE32 (or PE32+) image: headers in 0x200 bytes, one section of 0x200.
inline Bytes fakeProgram(bool plus = false) {
    Bytes b(0x400, 0);
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, 0x3C, 0x40);
    std::memcpy(&b[0x40], "PE\0\0", 4);
    put16(b, 0x44, plus ? 0x8664 : 0x14C);
    put16(b, 0x46, 1);           // sections
    put32(b, 0x48, 0x5F000000);  // time stamp
    const std::uint32_t optSize = plus ? 240 : 224;
    put16(b, 0x54, optSize);
    const std::size_t opt = 0x58;
    put16(b, opt, plus ? 0x20B : 0x10B);
    put32(b, opt + 60, 0x200);              // SizeOfHeaders
    put32(b, opt + (plus ? 108 : 92), 16);  // NumberOfRvaAndSizes
    const std::size_t section = opt + optSize;
    std::memcpy(&b[section], ".text\0\0\0", 8);
    put32(b, section + 16, 0x200);  // SizeOfRawData
    put32(b, section + 20, 0x200);  // PointerToRawData
    for (std::size_t i = 0x200; i < 0x400; ++i) b[i] = static_cast<std::uint8_t>(i * 7);
    return b;
}

struct Read {
    Damage damage = Damage::None;
    std::vector<std::pair<std::string, Bytes>> files;
};

// What the one-file program does: headers, trailer, directory, every file's CRC.
inline Read readBack(const Bytes& p) {
    Read r;
    onefile::Image image;
    onefile::Layout layout;
    if ((r.damage = onefile::readImage(p.data(), std::min(p.size(), onefile::kHeadSize), p.size(), &image)) !=
        Damage::None)
        return r;
    const std::size_t tail = static_cast<std::size_t>(std::min<std::uint64_t>(onefile::kTailSize, image.end));
    if ((r.damage = onefile::readTrailer(p.data() + image.end - tail, tail, image, &layout)) != Damage::None) return r;
    if ((r.damage = onefile::DirectoryReader::check(p.data() + layout.dirStart, layout)) != Damage::None) return r;
    onefile::DirectoryReader dir(p.data() + layout.dirStart, layout);
    onefile::Entry e;
    while (dir.next(&e)) {
        if (onefile::crc32(0, p.data() + e.offset, e.size) != e.crc) {
            r.damage = Damage::BadData;
            return r;
        }
        Bytes data(p.begin() + e.offset, p.begin() + e.offset + e.size);
        if (e.method == onefile::kDeflated) {
            Bytes unpacked(e.unpackedSize);
            if (!onefile::inflateRaw(data.data(), data.size(), unpacked.data(), unpacked.size())) {
                r.damage = Damage::BadData;
                return r;
            }
            data = unpacked;
        }
        r.files.push_back({std::string(e.name, e.nameSize), data});
    }
    r.damage = dir.damage();
    return r;
}

}  // namespace onefile::test
