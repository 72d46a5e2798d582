// Checks the writer's output with independent readers (Python's zipfile, bsdtar) and,
// for spanned sets, with a joiner that follows the volume rules the kit's reader uses.
#include "tests/zipwrite/HostTools.h"
#include "tests/zipwrite/RefJoin.h"
#include "tools/zipwrite/ZipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using zipwrite::Bytes;

namespace {

using hosttools::Output;
using hosttools::readFile;
using hosttools::run;
using hosttools::TempDir;

// Builds archives in memory and checks them from two sides. Header fields are read straight from
// the bytes, mostly at offsets the writer reports in its Layout, and saved copies are handed to
// outside readers whose output is compared with expected text. Spanned sets first go through
// spanjoin::join, and Python's listing of the result must equal its listing of the same archive
// written in one piece. The tests need python3 and bsdtar on the path, and zipcheck.py under
// SOURCE_DIR, which must be a string literal for the concatenation here to compile.
Output pythonRead(const std::string& path, const std::string& password = "") {
    return hosttools::pythonRead(SOURCE_DIR "/zipcheck.py", path, password);
}

// Must match the way zipcheck.py prints bytes. An empty string becomes "-", so the space-separated
// line keeps its number of columns. The loop variable is unsigned because a byte such as 0x81
// could otherwise be negative and index before the digit table.
std::string hex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out.empty() ? "-" : out;
}
std::string hex(const Bytes& b) {
    return hex(std::string(b.begin(), b.end()));
}

using spanjoin::get16;
using spanjoin::get32;
using spanjoin::join;

// ---- single archives ------------------------------------------------------------------

struct EntryCase {
    const char* what;
    zipwrite::Entry entry;
    // Handed to the Python reader. A non-empty value also skips the bsdtar check, which is given
    // no password.
    std::string password;
};

// Names differ between cases because one test puts all of them into a single archive. Where an
// entry is changed and pushed again, the earlier case keeps its own copy, and the later one
// inherits every setting not overwritten.
std::vector<EntryCase> entryCases() {
    std::vector<EntryCase> cases;
    const std::string text = "The quick brown fox jumps over the lazy dog. Again and again and again.";
    cases.push_back({"deflated", zipwrite::file("dir/deflated.txt", text), ""});
    cases.push_back({"stored", zipwrite::file("stored.txt", text, zipwrite::kStored), ""});
    cases.push_back({"empty deflated", zipwrite::file("empty.txt", ""), ""});
    cases.push_back({"folder", zipwrite::folder("sub/folder"), ""});
    {
        // The hex escape ends at 'n' because that is no hex digit. A letter from a to f in its
        // place would be swallowed by the escape.
        zipwrite::Entry e = zipwrite::file("oem\x81name.txt", "x");
        e.host = zipwrite::kHostUnix;
        e.madeBy = 30;
        // Unix readers take the file mode from the upper 16 bits: octal 100644, a regular file
        // with rw-r--r--, is 0x81A4 and becomes 0x81A40000. The u suffix matters, as this does not
        // fit a signed 32-bit int.
        e.externalAttributes = 0100644u << 16;
        cases.push_back({"unix host, high byte", e, ""});
    }
    {
        zipwrite::Entry e = zipwrite::file("back\\slash.txt", text);
        e.comment = "entry comment";
        e.host = zipwrite::kHostNtfs;
        e.localExtra = {0x55, 0x54, 0x01, 0x00, 0x00};  // tag 0x5455, 1 byte
        e.centralExtra = {0xCA, 0xFE, 0x00, 0x00};      // unknown tag, no data
        cases.push_back({"comment and extra fields", e, ""});
    }
    {
        zipwrite::Entry e = zipwrite::file("desc.txt", text);
        e.dataDescriptor = true;
        cases.push_back({"descriptor with signature", e, ""});
        e.name = "desc-nosig.txt";
        e.descriptorSignature = false;
        cases.push_back({"descriptor without signature", e, ""});
    }
    {
        zipwrite::Entry e = zipwrite::file("secret.txt", text);
        e.password = "pa55word";
        cases.push_back({"encrypted deflated", e, "pa55word"});
        e.method = zipwrite::kStored;
        e.name = "secret-stored.txt";
        cases.push_back({"encrypted stored", e, "pa55word"});
        e.dataDescriptor = true;
        // When an entry has a descriptor, Python checks the password against the high byte of the
        // DOS time instead of the CRC. 17:30:10 packs to 0x8BC5, so that byte is 0x8B and a wrong
        // source for it would be noticed.
        e.modified = zipwrite::dosTime(2003, 4, 5, 17, 30, 10);
        e.name = "secret-desc.txt";
        cases.push_back({"encrypted with descriptor", e, "pa55word"});
    }
    return cases;
}

TEST(ZipWriter, EveryEntryKindReadsBackWithPythonAndBsdtar) {
    for (const EntryCase& c : entryCases()) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        zipwrite::Archive a;
        a.entries.push_back(c.entry);
        // A second entry shows that a reader can find its way past the one under test, whatever
        // extra fields or descriptor that one carries.
        a.entries.push_back(zipwrite::file("second.txt", "two"));
        a.comment = "archive comment";
        zipwrite::save(dir / "a.zip", zipwrite::build(a));

        Output py = pythonRead(dir / "a.zip", c.password);
        ASSERT_EQ(py.status, 0) << py.out;
        const zipwrite::Entry& e = c.entry;
        std::ostringstream want;
        want << "archive-comment " << hex(a.comment) << "\n"
             << hex(e.name) << " " << e.method << " " << e.data.size() << " ";
        char crc[16];
        // The CRC is taken over the plain data, also for compressed and encrypted entries. Eight
        // digits and the terminator fit the 16-byte buffer.
        std::snprintf(crc, sizeof crc, "%08x", zipwrite::crc32(e.data));
        want << crc << " " << hex(e.data) << " " << hex(e.comment) << " " << int(e.host) << " " << e.externalAttributes
             << "\n";
        // Just the start is compared, since the line for second.txt follows. If the output is too
        // short, substr returns what there is and the comparison fails without throwing.
        EXPECT_EQ(py.out.substr(0, want.str().size()), want.str());

        if (c.password.empty()) {
            Output tar = run("bsdtar -tvf '" + (dir / "a.zip") + "'");
            EXPECT_EQ(tar.status, 0) << tar.out;
            EXPECT_NE(tar.out.find("second.txt"), std::string::npos) << tar.out;
        }
    }
}

TEST(ZipWriter, WrongPasswordIsRejected) {
    TempDir dir;
    zipwrite::Archive a;
    a.entries.push_back(zipwrite::file("secret.txt", "some secret text"));
    a.entries.back().password = "right";
    zipwrite::save(dir / "a.zip", zipwrite::build(a));
    EXPECT_NE(pythonRead(dir / "a.zip", "wrong").status, 0);
    // The same archive must open with the right password. Otherwise the failure above could come
    // from a damaged archive and prove nothing about passwords.
    EXPECT_EQ(pythonRead(dir / "a.zip", "right").status, 0);
}

TEST(ZipWriter, SameInputGivesSameBytes) {
    zipwrite::Archive a;
    for (const EntryCase& c : entryCases()) a.entries.push_back(c.entry);
    // The encrypted cases are included, so their encryption headers have to be derived from the
    // input. Random bytes there would make the two builds differ.
    EXPECT_EQ(zipwrite::build(a), zipwrite::build(a));
}

TEST(ZipWriter, HeaderFieldsAreWrittenAsGiven) {
    zipwrite::Entry e = zipwrite::file("f.bin", "data", 99);
    // The raw bytes take the place of the compressor's output, while CRC and plain size still come
    // from the data. That is why the header must show 3 stored bytes and a size of 4.
    e.raw = {1, 2, 3};
    e.modified = zipwrite::dosTime(2024, 12, 31, 23, 59, 58);
    e.host = zipwrite::kHostNtfs;
    e.madeBy = 50;
    e.flags = 0x0800;
    e.internalAttributes = 1;
    e.externalAttributes = 0x20;
    zipwrite::Archive a;
    a.entries.push_back(e);
    zipwrite::Layout lay;
    Bytes b = zipwrite::build(a, &lay);
    const size_t c = lay.centralHeaders.at(0).offset;
    EXPECT_EQ(get32(b, c), 0x02014B50u);
    EXPECT_EQ(b[c + 4], 50);
    // The made-by field is two bytes: the low one holds the version given in madeBy, the high one
    // the host system.
    EXPECT_EQ(b[c + 5], 11);
    EXPECT_EQ(get16(b, c + 8), 0x0800u);
    EXPECT_EQ(get16(b, c + 10), 99u);
    // DOS time counts seconds in steps of two, so 58 is stored as 29. In the date, years count
    // from 1980, which makes 2024 a 44.
    EXPECT_EQ(get16(b, c + 12), (23u << 11) | (59u << 5) | 29u);
    EXPECT_EQ(get16(b, c + 14), (44u << 9) | (12u << 5) | 31u);
    EXPECT_EQ(get32(b, c + 16), zipwrite::crc32(e.data));
    EXPECT_EQ(get32(b, c + 20), 3u);  // the raw bytes are the stored data
    EXPECT_EQ(get32(b, c + 24), 4u);
    EXPECT_EQ(get16(b, c + 36), 1u);
    EXPECT_EQ(get32(b, c + 38), 0x20u);
    const size_t l = lay.localHeaders.at(0).offset;
    // The local header is 30 bytes and the name f.bin takes 5, so with no extra field the data
    // fills bytes 35 to 37 of the entry.
    EXPECT_EQ(Bytes(b.begin() + l + 30 + 5, b.begin() + l + 30 + 8), e.raw);
}

TEST(ZipWriter, DescriptorFollowsTheDataAndLocalSizesAreZero) {
    for (bool signature : {true, false}) {
        SCOPED_TRACE(signature ? "with signature" : "without signature");
        zipwrite::Archive a;
        a.entries.push_back(zipwrite::file("d.txt", "descriptor data descriptor data"));
        a.entries.back().dataDescriptor = true;
        a.entries.back().descriptorSignature = signature;
        zipwrite::Layout lay;
        Bytes b = zipwrite::build(a, &lay);
        // Fixed offsets work here because there is no prefix and the first local header starts at
        // 0. Bit 3 of the flags tells a reader to look for CRC and sizes behind the data, so those
        // local fields must be zero.
        EXPECT_EQ(get16(b, 6) & 8, 8u);
        EXPECT_EQ(get32(b, 14), 0u);
        EXPECT_EQ(get32(b, 18), 0u);
        EXPECT_EQ(get32(b, 22), 0u);
        const size_t c = lay.centralHeaders[0].offset;
        const std::uint32_t csize = get32(b, c + 20);
        // Header, 5-byte name and data come first, then the descriptor: CRC and two sizes in 12
        // bytes, or 16 with the signature. It must end exactly where the central directory starts,
        // whose header holds the real values to compare with.
        size_t d = 30 + 5 + csize;
        ASSERT_EQ(d + (signature ? 16 : 12), c);
        if (signature) {
            EXPECT_EQ(get32(b, d), 0x08074B50u);
            d += 4;
        }
        EXPECT_EQ(get32(b, d), get32(b, c + 16));
        EXPECT_EQ(get32(b, d + 4), csize);
        EXPECT_EQ(get32(b, d + 8), get32(b, c + 24));
    }
}

TEST(ZipWriter, CorruptOverridesReachTheHeaders) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*apply)(zipwrite::Entry&);
    };
    const Case cases[] = {
        {"wrong crc", [](zipwrite::Entry& e) { e.crc = 0x12345678; }},
        {"declared size smaller", [](zipwrite::Entry& e) { e.uncompressedSize = 3; }},
        {"compressed size smaller", [](zipwrite::Entry& e) { e.compressedSize = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        zipwrite::Archive a;
        a.entries.push_back(zipwrite::file("f.txt", "hello hello hello hello"));
        c.apply(a.entries.back());
        zipwrite::save(dir / "a.zip", zipwrite::build(a));
        Output py = pythonRead(dir / "a.zip");
        EXPECT_NE(py.status, 0) << py.out;
    }
    // Local-only overrides leave the central header alone.
    zipwrite::Archive a;
    a.entries.push_back(zipwrite::file("f.txt", "abc"));
    a.entries.back().localCompressedSize = 0;
    a.entries.back().localName = "other.txt";
    zipwrite::Layout lay;
    Bytes b = zipwrite::build(a, &lay);
    EXPECT_EQ(get32(b, 18), 0u);
    EXPECT_EQ(std::string(b.begin() + 30, b.begin() + 39), "other.txt");
    EXPECT_NE(get32(b, lay.centralHeaders[0].offset + 20), 0u);
}

TEST(ZipWriter, PrefixTrailingBytesAndPadding) {
    const Bytes stub(1000, 'M');
    for (bool fromArchiveStart : {false, true}) {
        SCOPED_TRACE(fromArchiveStart ? "offsets from archive start" : "offsets from file start");
        TempDir dir;
        zipwrite::Archive a;
        a.prefix = stub;
        a.offsetsFromArchiveStart = fromArchiveStart;
        a.entries.push_back(zipwrite::file("a.txt", "alpha"));
        a.entries.push_back(zipwrite::file("b.txt", "beta"));
        zipwrite::Layout lay;
        Bytes b = zipwrite::build(a, &lay);
        ASSERT_EQ(Bytes(b.begin(), b.begin() + 1000), stub);
        EXPECT_EQ(lay.localHeaders[0].offset, 1000u);
        // Layout offsets are positions in the file in both modes, and the shift applies just to
        // the offsets stored in the records. A header at 1000 is thus recorded as 1000 or as 0.
        const std::uint32_t shift = fromArchiveStart ? 1000 : 0;
        EXPECT_EQ(get32(b, lay.centralHeaders[1].offset + 42), lay.localHeaders[1].offset - shift);
        EXPECT_EQ(get32(b, lay.endRecord.offset + 16), lay.centralHeaders[0].offset - shift);
        zipwrite::save(dir / "a.zip", b);
        // Python accepts both forms: it works out from the end record how many bytes lie before
        // the archive and adds them to the stored offsets.
        Output py = pythonRead(dir / "a.zip");
        EXPECT_EQ(py.status, 0) << py.out;
    }

    zipwrite::Archive a;
    a.entries.push_back(zipwrite::file("a.txt", "alpha"));
    a.trailing = {'x', 'y', 'z'};
    zipwrite::Archive bare;
    bare.entries = a.entries;
    Bytes plain = zipwrite::build(bare);
    Bytes b = zipwrite::build(a);
    ASSERT_EQ(b.size(), plain.size() + 3);
    EXPECT_EQ(Bytes(b.end() - 3, b.end()), a.trailing);

    a.trailing.clear();
    // padTo is the wanted total size, not an amount to add. The trailing bytes are cleared first,
    // so everything after the plain archive must be zero fill.
    a.padTo = 512;
    b = zipwrite::build(a);
    EXPECT_EQ(b.size(), 512u);
    EXPECT_TRUE(std::all_of(b.begin() + plain.size(), b.end(), [](auto c) { return c == 0; }));
}

TEST(ZipWriter, EndRecordOverridesAndEmptyArchive) {
    zipwrite::Archive a;
    Bytes b = zipwrite::build(a);
    ASSERT_EQ(b.size(), 22u);
    EXPECT_EQ(get32(b, 0), 0x06054B50u);

    a.entries.push_back(zipwrite::file("a.txt", "alpha"));
    a.comment = "hi";
    // Each override changes its own field and nothing else: the count for this disk stays 1 beside
    // a total of 7, and a stated comment length of 500 still leaves just the two bytes of "hi" in
    // the file.
    a.end.totalEntries = 7;
    a.end.commentLength = 500;
    a.end.thisDisk = 2;
    zipwrite::Layout lay;
    b = zipwrite::build(a, &lay);
    const size_t e = lay.endRecord.offset;
    EXPECT_EQ(get16(b, e + 4), 2u);
    EXPECT_EQ(get16(b, e + 8), 1u);
    EXPECT_EQ(get16(b, e + 10), 7u);
    EXPECT_EQ(get16(b, e + 20), 500u);
    EXPECT_EQ(b.size(), e + 22 + 2);
}

TEST(ZipWriter, RefusesWhatZipCannotHold) {
    zipwrite::Archive a;
    a.entries.push_back(zipwrite::file(std::string(70000, 'n'), "x"));
    EXPECT_THROW(zipwrite::build(a), zipwrite::Error);
    // The name is made valid again so that the second throw can come from the comment alone. Both
    // lengths are 16-bit fields, and 70000 exceeds 65535.
    a.entries[0].name = "ok";
    a.comment.assign(70000, 'c');
    EXPECT_THROW(zipwrite::build(a), zipwrite::Error);
}

// ---- more than 65535 entries ----------------------------------------------------------

std::uint64_t get64(const Bytes& b, size_t at) {
    // The upper half is widened before the shift, since shifting a 32-bit value by 32 is
    // undefined.
    return get32(b, at) | std::uint64_t(get32(b, at + 4)) << 32;
}

// Each entry stores its own index as text, so its size is one less than the length of its name:
// f65535 holds the 5 bytes 65535. The listing check for the last entry relies on this.
zipwrite::Archive manyEntries(size_t n) {
    zipwrite::Archive a;
    a.entries.reserve(n);
    for (size_t i = 0; i < n; ++i)
        a.entries.push_back(zipwrite::file("f" + std::to_string(i), std::to_string(i), zipwrite::kStored));
    return a;
}

size_t lineCount(const std::string& s) {
    return static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
}

// The plain end record counts in 16 bits: beyond 65535 entries a Zip64 end record and
// its locator come before it, and its counts read 0xFFFF.
TEST(ZipWriter, MoreThan65535EntriesGetAZip64EndRecord) {
    struct Case {
        size_t entries;
        bool zip64;
        const char* prefix;
    };
    // 65535 still fits the 16-bit count although it equals the saturated value 0xFFFF. Both cases
    // therefore expect the same count in the end record, and only the presence of the Zip64
    // records tells them apart.
    for (const Case& c : {Case{65535, false, ""}, Case{65536, true, "MZ stub"}}) {
        SCOPED_TRACE(c.entries);
        zipwrite::Archive a = manyEntries(c.entries);
        a.prefix.assign(c.prefix, c.prefix + std::strlen(c.prefix));
        zipwrite::Layout lay;
        const Bytes b = zipwrite::build(a, &lay);
        const size_t e = lay.endRecord.offset;
        const size_t centralStart = lay.centralHeaders[0].offset;
        ASSERT_EQ(c.zip64, lay.zip64EndRecord.has_value());
        // The directory ends where the next record begins, which is the Zip64 end record if there
        // is one. Using e in both cases would add 76 bytes to the expected size.
        const size_t centralEnd = c.zip64 ? lay.zip64EndRecord->offset : e;
        EXPECT_EQ(get16(b, e + 8), std::min<size_t>(c.entries, 0xFFFF));
        EXPECT_EQ(get16(b, e + 10), std::min<size_t>(c.entries, 0xFFFF));
        EXPECT_EQ(get32(b, e + 12), centralEnd - centralStart);
        EXPECT_EQ(get32(b, e + 16), centralStart);
        if (c.zip64) {
            const size_t z = lay.zip64EndRecord->offset;
            ASSERT_EQ(z + 56 + 20, e);
            EXPECT_EQ(get32(b, z), 0x06064B50u);
            // The size field leaves out the signature and itself: 56 - 4 - 8 = 44.
            EXPECT_EQ(get64(b, z + 4), 44u);
            EXPECT_EQ(get16(b, z + 12), 45u);  // made by 4.5
            EXPECT_EQ(get16(b, z + 14), 45u);  // needed 4.5
            EXPECT_EQ(get32(b, z + 16), 0u);
            EXPECT_EQ(get32(b, z + 20), 0u);
            EXPECT_EQ(get64(b, z + 24), c.entries);
            EXPECT_EQ(get64(b, z + 32), c.entries);
            EXPECT_EQ(get64(b, z + 40), centralEnd - centralStart);
            EXPECT_EQ(get64(b, z + 48), centralStart);
            // The 20-byte locator sits directly before the end record: signature, disk of the
            // Zip64 record, its 64-bit offset, then the number of disks. Readers find it by
            // stepping back from the end record, so nothing may come between.
            EXPECT_EQ(get32(b, e - 20), 0x07064B50u);
            EXPECT_EQ(get32(b, e - 16), 0u);
            EXPECT_EQ(get64(b, e - 12), z);
            EXPECT_EQ(get32(b, e - 4), 1u);
        } else {
            EXPECT_NE(get32(b, e - 20), 0x07064B50u);
        }

        TempDir dir;
        zipwrite::save(dir / "many.zip", b);
        Output py = pythonRead(dir / "many.zip");
        ASSERT_EQ(py.status, 0) << py.out.substr(0, 500);
        EXPECT_EQ(lineCount(py.out), c.entries + 1);
        const std::string last = "f" + std::to_string(c.entries - 1);
        // The leading newline ties the match to the start of a line. For f65535 the text sought is
        // 663635353335, method 0 and size 5.
        EXPECT_NE(py.out.find("\n" + hex(last) + " 0 " + std::to_string(last.size() - 1) + " "), std::string::npos);
        Output tar = run("bsdtar -tf '" + (dir / "many.zip") + "'");
        ASSERT_EQ(tar.status, 0) << tar.out.substr(0, 500);
        EXPECT_EQ(lineCount(tar.out), c.entries);
        EXPECT_NE(tar.out.find("\n" + last + "\n"), std::string::npos);
    }
}

// Archive::zip64 writes the Zip64 records at any count, the end record after
// them saturated as asked; the corrupt-fixture fields reach the bytes as given.
TEST(ZipWriter, Zip64RecordsOnRequest) {
    struct Case {
        const char* what;
        zipwrite::Zip64Options options;
        bool prefixIgnored;  // offsets that leave the prefix out
        bool readable;       // other readers take it
        // Expected: end record disks, counts, size and offset (0: the real ones).
        std::uint32_t endDisks, endCounts, endSize, endOffset;
        // Unlike the counts and offsets, these two are compared as they stand, so a 0 here means
        // that 0 must be in the file.
        std::uint32_t zip64Disk, totalDisks;
        std::uint64_t zip64Count, recordOffset;  // 0: the real ones
    };
    // counts keeps the defaults, which saturate the counts and leave sizes and disks real. The
    // other three change single settings from there.
    zipwrite::Zip64Options counts, all, real, odd;
    all.saturateSizes = all.saturateDisks = true;
    real.saturateCounts = false;
    odd.extensible = 24;
    odd.thisDisk = odd.centralDisk = 1;
    odd.totalEntries = 9;
    odd.recordOffset = 5;
    odd.totalDisks = 3;
    const Case cases[] = {
        {"counts saturated", counts, false, true, 0, 0xFFFF, 0, 0, 0, 1, 0, 0},
        {"everything saturated, prefix left out", all, true, false, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 1, 0, 0},
        {"real counts", real, false, true, 0, 0, 0, 0, 0, 1, 0, 0},
        {"corrupt fields, extensible data", odd, false, false, 0, 0xFFFF, 0, 0, 1, 3, 9, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zipwrite::Archive a = manyEntries(3);
        a.prefix.assign(7, 'M');
        a.offsetsFromArchiveStart = c.prefixIgnored;
        a.zip64 = c.options;
        zipwrite::Layout lay;
        const Bytes b = zipwrite::build(a, &lay);
        ASSERT_TRUE(lay.zip64EndRecord.has_value());
        // Offsets that ignore the prefix are 7 lower than the file positions in the Layout. Sizes
        // are differences of two positions and stay the same in both modes.
        const size_t base = c.prefixIgnored ? 7 : 0;
        const size_t central = lay.centralHeaders[0].offset, z = lay.zip64EndRecord->offset;
        const size_t e = lay.endRecord.offset;
        // Extensible data sits between the fixed part and the locator and counts towards the
        // record's size field. With 24 bytes the record takes 80, and the field reads 44 + 24 =
        // 68.
        ASSERT_EQ(z + 56 + c.options.extensible + 20, e);
        EXPECT_EQ(get16(b, e + 4), c.endDisks);
        EXPECT_EQ(get16(b, e + 6), c.endDisks);
        EXPECT_EQ(get16(b, e + 8), c.endCounts ? c.endCounts : 3u);
        EXPECT_EQ(get16(b, e + 10), c.endCounts ? c.endCounts : 3u);
        EXPECT_EQ(get32(b, e + 12), c.endSize ? c.endSize : z - central);
        EXPECT_EQ(get32(b, e + 16), c.endOffset ? c.endOffset : central - base);
        EXPECT_EQ(get32(b, z), 0x06064B50u);
        EXPECT_EQ(get64(b, z + 4), 44u + c.options.extensible);
        EXPECT_EQ(get32(b, z + 16), c.zip64Disk);
        EXPECT_EQ(get32(b, z + 20), c.zip64Disk);
        EXPECT_EQ(get64(b, z + 24), c.zip64Count ? c.zip64Count : 3u);
        EXPECT_EQ(get64(b, z + 32), c.zip64Count ? c.zip64Count : 3u);
        EXPECT_EQ(get64(b, z + 40), z - central);
        EXPECT_EQ(get64(b, z + 48), central - base);
        EXPECT_EQ(Bytes(b.begin() + z + 56, b.begin() + e - 20), Bytes(c.options.extensible, 'x'));
        EXPECT_EQ(get32(b, e - 20), 0x07064B50u);
        EXPECT_EQ(get32(b, e - 16), 0u);
        EXPECT_EQ(get64(b, e - 12), c.recordOffset ? c.recordOffset : z - base);
        EXPECT_EQ(get32(b, e - 4), c.totalDisks);
        if (!c.readable) continue;
        TempDir dir;
        zipwrite::save(dir / "zip64.zip", b);
        Output py = pythonRead(dir / "zip64.zip");
        ASSERT_EQ(py.status, 0) << py.out.substr(0, 500);
        // One line for the archive comment and one for each of the three entries.
        EXPECT_EQ(lineCount(py.out), 4u);
        Output tar = run("bsdtar -tf '" + (dir / "zip64.zip") + "'");
        ASSERT_EQ(tar.status, 0) << tar.out.substr(0, 500);
        EXPECT_EQ(tar.out, "f0\nf1\nf2\n");
    }
    zipwrite::Archive spanned = manyEntries(3);
    // Default options are enough to trigger the refusal: merely asking for Zip64 records rules out
    // a spanned set.
    spanned.zip64.emplace();
    EXPECT_THROW(zipwrite::buildSpanned(spanned, {}), zipwrite::Error);
}

TEST(ZipWriterSpan, RefusesMoreThan65535Entries) {
    EXPECT_NO_THROW(zipwrite::buildSpanned(manyEntries(65535), {}));
    EXPECT_THROW(zipwrite::buildSpanned(manyEntries(65536), {}), zipwrite::Error);
}

// ---- spanned sets ---------------------------------------------------------------------

zipwrite::Archive spanArchive() {
    zipwrite::Archive a;
    std::string big;
    // 10007 is prime, so the 3000 numbers are all different and the text does not repeat as a
    // whole. It comes to more than 10000 bytes, so the stored copy has to cross volumes at each
    // size below that.
    for (int i = 0; i < 3000; ++i) big += std::to_string(i * 7919 % 10007) + ",";
    a.entries.push_back(zipwrite::file("big-stored.txt", big, zipwrite::kStored));
    a.entries.push_back(zipwrite::file("deflated.txt", big));
    a.entries.push_back(zipwrite::folder("folder"));
    a.entries.back().comment = std::string(100, 'c');
    a.entries.push_back(zipwrite::file("folder/desc.txt", big.substr(0, 5000)));
    a.entries.back().dataDescriptor = true;
    // This filler is no valid list of extra fields. It goes into the local header alone, which
    // Python skips by its stated length.
    a.entries.back().localExtra.assign(40, 0xEE);
    for (int i = 0; i < 20; ++i)
        a.entries.push_back(zipwrite::file("small" + std::to_string(i) + ".txt", "s" + std::to_string(i)));
    a.comment = std::string(40, 'z');
    return a;
}

TEST(ZipWriterSpan, SetsJoinBackIntoTheSameArchive) {
    struct Case {
        const char* what;
        zipwrite::SpanOptions o;
    };
    // The options are positional: volumeSize, keepRecordsWhole, centralOnLastVolume, breakBefore
    // and, where given, centralOnFreshVolume. Reordering the members would turn these into other
    // cases without a compile error.
    const Case cases[] = {
        {"small volumes", {1000, true, false, {}}},        {"odd size, central on last", {1777, true, true, {}}},
        {"header breaks", {4096, true, false, {1, 3, 4}}}, {"one volume", {1 << 20, true, false, {}}},
        {"exact cuts", {1500, false, false, {}}},          {"central on a fresh volume", {4000, true, false, {}, true}},
    };
    const zipwrite::Archive a = spanArchive();
    TempDir dir;
    zipwrite::save(dir / "plain.zip", zipwrite::build(a));
    Output want = pythonRead(dir / "plain.zip");
    ASSERT_EQ(want.status, 0) << want.out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zipwrite::Layout lay;
        std::vector<Bytes> vols = zipwrite::buildSpanned(a, c.o, &lay);
        for (const Bytes& v : vols) EXPECT_LE(v.size(), c.o.volumeSize);
        for (size_t i = 0; i < vols.size(); ++i) EXPECT_FALSE(vols[i].empty()) << i;
        EXPECT_EQ(get32(vols[0], 0), 0x08074B50u);
        // An entry listed in breakBefore must open a new volume, so its local header is at offset
        // 0. Entry 0 could not meet this, as the 4-byte spanning marker comes before it.
        for (size_t i : c.o.breakBefore) EXPECT_EQ(lay.localHeaders.at(i).offset, 0u);
        if (c.o.centralOnLastVolume || c.o.centralOnFreshVolume)
            EXPECT_EQ(lay.centralHeaders[0].volume, vols.size() - 1);
        if (c.o.centralOnFreshVolume) EXPECT_EQ(lay.centralHeaders[0].offset, 0u);
        if (!c.o.keepRecordsWhole) {
            // Every volume but the last is cut at exactly the size.
            for (size_t i = 0; i + 1 < vols.size(); ++i) EXPECT_EQ(vols[i].size(), c.o.volumeSize);
            continue;  // such a set is for broken-set fixtures; the joiner rules do not hold
        }
        Bytes joined;
        // join throws when a header is split between volumes or the set ends early, and it checks
        // each central record against the local header it points to.
        ASSERT_NO_THROW(joined = join(vols));
        zipwrite::save(dir / "joined.zip", joined);
        Output got = pythonRead(dir / "joined.zip");
        EXPECT_EQ(got.status, 0) << got.out;
        // Equal listings mean equal names, methods, sizes, CRCs, data and comments. The files
        // themselves are not compared byte by byte.
        EXPECT_EQ(got.out, want.out);
    }
}

TEST(ZipWriterSpan, EndRecordCountsEntriesOnTheLastVolume) {
    zipwrite::Archive a = spanArchive();
    zipwrite::Layout lay;
    std::vector<Bytes> vols = zipwrite::buildSpanned(a, {1000, true, false, {}}, &lay);
    ASSERT_GT(vols.size(), 3u);
    const Bytes& last = vols.back();
    const size_t e = lay.endRecord.offset;
    ASSERT_EQ(lay.endRecord.volume, vols.size() - 1);
    // The end record and the 40-byte archive comment must close the last volume, with nothing
    // after them.
    EXPECT_EQ(last.size(), e + 22 + 40);
    size_t onLast = 0;
    for (auto& c : lay.centralHeaders) onLast += c.volume == vols.size() - 1;
    EXPECT_EQ(get16(last, e + 8), onLast);
    EXPECT_EQ(get16(last, e + 10), a.entries.size());
    EXPECT_EQ(get16(last, e + 6), lay.centralHeaders[0].volume);
    // If the whole directory lay on the last volume, both counts would be equal and the checks
    // above could not tell them apart. The 20 small entries alone need more than 1000 bytes of
    // central headers, which forces the spread.
    EXPECT_LT(onLast, a.entries.size()) << "fixture should spread the directory";
}

TEST(ZipWriterSpan, RefusesRecordsLargerThanAVolumeAndTooManyVolumes) {
    zipwrite::Archive a;
    a.entries.push_back(zipwrite::file(std::string(200, 'n'), "x"));
    // The local header with its name takes 30 + 200 bytes and cannot lie whole on a 100-byte
    // volume. The same archive passes once records may be cut.
    EXPECT_THROW(zipwrite::buildSpanned(a, {100, true, false, {}}), zipwrite::Error);
    EXPECT_NO_THROW(zipwrite::buildSpanned(a, {100, false, false, {}}));
    // The data alone fills 1000 volumes of 64 bytes, one more than three digits can number. The
    // headers of this entry fit a volume, at 33 and 49 bytes, so the throw comes from the volume
    // count.
    a.entries[0] = zipwrite::file("big", std::string(64 * 1000, 'x'), zipwrite::kStored);
    EXPECT_THROW(zipwrite::buildSpanned(a, {64, true, false, {}}), zipwrite::Error);
}

TEST(ZipWriterSpan, VolumeFileNames) {
    struct Case {
        const char* path;
        unsigned n;
        const char* want;
    };
    // The number replaces the last three characters before the extension, so _data becomes _d001.
    // The extension starts at the last dot of the file name: a.b.cde loses all of a.b, and the dot
    // in dir.d does not count. A stem shorter than three characters, as in ab.dat, is refused.
    const Case cases[] = {
        {"_data.dat", 1, "_d001.dat"},
        {"out/_data.dat", 12, "out/_d012.dat"},
        {"C:\\x.y\\setabc.zip", 999, "C:\\x.y\\set999.zip"},
        {"dir.d/name", 3, "dir.d/n003"},
        {"a.b.cde", 2, "002.cde"},
    };
    for (const Case& c : cases) EXPECT_EQ(zipwrite::volumeFileName(c.path, c.n), c.want) << c.path;
    EXPECT_THROW(zipwrite::volumeFileName("ab.dat", 1), zipwrite::Error);
    EXPECT_THROW(zipwrite::volumeFileName("_data.dat", 0), zipwrite::Error);
    EXPECT_THROW(zipwrite::volumeFileName("_data.dat", 1000), zipwrite::Error);
}

TEST(ZipWriterSpan, SavesNumberedFilesAndFloppyFolders) {
    TempDir dir;
    std::vector<Bytes> vols = zipwrite::buildSpanned(spanArchive(), {2000, true, true, {}});
    // Three volumes or more give at least one that is neither first nor last.
    ASSERT_GE(vols.size(), 3u);
    zipwrite::saveNumbered(vols, dir / "_data.dat", true);
    for (size_t i = 0; i < vols.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "_d%03zu.dat", i + 1);
        // File numbers start at 1 while the vector starts at 0. A missing file reads back as
        // empty, so it shows as a mismatch here and not as an exception.
        EXPECT_EQ(readFile(dir / name), vols[i]) << name;
    }
    EXPECT_EQ(readFile(dir / "_data.dat"), vols.back());

    // On floppies each volume keeps the same file name, and the folder and its label carry the
    // number. The label is compared whole, so a trailing newline in it would fail.
    zipwrite::saveFloppies(vols, dir / "disks", "_data.dat");
    for (size_t i = 0; i < vols.size(); ++i) {
        char sub[64];
        std::snprintf(sub, sizeof sub, "disks/disk%03zu", i + 1);
        Bytes label = readFile(dir / (std::string(sub) + "/.windows-label"));
        char want[16];
        std::snprintf(want, sizeof want, "PKBACK# %03zu", i + 1);
        EXPECT_EQ(std::string(label.begin(), label.end()), want);
        EXPECT_EQ(readFile(dir / (std::string(sub) + "/_data.dat")), vols[i]);
    }
}

}  // namespace
