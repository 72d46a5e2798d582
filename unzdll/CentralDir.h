#pragma once
// Reads an archive's central directory into a list of entries.
#include <cstdint>
#include <string>
#include <vector>
#include "base/zip/ByteSource.h"
#include "base/zip/ZipRecords.h"
#include "unzdll/UnzErrors.h"

namespace unz {

// The records and sources are the ones every zip reader here shares.
using namespace zipfmt;

struct ZipEntry {
    std::string name;  // stored name after code page conversion, slashes as stored
    std::string key;   // name for matching: "\" as "/", ASCII lower case
    std::string path;  // the name as the host's file calls take it, when it differs
    uint8_t madeBy = 0;
    uint8_t host = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint32_t localOffset = 0;
    uint32_t attributes = 0;  // external attributes
    bool zip64 = false;       // a size or offset needs more than 32 bits
    bool unfitName = false;   // a Unicode name this system's code page cannot hold

    // MS-DOS tools mark folders by their attribute alone.
    bool folderByAttribute() const { return (attributes & 0x10) && size == 0 && compressedSize == 0; }
    bool folder() const {
        return (!name.empty() && (name.back() == '/' || name.back() == '\\')) || folderByAttribute();
    }
    // Where the entry goes, "/" or "\\" between parts; a folder ends in one.
    std::string target() const {
        const std::string& p = path.empty() ? name : path;
        return folderByAttribute() && !p.empty() && p.back() != '/' && p.back() != '\\' ? p + '/' : p;
    }
    bool encrypted() const { return flags & kFlagEncrypted; }
    uint32_t dosStamp() const { return static_cast<uint32_t>(date) << 16 | time; }
};

// The host's conversions of names; a null member leaves names as stored.
struct Charsets {
    const uint8_t* oemToAnsi = nullptr;  // 256-byte table
    // A Unicode name (UTF-16) in the ANSI code page, best fit: the name the component lists.
    std::string (*listedName)(const uint16_t* name, size_t length) = nullptr;
    // Its name as the host's file calls take it, false when the system cannot
    // hold it (null: the name in UTF-8).
    bool (*unicodePath)(const uint16_t* name, size_t length, std::string& path) = nullptr;
    // The same for a name in the ANSI code page (null: taken as it is).
    std::string (*ansiPath)(const std::string& name) = nullptr;
};

// How stored names are turned into the names the component lists.
struct CodePage {
    uint16_t mode = 0;  // 0 auto, 1 none, 2 OEM
    const Charsets* charsets = nullptr;
};

struct CentralDir {
    std::vector<ZipEntry> entries;
    std::vector<uint32_t> byKey;  // entry indices ordered by key
    int64_t shift = 0;            // added to stored offsets (bytes in front of the archive)

    // Indices of the entries a given name matches, in directory order.
    std::vector<uint32_t> find(const std::string& name) const;
};

std::string matchKey(const std::string& name);

// Error::None, NotZip, Spanned, Zip64 or BadDirectory. The directory is
// walked through its stated size: a 16-bit count that wrapped (a multiple of
// 65,536 short) is taken from the walk, any other disagreement is refused.
Error readCentralDir(ByteSource& src, const CodePage& codePage, CentralDir& dir);

}  // namespace unz
