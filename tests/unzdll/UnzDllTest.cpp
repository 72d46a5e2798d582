// UNZDLL.DLL seen from outside: records built as the component builds them,
// real archives on disk, every callback recorded.
#include <gtest/gtest.h>
#include "unzdll/UnzErrors.h"
#include "tests/unzdll/UnzTestKit.h"
#include "tests/unzdll/ReaderCases.h"

using namespace unztest;
using unz::Error;
using zipwrite::Archive;
using zipwrite::Entry;

namespace {

int32_t code(Error e) {
    return static_cast<int32_t>(e);
}

// Makes the same text for the same n and seed on every run, so expected contents need not be
// stored. Different seeds give different bodies.
std::string text(size_t n, unsigned seed = 1) {
    std::string s;
    s.reserve(n);
    unsigned x = seed;
    while (s.size() < n) {
        x = x * 1103515245 + 12345;
        // The literal has 27 characters, so the remainder stays on them and does not reach the
        // terminating zero.
        s += "lorem ipsum dolor sit amet "[(x >> 16) % 27];
        if ((x >> 8) % 61 == 0) s += '\n';
    }
    // A round can add two characters, a letter and a line break, and so overshoot n by one.
    s.resize(n);
    return s;
}

Entry at(Entry e, zipwrite::DosTime t) {
    e.modified = t;
    return e;
}

// The three times are in rising order, which the switch test relies on. Their seconds are even
// because a DOS stamp counts in steps of two, so each survives the round trip unchanged.
const zipwrite::DosTime kOld = zipwrite::dosTime(2001, 2, 3, 4, 5, 6);
const zipwrite::DosTime kMid = zipwrite::dosTime(2010, 6, 7, 8, 9, 10);
const zipwrite::DosTime kNew = zipwrite::dosTime(2020, 11, 12, 13, 14, 16);

std::string contentOf(const std::string& path) {
    return ts::FileExists(path) ? ts::ReadFile(path) : "<missing>";
}

using Names = std::vector<std::string>;

}  // namespace

TEST(UnzDll, ReportsAVersionThatSelectsTheShortRecord) {
    // The check is for at least this version, so the library's version may rise without a change
    // here.
    EXPECT_GE(library().version(), UnzShortLayoutVersion);
}

// Covers stored and deflated data, descriptors with and without a signature, a folder entry, a
// backslash in a name, a file of several hundred thousand bytes and an empty one. One archive is
// extracted twice, each time to a new folder.
TEST(UnzDll, ExtractsEveryKindOfEntryWithAndWithoutFolders) {
    Scratch s;
    Archive a;
    Entry desc = zipwrite::file("desc/with-sig.txt", text(5000, 2));
    desc.dataDescriptor = true;
    Entry descBare = zipwrite::file("desc/no-sig.bin", text(3000, 3), zipwrite::kStored);
    descBare.dataDescriptor = true;
    // Without the signature the descriptor starts directly with its values, so a reader cannot
    // rely on finding a marker behind the data.
    descBare.descriptorSignature = false;
    a.entries = {at(zipwrite::file("plain.txt", "stored bytes", zipwrite::kStored), kOld),
                 at(zipwrite::file("deep/inner/packed.txt", text(20000)), kMid),
                 at(desc, kNew),
                 descBare,
                 zipwrite::folder("empty"),
                 zipwrite::file("back\\slash.txt", "backslashed"),
                 zipwrite::file("big.txt", text(300000, 4)),
                 zipwrite::file("zero.txt", "")};
    const std::string zip = s.save("kinds.zip", a);

    struct Case {
        bool dirNames;
        Names listing;
        // These follow the order of a.entries, while the listing above is sorted and shows folders
        // with a backslash at the end.
        Names paths;  // per entry, "" for folders
    } cases[] = {
        {true,
         {"back\\", "back\\slash.txt", "big.txt", "deep\\", "deep\\inner\\", "deep\\inner\\packed.txt", "desc\\",
          "desc\\no-sig.bin", "desc\\with-sig.txt", "empty\\", "plain.txt", "zero.txt"},
         {"plain.txt", "deep\\inner\\packed.txt", "desc\\with-sig.txt", "desc\\no-sig.bin", "", "back\\slash.txt",
          "big.txt", "zero.txt"}},
        {false,
         {"big.txt", "no-sig.bin", "packed.txt", "plain.txt", "slash.txt", "with-sig.txt", "zero.txt"},
         {"plain.txt", "packed.txt", "with-sig.txt", "no-sig.bin", "", "slash.txt", "big.txt", "zero.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dirNames ? "DirNamesFlag 1" : "DirNamesFlag 0");
        // A fresh output folder for each mode: files from the first run would otherwise show up in
        // the second listing. The archive itself stays in s.
        Scratch t;
        Call call;
        call.archive = zip;
        call.dirNames = c.dirNames;
        // The folder entry counts too, so the result is 8 in both modes, even though "empty" is
        // not made when folder names are off.
        EXPECT_EQ(call.run(), static_cast<int32_t>(a.entries.size()));
        EXPECT_TRUE(call.messages().empty()) << call.messages()[0].text;
        EXPECT_EQ(t.listOut(), c.listing);
        for (size_t i = 0; i < a.entries.size(); ++i) {
            if (c.paths[i].empty()) continue;
            const std::string path = t.out() + c.paths[i];
            const Entry& e = a.entries[i];
            EXPECT_EQ(contentOf(path), std::string(e.data.begin(), e.data.end())) << path;
            // Compared as DOS stamps, the precision at which the archive keeps the time.
            EXPECT_EQ(fileDosStamp(path), dosStamp(e.modified)) << path;
        }
    }
}

TEST(UnzDll, CallsBackTotalsThenFileProgressInChunksThenBatchEnd) {
    Scratch s;
    Archive a;
    a.entries = {zipwrite::file("dir/big.txt", text(200000)), zipwrite::file("small.txt", "tiny")};
    Call call;
    call.archive = s.save("cb.zip", a);
    ASSERT_EQ(call.run(), 2);
    const std::vector<Callback>& seen = call.seen;
    // Seven is the least possible: two totals, a begin and at least one progress for the big file,
    // a begin and a progress for the small one, and the batch end. The fixed indices below depend
    // on it.
    ASSERT_GE(seen.size(), 7u);
    EXPECT_EQ(seen[0].action, ActTotalFiles);
    EXPECT_EQ(seen[0].size, 2);
    EXPECT_EQ(seen[1].action, ActTotalBytes);
    // 200000 bytes and the 4 of "tiny".
    EXPECT_EQ(seen[1].size, 200004);
    EXPECT_EQ(seen[2].action, ActFileBegin);
    // The name is reported as stored, with its forward slash, although the file on disk gets a
    // backslash.
    EXPECT_EQ(seen[2].text, "dir/big.txt");
    EXPECT_EQ(seen[2].size, 200000);
    int64_t sum = 0;
    size_t i = 3;
    // The number of chunks is left open. Each must be above 0 and at most 1 MiB, and together they
    // have to give the file's size.
    for (; i < seen.size() && seen[i].action == ActProgress; ++i) {
        EXPECT_GT(seen[i].size, 0);
        EXPECT_LE(seen[i].size, 1 << 20);
        sum += seen[i].size;
    }
    EXPECT_EQ(sum, 200000);
    // i now stands at the second file's begin; this guards the reads at i and i + 1 and leaves
    // room for the batch end at i + 2.
    ASSERT_LT(i + 2, seen.size());
    EXPECT_EQ(seen[i].action, ActFileBegin);
    EXPECT_EQ(seen[i].text, "small.txt");
    EXPECT_EQ(seen[i + 1].action, ActProgress);
    EXPECT_EQ(seen[i + 1].size, 4);
    EXPECT_EQ(seen.back().action, ActBatchEnd);
    // Nothing may come between or after: with a single chunk for the big file i is 4 and the total
    // is 7.
    EXPECT_EQ(seen.size(), i + 3);
}

// One entry per call, as setup extracts: no totals and no batch end, since
// every callback costs the caller a round of its message loop.
TEST(UnzDll, ACallForOneEntryReportsItsBeginAndProgressOnly) {
    Scratch s;
    Archive a;
    a.entries = {zipwrite::file("big.txt", text(100000)), zipwrite::file("small.txt", "tiny")};
    const std::string zip = s.save("one.zip", a);
    for (const char* name : {"small.txt", "big.txt"}) {
        SCOPED_TRACE(name);
        Call call;
        call.archive = zip;
        call.names = {name};
        ASSERT_EQ(call.run(), 1);
        ASSERT_GE(call.seen.size(), 2u);
        EXPECT_EQ(call.seen[0].action, ActFileBegin);
        EXPECT_EQ(call.seen[0].text, name);
        // A caller can drive a progress bar from these alone: the chunks add up to the size given
        // with the begin.
        int64_t sum = 0;
        for (size_t i = 1; i < call.seen.size(); ++i) {
            EXPECT_EQ(call.seen[i].action, ActProgress) << i;
            sum += call.seen[i].size;
        }
        EXPECT_EQ(sum, call.seen[0].size);
    }
}

TEST(UnzDll, MatchesNamesAcrossSlashKindsAndLetterCase) {
    Scratch s;
    Archive a;
    // The first and third entries differ in letter case alone, so one requested name matches both
    // and counts 2.
    a.entries = {zipwrite::file("Dir/Sub/File.TXT", "one"), zipwrite::file("other.txt", "two"),
                 zipwrite::file("dir/sub/file.txt", "dup")};
    const std::string zip = s.save("names.zip", a);
    struct Case {
        Names names;
        // Entries extracted, not names matched: "other.txt" asked for twice still gives 1. A bare
        // file name or a folder's path matches nothing, because the whole stored path is compared.
        int32_t extracted;
        Names missing;
    } cases[] = {
        {{"Dir\\Sub\\File.TXT"}, 2, {}},
        {{"DIR/SUB/FILE.txt"}, 2, {}},
        {{"other.txt", "OTHER.TXT"}, 1, {}},
        {{"File.TXT", "Dir\\Sub", ""}, 0, {"File.TXT", "Dir\\Sub", ""}},
        {{"nothing", "other.txt"}, 1, {"nothing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names[0]);
        Scratch t;
        Call call;
        call.archive = zip;
        call.names = c.names;
        call.dirNames = true;
        // The two entries that differ in case land on the same file here, so the second needs
        // leave to replace the first.
        call.overwrite = true;
        EXPECT_EQ(call.run(), c.extracted);
        Names missing;
        for (const Callback& m : call.messages()) {
            EXPECT_EQ(m.code, code(Error::NoMatch));
            // Messages end in ": " and the name. For the empty name find gives npos, and npos + 2
            // wraps round to 1, so what is pushed is a leftover of the text that the line after
            // the loop replaces.
            missing.push_back(m.text.substr(m.text.find(": ") + 2));
        }
        if (c.missing == Names{"File.TXT", "Dir\\Sub", ""}) missing.back() = "";  // empty name: text has no ": "
        EXPECT_EQ(missing, c.missing);
    }
}

// Freshen replaces an older file and does not create one; update does the same and also creates
// what is missing. Both work without overwrite, and neither replaces a newer file even where
// overwrite is set. With none of the three, an existing file is kept and reported as Exists.
TEST(UnzDll, HonoursOverwriteFreshenAndUpdateSwitches) {
    Scratch s;
    Archive a;
    a.entries = {at(zipwrite::file("f.txt", "from archive"), kMid)};
    const std::string zip = s.save("sw.zip", a);
    // The values double as indices into the times array below, so the two orders have to stay in
    // step.
    enum Target { None, Older, Same, Newer };
    struct Case {
        const char* what;
        Target existing;
        bool overwrite, freshen, update;
        const char* after;  // content of f.txt afterwards, or "<missing>"
        int32_t result;
        // A file skipped by freshen or update is reported with code 0, a notice and not an error,
        // while a file kept for lack of overwrite gives Exists.
        int32_t messageCode;  // -1: no message
    } cases[] = {
        {"create", None, false, false, false, "from archive", 1, -1},
        {"keep without overwrite", Older, false, false, false, "on disk", 0, code(Error::Exists)},
        {"keep newer without overwrite", Newer, false, false, false, "on disk", 0, code(Error::Exists)},
        {"overwrite newer", Newer, true, false, false, "from archive", 1, -1},
        {"freshen older", Older, false, true, false, "from archive", 1, -1},
        {"freshen same time", Same, false, true, false, "on disk", 0, 0},
        {"freshen newer", Newer, true, true, false, "on disk", 0, 0},
        {"freshen missing", None, false, true, false, "<missing>", 0, 0},
        {"update missing", None, false, false, true, "from archive", 1, -1},
        {"update older", Older, false, false, true, "from archive", 1, -1},
        {"update newer", Newer, false, false, true, "on disk", 0, 0},
        {"update wins over freshen", None, false, true, true, "from archive", 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch t;
        const std::string path = t.out() + "f.txt";
        const zipwrite::DosTime times[] = {kMid, kOld, kMid, kNew};
        // The entry has the time kMid, so Older, Same and Newer stand for kOld, kMid and kNew on
        // disk. For None no file is written, and the first slot of times goes unused.
        if (c.existing != None) writeFile(path, "on disk", dosStamp(times[c.existing]));
        Call call;
        call.archive = zip;
        call.overwrite = c.overwrite;
        call.freshen = c.freshen;
        call.update = c.update;
        EXPECT_EQ(call.run(), c.result);
        EXPECT_EQ(contentOf(path), c.after);
        const std::vector<Callback> m = call.messages();
        if (c.messageCode < 0) {
            EXPECT_TRUE(m.empty());
        } else {
            ASSERT_EQ(m.size(), 1u);
            EXPECT_EQ(m[0].code, c.messageCode);
            EXPECT_NE(m[0].text.find("f.txt"), std::string::npos);
        }
        // The listing also catches temporary files: the folder is empty only where nothing was
        // there and nothing was extracted, and otherwise holds f.txt alone.
        EXPECT_EQ(t.listOut(), c.existing == None && std::string(c.after) == "<missing>" ? Names{} : Names{"f.txt"});
    }
}

// A time beyond 2107 has no DOS stamp (the conversion fails, or wraps round
// to an early year); it is newer than any entry all the same.
TEST(UnzDll, FreshenAndUpdateCompareTimesNoDosStampHolds) {
    Scratch s;
    Archive a;
    a.entries = {at(zipwrite::file("f.txt", "from archive"), kNew)};
    const std::string zip = s.save("far.zip", a);
    // FILETIME values, in units of 100 ns since 1601. 1975 lies before 1980, where DOS stamps
    // begin, so it tests the other end of the range: that file has to count as older.
    const uint64_t year2110 = 160754976000000000, year2150 = 173378016000000000, year1975 = 118152864000000000;
    struct Case {
        const char* what;
        uint64_t existing;
        bool freshen, update;
        const char* after;
    } cases[] = {
        {"freshen, file from 2110", year2110, true, false, "on disk"},
        {"update, file from 2110", year2110, false, true, "on disk"},
        {"update, file from 2150", year2150, false, true, "on disk"},
        {"freshen, file from 1975", year1975, true, false, "from archive"},
        {"update, file from 1975", year1975, false, true, "from archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch t;
        const std::string path = t.out() + "f.txt";
        writeFile(path, "on disk");
        // Set after the content, since writing the file would give it the current time again.
        setFileTicks(path, c.existing);
        Call call;
        call.archive = zip;
        call.freshen = c.freshen;
        call.update = c.update;
        const bool replaced = std::string(c.after) == "from archive";
        EXPECT_EQ(call.run(), replaced ? 1 : 0);
        EXPECT_EQ(contentOf(path), c.after);
        // A file that was kept is reported once with code 0; a replaced one gives no message.
        EXPECT_EQ(call.codes(), replaced ? std::vector<int32_t>{} : std::vector<int32_t>{0});
        EXPECT_EQ(t.listOut(), Names{"f.txt"});
    }
}

// Writers end archives of more than 65,535 entries with Zip64 records.
TEST(UnzDll, FindsEntriesPastTheFirst65535ThroughTheZip64EndRecord) {
    Scratch s;
    zipwrite::Archive many = readercases::numbered(65537);
    many.zip64 = readercases::zip64Records();
    const std::string zip = s.root() + "many.zip";
    zipwrite::save(zip, zipwrite::build(many));
    zipwrite::Archive spanned = readercases::numbered(2);
    spanned.zip64 = readercases::zip64Records();
    // Both disk numbers say 1, which marks the archive as part of a set even though all its data
    // is in this one file.
    spanned.zip64->thisDisk = spanned.zip64->centralDisk = 1;
    const std::string spannedZip = s.root() + "spanned.zip";
    zipwrite::save(spannedZip, zipwrite::build(spanned));
    Call call;
    call.archive = zip;
    // The names are not in archive order, and they lie on both sides of the 16-bit limit. Index
    // 65536 cut to 16 bits would be 0 and extract f00000 in its place, which the content check
    // below would show.
    call.names = {"f65536", "f00000", "f65535"};
    EXPECT_EQ(call.run(), 3);
    EXPECT_TRUE(call.codes().empty());
    EXPECT_EQ(s.listOut(), (Names{"f00000", "f65535", "f65536"}));
    EXPECT_EQ(contentOf(s.out() + "f65536"), "f65536");
    call.archive = spannedZip;
    call.names = {"f00001"};
    EXPECT_EQ(call.run(), 0);
    EXPECT_EQ(call.codes(), std::vector<int32_t>{code(Error::Spanned)});
}

// Folders made for an entry go again when it fails; folders that were
// there before stay.
TEST(UnzDll, AFailedEntryLeavesNoFoldersItMade) {
    Scratch s;
    // Grows to at least 600 characters, well past Windows' usual path limit of 260, from short
    // components. No single folder name is too long, so some folders can be made before the path
    // as a whole fails.
    std::string deep;
    while (deep.size() < 600) deep += "folder" + std::to_string(deep.size() / 7) + "/";
    Entry bad = zipwrite::file("x/y/bad.txt", text(5000));
    bad.crc = 1;
    struct Case {
        const char* what;
        Entry entry;
        const char* before;  // folder made before the call, or ""
        Error error;
    } cases[] = {
        {"600-byte name", zipwrite::file(deep + "f.txt", "payload"), "", Error::Folder},
        {"600-byte name below a folder that was there", zipwrite::file("keep/" + deep + "f.txt", "payload"), "keep",
         Error::Folder},
        {"CRC error in new folders", bad, "", Error::CrcError},
        {"CRC error below a folder that was there", bad, "x", Error::CrcError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch t;
        // The folder that was there before is made by the test itself; in the last case it is "x",
        // the first folder of the failing entry.
        if (*c.before) CreateDirectoryA((t.out() + c.before).c_str(), nullptr);
        Archive a;
        a.entries = {c.entry, zipwrite::file("x/ok.txt", "fine")};
        Call call;
        call.archive = t.save("deep.zip", a);
        // Names the failing entry alone, so that x/ok.txt, which shares the folder "x", cannot
        // make or keep folders during the first call.
        call.names = {c.entry.name};
        call.dirNames = true;
        EXPECT_EQ(call.run(), 0);
        EXPECT_EQ(call.codes(), std::vector<int32_t>{code(c.error)});
        // Just the folder from before the call may be left; an empty list means that the whole
        // chain of new folders was taken away again.
        EXPECT_EQ(t.listOut(), *c.before ? Names{std::string(c.before) + "\\"} : Names{});
        call.names = {"x/ok.txt"};
        EXPECT_EQ(call.run(), 1);  // a later entry still makes its folders
        EXPECT_EQ(contentOf(t.out() + "x\\ok.txt"), "fine");
    }
}

TEST(UnzDll, NeverReplacesAFolderWithAFile) {
    Scratch s;
    Archive a;
    a.entries = {zipwrite::file("f.txt", "from archive")};
    const std::string zip = s.save("f.zip", a);
    for (bool update : {false, true}) {
        Scratch t;
        CreateDirectoryA((t.out() + "f.txt").c_str(), nullptr);
        // The inner file gives the folder content that would be lost if it were removed to make
        // way for the entry.
        writeFile(t.out() + "f.txt\\inner.txt", "inside");
        Call call;
        call.archive = zip;
        call.overwrite = true;
        // Overwrite is on in both rounds, so the refusal comes from the folder being there and not
        // from a missing switch.
        call.update = update;
        EXPECT_EQ(call.run(), 0);
        EXPECT_EQ(call.codes(), std::vector<int32_t>{code(Error::Write)});
        EXPECT_EQ(t.listOut(), (Names{"f.txt\\", "f.txt\\inner.txt"}));
    }
}

TEST(UnzDll, TestFlagChecksEveryEntryAndWritesNothing) {
    Scratch s;
    Archive a;
    Entry bad = zipwrite::file("bad.txt", text(1000));
    bad.crc = 0x12345678;
    a.entries = {zipwrite::file("good.txt", text(70000)), bad, zipwrite::folder("dir"),
                 zipwrite::file("stored.txt", "x", zipwrite::kStored)};
    Call call;
    call.archive = s.save("t.zip", a);
    call.test = true;
    call.dirNames = true;
    // Four entries, one with a wrong CRC: the folder and the two good files count, and the bad one
    // is reported without ending the run.
    EXPECT_EQ(call.run(), 3);
    EXPECT_EQ(call.codes(), std::vector<int32_t>{code(Error::CrcError)});
    // Folder names are on and the archive has a folder entry, yet testing must not make that
    // folder either.
    EXPECT_TRUE(s.listOut().empty());
}

// Each encrypted entry is judged by itself: a wrong or empty password gives one Password message
// for each of the three, while open.txt is extracted in all cases. "secret" shows that letter case
// counts.
TEST(UnzDll, DecryptsTraditionalEncryptionOnlyWithTheRightPassword) {
    Scratch s;
    Archive a;
    Entry plain = zipwrite::file("p.txt", text(4000), zipwrite::kStored);
    plain.password = "Secret";
    Entry packed = zipwrite::file("d.txt", text(9000));
    packed.password = "Secret";
    Entry described = zipwrite::file("dd.txt", text(5000, 7));
    described.password = "Secret";
    // With a data descriptor the CRC is not known when the encryption header is written, so by the
    // usual ZIP convention the password check byte comes from the entry's time. The set time below
    // gives that check a value of its own.
    described.dataDescriptor = true;
    described.modified = kNew;
    a.entries = {plain, packed, described, zipwrite::file("open.txt", "no password")};
    const std::string zip = s.save("enc.zip", a);
    struct Case {
        const char* password;
        Names listing;
        std::vector<int32_t> codes;
    } cases[] = {
        {"Secret", {"d.txt", "dd.txt", "open.txt", "p.txt"}, {}},
        {"secret", {"open.txt"}, {code(Error::Password), code(Error::Password), code(Error::Password)}},
        {"", {"open.txt"}, {code(Error::Password), code(Error::Password), code(Error::Password)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        Scratch t;
        Call call;
        call.archive = zip;
        call.password = c.password;
        EXPECT_EQ(call.run(), static_cast<int32_t>(c.listing.size()));
        EXPECT_EQ(call.codes(), c.codes);
        EXPECT_EQ(t.listOut(), c.listing);
        for (const Entry& e : a.entries) {
            // Contents are compared for extracted entries alone; the exact listing above already
            // shows that the others left no file.
            if (std::find(c.listing.begin(), c.listing.end(), e.name) != c.listing.end()) {
                EXPECT_EQ(contentOf(t.out() + e.name), std::string(e.data.begin(), e.data.end()));
            }
        }
    }
}

TEST(UnzDll, RefusesUnknownMethodsAndStrongEncryptionButGoesOn) {
    Scratch s;
    Archive a;
    Entry lzma = zipwrite::file("lzma.bin", "payload");
    // A method number the library does not decode. The raw bytes are put in the archive as they
    // are, and since the method is refused first, they need not be valid data.
    lzma.method = 14;
    lzma.raw = {1, 2, 3, 4};
    Entry strong = zipwrite::file("strong.bin", "payload", zipwrite::kStored);
    // Sets bits 0 and 6 of the flags, which in the ZIP format mean encrypted and strongly
    // encrypted. The method stays stored, so the flags alone have to cause the refusal.
    strong.flags = 0x41;
    Entry aes = zipwrite::file("aes.bin", "payload");
    // Method 99 is the ZIP marker for AES encryption, so it is reported as strong encryption and
    // not as an unknown method.
    aes.method = 99;
    aes.raw = {9, 9, 9};
    a.entries = {lzma, strong, aes, zipwrite::file("fine.txt", "fine")};
    Call call;
    call.archive = s.save("m.zip", a);
    EXPECT_EQ(call.run(), 1);
    // One code for each refused entry in archive order, and the last entry is still extracted
    // after three refusals.
    EXPECT_EQ(call.codes(), (std::vector<int32_t>{code(Error::Method), code(Error::StrongEncryption),
                                                  code(Error::StrongEncryption)}));
    EXPECT_EQ(s.listOut(), Names{"fine.txt"});
    EXPECT_NE(call.messages()[0].text.find("lzma.bin"), std::string::npos);
}

// Damaged entries leave nothing behind: no temporary file, the old file intact.
TEST(UnzDll, DamagedEntriesLeaveExistingFilesAndNoTemporaryFiles) {
    Scratch s;
    const std::string body = text(150000, 9);
    struct Case {
        const char* what;
        Entry entry;
        Error error;
    } cases[] = {
        {"wrong CRC, deflated", zipwrite::file("f.txt", body), Error::CrcError},
        {"wrong CRC, stored", zipwrite::file("f.txt", body, zipwrite::kStored), Error::CrcError},
        {"longer than declared, deflated", zipwrite::file("f.txt", body), Error::TooLong},
        {"longer than declared, stored", zipwrite::file("f.txt", body, zipwrite::kStored), Error::TooLong},
        {"shorter than declared", zipwrite::file("f.txt", body), Error::TooShort},
        {"data past the end", zipwrite::file("f.txt", body), Error::Truncated},
        {"corrupt deflate stream", zipwrite::file("f.txt", body), Error::DataError},
    };
    cases[0].entry.crc = 1;
    cases[1].entry.crc = 1;
    // The data really has 150,000 bytes. Declaring 100,000 makes it too long, and 150,001 further
    // down makes it one byte too short.
    cases[2].entry.uncompressedSize = 100000;
    cases[3].entry.uncompressedSize = 100000;
    cases[4].entry.uncompressedSize = 150001;
    // 50,000,000 compressed bytes reach far past the end of the file, so reading has to stop there
    // with Truncated.
    cases[5].entry.compressedSize = 50000000;
    cases[6].entry.method = 8;
    cases[6].entry.raw = {};
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch t;
        Archive a;
        a.entries = {c.entry};
        std::string zip = t.save("bad.zip", a);
        if (c.error == Error::DataError) {  // flip bytes in the middle of the deflate data
            std::string bytes = ts::ReadFile(zip);
            // Bytes 200 to 259 lie behind the local header, which ends near byte 35 with this
            // short name, and well before the directory. Only the compressed data is hurt, and the
            // archive still opens.
            for (size_t i = 200; i < 260; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
            writeFile(zip, bytes);
        }
        writeFile(t.out() + "f.txt", "keep me");
        Call call;
        call.archive = zip;
        // Overwrite is on, so a good entry would replace the file; that it survives is due to the
        // damage being noticed before the old file is given up.
        call.overwrite = true;
        EXPECT_EQ(call.run(), 0);
        EXPECT_EQ(call.codes(), std::vector<int32_t>{code(c.error)});
        EXPECT_EQ(t.listOut(), Names{"f.txt"});
        EXPECT_EQ(contentOf(t.out() + "f.txt"), "keep me");
    }
}

TEST(UnzDll, ReportsArchivesItCannotRead) {
    Scratch s;
    Archive a;
    a.entries = {zipwrite::file("a.txt", text(5000))};
    const zipwrite::Bytes whole = zipwrite::build(a);
    // The end record stands at the very end of an archive, so the first half of the bytes holds
    // none and the file does not count as a ZIP.
    zipwrite::save(s.root() + "cut.zip", zipwrite::Bytes(whole.begin(), whole.begin() + whole.size() / 2));
    Archive spanned = a;
    spanned.end.thisDisk = 2;
    spanned.end.centralDisk = 2;
    Archive badDir = a;
    // Ten bytes are too few for even one directory header, and offset 3 does not lead to one.
    badDir.end.centralSize = 10;
    badDir.end.centralOffset = 3;
    struct Case {
        std::string archive;
        Error error;
    } cases[] = {
        {s.root() + "cut.zip", Error::NotZip},
        {s.root() + "missing.zip", Error::ArchiveOpen},
        {s.save("span.zip", spanned), Error::Spanned},
        {s.save("dir.zip", badDir), Error::BadDirectory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        Call call;
        call.archive = c.archive;
        EXPECT_EQ(call.run(), 0);
        // An archive that cannot be read still ends its batch: one message and the batch end, with
        // no totals in between. A caller that waits for the end is not left hanging.
        ASSERT_EQ(call.seen.size(), 2u);
        EXPECT_EQ(call.seen[0].action, ActMessage);
        EXPECT_EQ(call.seen[0].code, code(c.error));
        EXPECT_EQ(call.seen[1].action, ActBatchEnd);
        EXPECT_TRUE(s.listOut().empty());
    }
}

TEST(UnzDll, NeverWritesOutsideTheTargetFolder) {
    Scratch s;
    struct Case {
        const char* name;
        const char* flat;    // DirNamesFlag 0: file written, "" when refused
        const char* nested;  // DirNamesFlag 1
    } cases[] = {
        {"../up.txt", "up.txt", ""},
        {"..\\up.txt", "up.txt", ""},
        {"a/../../up.txt", "up.txt", ""},
        {"a\\..\\..\\up.txt", "up.txt", ""},
        {"/abs.txt", "abs.txt", ""},
        {"\\abs.txt", "abs.txt", ""},
        {"C:up.txt", "", ""},
        {"C:\\up.txt", "up.txt", ""},
        {"C:/up.txt", "up.txt", ""},
        {"\\\\server\\share\\up.txt", "up.txt", ""},
        {"\\\\.\\C:\\up.txt", "up.txt", ""},
        {"a/..", "", ""},
        {"a/ ../up.txt", "up.txt", ""},
        {"a/.../up.txt", "up.txt", ""},
        {"CON", "", ""},
        {"sub/nul.txt", "", ""},
        {"sub/com1", "", ""},
        {"file.txt:stream", "", ""},
        {"./ok/./fine.txt", "fine.txt", "ok\\fine.txt"},
    };
    for (bool dirNames : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (dirNames ? " with folders" : " flat"));
            Scratch t;
            // With "a" in place, paths such as "a/../../up.txt" could really be followed by the
            // system; without it they might fail just because the folder is missing.
            CreateDirectoryA((t.out() + "a").c_str(), nullptr);
            Archive a;
            a.entries = {zipwrite::file(c.name, "payload")};
            Call call;
            call.archive = t.save("trav.zip", a);
            call.dirNames = dirNames;
            const std::string expected = dirNames ? c.nested : c.flat;
            EXPECT_EQ(call.run(), expected.empty() ? 0 : 1);
            Names listing = t.listOut();
            // Takes the folder made above out of the listing, so that what remains is the work of
            // the call.
            listing.erase(std::remove(listing.begin(), listing.end(), "a\\"), listing.end());
            if (expected.empty()) {
                EXPECT_EQ(call.codes(), std::vector<int32_t>{code(Error::UnsafeName)});
                EXPECT_TRUE(listing.empty());
            } else {
                EXPECT_TRUE(call.codes().empty());
                EXPECT_EQ(contentOf(t.out() + expected), "payload");
            }
            Names root;
            WIN32_FIND_DATAA fd;
            // Lists the folder above the output folder, where a name that climbs one level would
            // land. Besides the entries "." and ".." it may hold the output folder and the
            // archive.
            HANDLE h = FindFirstFileA((t.root() + "*").c_str(), &fd);
            do root.push_back(fd.cFileName);
            while (FindNextFileA(h, &fd));
            FindClose(h);
            std::sort(root.begin(), root.end());
            EXPECT_EQ(root, (Names{".", "..", "out", "trav.zip"}));
        }
    }
}

TEST(UnzDll, StopsAtOnceWhenTheCallbackAnswersOne) {
    Scratch s;
    Archive a;
    a.entries = {zipwrite::file("big.txt", text(300000)), zipwrite::file("next.txt", "next")};
    const std::string zip = s.save("stop.zip", a);
    struct Case {
        const char* what;
        int32_t action;
        bool existing;
    } cases[] = {
        {"first progress, new file", ActProgress, false},
        {"first progress, existing file", ActProgress, true},
        {"file begin", ActFileBegin, false},
        {"total files", ActTotalFiles, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch t;
        if (c.existing) writeFile(t.out() + "big.txt", "old");
        Call call;
        call.archive = zip;
        call.overwrite = true;
        // The callback answers one at the first report of this kind. The cases stop before any
        // file is begun, at a file's begin and in the middle of its data.
        call.stopOnAction = c.action;
        // The entry that was broken off does not count, and the listing below shows that its
        // partial output is gone.
        EXPECT_EQ(call.run(), 0);
        ASSERT_FALSE(call.seen.empty());
        EXPECT_EQ(call.seen.back().action, c.action);  // nothing after the stop
        EXPECT_EQ(t.listOut(), c.existing ? Names{"big.txt"} : Names{});
        if (c.existing) {
            EXPECT_EQ(contentOf(t.out() + "big.txt"), "old");
        }
    }
}

// Whether no handle is open on the file: it opens without any sharing.
bool openedAlone(const std::string& path) {
    // A share mode of 0 makes the call fail while another handle to the file is open, so success
    // shows that the library has let go of it.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

// A fault in the caller's callback, or an exception from it, at the second
// progress report of an 8 MiB entry: the library undoes the entry (no file,
// no temporary, an existing file intact), closes what it opened, says so,
// and the next call extracts the entry.
TEST(UnzDll, AFaultInTheCallbackUndoesTheEntry) {
    Scratch s;
    Archive a;
    const std::string body = text(8 << 20, 5);
    a.entries = {zipwrite::file("big.bin", body, zipwrite::kStored)};
    const std::string zip = s.save("big.zip", a);
    using Fault = Call::Fault;
    // The overflow runs twice on purpose. Windows catches a stack overflow through a guard page
    // that is used up by the first one; unless it is put back, the second overflow would end the
    // process.
    const struct {
        const char* what;
        Fault fault;
    } faults[] = {{"null write", Fault::NullWrite},
                  {"software exception", Fault::Raise},
                  {"stack overflow", Fault::Overflow},
                  {"stack overflow again", Fault::Overflow}};
    for (const auto& f : faults) {
        for (bool existing : {false, true}) {
            SCOPED_TRACE(std::string(f.what) + (existing ? ", existing file" : ", new file"));
            Scratch t;
            if (existing) writeFile(t.out() + "big.bin", "old");
            Call call;
            call.archive = zip;
            call.overwrite = true;
            call.fault = f.fault;
            // By the second progress report part of the entry has already been written, so there
            // is real output to undo.
            call.faultAt = 2;
            EXPECT_EQ(call.run(), 0);
            EXPECT_EQ(call.codes(), std::vector<int32_t>{code(Error::Fault)});
            EXPECT_EQ(t.listOut(), existing ? Names{"big.bin"} : Names{});
            if (existing) {
                EXPECT_EQ(contentOf(t.out() + "big.bin"), "old");
            }
            EXPECT_TRUE(openedAlone(zip));

            // The same call is made again without the fault and into the same folder, so a
            // leftover lock or temporary file from the failed run would get in its way.
            call.fault = Fault::None;
            EXPECT_EQ(call.run(), 1);
            EXPECT_EQ(contentOf(t.out() + "big.bin"), body);
        }
    }
}

// A C++ exception from the callback stops the job the same way. (On i686
// each module's own unwinder knows only its own frames, so there the
// exception cannot even reach the library's frames.)
TEST(UnzDll, StopsAnExceptionFromTheCallbackAndCleansUp) {
    Scratch s;
    Archive a;
    // Long enough to give at least the two progress reports that faultAt needs.
    a.entries = {zipwrite::file("big.txt", text(3000000))};
    Call call;
    call.archive = s.save("x.zip", a);
    call.fault = Call::Fault::Throw;
    call.faultAt = 2;
    EXPECT_EQ(call.run(), 0);
    EXPECT_EQ(call.codes(), std::vector<int32_t>{code(Error::Fault)});
    EXPECT_TRUE(s.listOut().empty());
    call.fault = Call::Fault::None;
    EXPECT_EQ(call.run(), 1);  // nothing stuck: the next call works
}

// The three bodies have five letters each and are stored, so the archive's size cannot give the
// change away. Extracting b.txt as well makes a second call on the same archive, which may use a
// kept directory, before the next round changes the file.
TEST(UnzDll, RereadsAnArchiveThatChangedBetweenCalls) {
    Scratch s;
    const std::string zip = s.root() + "c.zip";
    const char* contents[] = {"first", "other", "third"};
    for (const char* body : contents) {
        Archive a;
        a.entries = {zipwrite::file("a.txt", body, zipwrite::kStored), zipwrite::file("b.txt", "bee")};
        zipwrite::save(zip, zipwrite::build(a));  // same size every time
        // Lets time pass before the next round saves the file again, so that its modification time
        // can differ from this one.
        Sleep(20);
        for (const char* name : {"a.txt", "b.txt"}) {
            Call call;
            call.archive = zip;
            call.names = {name};
            call.overwrite = true;
            EXPECT_EQ(call.run(), 1) << name;
        }
        EXPECT_EQ(contentOf(s.out() + "a.txt"), body);
    }
}

// The library keeps no archive open between calls; its owner can rename
// and delete it (and write it anew: above).
TEST(UnzDll, LeavesTheArchiveReadLastToItsOwner) {
    Scratch s;
    Archive one, two;
    one.entries = {zipwrite::file("a.txt", "one")};
    two.entries = {zipwrite::file("b.txt", "two")};
    const std::string first = s.save("first.zip", one), moved = s.root() + "moved.zip";
    const std::string other = s.save("other.zip", two);
    // Returns the whole Call, so that the checks below can look at the result and the codes after
    // the run.
    auto run = [](const std::string& archive) {
        Call call;
        call.archive = archive;
        call.overwrite = true;
        call.run();
        return call;
    };
    ASSERT_EQ(run(first).result, 1);

    // Renamed while kept: the old name is gone, the new one reads.
    ASSERT_TRUE(MoveFileA(first.c_str(), moved.c_str())) << GetLastError();
    // The archive was read successfully just before under this name, so a directory kept from that
    // call must not answer for a path that leads nowhere now.
    EXPECT_EQ(run(first).codes(), std::vector<int32_t>{code(Error::ArchiveOpen)});
    ASSERT_EQ(run(moved).result, 1);

    // Deleted while kept: gone once the library reads another archive.
    ASSERT_TRUE(DeleteFileA(moved.c_str())) << GetLastError();
    ASSERT_EQ(run(other).result, 1);
    // Windows lets a file marked for deletion live on until its last handle is closed, so this
    // check is stronger than the success of DeleteFileA alone.
    EXPECT_FALSE(ts::FileExists(moved));
}

// What the path names now is what is read: an archive put in the place of
// another of the same size and time (a save by rename on FAT's 2-second
// times, a delete and create), or rewritten in place keeping both.
TEST(UnzDll, ReadsTheArchiveThePathNamesNow) {
    Scratch s;
    const std::string zip = s.root() + "arch.zip", away = s.root() + "away.zip";
    // One fixed time for every version of the archive. The bodies all have five letters and are
    // stored, so size and time are equal and neither can tell the versions apart.
    const uint64_t ticks = 130000000000000000ull;
    auto put = [&](const char* body) {
        Archive a;
        a.entries = {at(zipwrite::file("a.txt", body, zipwrite::kStored), kOld), zipwrite::file("b.txt", "bee")};
        zipwrite::save(zip, zipwrite::build(a));
        // Has to come after the save, which sets the file's time to now.
        setFileTicks(zip, ticks);
    };
    auto extract = [&] {
        Call call;
        call.archive = zip;
        call.names = {"a.txt"};
        call.overwrite = true;
        EXPECT_EQ(call.run(), 1);
        EXPECT_TRUE(call.codes().empty());
        return contentOf(s.out() + "a.txt");
    };
    put("first");
    EXPECT_EQ(extract(), "first");
    // Moving the old archive away makes the next put create a new file, as a save by rename does.
    // The old file still exists with its old content, so a library that went on reading it would
    // give "first".
    ASSERT_TRUE(MoveFileA(zip.c_str(), away.c_str())) << GetLastError();
    put("other");
    EXPECT_EQ(extract(), "other");
    put("third");  // the same file, truncated and written again
    EXPECT_EQ(extract(), "third");
    // Here the old file is gone for good before its successor takes the same name, size and time.
    ASSERT_TRUE(DeleteFileA(zip.c_str()));
    put("final");
    EXPECT_EQ(extract(), "final");
}

// Writers differ in whether stated offsets count the prefix. With offsets from the archive start
// each is 1000 too small as a position in the file, and the reader has to notice this and add the
// difference.
TEST(UnzDll, ReadsArchivesBehindAPrefix) {
    Scratch s;
    for (bool fromArchiveStart : {false, true}) {
        SCOPED_TRACE(fromArchiveStart ? "offsets from the archive start" : "offsets from the file start");
        Scratch t;
        Archive a;
        a.prefix = zipwrite::Bytes(1000, 'M');
        a.offsetsFromArchiveStart = fromArchiveStart;
        // The seven letters follow the end record, which therefore starts 29 bytes before the end
        // of the file and not 22; the reader has to search backwards for it.
        a.comment = "comment";
        a.entries = {zipwrite::file("one.txt", "1"), zipwrite::file("two.txt", text(3000))};
        Call call;
        call.archive = t.save("sfx.exe", a);
        EXPECT_EQ(call.run(), 2);
        EXPECT_EQ(contentOf(t.out() + "one.txt"), "1");
    }
}

TEST(UnzDll, TakesTheLongRecordLayoutToo) {
    Scratch s;
    Archive a;
    a.entries = {zipwrite::file("x.txt", "x"), zipwrite::file("y.txt", "y"), zipwrite::file("z.txt", "z")};
    Call call;
    call.archive = s.save("l.zip", a);
    // Two of the three names are asked for, so a list read with the wrong record size would miss
    // "z.txt" or extract something else.
    call.names = {"x.txt", "z.txt"};
    call.longLayout = true;
    EXPECT_EQ(call.run(), 2);
    EXPECT_EQ(s.listOut(), (Names{"x.txt", "z.txt"}));
}

TEST(UnzDll, RefusesABrokenRecord) {
    // Without a record there is no callback to report to; the call just returns 0, and nothing is
    // added to the calls counted below.
    EXPECT_EQ(library().exec(nullptr), 0);
    struct Seen {
        std::vector<Callback> calls;
        // Callbacks are plain functions, so the object comes back through the Caller field, which
        // is set to &seen further down.
        static int32_t __stdcall cb(ZCallBackStruct* r) {
            static_cast<Seen*>(r->Caller)->calls.push_back({r->ActionCode, r->ErrorCode, r->Size, r->Text});
            return 0;
        }
    } seen;
    // Zeroed in full, so a field that is not set below reads as null or 0. The three calls then
    // each break one thing in a record that is otherwise filled in.
    UnzExecStruct rec{};
    UnzFileEntry list[2]{};
    char name[] = "a.txt";
    list[0].EntryName = name;
    rec.Head.Caller = &seen;
    rec.Head.Callback = Seen::cb;
    rec.FileList = list;
    rec.Head.FileCount = 1;  // no archive name
    EXPECT_EQ(library().exec(&rec), 0);
    char archive[] = "none.zip";
    rec.Head.ArchiveName = archive;
    // The archive does not exist, but BadRecord is still expected and not ArchiveOpen: the record
    // is checked as a whole before the archive is opened.
    rec.Head.FileCount = 2;  // second name missing
    EXPECT_EQ(library().exec(&rec), 0);
    rec.Head.FileCount = -1;
    EXPECT_EQ(library().exec(&rec), 0);
    // Three calls with two reports each, a message and the batch end.
    ASSERT_EQ(seen.calls.size(), 6u);
    for (size_t i = 0; i < 6; i += 2) {
        EXPECT_EQ(seen.calls[i].code, code(Error::BadRecord));
        EXPECT_EQ(seen.calls[i + 1].action, ActBatchEnd);
    }
}

// Names from DOS hosts are OEM text; the component lists them in ANSI and
// passes them back that way, so the library converts the same way.
TEST(UnzDll, ConvertsOemNamesAsTheListingDoes) {
    // The byte 0x81 is a u with diaeresis in the OEM code page and 0xFC in the ANSI one. Auto
    // converts the DOS entry alone, None leaves both names as they are and Oem converts both. The
    // expected names assume a system with such code pages.
    Scratch s;
    Entry dos = zipwrite::file("m\x81nchen.txt", "dos");
    Entry unix = zipwrite::file("u\x81nix.txt", "unix");
    unix.host = zipwrite::kHostUnix;
    Archive a;
    a.entries = {dos, unix};
    const std::string zip = s.save("oem.zip", a);
    struct Case {
        uint16_t codePage;
        Names names;    // as listed
        Names written;  // file names on disk
    } cases[] = {
        {UnzCodePageAuto, {"m\xFCnchen.txt", "u\x81nix.txt"}, {"m\xFCnchen.txt", "u\x81nix.txt"}},
        {UnzCodePageNone, {"m\x81nchen.txt", "u\x81nix.txt"}, {"m\x81nchen.txt", "u\x81nix.txt"}},
        {UnzCodePageOem, {"m\xFCnchen.txt", "u\xFCnix.txt"}, {"m\xFCnchen.txt", "u\xFCnix.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        Scratch t;
        Call call;
        call.archive = zip;
        // The names are passed as the listing shows them, so an entry is found only if the library
        // converts its stored name in the same way before comparing.
        call.names = c.names;
        call.codePage = c.codePage;
        EXPECT_EQ(call.run(), 2);
        for (const std::string& n : c.written)
            EXPECT_NE(GetFileAttributesA((t.out() + n).c_str()), INVALID_FILE_ATTRIBUTES) << n;
    }
}

namespace {

std::wstring wideOfUtf8(const std::string& s) {
    // UTF-16 takes no more units than UTF-8 takes bytes, so this size is enough. For an empty
    // string the conversion fails and returns 0, and the resize then gives an empty result.
    std::wstring w(s.size() + 1, L'\0');
    w.resize(MultiByteToWideChar(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), &w[0], static_cast<int>(w.size())));
    return w;
}

// A file's content, its path given in UTF-8 and opened by the wide calls.
std::string wideContentOf(const std::string& utf8Path) {
    HANDLE h =
        CreateFileW(wideOfUtf8(utf8Path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    // Holds up to 64 KiB; a longer file would be cut there, so this suits small test files. got
    // starts at 0, so a failed read gives an empty string.
    std::string data(1 << 16, '\0');
    DWORD got = 0;
    ReadFile(h, &data[0], static_cast<DWORD>(data.size()), &got, nullptr);
    CloseHandle(h);
    data.resize(got);
    return data;
}

// Takes its argument by value and changes the copy. Bytes of multi-byte UTF-8 characters are 0x80
// or above, so none of them can be taken for a slash.
std::string backslashed(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

}  // namespace

// The archives other readers agree on: read whole (the large ones tested,
// not written: each new file costs Wine a scan of its folder), or refused
// with a code before anything is written.
TEST(UnzDll, ReadsTheCorpusAsOtherReadersDo) {
    Scratch s;
    for (const readercases::Case& c : readercases::all(true)) {
        SCOPED_TRACE(c.name);
        Scratch t;
        const std::string zip = t.root() + c.name;
        zipwrite::save(zip, c.bytes);
        Call call;
        call.archive = zip;
        call.dirNames = true;
        call.test = !c.small;
        if (c.error) {
            EXPECT_EQ(call.run(), 0);
            // The one code and the empty listing together say that the archive was turned down as
            // a whole, not partway through its entries.
            EXPECT_EQ(call.codes(), std::vector<int32_t>{c.error});
            EXPECT_TRUE(t.listOut().empty());
            continue;
        }
        EXPECT_EQ(call.run(), static_cast<int32_t>(c.listed));
        EXPECT_TRUE(call.codes().empty()) << call.messages()[0].text;
        // A tested archive writes nothing, so there are no contents to compare; the count and the
        // absence of messages have to do.
        if (call.test) continue;
        for (const auto& [path, data] : c.someFiles)
            EXPECT_EQ(wideContentOf(t.out() + backslashed(path)), data) << path;
    }
}

// Unicode names are reported in the ANSI code page, and the component
// passes them back so; on the NT family the files get their own names.
TEST(UnzDll, WritesUnicodeNamesAsTheyAre) {
    Scratch s;
    const readercases::Case c = readercases::unicodeNames();
    const std::string zip = s.root() + "u.zip";
    zipwrite::save(zip, c.bytes);
    for (const std::string& listed : c.firstNames) {
        SCOPED_TRACE(listed);
        Call call;
        call.archive = zip;
        call.dirNames = true;
        // One call for each name, all into the same folder. A name with '?' in place of lost
        // characters still has to lead to its entry.
        call.names = {listed};
        EXPECT_EQ(call.run(), 1);
        EXPECT_TRUE(call.codes().empty());
        ASSERT_FALSE(call.seen.empty());
        EXPECT_EQ(backslashed(call.seen[0].text), listed);  // stored slashes, ANSI characters
    }
    // Checked after the loop, when every entry has been extracted; the paths are the real Unicode
    // ones and so have to be opened by the wide calls.
    for (const auto& [path, data] : c.someFiles) EXPECT_EQ(wideContentOf(s.out() + backslashed(path)), data) << path;
}

// Windows 95, 98 and Me: names in the ANSI code page, and one it cannot hold
// refused. Run in a copy of this program that Wine tells it is Windows 98.
TEST(UnzDll, OnWindows98UnicodeNamesTakeTheAnsiCodePage) {
    // The test plays two parts: the copy it starts below finds this variable set and does the real
    // work, while the first process falls through to start it. The variable is looked up twice
    // because a std::string may not be made from a null pointer.
    if (std::string(std::getenv("UNZ_CHILD98") ? std::getenv("UNZ_CHILD98") : "") == "1") {
        // GetVersion sets its top bit on the Windows 95 family, so this proves that the setting
        // took hold; otherwise the checks would run against the wrong system.
        ASSERT_NE(GetVersion() & 0x80000000, 0u) << "not run as Windows 98";
        Scratch s;
        const readercases::Case c = readercases::unicodeNames();
        Call call;
        call.archive = s.root() + "u.zip";
        zipwrite::save(call.archive, c.bytes);
        call.dirNames = true;
        // Five entries are in the archive, and the one whose name does not fit the ANSI code page
        // is refused.
        EXPECT_EQ(call.run(), 4);
        EXPECT_EQ(call.codes(), std::vector<int32_t>{code(Error::NameCodePage)});
        // Strings are ordered by unsigned byte value, so capitals come before small letters and
        // the name that starts with 0xC4 comes last.
        EXPECT_EQ(s.listOut(), (Names{"K\xFCste.bmp", "b\xE9te.txt", "plain.txt", "\xC4\xD6\xDC\xDF\xE4\xF6\xFC.txt"}));
        EXPECT_EQ(contentOf(s.out() + "\xC4\xD6\xDC\xDF\xE4\xF6\xFC.txt"), "umlauts");
        return;
    }
    Scratch s;
    // The Windows version is set by program name, so the copy gets a name of its own and this
    // process keeps the version it runs with.
    const std::string copy = s.root() + "unz98.exe";
    ts::CopyFile(ts::ThisExeDir() + "\\" + ts::ThisExeName(), copy);
    ASSERT_TRUE(ts::SetWineVersion("unz98.exe", "win98"));
    // Set just before the start, so that the child inherits it, and removed right after, so that
    // later tests in this process do not take the child's part.
    SetEnvironmentVariableA("UNZ_CHILD98", "1");
    // The filter runs this one test in the child. The library's path is handed over explicitly,
    // since the copy stands in another folder than the original program.
    ts::Process child =
        ts::Process::Start(copy, "--gtest_filter=UnzDll.OnWindows98* --unzdll=" + ts::WindowsPath(libraryPath()));
    SetEnvironmentVariableA("UNZ_CHILD98", nullptr);
    ASSERT_TRUE(child.Wait(120000));
    ts::SetWineVersion("unz98.exe", "");
    // gtest returns 0 only if the child's checks passed, which carries its result back to this
    // process.
    EXPECT_EQ(child.ExitCode(), 0u);
}

// An entry of exactly 4 GiB - 1 bytes needs no Zip64 support: it is
// decoded (and stopped after its first chunk, 4 GiB take long here).
TEST(UnzDll, DecodesAnEntryOf4GiBMinus1) {
    Scratch s;
    Call call;
    call.archive = s.root() + "big.zip";
    zipwrite::save(call.archive, readercases::bigEntry());
    call.test = true;
    call.stopOnAction = ActProgress;
    // The entry was broken off, so it does not count; a stop asked for by the caller is no error
    // either and gives no message.
    EXPECT_EQ(call.run(), 0);
    EXPECT_TRUE(call.codes().empty());
    // An archive with one entry brings no totals, and after the stop there is no batch end, so a
    // begin and one progress are all there is.
    ASSERT_EQ(call.seen.size(), 2u);
    EXPECT_EQ(call.seen[0].action, ActFileBegin);
    // 4,294,967,295 is reported as 2,147,483,647; a plain cast to the signed field would have
    // given -1.
    EXPECT_EQ(call.seen[0].size, INT32_MAX);  // the most the record's signed size holds
    EXPECT_EQ(call.seen[1].action, ActProgress);
}
