#pragma once
// Archives that other zip readers agree on, each with what the library and
// the component's directory reader must make of it: the regression corpus of
// both. Written here (the large ones cannot be shipped); the small ones are
// also fuzz seeds. Names: UTF-8 text read as Latin-1 lists the same as in
// code page 1252, characters outside it as "?".
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>
#include <zlib.h>
#include "tools/zipwrite/ZipWriter.h"

namespace readercases {

struct Case {
    const char* name = nullptr;  // file name in the corpora
    zipwrite::Bytes bytes;
    bool small = true;  // shipped as a fuzz seed
    // The library, extracting everything with folder names: its error code
    // (0: none) and the files it writes, by path in UTF-8, all of them or
    // (for large archives) the count and some.
    int32_t error = 0;
    size_t files = 0;
    std::vector<std::pair<std::string, std::string>> someFiles;
    // The component's listing: message id (0: none) and the names listed,
    // all of them or the count and the first few.
    int listId = 0;
    size_t listed = 0;
    std::vector<std::string> firstNames;
};

inline Case made(const char* name, zipwrite::Bytes bytes, bool small = true) {
    Case c;
    c.name = name;
    c.bytes = std::move(bytes);
    c.small = small;
    return c;
}

// n stored entries "f00000", "f00001", ... each holding its own name.
inline zipwrite::Archive numbered(unsigned n) {
    zipwrite::Archive a;
    a.entries.reserve(n);
    char name[16];
    for (unsigned i = 0; i < n; ++i) {
        std::snprintf(name, sizeof name, "f%05u", i);
        a.entries.push_back(zipwrite::file(name, name, zipwrite::kStored));
    }
    return a;
}

// Zip64 records as writers add them past 65,535 entries: the end record's
// counts and disk numbers saturated.
inline zipwrite::Zip64Options zip64Records() {
    zipwrite::Zip64Options z;
    z.saturateDisks = true;
    return z;
}

// More than 65,535 entries without Zip64 records: the counts wrapped.
inline Case wrapped(const char* name, unsigned n) {
    zipwrite::Archive a = numbered(n);
    a.wrapCounts = true;
    char last[16];
    std::snprintf(last, sizeof last, "f%05u", n - 1);
    Case c = made(name, zipwrite::build(a), false);
    c.files = c.listed = n;
    c.someFiles = {{"f00000", "f00000"}, {last, last}};
    c.firstNames = {"f00000", "f00001"};
    return c;
}

// Stated count off by other than a multiple of 65,536.
inline Case countOff(const char* name, unsigned entries, uint16_t stated, int listId) {
    zipwrite::Archive a = numbered(entries);
    a.end.totalEntries = a.end.entriesThisDisk = stated;
    Case c = made(name, zipwrite::build(a));
    c.error = 4;  // bad directory
    c.listId = listId;
    return c;
}

inline Case zip64CountOff(const char* name, unsigned entries, uint64_t stated, int listId) {
    zipwrite::Archive a = numbered(entries);
    a.zip64.emplace().totalEntries = stated;
    Case c = made(name, zipwrite::build(a));
    c.error = 4;
    c.listId = listId;
    return c;
}

// An archive whose comment holds another archive: the outer one counts.
inline Case zipInComment() {
    zipwrite::Archive inner;
    inner.entries = {zipwrite::file("testfile.txt", "", zipwrite::kStored)};
    zipwrite::Archive outer;
    outer.entries = {zipwrite::file("test", "test\n")};
    const zipwrite::Bytes b = zipwrite::build(inner);
    outer.comment.assign(b.begin(), b.end());
    Case c = made("zip-in-comment.zip", zipwrite::build(outer));
    c.files = c.listed = 1;
    c.someFiles = {{"test", "test\n"}};
    c.firstNames = {"test"};
    return c;
}

// A comment holding a stray end signature.
inline Case endSignatureInComment() {
    zipwrite::Archive a;
    a.entries = {zipwrite::file("a.txt", "a"), zipwrite::file("b.txt", "b")};
    a.comment = std::string("notes PK\x05\x06", 10) + std::string(30, '\x7F');
    Case c = made("end-signature-in-comment.zip", zipwrite::build(a));
    c.files = c.listed = 2;
    c.someFiles = {{"a.txt", "a"}, {"b.txt", "b"}};
    c.firstNames = {"a.txt", "b.txt"};
    return c;
}

// Names flagged as UTF-8, and names given again in a 0x7075 field.
inline Case unicodeNames() {
    zipwrite::Archive a;
    zipwrite::Entry flagged = zipwrite::file("\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\xA4\xC3\xB6\xC3\xBC.txt", "umlauts");
    flagged.flags = zipwrite::kFlagUtf8;
    flagged.host = zipwrite::kHostDos;  // not taken as OEM text
    zipwrite::Entry cjk = zipwrite::file("dir/\xE6\x97\xA5\xE6\x9C\xAC.txt", "nihon");
    cjk.flags = zipwrite::kFlagUtf8;
    zipwrite::Entry extra = zipwrite::file("K\x81ste.bmp", "coast");  // OEM 437: u with diaeresis
    extra.centralExtra = zipwrite::unicodePathExtra(extra.name, "K\xC3\xBCste.bmp");
    zipwrite::Entry badCrc = zipwrite::file("plain.txt", "plain");
    badCrc.centralExtra = zipwrite::unicodePathExtra("other", "ignored.txt");
    zipwrite::Entry notUtf8 = zipwrite::file("b\xE9te.txt", "latin");  // flagged, but no UTF-8
    notUtf8.flags = zipwrite::kFlagUtf8;
    notUtf8.host = zipwrite::kHostUnix;
    a.entries = {flagged, cjk, extra, badCrc, notUtf8};
    Case c = made("unicode-names.zip", zipwrite::build(a));
    c.files = 5;
    c.someFiles = {{"\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\xA4\xC3\xB6\xC3\xBC.txt", "umlauts"},
                   {"dir/\xE6\x97\xA5\xE6\x9C\xAC.txt", "nihon"},
                   {"K\xC3\xBCste.bmp", "coast"},
                   {"plain.txt", "plain"},
                   {"b\xC3\xA9te.txt", "latin"}};
    c.listed = 5;
    c.firstNames = {"\xC4\xD6\xDC\xDF\xE4\xF6\xFC.txt", "dir\\??.txt", "K\xFCste.bmp", "plain.txt", "b\xE9te.txt"};
    return c;
}

// Zip64 records behind a program whose length the offsets leave out.
inline Case zip64Prefixed(const char* name, bool saturated, size_t extensible) {
    zipwrite::Archive a;
    a.entries = {zipwrite::file("README", "This small file is in ZIP64 format.\n", zipwrite::kStored)};
    a.prefix = zipwrite::Bytes(700, 'M');
    a.offsetsFromArchiveStart = true;
    zipwrite::Zip64Options& z = a.zip64.emplace();
    z.saturateCounts = saturated;
    z.extensible = extensible;
    Case c = made(name, zipwrite::build(a));
    c.files = c.listed = 1;
    c.someFiles = {{"README", "This small file is in ZIP64 format.\n"}};
    c.firstNames = {"README"};
    return c;
}

// An MS-DOS tool marks a folder by its attribute alone.
inline Case dosFolder() {
    zipwrite::Archive a;
    zipwrite::Entry def = zipwrite::file("def", "", zipwrite::kStored);
    def.externalAttributes = 0x10;
    a.entries = {def, zipwrite::file("def/foo", "bar")};
    Case c = made("dos-folder-attribute.zip", zipwrite::build(a));
    c.files = 1;
    c.someFiles = {{"def/foo", "bar"}};
    c.listed = 2;
    c.firstNames = {"def", "def\\foo"};
    return c;
}

// A raw deflate stream of n zero bytes, built from one block repeated, and their CRC.
inline zipwrite::Bytes zeroStream(uint64_t n, uint32_t& crc) {
    const uint32_t block = 1 << 16;
    std::vector<uint8_t> zeros(block, 0);
    auto deflateBlock = [&](uint32_t len, int flush) {
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        zipwrite::Bytes out(1024);
        z.next_in = zeros.data();
        z.avail_in = len;
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, flush);
        out.resize(out.size() - z.avail_out);
        deflateEnd(&z);
        return out;
    };
    // A full flush leaves no history behind, so each block decodes on its own.
    const zipwrite::Bytes full = deflateBlock(block, Z_FULL_FLUSH);
    zipwrite::Bytes stream;
    for (uint64_t left = n; left > block; left -= block) stream.insert(stream.end(), full.begin(), full.end());
    const uint32_t rest = static_cast<uint32_t>((n - 1) % block + 1);
    const zipwrite::Bytes last = deflateBlock(rest, Z_FINISH);
    stream.insert(stream.end(), last.begin(), last.end());
    // The CRC of n zeros, from the top bit down: doubling, then one more
    // zero where the bit is set. No length passed reaches 2^31, which zlib
    // takes in a long.
    const uLong oneZero = ::crc32(0, zeros.data(), 1);
    uLong zerosCrc = 0;
    long length = 0;
    for (int bit = 63; bit >= 0; --bit) {
        zerosCrc = crc32_combine(zerosCrc, zerosCrc, length);
        length *= 2;
        if (n >> bit & 1) {
            zerosCrc = crc32_combine(zerosCrc, oneZero, 1);
            ++length;
        }
    }
    crc = static_cast<uint32_t>(zerosCrc);
    return stream;
}

inline zipwrite::Bytes zip64SizeField(uint64_t size) {
    zipwrite::Bytes f{1, 0, 8, 0};
    for (int i = 0; i < 8; ++i) f.push_back(static_cast<uint8_t>(size >> (8 * i)));
    return f;
}

// One entry of exactly 4 GiB - 1 zero bytes, deflated (about 4.6 MB), with
// a Zip64 field that only repeats its size.
inline zipwrite::Bytes bigEntry() {
    uint32_t crc = 0;
    zipwrite::Entry big;
    big.name = "big.bin";
    big.method = zipwrite::kDeflated;
    big.raw = zeroStream(0xFFFFFFFFu, crc);
    big.crc = crc;
    big.uncompressedSize = 0xFFFFFFFFu;
    big.centralExtra = zip64SizeField(0xFFFFFFFFu);
    zipwrite::Archive a;
    a.entries = {big};
    return zipwrite::build(a);
}

// Every case; listIds are the component's message ids.
inline std::vector<Case> all(bool large) {
    std::vector<Case> cases;
    if (large) {
        cases.push_back(wrapped("wrapped-70000.zip", 70000));
        cases.push_back(wrapped("wrapped-133000.zip", 133000));
        cases.push_back(wrapped("exactly-65536.zip", 65536));
    }
    cases.push_back(countOff("count-below-directory.zip", 5, 3, 11047));
    cases.push_back(countOff("count-above-directory.zip", 3, 5, 11013));
    cases.push_back(zip64CountOff("zip64-count-below-directory.zip", 3, 2, 11047));
    cases.push_back(zip64CountOff("zip64-count-above-directory.zip", 3, 4, 11011));
    cases.push_back(zipInComment());
    cases.push_back(endSignatureInComment());
    cases.push_back(unicodeNames());
    cases.push_back(zip64Prefixed("zip64-prefix.zip", true, 0));
    cases.push_back(zip64Prefixed("zip64-prefix-extensible.zip", true, 24));
    cases.push_back(zip64Prefixed("zip64-records-not-needed-prefix.zip", false, 0));
    cases.push_back(dosFolder());
    return cases;
}

}  // namespace readercases
