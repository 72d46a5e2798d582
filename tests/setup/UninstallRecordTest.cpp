// The uninstall record's text, the union of two installs, the order of
// removal, and the failure count of an install.
#include <gtest/gtest.h>
#include "setup/InstallTally.h"
#include "setup/SetupNames.h"
#include "setup/UninstallRecord.h"
#include <cstring>

using V = std::vector<String>;

// In the written line made comes out as the letter m and counted as s. The kind must be Checked
// for size and checksum to belong to the line.
static RecordFile checked(const char* path, unsigned long long size, uint32_t crc, bool made, bool counted) {
    RecordFile f;
    f.path = path;
    f.kind = LineKind::Checked;
    f.size = size;
    f.crc = crc;
    f.made = made;
    f.counted = counted;
    return f;
}

// Folder lines carry flags but neither size nor checksum, so those two members are left alone
// here.
static RecordFolder folder(const char* path, bool made, bool counted) {
    RecordFolder d;
    d.path = path;
    d.kind = LineKind::Checked;
    d.made = made;
    d.counted = counted;
    return d;
}

// The values sit at the edges of the format: 5000000000 does not fit in 32 bits (it would be cut
// to 705032704), the checksums include 0 and 0xffffffff, one file is empty, and the flags occur
// together and each alone.
static UninstallRecord sample() {
    UninstallRecord r;
    r.name = "Aquarium Deluxe";
    r.key = "Aquarium Deluxe (screen saver)";
    r.saver = "Aquarium Deluxe.scr";
    r.files = {checked("Aquarium Deluxe.scr", 12, 0x89abcdef, true, true),
               checked("Aquarium Deluxe.exe", 5000000000ull, 0, true, false),
               checked("fish\\a.txt", 0, 0xffffffff, false, true)};
    r.folders = {folder("fish", true, true), folder("fish\\deep", false, true)};
    return r;
}

// Serves file and folder lists alike. It keeps order and spelling, so a comparison of its results
// checks both as well as which paths are present.
static V paths(const std::vector<RecordLine>& lines) {
    V out;
    for (const RecordLine& line : lines) out.push_back(line.path);
    return out;
}

TEST(UninstallRecord, ReadsBackWhatItWroteWithSizesChecksumsAndFlags) {
    const String text = FormatRecord(sample());
    // Size is decimal and the checksum eight lowercase hex digits. The line breaks in the search
    // text make sure that a whole line matches, not a part of one.
    EXPECT_NE(text.find("\r\nfile=Aquarium Deluxe.scr|12|89abcdef|ms\r\n"), String::npos) << text;
    EXPECT_NE(text.find("\r\nfile=fish\\a.txt|0|ffffffff|s\r\n"), String::npos) << text;
    EXPECT_NE(text.find("\r\nfolder=fish\\deep|s\r\n"), String::npos) << text;
    UninstallRecord back;
    ASSERT_TRUE(ParseRecord(text, back));
    EXPECT_EQ(back.version, 2);
    EXPECT_EQ(back.name, "Aquarium Deluxe");
    EXPECT_EQ(back.key, "Aquarium Deluxe (screen saver)");
    EXPECT_EQ(back.saver, "Aquarium Deluxe.scr");
    // Must stop the test on a mismatch, because the loop below indexes three entries.
    ASSERT_EQ(back.files.size(), 3u);
    const UninstallRecord wrote = sample();
    for (size_t i = 0; i < 3; ++i) {
        const RecordFile &got = back.files[i], &want = wrote.files[i];
        EXPECT_EQ(got.path, want.path);
        EXPECT_EQ(got.kind, LineKind::Checked);
        EXPECT_EQ(got.size, want.size);
        EXPECT_EQ(got.crc, want.crc);
        EXPECT_EQ(got.made, want.made);
        EXPECT_EQ(got.counted, want.counted);
    }
    EXPECT_EQ(paths(back.folders), paths(sample().folders));
    // The path comparison above says nothing of the flags, so they are checked separately.
    EXPECT_TRUE(back.folders[0].made && back.folders[0].counted);
    EXPECT_TRUE(!back.folders[1].made && back.folders[1].counted);
    EXPECT_EQ(text.substr(0, strlen(kRecordFirstLine) + 2), String(kRecordFirstLine) + "\r\n");
}

TEST(UninstallRecord, RefusesTextOfAnotherKindOrVersion) {
    UninstallRecord r;
    for (const char* text : {"", "file=C:\\boot.ini\r\n", "Saver kit uninstall record 3\r\nfile=x\r\n",
                             " Saver kit uninstall record 2\r\nfile=x\r\n"}) {
        EXPECT_FALSE(ParseRecord(text, r)) << text;
        EXPECT_TRUE(r.files.empty());
    }
    // LF-only lines, unknown lines and doubled paths.
    ASSERT_TRUE(
        ParseRecord(String(kRecordFirstLine) + "\nfile=a|1|00000000|m\nwhat=ever\nFILE=b\nfile=A|2|00000000|\n", r));
    // FILE=b leaves no entry, not even a refused one, so the keyword is case sensitive. Paths are
    // not: A repeats a, and the first line wins, which is why the size below is 1 and not 2.
    EXPECT_EQ(paths(r.files), V{"a"});
    EXPECT_EQ(r.files[0].size, 1u);
}

// An older record gives paths alone: they are taken as before. In a record
// of today a line without its data is refused, whatever added it.
TEST(UninstallRecord, LinesWithoutDataCountOnlyInOlderRecords) {
    UninstallRecord old;
    ASSERT_TRUE(ParseRecord(String(kRecordFirstLineV1) + "\r\nfile=a.txt\r\nfolder=fish\r\n", old));
    EXPECT_EQ(old.version, 1);
    ASSERT_EQ(old.files.size(), 1u);
    EXPECT_EQ(old.files[0].kind, LineKind::Plain);
    // A plain line has no flags to read, and its file counts as made by the install.
    EXPECT_TRUE(old.files[0].made);
    EXPECT_EQ(old.folders[0].kind, LineKind::Plain);
    // A record read as version 1 is written as version 1 again, with its paths still bare.
    EXPECT_EQ(FormatRecord(old).substr(0, strlen(kRecordFirstLineV1)), kRecordFirstLineV1);
    EXPECT_NE(FormatRecord(old).find("\r\nfile=a.txt\r\n"), String::npos);

    UninstallRecord now;
    // In turn: no data, no checksum or flags, a checksum of seven digits, a size that is no
    // number, an unknown flag, a field too many, then a folder without flags and one with an
    // unknown flag.
    const char* bad[] = {"file=win.ini",
                         "file=win.ini|12",
                         "file=win.ini|12|1234567|m",
                         "file=win.ini|x|12345678|m",
                         "file=win.ini|1|12345678|mz",
                         "file=win.ini|1|12345678|m|",
                         "folder=fish",
                         "folder=fish|q"};
    for (const char* line : bad) {
        // A bad line does not fail the whole record: parsing succeeds and the line is kept, marked
        // Refused.
        ASSERT_TRUE(ParseRecord(String(kRecordFirstLine) + "\r\n" + line + "\r\n", now)) << line;
        const LineKind kind = now.files.empty() ? now.folders.at(0).kind : now.files.at(0).kind;
        EXPECT_EQ(kind, LineKind::Refused) << line;
        EXPECT_EQ(FormatRecord(now).find("win.ini"), String::npos) << "a refused line is never written again";
    }
}

TEST(UninstallRecord, SecondInstallReplacesTheLinesOfWhatItWroteAgain) {
    UninstallRecord first = sample(), second;
    ParseRecord(String(kRecordFirstLine) + "\r\nfile=forged.ini\r\n", second);
    first.files.push_back(second.files[0]);  // a refused line of the first record
    // Starts afresh, so that the line parsed above reaches the merge only through first.
    second = UninstallRecord();
    second.name = "Aquarium Deluxe 2";
    second.key = first.key;
    second.saver = first.saver;
    second.files = {checked("AQUARIUM DELUXE.SCR", 99, 1, true, true), checked("fish\\b.txt", 1, 2, true, true)};
    second.folders = {folder("fish\\deep", false, true), folder("more", true, true)};
    MergeRecord(first, second);
    EXPECT_EQ(first.name, "Aquarium Deluxe 2");
    // The paths match without regard to case. The second install's entry takes the old one's place
    // with its own spelling and data, its new file goes to the end, and the refused forged.ini is
    // dropped.
    EXPECT_EQ(paths(first.files), (V{"AQUARIUM DELUXE.SCR", "Aquarium Deluxe.exe", "fish\\a.txt", "fish\\b.txt"}));
    EXPECT_EQ(first.files[0].size, 99u);
    // fish\deep is in both records but is listed once.
    EXPECT_EQ(paths(first.folders), (V{"fish", "fish\\deep", "more"}));
    const RecordIndex index(first);
    ASSERT_NE(index.File("aquarium deluxe.exe"), nullptr);
    EXPECT_EQ(index.File("forged.ini"), nullptr);
    EXPECT_EQ(index.Folder("MORE")->path, "more");
}

TEST(UninstallRecord, FoldersGoDeepestFirst) {
    std::vector<RecordFolder> folders;
    for (const char* path : {"a", "a\\b", "c", "a\\b\\d", "e/f"}) folders.push_back(folder(path, true, false));
    // Depth is the number of path parts, with either slash as separator: a\b\d has three, e/f and
    // a\b two, c and a one. Equal depths come in reverse of the input order. A folder can be
    // removed only once it is empty, so children must precede parents.
    EXPECT_EQ(paths(FoldersDeepestFirst(folders)), (V{"a\\b\\d", "e/f", "a\\b", "c", "a"}));
}

TEST(IsPathStrictlyBelow, AcceptsOnlyRealNamesBelowTheWindowsDirectory) {
    struct Case {
        const char* path;
        bool below;
    };
    // Both slashes separate. A path is refused when it is empty or blank, has a part that is
    // empty, "." or "..", starts at a root, or holds a colon, as drives and named streams do.
    const Case cases[] = {
        {"Aquarium.scr", true},
        {"fish\\a.txt", true},
        {"a/b", true},
        {"", false},
        {".", false},
        {" ", false},
        {"a\\.", false},
        {"..\\x", false},
        {"a\\..\\..\\x", false},
        {"C:\\boot.ini", false},
        {"\\x", false},
        {"x:stream", false},
        {"a\\\\b", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPathStrictlyBelow(c.path), c.below) << c.path;
}

TEST(EntryLeaf, IsTheFileAnEntryGivesWithoutItsFolders) {
    EXPECT_EQ(EntryLeaf("a.txt"), "a.txt");
    EXPECT_EQ(EntryLeaf("sub\\a.txt"), "a.txt");
    EXPECT_EQ(EntryLeaf("sub/deeper/a.txt"), "a.txt");
    // An entry ending in a separator names a folder, so no file name is left.
    EXPECT_EQ(EntryLeaf("sub\\"), "");
}

TEST(InstallTally, ReportsHowManyAndUpToTenNames) {
    InstallTally complete;
    complete.Expect(3);
    EXPECT_TRUE(complete.Complete());

    InstallTally t;
    t.Expect(12);
    for (int i = 0; i < 11; ++i) t.Failed("f" + std::to_string(i));
    // Raises the total as well as the failures: 12 expected plus 1 makes 13, and 11 failed plus 1
    // makes 12. Only f0 to f9 are listed; "..." stands for f10 and _gone.dat.
    t.FailedUncounted("_gone.dat");
    EXPECT_FALSE(t.Complete());
    EXPECT_EQ(t.ReportText(), "12 of 13 files were not installed.\nf0\nf1\nf2\nf3\nf4\nf5\nf6\nf7\nf8\nf9\n...");

    // Without a call to Expect the total starts at 0, so the one uncounted failure gives 1 of 1.
    InstallTally missing;
    missing.FailedUncounted("_data.dat");
    EXPECT_EQ(missing.ReportText(), "1 of 1 files were not installed.\n_data.dat");
}
