#pragma once
// Reads an archive's central directory into a list of entries.
#include <cstdint>
#include <string>
#include <vector>
#include "unzdll/ByteSource.h"
#include "unzdll/UnzErrors.h"
#include "unzdll/ZipFormat.h"

namespace unz {

struct ZipEntry {
    std::string name;  // stored name after code page conversion, slashes as stored
    std::string key;   // name for matching: "\" as "/", ASCII lower case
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
    bool zip64 = false;  // a size or offset lives in a Zip64 extra field

    bool folder() const { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }
    bool encrypted() const { return flags & kFlagEncrypted; }
    uint32_t dosStamp() const { return static_cast<uint32_t>(date) << 16 | time; }
};

// How stored names are turned into the names the component lists.
struct CodePage {
    uint16_t mode = 0;                   // 0 auto, 1 none, 2 OEM
    const uint8_t* oemToAnsi = nullptr;  // 256-byte table; null leaves bytes alone
};

struct CentralDir {
    std::vector<ZipEntry> entries;
    std::vector<uint32_t> byKey;  // entry indices ordered by key
    int64_t shift = 0;            // added to stored offsets (bytes in front of the archive)

    // Indices of the entries a given name matches, in directory order.
    std::vector<uint32_t> find(const std::string& name) const;
};

std::string matchKey(const std::string& name);

// Error::None, NotZip, Spanned, Zip64 or BadDirectory.
Error readCentralDir(ByteSource& src, const CodePage& codePage, CentralDir& dir);

}  // namespace unz
