// The shared-file count rules, and the ledger of one install that gives the
// record its lines.
#include <gtest/gtest.h>
#include "setup/Crc32.h"
#include "setup/InstallLedger.h"
#include "setup/SharedCountRules.h"

namespace {

// The first field tells whether a count is stored at all, so this is an absent count, which the
// cases keep apart from count(0), a stored zero.
const SharedCount kNone = {false, 0};
SharedCount count(uint32_t n) {
    return {true, n};
}

TEST(SharedCounts, InstallTakesOneCountOfItsOwn) {
    struct Case {
        const char* what;
        SharedCount now;
        bool existed, ours;
        bool write;
        // Compared only in the rows where `write` is true; the 0 of the row that writes nothing is
        // a filler.
        uint32_t value;
    };
    // In the rows that aren't ours, a stored count above 0 goes up by one whether or not the file
    // exists: 3 becomes 4, and 1 without its file becomes 2. With no count, or a count of 0,
    // `existed` decides: 2 for a file already there (its unknown owner and us), 1 for a new one.
    // UINT32_MAX stays because one more would wrap to 0.
    const Case cases[] = {
        {"a new file", kNone, false, false, true, 1},
        {"a file someone installed without a count", kNone, true, false, true, 2},
        {"a count of 0 reads as none", count(0), true, false, true, 2},
        {"counted by another installer", count(3), true, false, true, 4},
        {"a count without its file", count(1), false, false, true, 2},
        {"the highest count stays", count(UINT32_MAX), true, false, true, UINT32_MAX},
        {"ours already, counted", count(2), true, true, false, 0},
        {"ours already, count lost", kNone, true, true, true, 1},
    };
    for (const Case& c : cases) {
        InstallCountStep step = CountForInstall(c.now, c.existed, c.ours);
        EXPECT_EQ(step.write, c.write) << c.what;
        if (c.write) EXPECT_EQ(step.value, c.value) << c.what;
    }
}

TEST(SharedCounts, UninstallRemovesOnlyWithTheLastCount) {
    struct Case {
        const char* what;
        SharedCount now;
        bool made;
        // The underscore keeps the expected outcome apart from `what`, the label of the row.
        CountRelease what_;
        uint32_t value;
    };
    // While others hold counts, `made` changes nothing: 2 leaves 1 and 5 leaves 4. It matters once
    // the count is lost: a file we made still goes, one that was there before stays.
    const Case cases[] = {
        {"others remain", count(2), false, CountRelease::OthersRemain, 1},
        {"others remain, ours made it", count(5), true, CountRelease::OthersRemain, 4},
        {"the last count", count(1), false, CountRelease::Last, 0},
        {"count gone, we made it", kNone, true, CountRelease::Last, 0},
        {"count gone, it was there before", kNone, false, CountRelease::NotOurs, 0},
        {"count 0, it was there before", count(0), false, CountRelease::NotOurs, 0},
    };
    for (const Case& c : cases) {
        UninstallCountStep step = CountForUninstall(c.now, c.made);
        EXPECT_EQ(step.what, c.what_) << c.what;
        if (c.what_ == CountRelease::OthersRemain) EXPECT_EQ(step.value, c.value) << c.what;
    }
}

// Installed twice in one run, a file keeps what the first write found; the
// NT renaming moves it; an earlier install's line keeps it "made".
TEST(InstallLedger, GivesTheRecordWhatThisRunWroteAndMade) {
    InstallLedger ledger;
    EXPECT_FALSE(ledger.AnyFileWritten());
    ledger.Folder("vendor", true);
    ledger.Folder("vendor\\sub", false);
    // The same folder in another case: it adds no third line, and its `false` doesn't undo the
    // `true` of the first call.
    ledger.Folder("VENDOR", false);
    ledger.FileWritten("vendor\\common.dat", false, 10, 0x11);
    // Size and CRC become those of the second write, while the spelling of the path and "made"
    // stay from the first.
    ledger.FileWritten("Vendor\\Common.dat", true, 20, 0x22);
    // It existed before this run, so only the earlier record can mark it as made.
    ledger.FileWritten("old.txt", true, 1, 1);
    ledger.FileWritten("mine.scr", false, 5, 5);
    ledger.FileMoved("mine.scr", "Mine NT.scr", true);
    // Moving a path the ledger doesn't hold adds no line, so three files remain.
    ledger.FileMoved("absent.scr", "x.scr", false);

    UninstallRecord earlier;
    ASSERT_TRUE(ParseRecord("Saver kit uninstall record 1\r\nfile=old.txt\r\nfolder=vendor\\sub\r\n", earlier));
    UninstallRecord r = ledger.Lines(earlier);
    ASSERT_EQ(r.files.size(), 3u);
    EXPECT_EQ(r.files[0].path, "vendor\\common.dat");
    EXPECT_EQ(r.files[0].size, 20u);
    EXPECT_EQ(r.files[0].crc, 0x22u);
    EXPECT_TRUE(r.files[0].made);
    EXPECT_EQ(r.files[1].path, "old.txt");
    EXPECT_TRUE(r.files[1].made) << "made by the earlier install";
    EXPECT_EQ(r.files[2].path, "Mine NT.scr");
    EXPECT_FALSE(r.files[2].made) << "it replaced a file of that name";
    for (const RecordFile& f : r.files) EXPECT_EQ(f.kind, LineKind::Checked);
    ASSERT_EQ(r.folders.size(), 2u);
    EXPECT_TRUE(r.folders[0].made);
    EXPECT_TRUE(r.folders[1].made) << "made by the earlier install";
    // Only folders this run made itself: "vendor\\sub" counts as made in the record, but not here.
    EXPECT_EQ(ledger.MadeFolders(), std::vector<String>{"vendor"});
    EXPECT_TRUE(ledger.AnyFileWritten());
}

TEST(Crc32, IsTheChecksumZipArchivesGive) {
    EXPECT_EQ(Crc32Update(0, "123456789", 9), 0xCBF43926u);
    // The result of one call is the start value of the next, so data taken in pieces gives the
    // same checksum as in one go.
    EXPECT_EQ(Crc32Update(Crc32Update(0, "1234", 4), "56789", 5), 0xCBF43926u);
    EXPECT_EQ(Crc32Update(0, "", 0), 0u);
}

}  // namespace
