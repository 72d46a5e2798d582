#pragma once
// The distribution a one-file setup program carries after its own image:
//
//   [PE image][file data ...][directory][zeros][trailer]   then, once signed, the certificate table
//
// directory: per file u32 size as carried, u32 CRC-32 of the carried bytes,
//   u32 size once unpacked, u8 method (0 stored, 8 raw deflate), u16 name
//   length, the name (ANSI, "/" between folders); the files' data lie in the
//   same order.
// trailer (kTrailerSize bytes): u32 data size, u32 directory size, u32 file count,
//   u32 zeros before the trailer, u32 CRC-32 of the directory, u32 CRC-32 of these
//   first 20 bytes, then kMagic.
// Numbers little-endian. The writer pads the whole file to a multiple of 8 bytes so
// that a signing tool appends its certificate table right after the trailer; a
// reader also accepts up to 7 zeros a tool may put between them. mksaver writes it,
// the one-file program reads it. No windows.h and no allocation: the reader is
// bounds-checked on bytes that may have been damaged on the way.
#include <cstddef>
#include <cstdint>

namespace onefile {

constexpr std::size_t kTrailerSize = 32;
constexpr char kMagic[8] = {'S', 'K', 'o', 'n', 'e', 'f', 'i', 'l'};
constexpr std::size_t kEntryHead = 15;  // size, CRC, unpacked size, method, name length
constexpr std::uint8_t kStored = 0, kDeflated = 8;
constexpr std::uint32_t kMaxDeflated = 64u << 20;     // unpacked in memory
constexpr std::size_t kHeadSize = 4096;               // bytes of the PE headers the reader looks at
constexpr std::size_t kTailSize = kTrailerSize + 14;  // the trailer, our zeros and a signing tool's
constexpr std::uint32_t kMaxCarried = 0x7FFFFF00u;    // data plus directory
constexpr std::uint32_t kMaxFiles = 65535;
constexpr std::size_t kMaxName = 200;

// CRC-32 as zip uses it, continued from `crc` (0 to start).
std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t size);

enum class Damage { None, NotProgram, BadSignatureTable, NoPayload, BadTrailer, BadDirectory, BadName, BadData };

// Words for a damage, for messages.
const char* damageText(Damage d);

// Where the carried bytes may lie: after the image's sections, and before the
// certificate table when the file is signed (else before its end).
struct Image {
    std::uint32_t imageEnd = 0;     // end of the headers and the sections' raw data
    std::uint32_t end = 0;          // end of the carried bytes
    std::uint32_t stampOffset = 0;  // file offset of the COFF header's time stamp
    bool signedFile = false;
};
// `head`: the first bytes of the file (up to kHeadSize). A file of 4 GiB or
// more is no program of ours.
Damage readImage(const std::uint8_t* head, std::size_t headSize, std::uint64_t fileSize, Image* out);

struct Layout {
    std::uint32_t dataStart = 0, dirStart = 0;
    std::uint32_t dataSize = 0, dirSize = 0, count = 0, dirCrc = 0;
};
// `tail`: the min(kTailSize, image.end) bytes that end at image.end.
Damage readTrailer(const std::uint8_t* tail, std::size_t tailSize, const Image& image, Layout* out);

struct Entry {
    const char* name = nullptr;  // not terminated
    std::size_t nameSize = 0;
    std::uint32_t size = 0, crc = 0;  // as carried
    std::uint32_t unpackedSize = 0;
    std::uint8_t method = kStored;
    std::uint32_t offset = 0;  // of the data, in the file
};

// Walks a directory of layout.dirSize bytes. Damage::None after the last entry
// once every entry was good and the sizes add up; check() walks it all first.
class DirectoryReader {
public:
    DirectoryReader(const std::uint8_t* dir, const Layout& layout) : dir_(dir), layout_(layout) {}
    // False at the end or at damage (damage() tells which).
    bool next(Entry* e);
    Damage damage() const { return damage_; }
    // CRC of the directory and every entry.
    static Damage check(const std::uint8_t* dir, const Layout& layout);

private:
    const std::uint8_t* dir_;
    Layout layout_;
    std::uint32_t pos_ = 0;
    std::uint32_t seen_ = 0;
    std::uint32_t dataUsed_ = 0;
    Damage damage_ = Damage::None;
};

// A relative path of plain Windows names below the unpacking folder: "/" between
// parts, no empty part, no "." or "..", no device name, no character Windows
// refuses or strips (control characters, \ : * ? " < > |, a trailing dot or blank).
bool validName(const char* name, std::size_t size);

}  // namespace onefile
