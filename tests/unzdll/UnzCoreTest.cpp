// The library's byte-level core, natively: name rules, directory reading and
// the directory cache.
#include <gtest/gtest.h>
#include <zlib.h>
#include "unzdll/CentralDir.h"
#include "unzdll/Crc32.h"
#include "unzdll/DosTime.h"
#include "unzdll/EntryNames.h"
#include "unzdll/ExtractJob.h"
#include "unzdll/MemoryHost.h"
#include "tools/zipwrite/ZipWriter.h"
#include "tests/unzdll/ReaderCases.h"
#include "unzdll/include/UnzRecords.h"
#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

// With folder names off only the last component of a name is judged; with them on, each component
// has to pass. So "d/CON/x" gives "x" flat but is refused nested, and "d/C:x" is refused both ways
// because the colon sits in the last component. Empty components and a plain "." are dropped:
// "d//e/./f.txt" becomes "d/e/f.txt".
TEST(EntryNames, KeepsEveryPathInsideTheTargetFolder) {
    struct Case {
        const char* name;
        const char* flat;    // dirNames off; nullptr: refused
        const char* nested;  // dirNames on
    } cases[] = {
        {"a.txt", "a.txt", "a.txt"},
        {"d/e/f.txt", "f.txt", "d/e/f.txt"},
        {"d\\e\\f.txt", "f.txt", "d/e/f.txt"},
        {"d//e/./f.txt", "f.txt", "d/e/f.txt"},
        {"../x", "x", nullptr},
        {"d/../../x", "x", nullptr},
        {"d/..\\x", "x", nullptr},
        {"/x", "x", nullptr},
        {"\\x", "x", nullptr},
        {"\\\\?\\C:\\x", "x", nullptr},
        {"C:x", nullptr, nullptr},
        {"d/C:x", nullptr, nullptr},
        {"x:alt", nullptr, nullptr},
        {"d/ ..", nullptr, nullptr},
        {"d/.. /x", "x", nullptr},
        {"d/. ./x", "x", nullptr},
        {"...", nullptr, nullptr},
        {"d/.", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"CON", nullptr, nullptr},
        {"con.txt", nullptr, nullptr},
        {"d/Aux", nullptr, nullptr},
        {"d/LPT9.log", nullptr, nullptr},
        {"COM1 .txt", nullptr, nullptr},
        {"conin$", nullptr, nullptr},
        {"COM0", "COM0", "COM0"},
        {"console.txt", "console.txt", "console.txt"},
        {"d/CON/x", "x", nullptr},
        {".hidden", ".hidden", ".hidden"},
        {"a..b", "a..b", "a..b"},
    };
    for (const Case& c : cases) {
        // Both modes run on the same name, since the flat result can be a good path where the
        // nested one is a refusal.
        for (bool dirNames : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dirNames ? " nested" : " flat"));
            const char* want = dirNames ? c.nested : c.flat;
            unz::TargetPath t;
            ASSERT_EQ(unz::targetPath(c.name, dirNames, t), want != nullptr);
            // The path is compared for accepted names alone; the test makes no demand on what t
            // holds after a refusal.
            if (want) {
                EXPECT_EQ(t.path, want);
                EXPECT_FALSE(t.folder);
            }
        }
    }
}

// A trailing slash marks a folder entry. With folder names off it is still accepted, but with an
// empty path: a caller must read that as "nothing to make", not as a refusal. Climbing out with
// "../e/" is refused for folders just as for files.
TEST(EntryNames, FolderEntriesMakeFoldersOnlyWithFolderNames) {
    unz::TargetPath t;
    ASSERT_TRUE(unz::targetPath("d/e/", true, t));
    EXPECT_TRUE(t.folder);
    EXPECT_EQ(t.path, "d/e");
    ASSERT_TRUE(unz::targetPath("d/e/", false, t));
    EXPECT_TRUE(t.folder);
    EXPECT_EQ(t.path, "");
    EXPECT_FALSE(unz::targetPath("../e/", true, t));
}

// Reads a directory straight from memory with a default CodePage, so the directory tests below
// need neither a host nor a job. The result code comes back, and dir is filled in place.
unz::Error read(const zipwrite::Bytes& bytes, unz::CentralDir& dir) {
    unz::MemorySource src(bytes);
    return unz::readCentralDir(src, unz::CodePage{}, dir);
}

TEST(CentralDir, FindsTheDirectoryWhereverTheOffsetsPoint) {
    zipwrite::Archive a;
    a.entries = {zipwrite::file("One.txt", "1"), zipwrite::file("dir/two.txt", "22")};
    zipwrite::Bytes plain = zipwrite::build(a);
    // Bytes between the directory and the end record: only the stated offset finds it.
    zipwrite::Layout layout;
    zipwrite::Bytes gap = zipwrite::build(a, &layout);
    // Pushes the end record back by 40 zero bytes while the directory and its stated offset stay
    // put. Counting back from the end record by the directory's size would now land 40 bytes too
    // far on.
    gap.insert(gap.begin() + static_cast<long>(layout.endRecord.offset), 40, 0);
    // The stated offsets already count these 777 bytes, which is why the expected shift stays 0 in
    // this case too.
    a.prefix = zipwrite::Bytes(777, 'x');
    zipwrite::Bytes prefixed = zipwrite::build(a);
    struct Case {
        const char* what;
        const zipwrite::Bytes& bytes;
        int64_t shift;
    } cases[] = {{"plain", plain, 0}, {"gap before the end record", gap, 0}, {"prefix", prefixed, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unz::CentralDir dir;
        ASSERT_EQ(read(c.bytes, dir), unz::Error::None);
        ASSERT_EQ(dir.entries.size(), 2u);
        EXPECT_EQ(dir.shift, c.shift);
        // find ignores letter case and gives the indices of matching entries in directory order,
        // here index 0 for "One.txt".
        EXPECT_EQ(dir.find("one.TXT"), std::vector<uint32_t>{0});
        EXPECT_EQ(dir.find("DIR\\two.txt"), std::vector<uint32_t>{1});
        // A name has to match the whole stored path: the last component of "dir/two.txt" alone
        // finds nothing, and the answer is an empty list.
        EXPECT_TRUE(dir.find("two.txt").empty());
    }
}

TEST(CentralDir, RejectsDirectoriesThatDoNotFit) {
    zipwrite::Archive a;
    a.entries = {zipwrite::file("a", "1"), zipwrite::file("b", "2")};
    struct Case {
        const char* what;
        zipwrite::EndOverrides end;
        unz::Error error;
    } cases[] = {
        {"more entries than stored", {}, unz::Error::BadDirectory},
        {"size beyond the file", {}, unz::Error::BadDirectory},
        {"zip64 marker", {}, unz::Error::Zip64},
        {"another disk", {}, unz::Error::Spanned},
    };
    // The archive holds two entries, so a count of 3 runs past the directory's data.
    cases[0].end.totalEntries = 3;
    cases[1].end.centralSize = 0x7FFFFFFF;
    // In the classic end record this value means that the real offset stands in a Zip64 record.
    // The archive has no such record, so the reader has to give up with Zip64 instead of seeking
    // to 4 GiB - 1.
    cases[2].end.centralOffset = 0xFFFFFFFF;
    cases[3].end.centralDisk = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a.end = c.end;
        unz::CentralDir dir;
        EXPECT_EQ(read(zipwrite::build(a), dir), c.error);
        // A refused directory must leave no half-read entries behind for a caller to use.
        EXPECT_TRUE(dir.entries.empty());
    }
    unz::CentralDir dir;
    // An end record takes at least 22 bytes, so a file of 21 bytes cannot hold one; this is the
    // largest size that is refused for its length alone.
    EXPECT_EQ(read(zipwrite::Bytes(21, 0), dir), unz::Error::NotZip);
}

// The classic end record counts entries in 16 bits, so 65,537 entries need the Zip64 record. The
// cases vary what is saturated, where the offsets count from and where the locator points, then
// check that disk sets and absurd counts are refused.
TEST(CentralDir, TakesCountsAndOffsetsFromAZip64EndRecord) {
    zipwrite::Archive many = readercases::numbered(65537);
    many.zip64 = readercases::zip64Records();
    zipwrite::Archive sizes = many;
    sizes.zip64->saturateSizes = true;
    zipwrite::Archive few = readercases::numbered(3);
    few.zip64 = readercases::zip64Records();
    zipwrite::Archive prefixed = few;
    prefixed.prefix = zipwrite::Bytes(300, 'M');
    // Offsets that start at the archive are 300 too small as positions in this file, so the reader
    // has to work out the shift and apply it to the directory and to the local headers.
    prefixed.offsetsFromArchiveStart = true;
    prefixed.zip64->saturateSizes = true;
    zipwrite::Archive elsewhere = few;
    // The locator now gives a wrong place for the Zip64 end record. The archive is still expected
    // to open with its 3 entries, so the reader may not rely on the locator's offset alone.
    elsewhere.zip64->recordOffset = 5;
    zipwrite::Archive otherDisk = few;
    otherDisk.zip64->thisDisk = otherDisk.zip64->centralDisk = 1;
    zipwrite::Archive diskSet = few;
    diskSet.zip64->totalDisks = 3;
    zipwrite::Archive tooMany = few;
    // 2^40 entries cannot fit in a directory of three headers. The count has to be checked against
    // the directory's size before it is used to reserve memory or to loop.
    tooMany.zip64->totalEntries = uint64_t{1} << 40;
    // 65,535 is also the 16-bit marker for "see the Zip64 record". With no such record in the file
    // it has to be taken as a true count.
    const zipwrite::Archive exactly = readercases::numbered(65535);
    struct Case {
        const char* what;
        zipwrite::Bytes bytes;
        unz::Error error;
        size_t entries;
    } cases[] = {
        {"65,537 entries, counts saturated", zipwrite::build(many), unz::Error::None, 65537},
        {"sizes saturated too", zipwrite::build(sizes), unz::Error::None, 65537},
        {"offsets that ignore a prefix", zipwrite::build(prefixed), unz::Error::None, 3},
        {"locator pointing elsewhere", zipwrite::build(elsewhere), unz::Error::None, 3},
        {"65,535 entries, no Zip64 records", zipwrite::build(exactly), unz::Error::None, 65535},
        {"record on another disk", zipwrite::build(otherDisk), unz::Error::Spanned, 0},
        {"locator of a set of disks", zipwrite::build(diskSet), unz::Error::Spanned, 0},
        {"count beyond the directory", zipwrite::build(tooMany), unz::Error::BadDirectory, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unz::CentralDir dir;
        ASSERT_EQ(read(c.bytes, dir), c.error);
        ASSERT_EQ(dir.entries.size(), c.entries);
        // Zero entries stands for a refused archive here, which has no last entry to look up or
        // decode.
        if (c.entries == 0) continue;
        char last[16];
        std::snprintf(last, sizeof last, "f%05u", static_cast<unsigned>(c.entries - 1));
        // The last index is the telling one: 65536 cut to 16 bits would be 0 and name the first
        // entry.
        ASSERT_EQ(dir.find(last), std::vector<uint32_t>{static_cast<uint32_t>(c.entries - 1)});
        // Gathers the decoded bytes; returning true tells the decoder to go on.
        struct Collect : unz::Sink {
            std::string out;
            bool write(const uint8_t* d, size_t n) override {
                out.append(reinterpret_cast<const char*>(d), n);
                return true;
            }
        } sink;
        unz::MemorySource src(c.bytes);
        // Decoding the last entry shows that its local header is found as well, which in the
        // prefix case works only with the shift added. The numbered entries hold their own name as
        // content, so the output also proves that it is the right entry.
        EXPECT_EQ(unz::decodeEntry(src, dir, dir.entries.back(), "", &sink, nullptr).error, unz::Error::None);
        EXPECT_EQ(sink.out, last);
    }
}

// Times are compared on this scale; it must agree with the system's
// conversion of DOS stamps and hold stamps the system rejects apart.
TEST(DosTime, PutsStampsOnTheFileTimeScale) {
    // Packs a DOS stamp with the date in the high 16 bits and the time in the low 16, seconds
    // halved. For 2000-03-01 12:34:56 the date is 20<<9 | 3<<5 | 1 = 0x2861 and the time 12<<11 |
    // 34<<5 | 28 = 0x645C, which gives 0x2861645C. Nothing is checked, so month 13 or hour 24 can
    // be packed on purpose.
    auto stamp = [](unsigned y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s) {
        return static_cast<uint32_t>((y - 1980) << 9 | mo << 5 | d) << 16 | (h << 11 | mi << 5 | s / 2);
    };
    // The scale counts in units of 100 ns, so a second is ten million of them.
    const uint64_t second = 10000000, day = 86400 * second;
    const uint64_t y1980 = 119600064000000000;  // 1980-01-01 as a FILETIME
    struct Case {
        uint32_t stamp;
        // 0 is the answer for stamps whose fields are no real date or time. Month 13, day 0, hour
        // 24 and minute 60 all fit their bit fields, so the conversion has to check the ranges
        // itself.
        uint64_t ticks;
    } cases[] = {
        {stamp(1980, 1, 1, 0, 0, 0), y1980},
        {stamp(1980, 3, 1, 0, 0, 0), y1980 + 60 * day},  // 1980 is a leap year
        {stamp(2000, 3, 1, 12, 34, 56), 125963876960000000},
        {stamp(2107, 12, 31, 23, 59, 58), 159992927980000000},
        {stamp(2000, 13, 1, 0, 0, 0), 0},
        {stamp(2000, 1, 0, 0, 0, 0), 0},
        {stamp(2000, 1, 1, 24, 0, 0), 0},
        {stamp(2000, 1, 1, 0, 60, 0), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(unz::wallTicksOfDosStamp(c.stamp), c.ticks) << std::hex << c.stamp;
}

// Extracting N entries one call each must read the directory once, not N times.
TEST(DirCache, ReusesTheDirectoryWhileTheStampHolds) {
    zipwrite::Archive a;
    a.entries = {zipwrite::file("a", "1")};
    const zipwrite::Bytes bytes = zipwrite::build(a);
    unz::MemorySource src(bytes);
    unz::DirCache cache;
    unz::Error err;
    // The stamp is the cache's key. The numbers are arbitrary; what counts is that the same stamp
    // comes back unchanged in the second call.
    unz::ArchiveStamp stamp{"c:\\x.zip", bytes.size(), 5, 0};
    auto first = cache.get(stamp, src, nullptr, err);
    ASSERT_TRUE(first);
    // The same pointer means that the directory was handed out again and not read anew.
    EXPECT_EQ(cache.get(stamp, src, nullptr, err), first);
    // The unary plus turns each lambda into a plain function pointer. Without it the four lambdas
    // have four different types and the list in the range-for could not be deduced. Each one
    // changes a single field, so a field left out of the comparison shows up on its own.
    for (auto change : {+[](unz::ArchiveStamp& s) { s.modified++; }, +[](unz::ArchiveStamp& s) { s.path += "x"; },
                        +[](unz::ArchiveStamp& s) { s.codePage = 2; }, +[](unz::ArchiveStamp& s) { s.size--; }}) {
        unz::ArchiveStamp other = stamp;
        change(other);
        EXPECT_NE(cache.get(other, src, nullptr, err), first);
    }
}

// The folding CRC, and the plain one systems without SSE state get, must
// agree with zlib's at every length, start and split.
class Crc32 : public ::testing::TestWithParam<bool> {
protected:
    // The switch lies outside the fixture and outlives a test, so TearDown turns vectors on again
    // for the tests that run later.
    void SetUp() override { unz::allowVectorCrc(GetParam()); }
    void TearDown() override { unz::allowVectorCrc(true); }
};
INSTANTIATE_TEST_SUITE_P(VectorsAllowedOrNot, Crc32, ::testing::Bool());

// The parameter runs the whole comparison twice, with vectors allowed and not allowed. zlib's
// crc32 is the reference, so both paths are held to the same values.
TEST_P(Crc32, AgreesWithZlibEverywhere) {
    std::vector<uint8_t> data(70000);
    uint32_t x = 12345;
    for (uint8_t& b : data) {
        x = x * 1664525 + 1013904223;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        b = static_cast<uint8_t>(x >> 24);
    }
    auto reference = [&](size_t at, size_t n) {
        return static_cast<uint32_t>(::crc32(0, data.data() + at, static_cast<uInt>(n)));
    };
    // The starts cover aligned and unaligned data on both sides of 16 bytes. Lengths 0 to 399 then
    // take in the empty input and the tails that remain after whole blocks.
    for (size_t at : {0, 1, 7, 15, 16, 33}) {
        for (size_t n = 0; n < 400; ++n)
            ASSERT_EQ(unz::crc32(0, data.data() + at, n), reference(at, n)) << at << " " << n;
        const size_t n = data.size() - at;
        ASSERT_EQ(unz::crc32(0, data.data() + at, n), reference(at, n)) << at;
        // The smallest n is 70000 - 33 = 69967, so every split here lies inside the data and n -
        // split cannot wrap.
        for (size_t split : {size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{4097}, n / 2}) {
            const uint32_t first = unz::crc32(0, data.data() + at, split);
            // The first part's CRC is the starting value of the second; the result has to equal
            // the CRC taken in one go, wherever the cut falls.
            ASSERT_EQ(unz::crc32(first, data.data() + at + split, n - split), reference(at, n)) << at << " " << split;
        }
    }
    const std::vector<uint8_t> zeros(1000, 0), ones(1000, 0xFF);
    EXPECT_EQ(unz::crc32(0, zeros.data(), zeros.size()), ::crc32(0, zeros.data(), 1000));
    EXPECT_EQ(unz::crc32(0, ones.data(), ones.size()), ::crc32(0, ones.data(), 1000));
}

// Names match without regard to letter case, so each of the two names finds both entries. The job
// has to merge the matches: it extracts 2 files, not 4, and the total it reports first is 2 as
// well.
TEST(ExtractJob, AnEntryMatchedByTwoNamesIsExtractedOnce) {
    zipwrite::Archive a;
    a.entries = {zipwrite::file("x.txt", "first"), zipwrite::file("X.TXT", "second")};
    unz::MemoryHost host;
    host.archive = zipwrite::build(a);
    unz::JobOptions opt;
    opt.names = {"x.txt", "x.TXT"};
    opt.overwrite = true;
    unz::DirCache cache;
    EXPECT_EQ(unz::runJob(opt, host, cache), 2);
    ASSERT_EQ(host.files.size(), 2u);    // the memory host keeps case apart
    EXPECT_EQ(host.reports[0].size, 2);  // total files
}

}  // namespace

namespace {

// A system whose ANSI code page is Latin-1 (code page 1252 where these
// tests look) and whose OEM code page maps 0x81 to u with diaeresis.
namespace latin1 {

std::string listed(const uint16_t* w, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += w[i] < 0x100 ? static_cast<char>(w[i]) : '?';
    return s;
}

// Appends c in one to three bytes, enough for values up to 0xFFFF. For example 0xFC gives 0xC0 | 3
// = 0xC3 and 0x80 | 0x3C = 0xBC.
void putUtf8(std::string& s, uint32_t c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | c >> 6);
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | c >> 12);
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The path is filled in either way, with '?' in place of what does not fit; the return value
// decides whether it may be used.
bool ansiOnly(const uint16_t* w, size_t n, std::string& path) {
    path = listed(w, n);
    return std::all_of(w, w + n, [](uint16_t c) { return c < 0x100; });
}

std::string utf8OfAnsi(const std::string& name) {
    std::string s;
    // The cast to uint8_t comes first because char may be signed: 0xFC would otherwise widen to
    // 0xFFFFFFFC and take the three-byte branch.
    for (char c : name) putUtf8(s, static_cast<uint8_t>(c));
    return s;
}

// An identity table but for 0x81. It is static because the Charsets objects keep the pointer after
// this call returns.
const uint8_t* oem() {
    static uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    table[0x81] = 0xFC;
    return table;
}

// The NT family: files by their Unicode names; Windows 95, 98 and Me: by ANSI names.
const unz::Charsets nt{oem(), listed, nullptr, utf8OfAnsi};
// The last two members tell the systems apart: here the ANSI path function is set and the UTF-8
// one is null, and for nt it is the other way round.
const unz::Charsets win9x{oem(), listed, ansiOnly, nullptr};

}  // namespace latin1

std::vector<int32_t> messageCodes(const unz::MemoryHost& host) {
    std::vector<int32_t> codes;
    for (const unz::Report& r : host.reports)
        if (r.action == ActMessage) codes.push_back(r.code);
    return codes;
}

std::string contentOf(const unz::MemoryHost& host, const std::string& path) {
    auto it = host.files.find(path);
    return it == host.files.end() ? "<missing>" : std::string(it->second.data.begin(), it->second.data.end());
}

// The archives other readers agree on: read whole, or refused with a code
// before anything is written.
TEST(ReaderCorpus, EveryArchiveGivesItsResult) {
    for (const readercases::Case& c : readercases::all(true)) {
        SCOPED_TRACE(c.name);
        // Host and cache are made anew for each archive, so no file, report or directory is
        // carried over from the case before.
        unz::MemoryHost host;
        host.names = &latin1::nt;
        host.archive = c.bytes;
        unz::JobOptions opt;
        opt.archive = c.name;
        opt.dirNames = true;
        unz::DirCache cache;
        const int done = unz::runJob(opt, host, cache);
        if (c.error) {
            EXPECT_EQ(done, 0);
            // A refused archive gives exactly one message, and the two checks below make sure that
            // the refusal comes before the first folder or file is made.
            EXPECT_EQ(messageCodes(host), std::vector<int32_t>{c.error});
            EXPECT_TRUE(host.files.empty());
            EXPECT_TRUE(host.folders.empty());
            continue;
        }
        // The job's result counts listed entries, folder entries among them, while host.files
        // holds files alone; hence the two separate expectations.
        EXPECT_EQ(done, static_cast<int>(c.listed));
        EXPECT_TRUE(messageCodes(host).empty()) << host.reports[0].text;
        EXPECT_EQ(host.files.size(), c.files);
        for (const auto& [path, data] : c.someFiles) EXPECT_EQ(contentOf(host, path), data) << path;
    }
}

// Writes the small archives as fuzz seeds of both readers when asked:
// UNZ_WRITE_SEEDS=<source root> unzcore_test --gtest_filter='ReaderCorpus.*'
TEST(ReaderCorpus, SmallArchivesAreFuzzSeeds) {
    const char* root = std::getenv("UNZ_WRITE_SEEDS");
    if (!root) GTEST_SKIP() << "UNZ_WRITE_SEEDS not set";
    for (const readercases::Case& c : readercases::all(false)) {
        zipwrite::Bytes seed{0x04};  // switches of the library's fuzz target: folder names
        // The archive follows the switch byte unchanged. The other target below takes the bare
        // archive, without such a byte.
        seed.insert(seed.end(), c.bytes.begin(), c.bytes.end());
        zipwrite::save(std::string(root) + "/unzdll/corpus/fuzz_unzdll/" + c.name, seed);
        zipwrite::save(std::string(root) + "/archive/corpus/fuzz_zipdir/" + c.name, c.bytes);
    }
}

// Listed names are what the component passes back; files get the Unicode
// name where the system takes it, else the ANSI one, and a name the ANSI
// code page cannot hold is refused there.
TEST(UnicodeNames, ListedInAnsiWrittenAsTheyAre) {
    const readercases::Case c = readercases::unicodeNames();
    struct System {
        const char* what;
        const unz::Charsets* charsets;
        std::vector<std::string> paths;  // in the order of the entries; "" refused
    } systems[] = {
        {"NT",
         &latin1::nt,
         {"\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\xA4\xC3\xB6\xC3\xBC.txt", "dir/\xE6\x97\xA5\xE6\x9C\xAC.txt",
          "K\xC3\xBCste.bmp", "plain.txt", "b\xC3\xA9te.txt"}},
        {"9x", &latin1::win9x, {"\xC4\xD6\xDC\xDF\xE4\xF6\xFC.txt", "", "K\xFCste.bmp", "plain.txt", "b\xE9te.txt"}},
    };
    for (const System& s : systems) {
        SCOPED_TRACE(s.what);
        unz::MemoryHost host;
        host.names = s.charsets;
        host.archive = c.bytes;
        unz::JobOptions opt;
        opt.archive = "u.zip";
        opt.dirNames = true;
        opt.names = c.firstNames;  // as the component lists them
        unz::DirCache cache;
        // Entry 1 is the name with characters outside Latin-1. An empty path in its place marks
        // the system that has to refuse it, and the counts, codes and folders below follow from
        // this.
        const bool refuses = s.paths[1].empty();
        EXPECT_EQ(unz::runJob(opt, host, cache), refuses ? 4 : 5);
        EXPECT_EQ(messageCodes(host), refuses ? std::vector<int32_t>{static_cast<int32_t>(unz::Error::NameCodePage)}
                                              : std::vector<int32_t>{});
        for (size_t i = 0; i < s.paths.size(); ++i)
            if (!s.paths[i].empty()) EXPECT_TRUE(host.files.count(s.paths[i])) << s.paths[i];
        EXPECT_EQ(host.files.size(), refuses ? 4u : 5u);
        // "dir" is needed by the refused entry alone, so on the ANSI system the name has to be
        // turned down before its folder is made.
        EXPECT_EQ(host.folders.count("dir"), refuses ? 0u : 1u);
    }
}

// An MS-DOS tool's folder: no slash, the directory attribute, no data.
TEST(CentralDir, TheDirectoryAttributeMarksAFolder) {
    const readercases::Case c = readercases::dosFolder();
    for (bool dirNames : {true, false}) {
        SCOPED_TRACE(dirNames);
        unz::MemoryHost host;
        host.archive = c.bytes;
        unz::JobOptions opt;
        opt.archive = "d.zip";
        opt.dirNames = dirNames;
        unz::DirCache cache;
        // The folder entry counts as done in both modes, although with folder names off nothing is
        // made for it.
        EXPECT_EQ(unz::runJob(opt, host, cache), 2);
        EXPECT_TRUE(messageCodes(host).empty());
        ASSERT_EQ(host.files.size(), 1u);
        EXPECT_EQ(host.files.begin()->first, dirNames ? "def/foo" : "foo");
        EXPECT_EQ(host.folders, dirNames ? std::set<std::string>{"def"} : std::set<std::string>{});
    }
    // Only an empty entry is a folder: a file with the attribute set stays a file.
    zipwrite::Archive a;
    zipwrite::Entry odd = zipwrite::file("odd", "data");
    // 0x10 is the MS-DOS directory attribute, here on an entry that carries four bytes of data.
    odd.externalAttributes = 0x10;
    a.entries = {odd};
    unz::CentralDir dir;
    ASSERT_EQ(read(zipwrite::build(a), dir), unz::Error::None);
    EXPECT_FALSE(dir.entries[0].folder());
}

// An entry of exactly 4 GiB - 1 bytes fits 32 bits: its Zip64 field (or,
// from old writers, none) only repeats the marker value.
TEST(CentralDir, AnEntryOf4GiBMinus1IsNoZip64Entry) {
    uint32_t crc = 0;
    zipwrite::Entry big;
    big.name = "big.bin";
    big.method = zipwrite::kDeflated;
    // zeroStream also sets crc through its reference, so this line has to come before crc is
    // copied into the entry.
    big.raw = readercases::zeroStream(0xFFFFFFFFu, crc);
    big.crc = crc;
    big.uncompressedSize = 0xFFFFFFFFu;
    struct Case {
        const char* what;
        zipwrite::Bytes extra;
        bool zip64;
    } cases[] = {
        {"Zip64 field", readercases::zip64SizeField(0xFFFFFFFFu), false},
        {"no Zip64 field", {}, false},
        {"4 GiB in the Zip64 field", readercases::zip64SizeField(uint64_t{1} << 32), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zipwrite::Archive a;
        a.entries = {big};
        // Only the directory's extra field changes between the cases; the large data stream and
        // the 32-bit sizes stay the same.
        a.entries[0].centralExtra = c.extra;
        const zipwrite::Bytes bytes = zipwrite::build(a);
        unz::CentralDir dir;
        ASSERT_EQ(read(bytes, dir), unz::Error::None);
        const unz::ZipEntry& e = dir.entries[0];
        // 0xFFFFFFFF in the Zip64 field still fits 32 bits, so the entry stays an ordinary one.
        // 2^32 is the first size that does not fit, and checkSupported turns it down.
        EXPECT_EQ(e.zip64, c.zip64);
        EXPECT_EQ(unz::checkSupported(e), c.zip64 ? unz::Error::Zip64 : unz::Error::None);
        if (c.zip64) continue;
        EXPECT_EQ(e.size, 0xFFFFFFFFu);
        if (c.extra.empty()) continue;  // decoded once: 4 GiB take seconds
        uint64_t seen = 0;
        unz::MemorySource src(bytes);
        unz::ProgressFn progress = [&](size_t n) {
            seen += n;
            return true;
        };
        // With no sink the data is decoded and dropped; the progress calls are what add up the
        // decoded length.
        EXPECT_EQ(unz::decodeEntry(src, dir, e, "", nullptr, progress).error, unz::Error::None);
        EXPECT_EQ(seen, 0xFFFFFFFFu);
    }
}

// Sizes and offsets in a Zip64 field are taken where they fit 32 bits.
TEST(CentralDir, TakesSizesAndOffsetsFromTheZip64Field) {
    zipwrite::Archive a;
    zipwrite::Entry e = zipwrite::file("x.txt", "hello", zipwrite::kStored);
    // Only the compressed size is set to the marker, so the Zip64 field carries just that one
    // value. A reader that expects the uncompressed size first would misread it.
    e.compressedSize = 0xFFFFFFFFu;
    e.centralExtra = readercases::zip64SizeField(5);  // the compressed size alone
    a.entries = {e};
    unz::MemoryHost host;
    host.archive = zipwrite::build(a);
    unz::JobOptions opt;
    opt.archive = "z.zip";
    unz::DirCache cache;
    EXPECT_EQ(unz::runJob(opt, host, cache), 1);
    EXPECT_EQ(contentOf(host, "x.txt"), "hello");
}

}  // namespace
