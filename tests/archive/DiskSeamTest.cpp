// Disk checks and prompts, with the drive calls scripted where a real drive
// cannot play the part (a disk swap), and spanned sets of numbered files on
// the fixed drive.
#include <gtest/gtest.h>

#include "vcl/Forms.h"
#include "tests/archive/Fixtures.h"
#include "tests/archive/TestZip.h"
#include "archive/DiskSystem.h"
#include "archive/ZipDir.h"

namespace {

using zipwrite::Bytes;

// A drive whose label changes when the user answers a prompt, as when a
// disk is swapped before pressing OK.
class FakeDisks : public DiskSystem {
public:
    // One reply to a prompt. The label is changed before Prompt returns, so the caller's next look
    // at the drive already sees the new disk.
    struct Step {
        int answer;
        std::string labelAfter;  // "" leaves the drive empty
    };
    // A removable drive is checked by its label; DRIVE_FIXED and DRIVE_REMOTE switch the component
    // to numbered file names.
    UINT type = DRIVE_REMOVABLE;
    std::string label;  // current disk; "" none
    // Used up from the front, one step for each prompt.
    std::deque<Step> script;
    struct Shown {
        HWND owner;
        std::string text, caption;
        UINT style;
    };
    std::vector<Shown> prompts;
    // What inserting the disk of a label does besides the label (its files).
    std::function<void(const std::string& label)> insert;

    // The path is ignored: there is one drive, whatever root is asked about.
    UINT DriveType(const std::string&) override { return type; }
    bool VolumeLabel(const std::string&, std::string& out) override {
        // False stands for a drive without a readable volume; out is left as it was.
        if (label.empty()) return false;
        out = label;
        return true;
    }
    int Prompt(HWND owner, const std::string& text, const std::string& caption, UINT style) override {
        // Recorded before the script is looked at, so a prompt beyond the script is counted too.
        prompts.push_back({owner, text, caption, style});
        // Without this a component that keeps asking for another disk would never come back; a
        // cancel ends its loop and the test fails on the number of prompts.
        if (script.empty()) return IDCANCEL;
        Step s = script.front();
        script.pop_front();
        label = s.labelAfter;
        // Runs before the answer is returned, because the caller goes on to open the file of the
        // disk just put in.
        if (insert) insert(label);
        return s.answer;
    }
};

// Gives the ResId of the EZipBuilder that f raises, or 0 if it returns normally; other exceptions
// pass through. *display is written only on a raise, so a caller should preset it to the value it
// does not expect.
int RaisedId(const std::function<void()>& f, bool* display = nullptr) {
    try {
        f();
    } catch (const EZipBuilder& e) {
        if (display) *display = e.DisplayMsg;
        return e.ResId;
    }
    return 0;
}

// disks is declared before zip and so destroyed after it, which keeps the object given to
// SetDiskSystem alive as long as the component.
class DiskTest : public ::testing::Test {
protected:
    DiskTest() {
        zip.SetDiskSystem(&disks);
        // Only type, label and prompts are scripted. Free space and size are those of the real
        // drive C.
        zip.DriveRoot = "C:\\";
        zip.WorkFileName = dir / "set.zip";
        ts::WriteFile(zip.WorkFileName, "volume");
    }
    ts::TempDir dir{"h3disk"};
    FakeDisks disks;
    TestZip zip;
};

// A root that does not start with a letter raises 11003 and a letter without a drive raises 11004,
// so the machine must have no drive Q. A drive without a readable label is no error: the result is
// just false.
TEST_F(DiskTest, IsDiskPresentChecksTheDriveAndReadsItsLabel) {
    // A mode other than the default, so that each case, the raising ones included, can show that
    // the former mode was put back.
    UINT before = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    struct Case {
        std::string root, label;
        int raised;
        bool present;
    } cases[] = {
        {"C:\\", "PKBACK# 003", 0, true}, {"c:\\", "lower case letter", 0, true},
        {"C:\\", "", 0, false},  // no volume readable
        {"Q:\\", "x", 11004, false},      {"1:\\", "x", 11003, false},
        {"", "x", 11003, false},          {"\\\\server\\share\\", "net", 0, true},  // a network path: no size needed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        zip.DriveRoot = c.root;
        zip.VolumeLabel = "old";
        disks.label = c.label;
        bool present = false;
        std::string message;
        try {
            present = zip.IsDiskPresent();
        } catch (const EZipBuilder& e) {
            EXPECT_EQ(e.ResId, c.raised);
            message = e.Message;
        }
        EXPECT_EQ(present, c.present);
        if (c.raised) {
            EXPECT_NE(message.find(c.root), std::string::npos) << message;
        }
        if (c.present) {
            EXPECT_EQ(zip.VolumeLabel, c.label);
        }
        EXPECT_EQ(GetErrorMode(), SEM_NOOPENFILEERRORBOX);
    }
    SetErrorMode(before);
}

// The argument is a bit mask: 1 asks for the free space, 2 for the size, 3 for both. What is not
// asked for keeps the preset 12345; a drive that cannot be queried gives -1 in each value asked
// for.
TEST_F(DiskTest, DiskFreeAndSizeStoresWhatItIsAskedFor) {
    struct Case {
        int which;
        bool free, size;
    } cases[] = {{1, true, false}, {2, false, true}, {3, true, true}, {0, false, false}};
    for (const Case& c : cases) {
        zip.DiskFree = zip.DiskSize = 12345;
        zip.DiskFreeAndSize(c.which);
        EXPECT_EQ(zip.DiskFree != 12345, c.free) << c.which;
        EXPECT_EQ(zip.DiskSize != 12345, c.size) << c.which;
        if (c.size) {
            EXPECT_GT(zip.DiskSize, 0);
        }
    }
    zip.DriveRoot = "Q:\\";
    zip.DiskFreeAndSize(3);
    EXPECT_EQ(zip.DiskFree, -1);
    EXPECT_EQ(zip.DiskSize, -1);
}

// Disk numbers count from 0, labels and prompts from 1: GetNewDisk(1) wants "PKBACK# 002" and,
// with LastDiskNr 2, asks for volume 2 of 3. The same disk again and then disk 3 are refused with
// the same prompt; the third answer fits, and only then is the file opened.
TEST_F(DiskTest, NewDiskPromptsUntilTheRightLabelIsIn) {
    zip.LastDiskNr = 2;
    disks.label = "PKBACK# 001";
    disks.script = {{IDOK, "PKBACK# 001"}, {IDOK, "PKBACK# 003"}, {IDOK, "PKBACK# 002"}};
    zip.GetNewDisk(1);
    EXPECT_TRUE(zip.InFile.IsOpen());
    EXPECT_EQ(zip.DiskNr, 1);
    EXPECT_FALSE(zip.ForceDiskPrompt);
    ASSERT_EQ(disks.prompts.size(), 3u);
    for (const auto& p : disks.prompts) {
        EXPECT_EQ(p.text, "Please insert disk volume 2 of 3\nin drive: C");
        EXPECT_EQ(p.caption, Application->Title);
        EXPECT_EQ(p.owner, zip.ParentWindow);
        EXPECT_EQ(p.style, static_cast<UINT>(MB_OKCANCEL));
    }
}

// A cancel counts even when the right disk is in by then, and its exception asks for no display,
// since the user knows. An answer of 0 means that no box could be shown. Unattended raises without
// asking, so its script is never touched.
TEST_F(DiskTest, PromptOutcomes) {
    struct Case {
        const char* what;
        bool unattended;
        std::deque<FakeDisks::Step> script;
        int raised;
        bool display;
        size_t prompts;
    } cases[] = {
        {"cancel", false, {{IDCANCEL, "PKBACK# 002"}}, 11007, false, 1},
        {"wrong then cancel", false, {{IDOK, "PKBACK# 005"}, {IDCANCEL, ""}}, 11007, false, 2},
        {"no box", false, {{0, "PKBACK# 002"}}, 11006, true, 1},
        {"unattended", true, {{IDOK, "PKBACK# 002"}}, 11025, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, as a raise leaves the disk number, the label and the script
        // wherever they were. The fixture only lends its file.
        TestZip z;
        FakeDisks d;
        d.label = "PKBACK# 001";
        d.script = c.script;
        z.SetDiskSystem(&d);
        z.DriveRoot = "C:\\";
        z.WorkFileName = zip.WorkFileName;
        z.Unattended = c.unattended;
        z.LastDiskNr = 2;
        // Opened beforehand so that the last check can see GetNewDisk close it, even on the path
        // that never prompts. An open file would tie the component to the old disk.
        ASSERT_TRUE(z.InFile.OpenRead(z.WorkFileName));
        // Starts as the opposite of what is expected, so a flag that was never written fails the
        // test.
        bool display = !c.display;
        EXPECT_EQ(RaisedId([&] { z.GetNewDisk(1); }, &display), c.raised);
        EXPECT_EQ(display, c.display);
        EXPECT_EQ(d.prompts.size(), c.prompts);
        EXPECT_FALSE(z.InFile.IsOpen());  // closed before any prompt
    }
}

// DiskNr is -1 while the number of the last disk is still unknown, so the prompt cannot name a
// volume and says "last disk" instead.
TEST_F(DiskTest, SeekingTheLastDiskAsksForItWithAStopSign) {
    zip.DiskNr = -1;
    zip.ForceDiskPrompt = true;
    disks.label = "PKBACK# 001";
    disks.script = {{IDOK, "PKBACK# 003"}};
    EXPECT_EQ(zip.CheckForDisk(), DRIVE_REMOVABLE);
    ASSERT_EQ(disks.prompts.size(), 1u);
    EXPECT_EQ(disks.prompts[0].text, "Please insert last disk\nin drive: C");
    EXPECT_EQ(disks.prompts[0].style, static_cast<UINT>(MB_OKCANCEL | MB_ICONSTOP));
    EXPECT_FALSE(zip.ForceDiskPrompt);
}

// ForceDiskPrompt matters only for removable and CD-ROM drives. It is cleared in every case, also
// where it had no effect, so one request cannot cause a second prompt later.
TEST_F(DiskTest, CheckForDiskPromptsOnlyWhenNeeded) {
    struct Case {
        UINT type;
        bool force;
        std::string label;
        size_t prompts;
    } cases[] = {
        {DRIVE_REMOVABLE, false, "ANY", 0},                                 // a disk is in
        {DRIVE_REMOVABLE, false, "", 1},                                    // none: asked for, then in
        {DRIVE_REMOVABLE, true, "ANY", 1},  {DRIVE_CDROM, true, "ANY", 1},  // like a removable drive
        {DRIVE_FIXED, true, "", 0},                                         // files, not disks
        {DRIVE_REMOTE, true, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + c.label);
        disks.prompts.clear();
        disks.type = c.type;
        disks.label = c.label;
        // Refilled for each case, because a case without a prompt leaves its step behind.
        disks.script = {{IDOK, "DISK"}};
        zip.ForceDiskPrompt = c.force;
        EXPECT_EQ(zip.CheckForDisk(), static_cast<int>(c.type));
        EXPECT_EQ(disks.prompts.size(), c.prompts);
        EXPECT_FALSE(zip.ForceDiskPrompt);
    }
}

// The label alone is not enough: the file must open too. The failure is told in a real message
// box, not through FakeDisks::Prompt, so the watcher collects it and the prompts are counted
// apart. The second step cancels to end the loop.
TEST_F(DiskTest, AnAcceptedDiskWhoseFileIsMissingIsReportedAndAskedAgain) {
    zip.WorkFileName = dir / "absent.zip";
    zip.LastDiskNr = 1;
    disks.label = "PKBACK# 002";
    disks.script = {{IDOK, "PKBACK# 002"}, {IDCANCEL, "PKBACK# 002"}};
    BoxWatcher boxes;
    EXPECT_EQ(RaisedId([&] { zip.GetNewDisk(1); }), 11007);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Input file does not exist"});
    EXPECT_EQ(disks.prompts.size(), 2u);
}

// On a removable drive the label must equal "PKBACK# " and DiskNr + 1 in three digits, so DiskNr 9
// needs "PKBACK# 010". Letter case and a trailing blank count, and WorkFileName is left alone.
TEST_F(DiskTest, RightDiskByLabelOrByNumberedName) {
    // On fixed and network drives the label is ignored and the answer is true; the three
    // characters before the extension are replaced by the number, so DiskNr 1 turns set003.zip
    // into set002.zip. A dot in a folder name is no extension, and a name shorter than three
    // characters is replaced whole: x.zip becomes 002.zip.
    struct Case {
        int diskNr;
        UINT type;
        std::string name, label;
        bool right;
        std::string after;  // WorkFileName afterwards
    } cases[] = {
        {0, DRIVE_REMOVABLE, "A:\\set.zip", "PKBACK# 001", true, "A:\\set.zip"},
        {9, DRIVE_REMOVABLE, "A:\\set.zip", "PKBACK# 010", true, "A:\\set.zip"},
        {1, DRIVE_REMOVABLE, "A:\\set.zip", "pkback# 002", false, "A:\\set.zip"},
        {1, DRIVE_REMOVABLE, "A:\\set.zip", "PKBACK# 002 ", false, "A:\\set.zip"},
        {1, DRIVE_FIXED, "C:\\a\\set003.zip", "", true, "C:\\a\\set002.zip"},
        {0, DRIVE_REMOTE, "\\\\srv\\sh\\_d003.dat", "", true, "\\\\srv\\sh\\_d001.dat"},
        {11, DRIVE_FIXED, "C:\\a.b\\set001", "", true, "C:\\a.b\\set012"},
        {1, DRIVE_FIXED, "C:\\a\\x.zip", "", true, "C:\\a\\002.zip"},  // never cuts into the folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.diskNr));
        zip.DiskNr = c.diskNr;
        zip.WorkFileName = c.name;
        zip.VolumeLabel = c.label;
        EXPECT_EQ(zip.IsRightDisk(c.type), c.right);
        EXPECT_EQ(zip.WorkFileName, c.after);
    }
}

// Spanned sets as numbered files in a folder on the fixed drive.
class NumberedSetTest : public ::testing::Test {
protected:
    // Saves the volumes as set001.zip ... and returns the last one's name.
    std::string SaveSet(const std::vector<Bytes>& vols) {
        zipwrite::saveNumbered(vols, dir / "set001.zip", false);
        // File numbers start at 1, so the number of volumes is also the number of the last one:
        // three volumes give set003.zip.
        return zipwrite::volumeFileName(dir / "set001.zip", static_cast<unsigned>(vols.size()));
    }
    ts::TempDir dir{"h3set"};
};

// No DiskSystem is set, so the real drive is asked and C must be a fixed drive. The name is worked
// out from the one in use, here from set003.zip to set002.zip, and the content read shows that
// this file was really opened.
TEST_F(NumberedSetTest, FixedDriveOpensTheNumberedFileWithoutPrompt) {
    std::string last = SaveSet({fx::Bytes("one"), fx::Bytes("two"), fx::Bytes("three")});
    TestZip zip;
    zip.DriveRoot = "C:\\";
    zip.WorkFileName = last;
    BoxWatcher boxes;
    zip.GetNewDisk(1);
    EXPECT_EQ(zip.WorkFileName, dir / "set002.zip");
    ASSERT_TRUE(zip.InFile.IsOpen());
    char buf[8] = {};
    DWORD got = 0;
    ReadFile(zip.InFile.Get(), buf, sizeof buf, &got, nullptr);
    EXPECT_EQ(std::string(buf, got), "two");

    DeleteFileA((dir / "set001.zip").c_str());
    // With numbered files there is no disk to swap, so a missing one raises 11001 at once, where a
    // removable drive would be asked for again.
    EXPECT_EQ(RaisedId([&] { zip.GetNewDisk(0); }), 11001);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Twelve entries of 300 bytes; in volumes of 650 bytes the directory starts
// on the last volume or on the one before, as asked.
zipwrite::Archive SetContent() {
    zipwrite::Archive a = fx::Plain(12);
    // Equal sizes keep the split into volumes predictable; names and order stay those of Plain.
    for (auto& e : a.entries) e.data.assign(300, 'x');
    a.comment = "set comment";
    return a;
}
const uint64_t kVolumeSize = 650;

TEST_F(NumberedSetTest, ListsTheLastFileOfASet) {
    struct Case {
        const char* what;
        bool centralOnLast;
    } cases[] = {{"directory on the last volume", true}, {"directory from an earlier volume", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zipwrite::SpanOptions opt;
        opt.volumeSize = kVolumeSize;
        opt.centralOnLastVolume = c.centralOnLast;
        zipwrite::Layout layout;
        zipwrite::Archive a = SetContent();
        auto vols = zipwrite::buildSpanned(a, opt, &layout);
        ASSERT_GE(vols.size(), 3u);
        // Confirms that the built set has the shape its case names; otherwise both cases could
        // silently test the same layout.
        EXPECT_EQ(layout.centralHeaders.front().volume < layout.endRecord.volume, !c.centralOnLast);
        std::string last = SaveSet(vols);
        TestZip zip;
        zip.Unattended = true;
        std::vector<Report> reports;
        RecordMessages(zip, reports);
        BoxWatcher boxes;
        zip.SetFileName(last);
        // The streamed text is evaluated only on failure, when reports has a first element.
        EXPECT_TRUE(reports.empty()) << reports.front().text;
        EXPECT_EQ(zip.Count(), 12);
        std::vector<std::string> names;
        for (const auto& e : zip.ZipContents()) names.push_back(e->FileName);
        EXPECT_EQ(names, fx::Names(a));
        // Counted from 0, hence one less than the number of volumes.
        EXPECT_EQ(zip.LastDiskNr, vols.size() - 1);
        EXPECT_EQ(zip.ZipComment(), "set comment");
        EXPECT_EQ(zip.ZipFileName(), last);
        EXPECT_FALSE(zip.InFile.IsOpen());
        EXPECT_TRUE(boxes.Boxes().empty());
    }
}

TEST_F(NumberedSetTest, BrokenSetsEndTheListing) {
    zipwrite::SpanOptions opt;
    opt.volumeSize = kVolumeSize;
    zipwrite::Layout layout;
    auto vols = zipwrite::buildSpanned(SetContent(), opt, &layout);
    // The directory has to start before the last volume, or deleting its first volume would not
    // disturb the listing.
    ASSERT_LT(layout.centralHeaders.front().volume, layout.endRecord.volume);
    struct Case {
        const char* what;
        // Called inside the loop, so each case writes its own set over the one before; the second
        // case thereby restores the volume that the first one deleted.
        std::function<std::string()> make;
        int id;
    } cases[] = {
        {"a volume of the directory is missing",
         [&] {
             std::string last = SaveSet(vols);
             // Layout counts volumes from 0 and file names count from 1.
             DeleteFileA(zipwrite::volumeFileName(last, layout.centralHeaders.front().volume + 1).c_str());
             return last;
         },
         11001},
        {"first file chosen",
         [&] {
             SaveSet(vols);
             return dir / "set001.zip";
         },
         11045},
        {"more entries than the last volume holds",
         [&] {
             zipwrite::SpanOptions o = opt;
             // With the whole directory on the last volume, nothing but the wrong count can end
             // this listing.
             o.centralOnLastVolume = true;
             zipwrite::Archive a = SetContent();
             // Both counts are raised together, so the end record agrees with itself and the
             // listing fails only when it looks for a thirteenth entry.
             a.end.totalEntries = 13;
             a.end.entriesThisDisk = 13;
             return SaveSet(zipwrite::buildSpanned(a, o));
         },
         11013},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = c.make();
        TestZip zip;
        zip.Unattended = true;
        std::vector<Report> reports;
        RecordMessages(zip, reports);
        zip.SetFileName(name);
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back().text, TestZip::LoadZipStr(c.id, ""));
        EXPECT_EQ(zip.ErrCode(), c.id);
        // Entries read before the failure are not kept.
        EXPECT_EQ(zip.Count(), 0);
        EXPECT_FALSE(zip.InFile.IsOpen());
    }
}

// Neither volume listed holds the end record, so the component must explain what it was given. A
// label that fits the volume leads to a text about disks. The first volume is also known by its
// content, so with a label of another number or form the text speaks of files. "PKBACK# x01" gives
// no number, and volume 1 has nothing else to show, so it is no valid archive.
TEST_F(NumberedSetTest, VolumeLabelsNameEarlierDisksOfASet) {
    zipwrite::SpanOptions opt;
    opt.volumeSize = 400;
    auto vols = zipwrite::buildSpanned(SetContent(), opt);
    // Volume 1 must not be the last one, or it would hold the end record and be listed normally.
    ASSERT_GE(vols.size(), 3u);
    struct Case {
        size_t volume;  // 0-based; which file is listed
        std::string label;
        std::string text;
    } cases[] = {
        {0, "PKBACK# 001", "This is the first disk in a backup set,\nplease insert the last disk of this set"},
        {1, "PKBACK# 002", "This is the 2th disk in a backup set,\nplease insert the last disk of this set"},
        {0, "PKBACK# 002", "This is the first file in a backup set,\nplease choose the last file of this set"},
        {0, "OTHER", "This is the first file in a backup set,\nplease choose the last file of this set"},
        {1, "PKBACK# x01", "This archive is not a valid Zip archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.volume) + c.label);
        std::string path = dir / "disk.zip";
        zipwrite::save(path, vols[c.volume]);
        FakeDisks disks;
        disks.type = DRIVE_REMOVABLE;
        disks.label = c.label;
        TestZip zip;
        zip.SetDiskSystem(&disks);
        zip.Unattended = true;
        std::vector<Report> reports;
        RecordMessages(zip, reports);
        zip.SetFileName(path);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].text, c.text);
        EXPECT_EQ(zip.VolumeLabel, c.label);
        EXPECT_EQ(zip.Count(), 0);
        // A wrong disk is reported at this stage, not asked for.
        EXPECT_TRUE(disks.prompts.empty());
    }
}

// The listing starts with the last disk in the drive, goes back to the disk where the directory
// begins, and then needs the last one again, which makes two prompts. A cancel at the first one
// ends it with no entries.
TEST_F(NumberedSetTest, ListingAsksForTheDisksOfTheDirectory) {
    zipwrite::SpanOptions opt;
    opt.volumeSize = kVolumeSize;
    zipwrite::Layout layout;
    zipwrite::Archive a = SetContent();
    auto vols = zipwrite::buildSpanned(a, opt, &layout);
    size_t first = layout.centralHeaders.front().volume, last = vols.size() - 1;
    ASSERT_EQ(first + 1, last);
    // Every disk carries the archive under this one name, so a swap is played by overwriting the
    // file.
    std::string path = dir / "disk.zip";
    // Good for volumes 0 to 8, that is "PKBACK# 001" to "PKBACK# 009", since the two zeros are
    // fixed.
    auto label = [](size_t volume) { return "PKBACK# 00" + std::to_string(volume + 1); };
    struct Case {
        const char* what;
        std::deque<FakeDisks::Step> script;
        int count;
        std::vector<std::string> reports;
    } cases[] = {
        {"disks given", {{IDOK, label(first)}, {IDOK, label(last)}}, 12, {}},
        {"cancelled", {{IDCANCEL, label(last)}}, 0, {"User canceled operation"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left another volume under this name.
        zipwrite::save(path, vols.back());
        FakeDisks disks;
        disks.label = label(last);
        disks.script = c.script;
        // Puts the volume with the new label in place while the prompt is still open. A label that
        // fits no volume leaves the file as it is.
        disks.insert = [&](const std::string& l) {
            for (size_t v = 0; v < vols.size(); ++v)
                if (l == label(v)) zipwrite::save(path, vols[v]);
        };
        TestZip zip;
        zip.SetDiskSystem(&disks);
        std::vector<Report> reports;
        RecordMessages(zip, reports);
        BoxWatcher boxes;  // the prompts are the script's; no box may come
        zip.SetFileName(path);
        std::vector<std::string> texts;
        for (const Report& r : reports) texts.push_back(r.text);
        EXPECT_EQ(texts, c.reports);
        EXPECT_EQ(zip.Count(), c.count);
        EXPECT_TRUE(boxes.Boxes().empty());
        // An assertion, because the next check reads the first prompt.
        ASSERT_EQ(disks.prompts.size(), c.script.size());
        EXPECT_EQ(disks.prompts[0].text, "Please insert disk volume " + std::to_string(first + 1) + " of " +
                                             std::to_string(last + 1) + "\nin drive: C");
        EXPECT_FALSE(zip.InFile.IsOpen());
        if (c.count) {
            // The twelfth entry stands at the end of the directory, so the listing got through the
            // second swap too.
            EXPECT_EQ(zip.ZipContents().back()->FileName, "l.txt");
        }
    }
}

// The archive itself is sound and present, so only the unreadable label can stop the listing.
// IsDiskPresent merely returns false for it; the listing turns that into error 11004.
TEST_F(DiskTest, ListingAnEmptyDriveNamesIt) {
    zipwrite::save(zip.WorkFileName, zipwrite::build(fx::Plain(1)));
    disks.label = "";  // no volume can be read
    std::vector<Report> reports;
    RecordMessages(zip, reports);
    zip.Unattended = true;
    zip.SetFileName(zip.WorkFileName);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text, "Drive C:\\ is NOT defined");
    EXPECT_EQ(zip.ErrCode(), 11004);
    EXPECT_EQ(zip.Count(), 0);
}

// With false as second argument the outcome comes back as a result. Both failures return false,
// and InFile tells them apart: a file without an end record stays open and is not reported, while
// one that cannot be opened is reported and leaves InFile closed.
TEST_F(DiskTest, CheckIfLastDiskWithoutRaising) {
    zip.Unattended = true;
    std::vector<Report> reports;
    RecordMessages(zip, reports);
    ZipEndOfCentral end;
    struct Case {
        const char* what;
        std::string bytes;  // "" : no file at all
        bool found;
        bool open;
        std::vector<std::string> reports;
    } cases[] = {
        {"an archive", fx::Str(zipwrite::build(fx::Plain(2))), true, true, {}},
        {"no end record", "just text", false, true, {}},
        {"missing", "", false, false, {"Zip file could not be opened"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        // The case before may have left check.zip open, and it is about to be written again.
        zip.InFile.Close();
        // none.zip is never created, so this name stands for the missing file.
        zip.WorkFileName = dir / (c.bytes.empty() ? "none.zip" : "check.zip");
        if (!c.bytes.empty()) ts::WriteFile(zip.WorkFileName, c.bytes);
        EXPECT_EQ(zip.CheckIfLastDisk(end, false), c.found);
        EXPECT_EQ(zip.InFile.IsOpen(), c.open);
        std::vector<std::string> texts;
        for (const Report& r : reports) texts.push_back(r.text);
        EXPECT_EQ(texts, c.reports);
        if (c.found) {
            // The record is filled in for the caller only when it was found, so it is looked at
            // only then.
            EXPECT_EQ(end.totalEntries, 2);
        }
    }
    zip.InFile.Close();
}

}  // namespace
