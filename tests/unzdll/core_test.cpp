// The library's byte-level core, natively: name rules, directory reading and
// the directory cache.
#include <gtest/gtest.h>
#include <zlib.h>
#include "CentralDir.h"
#include "Crc32.h"
#include "EntryNames.h"
#include "ExtractJob.h"
#include "MemoryHost.h"
#include "ZipWriter.h"

namespace {

// With folder names off only the last part of the name counts, so "../x" becomes "x"; with them on
// one bad part refuses the whole name. Windows drops blanks and dots at the end of a name, which
// is why ".. " is treated like "..". A colon could name a drive or a second stream of a file, and
// device names such as CON stay reserved with an extension. COM0 and "console.txt" guard against
// refusing too much.
TEST(EntryNames, KeepsEveryPathInsideTheTargetFolder) {
    struct Case {
        const char* name;
        const char* flat;   // dirNames off; nullptr: refused
        const char* nested; // dirNames on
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
        for (bool dirNames : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dirNames ? " nested" : " flat"));
            const char* want = dirNames ? c.nested : c.flat;
            unz::TargetPath t;
            // A null want stands for refusal, and then t is not looked at.
            ASSERT_EQ(unz::targetPath(c.name, dirNames, t), want != nullptr);
            if (want) {
                EXPECT_EQ(t.path, want);
                EXPECT_FALSE(t.folder);
            }
        }
    }
}

// Without folder names a folder entry is still accepted, but its path is empty, so there is
// nothing to create. With them the ".." rule holds for folders as well.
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

// The source lives only during this call, while the tests go on using dir, so the directory must
// not depend on it.
unz::Error read(const zipwrite::Bytes& bytes, unz::CentralDir& dir) {
    unz::MemorySource src(bytes);
    return unz::readCentralDir(src, unz::CodePage{}, dir);
}

// In all three archives the stated offset is right as it stands, so shift must stay 0.
TEST(CentralDir, FindsTheDirectoryWhereverTheOffsetsPoint) {
    zipwrite::Archive a;
    a.entries = {zipwrite::file("One.txt", "1"), zipwrite::file("dir/two.txt", "22")};
    zipwrite::Bytes plain = zipwrite::build(a);
    // Bytes between the directory and the end record: only the stated offset finds it.
    zipwrite::Layout layout;
    zipwrite::Bytes gap = zipwrite::build(a, &layout);
    // The 40 zero bytes push the end record away from the directory. Counting back from the end
    // record by the directory's size would then land 40 bytes too late.
    gap.insert(gap.begin() + static_cast<long>(layout.endRecord.offset), 40, 0);
    // Set only after the other two archives are built, so they have no prefix.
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
        // Lookup ignores case and takes "\" for "/", but it compares the whole path: "two.txt"
        // alone doesn't find "dir/two.txt".
        EXPECT_EQ(dir.find("one.TXT"), std::vector<uint32_t>{0});
        EXPECT_EQ(dir.find("DIR\\two.txt"), std::vector<uint32_t>{1});
        EXPECT_TRUE(dir.find("two.txt").empty());
    }
}

// Each case bends one field of the end record and expects its own error, with no entries left
// behind in dir.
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
    // These indexes follow the order of the table above. The first case claims 3 entries where 2
    // are stored.
    cases[0].end.totalEntries = 3;
    cases[1].end.centralSize = 0x7FFFFFFF;
    // All ones in this field means that the real offset is in a Zip64 record, so the error has to
    // be Zip64 rather than BadDirectory.
    cases[2].end.centralOffset = 0xFFFFFFFF;
    cases[3].end.centralDisk = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a.end = c.end;
        unz::CentralDir dir;
        EXPECT_EQ(read(zipwrite::build(a), dir), c.error);
        EXPECT_TRUE(dir.entries.empty());
    }
    unz::CentralDir dir;
    // An end record takes at least 22 bytes, so 21 can't be a zip file.
    EXPECT_EQ(read(zipwrite::Bytes(21, 0), dir), unz::Error::NotZip);
}

// Extracting N entries one call each must read the directory once, not N times.
TEST(DirCache, ReusesTheDirectoryWhileTheStampHolds) {
    zipwrite::Archive a;
    a.entries = {zipwrite::file("a", "1")};
    const zipwrite::Bytes bytes = zipwrite::build(a);
    unz::MemorySource src(bytes);
    unz::DirCache cache;
    unz::Error err;
    unz::ArchiveStamp stamp{"c:\\x.zip", bytes.size(), 5, 0};
    auto first = cache.get(stamp, src, nullptr, err);
    ASSERT_TRUE(first);
    // Getting the same directory back, not just an equal one, shows that it wasn't read again.
    EXPECT_EQ(cache.get(stamp, src, nullptr, err), first);
    // The plus turns each lambda into a plain function pointer; without it the four would have
    // different types and couldn't share one list.
    for (auto change : {+[](unz::ArchiveStamp& s) { s.modified++; }, +[](unz::ArchiveStamp& s) { s.path += "x"; },
                        +[](unz::ArchiveStamp& s) { s.codePage = 2; }, +[](unz::ArchiveStamp& s) { s.size--; }}) {
        // A fresh copy each time, so exactly one field differs from the first stamp. The archive's
        // bytes stay the same, so the stamp alone has to cause the new read.
        unz::ArchiveStamp other = stamp;
        change(other);
        EXPECT_NE(cache.get(other, src, nullptr, err), first);
    }
}

// The folding CRC must agree with zlib's at every length, start and split.
TEST(Crc32, AgreesWithZlibEverywhere) {
    std::vector<uint8_t> data(70000);
    uint32_t x = 12345;
    for (uint8_t& b : data) {
        x = x * 1664525 + 1013904223;
        b = static_cast<uint8_t>(x >> 24);
    }
    auto reference = [&](size_t at, size_t n) {
        return static_cast<uint32_t>(::crc32(0, data.data() + at, static_cast<uInt>(n)));
    };
    for (size_t at : {0, 1, 7, 15, 16, 33}) {
        for (size_t n = 0; n < 400; ++n) ASSERT_EQ(unz::crc32(0, data.data() + at, n), reference(at, n)) << at << " " << n;
        const size_t n = data.size() - at;
        ASSERT_EQ(unz::crc32(0, data.data() + at, n), reference(at, n)) << at;
        for (size_t split : {size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{4097}, n / 2}) {
            const uint32_t first = unz::crc32(0, data.data() + at, split);
            ASSERT_EQ(unz::crc32(first, data.data() + at + split, n - split), reference(at, n)) << at << " " << split;
        }
    }
    const std::vector<uint8_t> zeros(1000, 0), ones(1000, 0xFF);
    EXPECT_EQ(unz::crc32(0, zeros.data(), zeros.size()), ::crc32(0, zeros.data(), 1000));
    EXPECT_EQ(unz::crc32(0, ones.data(), ones.size()), ::crc32(0, ones.data(), 1000));
}

// Names match without regard to case, so each of the two names fits both entries. Counting per
// name would give 4 files instead of 2.
TEST(ExtractJob, AnEntryMatchedByTwoNamesIsExtractedOnce) {
    zipwrite::Archive a;
    a.entries = {zipwrite::file("x.txt", "first"), zipwrite::file("X.TXT", "second")};
    unz::MemoryHost host;
    host.archive = zipwrite::build(a);
    unz::JobOptions opt;
    opt.names = {"x.txt", "x.TXT"};
    // Lets files be replaced, so an existing file can't be what keeps the count at 2.
    opt.overwrite = true;
    unz::DirCache cache;
    EXPECT_EQ(unz::runJob(opt, host, cache), 2);
    ASSERT_EQ(host.files.size(), 2u); // the memory host keeps case apart
    EXPECT_EQ(host.reports[0].size, 2); // total files
}

}  // namespace
