// The disk checks with the real drive calls, on floppy drives that Wine
// emulates (set up by floppy-run.sh): K: holds the first and L: the second
// disk of a spanned set, N: is empty.
#include <gtest/gtest.h>

#include "vcl/Forms.h"
#include "tests/archive/Fixtures.h"
#include "tests/archive/TestZip.h"
#include "archive/DiskSystem.h"

namespace {

// Both texts are compared for equality, line break included. The number in them counts from 1:
// volume 0, on K:, is the first disk, and volume 1, on L:, the second.
const char* const kFirst = "This is the first disk in a backup set,\nplease insert the last disk of this set";
const char* const kSecond = "This is the 2th disk in a backup set,\nplease insert the last disk of this set";

class FloppyTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The check for three or more volumes makes
    // sure that volume 1 on L: is not the last of the set, since the label test needs two disks
    // that both come before the last.
    static void SetUpTestSuite() {
        zipwrite::SpanOptions opt;
        opt.volumeSize = 300;
        auto vols = zipwrite::buildSpanned(fx::Plain(10), opt);
        ASSERT_GE(vols.size(), 3u);
        zipwrite::save("K:\\set.zip", vols[0]);
        zipwrite::save("L:\\set.zip", vols[1]);
    }
};

TEST_F(FloppyTest, ALabelledDiskIsPresent) {
    EXPECT_EQ(DiskSystem::Real().DriveType("K:\\"), static_cast<UINT>(DRIVE_REMOVABLE));
    // A mode other than the default, so that the check after the call can tell whether
    // IsDiskPresent put back the mode it found.
    UINT before = SetErrorMode(SEM_NOALIGNMENTFAULTEXCEPT);
    TestZip zip;
    zip.DriveRoot = "K:\\";
    EXPECT_TRUE(zip.IsDiskPresent());
    EXPECT_EQ(zip.VolumeLabel, "PKBACK# 001");
    EXPECT_GT(zip.DiskSize, 0);
    EXPECT_EQ(GetErrorMode(), static_cast<UINT>(SEM_NOALIGNMENTFAULTEXCEPT));
    SetErrorMode(before);
}

TEST_F(FloppyTest, AnEmptyDriveHasNoDiskAndShowsNoBox) {
    // With mode 0 the system may show its own box for a drive without a disk, so the absence of a
    // box has to come from the call itself.
    UINT before = SetErrorMode(0);
    BoxWatcher boxes;
    TestZip zip;
    zip.DriveRoot = "N:\\";
    EXPECT_FALSE(zip.IsDiskPresent());
    EXPECT_EQ(zip.DiskSize, -1);
    EXPECT_EQ(GetErrorMode(), 0u);
    EXPECT_TRUE(boxes.Boxes().empty());
    SetErrorMode(before);
}

TEST_F(FloppyTest, BadDriveLetters) {
    struct Case {
        const char* root;
        int id;
        const char* text;
    } cases[] = {{"Q:\\", 11004, "Drive Q:\\ is NOT defined"}, {"?:\\", 11003, "Not a valid drive: ?:\\"}};
    for (const Case& c : cases) {
        TestZip zip;
        zip.DriveRoot = c.root;
        try {
            zip.IsDiskPresent();
            // Reached only if nothing was thrown; without it a call that accepts the bad letter
            // would pass unnoticed.
            ADD_FAILURE() << c.root;
        } catch (const EZipBuilder& e) {
            EXPECT_EQ(e.ResId, c.id);
            EXPECT_EQ(e.Message, c.text);
        }
    }
}

TEST_F(FloppyTest, EarlierDisksOfASetAreNamedByTheirLabel) {
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {{"K:\\set.zip", kFirst}, {"L:\\set.zip", kSecond}};
    for (const Case& c : cases) {
        TestZip zip;
        zip.Unattended = true;
        std::vector<Report> reports;
        RecordMessages(zip, reports);
        zip.SetFileName(c.name);
        ASSERT_EQ(reports.size(), 1u) << c.name;
        EXPECT_EQ(reports[0].text, c.text);
        EXPECT_EQ(zip.Count(), 0);
        // The first three characters of the name, so "K:\\set.zip" must have set the root to
        // "K:\\".
        EXPECT_EQ(zip.DriveRoot, std::string(c.name, 3));
    }
}

TEST_F(FloppyTest, ThePromptIsAMessageBoxOfTheApplication) {
    // Disk 1 is in; disk 2 is wanted. OK with the wrong disk asks again.
    BoxWatcher boxes({"OK", "Cancel"});
    TestZip zip;
    zip.DriveRoot = "K:\\";
    zip.WorkFileName = "K:\\set.zip";
    // Disk numbers count from 0 here and from 1 in the prompt: last disk 2 and wanted disk 1 read
    // as "volume 2 of 3".
    zip.LastDiskNr = 2;
    try {
        zip.GetNewDisk(1);
        ADD_FAILURE() << "no cancel";
    } catch (const EZipBuilder& e) {
        EXPECT_EQ(e.ResId, 11007);
        EXPECT_FALSE(e.DisplayMsg);
    }
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& b : shown) {
        EXPECT_EQ(b.Text(), "Please insert disk volume 2 of 3\nin drive: K");
        EXPECT_EQ(b.caption, Application->Title);
        EXPECT_EQ(b.buttons, (std::vector<std::string>{"OK", "Cancel"}));
    }
    // One owner for each of the two boxes, both times the component's parent window.
    EXPECT_EQ(boxes.Owners(), std::vector<HWND>(2, zip.ParentWindow));
}

TEST_F(FloppyTest, TheRightDiskIsOpenedAfterOnePrompt) {
    BoxWatcher boxes({"OK"}, "Cancel");
    TestZip zip;
    zip.DriveRoot = "L:\\";
    zip.WorkFileName = "L:\\set.zip";
    zip.LastDiskNr = 2;
    // L: holds volume 1, the very disk asked for, so a single OK must be enough.
    zip.GetNewDisk(1);
    EXPECT_TRUE(zip.InFile.IsOpen());
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(FloppyTest, UnattendedCannotAskForADisk) {
    BoxWatcher boxes;
    TestZip zip;
    zip.Unattended = true;
    zip.DriveRoot = "K:\\";
    zip.WorkFileName = "K:\\set.zip";
    try {
        // The error has to come before any prompt, which the empty box list below confirms.
        zip.GetNewDisk(1);
        ADD_FAILURE() << "no error";
    } catch (const EZipBuilder& e) {
        EXPECT_EQ(e.ResId, 11025);
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
