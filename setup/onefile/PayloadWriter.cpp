/*
 * Builds the finished program in memory from a stub and a list of files, and reads or sets the
 * time stamp in its header. The stub goes through the same readImage and readTrailer the reader
 * uses, and names through the same validName, so both sides share one set of rules. Every refusal
 * is a thrown std::runtime_error, raised before the output is assembled.
 */
#include "setup/onefile/PayloadWriter.h"

#include "setup/onefile/Inflate.h"
#include "setup/onefile/Payload.h"

#include <algorithm>
#include <stdexcept>

namespace onefile {
namespace {

void put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(Bytes& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

Image imageOf(const Bytes& program) {
    Image image;
    const Damage d = readImage(program.data(), std::min(program.size(), kHeadSize), program.size(), &image);
    if (d != Damage::None) throw std::runtime_error(std::string("not a usable Windows program: ") + damageText(d));
    return image;
}

}  // namespace

Bytes appendPayload(const Bytes& stub, const std::vector<CarriedFile>& files) {
    const Image image = imageOf(stub);
    if (image.signedFile) throw std::runtime_error("the one-file program as built is signed already");
    Layout carried;
    const std::size_t tail = static_cast<std::size_t>(std::min<std::uint64_t>(kTailSize, image.end));
    // Anything but NoPayload is refused, so a stub with a damaged trailer counts as carrying files
    // too.
    if (readTrailer(stub.data() + image.end - tail, tail, image, &carried) != Damage::NoPayload)
        throw std::runtime_error("the one-file program as built carries files already");
    if (files.size() > kMaxFiles) throw std::runtime_error("too many files for one program");
    Bytes dir;
    std::uint64_t dataSize = 0;
    for (const CarriedFile& f : files) {
        if (!validName(f.name.data(), f.name.size()))
            throw std::runtime_error("\"" + f.name + "\" cannot be carried as a file name");
        // An empty deflated means stored, which is also how an empty file is carried, with size 0.
        const Bytes& carried = f.deflated.empty() ? f.data : f.deflated;
        dataSize += carried.size();
        // Tested per file while the sum is 64 bits wide. The unpacked size has its own test
        // because it is written as a u32 even when the deflated bytes are carried.
        if (dataSize > kMaxCarried || f.data.size() > kMaxCarried)
            throw std::runtime_error("the distribution is larger than 2 GiB");
        if (!f.deflated.empty()) {
            // Unpacks the stream with the program's own inflater and compares, so a bad stream
            // stops the build instead of an installation.
            Bytes back(f.data.size());
            if (f.data.size() > kMaxDeflated ||
                !inflateRaw(f.deflated.data(), f.deflated.size(), back.data(), back.size()) || back != f.data)
                throw std::runtime_error("\"" + f.name + "\" cannot be carried deflated");
        }
        // Field order and widths must match DirectoryReader::next: 4 + 4 + 4 + 1 + 2 bytes make
        // kEntryHead.
        put32(dir, static_cast<std::uint32_t>(carried.size()));
        put32(dir, crc32(0, carried.data(), carried.size()));
        put32(dir, static_cast<std::uint32_t>(f.data.size()));
        dir.push_back(f.deflated.empty() ? kStored : kDeflated);
        put16(dir, static_cast<std::uint32_t>(f.name.size()));
        dir.insert(dir.end(), f.name.begin(), f.name.end());
    }
    if (dataSize + dir.size() > kMaxCarried) throw std::runtime_error("the distribution is larger than 2 GiB");
    Bytes out = stub;
    out.reserve(stub.size() + dataSize + dir.size() + kTrailerSize + 8);
    // Same order as the directory, because the reader finds each file by adding up the sizes
    // before it.
    for (const CarriedFile& f : files) {
        const Bytes& carried = f.deflated.empty() ? f.data : f.deflated;
        out.insert(out.end(), carried.begin(), carried.end());
    }
    out.insert(out.end(), dir.begin(), dir.end());
    // With 1003 bytes so far, 1003 + 32 leaves 3 over a multiple of 8, so pad is 5 and the file
    // ends at 1040. The outer remainder turns 8 into 0.
    const std::uint32_t pad = static_cast<std::uint32_t>((8 - (out.size() + kTrailerSize) % 8) % 8);
    out.insert(out.end(), pad, 0);
    Bytes trailer;
    put32(trailer, static_cast<std::uint32_t>(dataSize));
    put32(trailer, static_cast<std::uint32_t>(dir.size()));
    put32(trailer, static_cast<std::uint32_t>(files.size()));
    put32(trailer, pad);
    put32(trailer, crc32(0, dir.data(), dir.size()));
    // Must stand after the five fields and before the magic: the CRC is taken over the 20 bytes
    // present at this point.
    put32(trailer, crc32(0, trailer.data(), trailer.size()));
    trailer.insert(trailer.end(), kMagic, kMagic + sizeof kMagic);
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

std::uint32_t timeStamp(const Bytes& program) {
    const std::uint8_t* p = program.data() + imageOf(program).stampOffset;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// None of the payload's CRCs covers the header, so the stamp can also be changed after
// appendPayload.
void setTimeStamp(Bytes& program, std::uint32_t stamp) {
    std::uint8_t* p = program.data() + imageOf(program).stampOffset;
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(stamp >> (8 * i));
}

}  // namespace onefile
