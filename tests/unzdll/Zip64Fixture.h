#pragma once
// Archives ended by a Zip64 end record and its locator, as writers make them
// for more than 65,535 entries: stored entries, written here byte by byte.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>
#include "tools/zipwrite/ZipWriter.h"

namespace zip64fixture {

struct StoredEntry {
    std::string name, data;
};

struct Zip64Archive {
    std::vector<StoredEntry> entries;
    size_t prefix = 0;                     // bytes in front of the archive
    bool offsetsFromArchiveStart = false;  // offsets that ignore the prefix
    bool saturateSizes = false;            // the plain end record's size and offset too
    bool saturateCounts = true;            // false: the plain end record holds the real count
    bool saturateDisks = true;             // false: its disk numbers read 0
    size_t extensible = 0;                 // bytes of extensible data in the Zip64 end record
    uint32_t thisDisk = 0, centralDisk = 0;
    // Goes into both count fields of the Zip64 record.
    std::optional<uint64_t> totalEntries;  // default: the real count
    // Changes the locator only; the record itself stays right in front of it.
    std::optional<uint64_t> recordOffset;  // where the locator says the record is
    uint32_t totalDisks = 1;
};

// Lowest byte first, as zip files need: 0x04034B50 in 4 bytes becomes 50 4B 03 04. Bytes beyond
// width are dropped, and width must not exceed 8.
inline void put(zipwrite::Bytes& b, uint64_t v, int width) {
    for (int i = 0; i < width; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void putText(zipwrite::Bytes& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
}

inline zipwrite::Bytes build(const Zip64Archive& a) {
    zipwrite::Bytes out(a.prefix, 'M');
    const uint64_t base = a.offsetsFromArchiveStart ? a.prefix : 0;
    const uint32_t stamp = (20u << 9 | 1u << 5 | 1u) << 16;
    std::vector<uint64_t> offsets;
    std::vector<uint32_t> crcs;
    for (const StoredEntry& e : a.entries) {
        offsets.push_back(out.size() - base);
        crcs.push_back(zipwrite::crc32(zipwrite::Bytes(e.data.begin(), e.data.end())));
        put(out, 0x04034B50, 4);
        put(out, 10, 2);
        put(out, 0, 2);
        put(out, 0, 2);
        put(out, stamp, 4);
        put(out, crcs.back(), 4);
        put(out, e.data.size(), 4);
        put(out, e.data.size(), 4);
        put(out, e.name.size(), 2);
        put(out, 0, 2);
        putText(out, e.name);
        putText(out, e.data);
    }
    const uint64_t dirAt = out.size();
    for (size_t i = 0; i < a.entries.size(); ++i) {
        const StoredEntry& e = a.entries[i];
        put(out, 0x02014B50, 4);
        put(out, 20, 2);
        put(out, 10, 2);
        put(out, 0, 2);
        put(out, 0, 2);
        put(out, stamp, 4);
        put(out, crcs[i], 4);
        put(out, e.data.size(), 4);
        put(out, e.data.size(), 4);
        put(out, e.name.size(), 2);
        put(out, 0, 2);
        put(out, 0, 2);
        put(out, 0, 2);
        put(out, 0, 2);
        put(out, 0, 4);
        put(out, offsets[i], 4);
        putText(out, e.name);
    }
    const uint64_t recordAt = out.size();
    const uint64_t count = a.totalEntries.value_or(a.entries.size());
    put(out, 0x06064B50, 4);
    put(out, 44 + a.extensible, 8);
    put(out, 45, 2);
    put(out, 45, 2);
    put(out, a.thisDisk, 4);
    put(out, a.centralDisk, 4);
    put(out, count, 8);
    put(out, count, 8);
    put(out, recordAt - dirAt, 8);
    put(out, dirAt - base, 8);
    out.insert(out.end(), a.extensible, 'x');
    put(out, 0x07064B50, 4);
    put(out, 0, 4);
    put(out, a.recordOffset.value_or(recordAt - base), 8);
    put(out, a.totalDisks, 4);
    put(out, 0x06054B50, 4);
    put(out, a.saturateDisks ? 0xFFFF : 0, 2);
    put(out, a.saturateDisks ? 0xFFFF : 0, 2);
    put(out, a.saturateCounts ? 0xFFFF : count, 2);
    put(out, a.saturateCounts ? 0xFFFF : count, 2);
    put(out, a.saturateSizes ? 0xFFFFFFFF : recordAt - dirAt, 4);
    put(out, a.saturateSizes ? 0xFFFFFFFF : dirAt - base, 4);
    put(out, 0, 2);
    return out;
}

// n entries "f00000", "f00001", ... each holding its own name.
inline std::vector<StoredEntry> manyEntries(unsigned n) {
    std::vector<StoredEntry> entries;
    entries.reserve(n);
    char name[16];
    for (unsigned i = 0; i < n; ++i) {
        // Five digits at least, so 65536 gives "f65536"; the longest 32-bit number still fits the
        // buffer.
        std::snprintf(name, sizeof name, "f%05u", i);
        entries.push_back({name, name});
    }
    return entries;
}

}  // namespace zip64fixture
