// The component's joining of spanned sets: numbered files on a fixed drive,
// and labelled removable disks played through the disk seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>

#include "vcl/Forms.h"
#include "tests/archive/Fixtures.h"
#include "tests/archive/TestZip.h"
#include "archive/DiskSystem.h"

namespace {

using zipwrite::Bytes;

// A numbered set set001.zip ... set00n.zip in its own folder.
struct NumberedSet {
    // The body runs after the member initialisers, so dir already exists here although it is
    // declared last but one. The volumes stay in memory as well, so a test can compare the files
    // on disk with what was written.
    explicit NumberedSet(const zipwrite::Archive& a, uint64_t volumeSize = 3000) : archive(a) {
        zipwrite::SpanOptions o;
        o.volumeSize = volumeSize;
        volumes = zipwrite::buildSpanned(a, o);
        zipwrite::saveNumbered(volumes, dir / "set000.zip", false);
    }
    // Numbers count from 1 and go through the same set000.zip pattern the constructor saved under;
    // change one and the other must follow.
    std::string Volume(unsigned n) const { return zipwrite::volumeFileName(dir / "set000.zip", n); }
    // The last volume's number equals the volume count, so three volumes give Volume(3).
    std::string Last() const { return Volume(static_cast<unsigned>(volumes.size())); }

    zipwrite::Archive archive;
    std::vector<Bytes> volumes;
    ts::TempDir dir{"set"};
    ts::TempDir work{"work"};
};

// The full good path: list the set by its last volume, join it, then check the bytes, the file
// time, the messages, the progress and the state left behind.
TEST(Join, NumberedSetListedAsLastVolume) {
    NumberedSet set(fx::ThreeFiles());
    // The size of 3000 has to cut the sample into exactly three volumes; the disk number and the
    // loop over volumes below rest on it.
    ASSERT_EQ(set.volumes.size(), 3u);
    // Packed DOS date and time: 1980 + 25, month 6, day 15, then 10:20 and 4 two-second units, so
    // 15 June 2005, 10:20:08. A fixed old time cannot be mistaken for the moment the joined file
    // is made.
    fx::SetWriteTime(set.Last(), (25 << 9) | (6 << 5) | 15, (10 << 11) | (20 << 5) | 4);
    TestZip zip;
    zip.Unattended = true;
    zip.SetFileName(set.Last());
    ASSERT_EQ(zip.Count(), 3);
    // Disk numbers count from zero, so the third volume is disk 2.
    ASSERT_EQ(zip.LastDiskNr, 2);
    // The recorders are attached after the listing, so they hold only what comes from ReadSpan.
    std::vector<Report> messages;
    RecordMessages(zip, messages);
    std::vector<std::string> progress;
    RecordProgress(zip, progress);

    // An in-and-out argument: it goes in as the work folder with its closing backslash and comes
    // back as the full path of the joined file.
    String out = set.work.Path() + "\\";
    ASSERT_EQ(zip.ReadSpan(set.Last(), out), 0);

    // zip<hex>.zip in the work folder, alone there; the set itself untouched.
    EXPECT_EQ(out.rfind(set.work.Path() + "\\zip", 0), 0u) << out;
    EXPECT_EQ(out.substr(out.size() - 4), ".zip");
    EXPECT_EQ(fx::FilesLike(set.work.Path(), "*.*").size(), 3u);  // ".", ".." and the joined file
    EXPECT_EQ(ts::ReadFile(out), fx::JoinedBytes(set.archive, set.volumes));
    // The joined file takes over the write time of the last volume, stamped above; CompareFileTime
    // gives 0 for equal times.
    FILETIME joined = fx::WriteTime(out), last = fx::WriteTime(set.Last());
    EXPECT_EQ(CompareFileTime(&joined, &last), 0);
    // Volume n on disk is element n - 1 in memory. The joining may only read its input, so each
    // volume must still match.
    for (unsigned n = 1; n <= 3; ++n) EXPECT_EQ(ts::ReadFile(set.Volume(n)), fx::Str(set.volumes[n - 1]));

    // Copying notes reach the event only.
    std::vector<Report> copying = {
        {0, "Copying: docs\\readme.txt", 0}, {0, "Copying: raw.bin", 0}, {0, "Copying: last.txt", 0}};
    // The last field of a report is the ErrCode seen inside the event, so these notes must arrive
    // while it is still 0.
    EXPECT_EQ(messages, copying);
    EXPECT_EQ(zip.ErrCode(), 0);
    EXPECT_EQ(zip.Message(), "");

    // Totals, then per entry its beginning and its writes, then the end.
    ASSERT_GE(progress.size(), 5u);
    // Each recorded line is a kind, a name and a size parted by spaces; totals have no name, hence
    // the two spaces.
    EXPECT_EQ(progress[0], "files  3");
    long total = 0;
    for (const auto& e : zip.ZipContents())
        total += e->nameLength + e->compressedSize + e->extraLength + e->commentLength;
    EXPECT_EQ(progress[1], "bytes  " + std::to_string(total));
    EXPECT_EQ(progress.back(), "end  0");
    std::vector<std::string> begins;
    // Skips the two totals in front and the end line at the back. What lies between may only be a
    // begin or an advance.
    for (size_t i = 2; i + 1 < progress.size(); ++i) {
        if (progress[i].rfind("begin ", 0) == 0)
            begins.push_back(progress[i].substr(0, progress[i].rfind(' ')));
        else
            EXPECT_EQ(progress[i].rfind("advance  ", 0), 0u) << progress[i];
    }
    EXPECT_EQ(begins, (std::vector<std::string>{"begin docs\\readme.txt", "begin raw.bin", "begin last.txt"}));
    // No advance may come before the first entry has been announced.
    EXPECT_EQ(progress[2].rfind("begin ", 0), 0u);

    // Idle again, nothing left open; the joined file lists as one volume.
    EXPECT_FALSE(zip.Busy);
    EXPECT_FALSE(zip.ReportWrites);
    EXPECT_FALSE(zip.InFile.IsOpen());
    EXPECT_FALSE(zip.OutFile.IsOpen());
    EXPECT_EQ(Screen->Cursor(), crDefault);
    TestZip check;
    check.Unattended = true;
    check.SetFileName(out);
    EXPECT_EQ(check.Count(), 3);
    // A file joined from three volumes must no longer point to other disks: the last disk is 0,
    // and every entry starts on disk 0.
    EXPECT_EQ(check.LastDiskNr, 0);
    EXPECT_EQ(check.ErrCode(), 0) << check.Message();
    for (const auto& e : check.ZipContents()) EXPECT_EQ(e->diskStart, 0);
}

// Listed as an earlier volume: the joining stops before copying anything.
TEST(Join, NumberedSetListedAsEarlierVolume) {
    struct Case {
        unsigned volume;
        int id;
        const char* text;
    };
    for (Case c : {Case{1, 11037, "This is the first disk in a backup set,\nplease insert the last disk of this set"},
                   Case{2, 11038, "This is the 2th disk in a backup set,\nplease insert the last disk of this set"}}) {
        SCOPED_TRACE(c.volume);
        // A fresh set for each case gives each its own work folder, so nothing left by the first
        // can hide in the second.
        NumberedSet set(fx::ThreeFiles());
        TestZip zip;
        // Unattended is not switched on in this test, so the refusal must show exactly one box
        // with the same text as Message.
        BoxWatcher boxes;
        std::vector<std::string> progress;
        RecordProgress(zip, progress);
        String out = set.work.Path() + "\\";
        // The failing joins in these tests all return -7; the reason is found in ErrCode.
        EXPECT_EQ(zip.ReadSpan(set.Volume(c.volume), out), -7);
        EXPECT_EQ(zip.ErrCode(), c.id);
        EXPECT_EQ(zip.Message(), c.text);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.text});
        // The folder passed in is cleared on this failure, so a caller that tries again has to set
        // it anew.
        EXPECT_EQ(out, "");
        EXPECT_EQ(fx::FilesLike(set.work.Path(), "zip*").size(), 0u);
        EXPECT_EQ(progress, std::vector<std::string>{"end  0"});  // the end is reported after a failure too
        EXPECT_FALSE(zip.Busy);
    }
}

TEST(Join, BrokenSetRemovesThePartialFile) {
    zipwrite::Archive a = fx::ThreeFiles();
    // Entry 2 is the last of three, so the failure comes after the first two were due for copying.
    // Three volumes of 3000 bytes cannot supply 100000.
    a.entries[2].localCompressedSize = 100000;  // runs past the last volume
    NumberedSet set(a);
    TestZip zip;
    zip.Unattended = true;
    String out = set.work.Path() + "\\";
    EXPECT_EQ(zip.ReadSpan(set.Last(), out), -7);
    EXPECT_EQ(zip.ErrCode(), 11021);
    EXPECT_EQ(out, "");
    EXPECT_EQ(fx::FilesLike(set.work.Path(), "zip*").size(), 0u);
}

TEST(Join, WorkFolderThatCannotHoldFiles) {
    NumberedSet set(fx::ThreeFiles());
    TestZip zip;
    zip.Unattended = true;
    // The subfolder does not exist, so the output file cannot be created (11027).
    String out = set.work.Path() + "\\missing\\";
    EXPECT_EQ(zip.ReadSpan(set.Last(), out), -7);
    EXPECT_EQ(zip.ErrCode(), 11027);
    // Unlike the failures after the file was created, this one leaves the folder string as it was
    // passed in.
    EXPECT_EQ(out, set.work.Path() + "\\missing\\");
    EXPECT_FALSE(zip.Busy);
}

// The joined file takes only so many bytes; the rest of the drive calls are real.
class FullDisk : public DiskSystem {
public:
    explicit FullDisk(DWORD room) : room_(room) {}
    // Writes as much as still fits and then reports failure if that was less than asked. With room
    // for 10 bytes, a write of 30 puts 10 in the file, sets written to 10 and returns false, like
    // a disk filling up in the middle of a record.
    bool Write(HANDLE file, const void* data, DWORD len, DWORD& written) override {
        // Testing taken_ against room_ first keeps the unsigned subtraction from wrapping.
        DWORD allowed = taken_ >= room_ ? 0 : std::min<DWORD>(len, room_ - taken_);
        // Set here because the real Write is not called when there is no room left.
        written = 0;
        if (allowed > 0 && !DiskSystem::Write(file, data, allowed, written)) return false;
        taken_ += written;
        return written == len;
    }

private:
    DWORD room_;
    // Counts over the life of the object and over every file written through it, so each case
    // needs a new FullDisk.
    DWORD taken_ = 0;
};

// A write that fails is reported under the id of the record whose bytes
// failed, and progress counts only bytes that reached the file.
TEST(Join, AFailedWriteIsReportedAsTheRecordItHit) {
    NumberedSet set(fx::ThreeFiles());
    zipwrite::Layout at;
    // Building the same archive unspanned gives the offsets at which the records of the joined
    // file are expected. The cases below place the end of the room by them.
    zipwrite::build(set.archive, &at);
    const DWORD local1 = static_cast<DWORD>(at.localHeaders[1].offset);
    const DWORD central = static_cast<DWORD>(at.centralHeaders[0].offset);
    // One case per kind of record. In the data case 30 is the fixed part of a local header and 7
    // the length of "raw.bin", so the room ends 3000 bytes into the data. Only that case has a
    // range, as the data may be written in several pieces. The last two cases both expect exactly
    // central: writing central headers does not advance the progress.
    struct Case {
        const char* what;
        DWORD room;
        int id;
        DWORD advancedAtLeast, advancedAtMost;
    } cases[] = {
        {"the first local header", 10, 11028, 0, 0},
        {"the second local header", local1 + 10, 11028, local1, local1},
        {"the second entry's data", local1 + 30 + 7 + 3000, 11021, local1 + 30 + 7, local1 + 30 + 7 + 3000},
        {"a central header", central + 5, 11029, central, central},
        {"the end record", static_cast<DWORD>(at.endRecord.offset) + 3, 11030, central, central},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before zip, which holds a pointer to it, so that it is destroyed after zip.
        FullDisk disk(c.room);
        TestZip zip;
        zip.Unattended = true;
        zip.SetFileName(set.Last());
        ASSERT_EQ(zip.LastDiskNr, 2);
        // Put in place only after the listing, which therefore runs on the usual drive calls.
        zip.SetDiskSystem(&disk);
        long advanced = 0;
        zip.OnProgress = [&](TObject*, ProgressType kind, const String&, long size) {
            // Other kinds carry totals and entry sizes in the same argument, so only advances may
            // be added up.
            if (kind == ProgAdvance) advanced += size;
        };
        String out = set.work.Path() + "\\";
        EXPECT_EQ(zip.ReadSpan(set.Last(), out), -7);
        EXPECT_EQ(zip.ErrCode(), c.id) << zip.Message();
        EXPECT_GE(advanced, static_cast<long>(c.advancedAtLeast));
        EXPECT_LE(advanced, static_cast<long>(c.advancedAtMost));
        // Holds for each case: the progress can never claim more than the disk took.
        EXPECT_LE(advanced, static_cast<long>(c.room));
        EXPECT_EQ(out, "");
        EXPECT_TRUE(fx::FilesLike(set.work.Path(), "zip*").empty());
        EXPECT_FALSE(zip.Busy);
        zip.SetDiskSystem(nullptr);
    }
}

// Disks in a removable drive, played through the disk seam: the drive is a
// folder holding _data.dat, and "inserting" a disk copies its volume there
// and changes the label.
class Floppies : public DiskSystem {
public:
    Floppies(const std::vector<Bytes>& volumes, const std::string& file) : volumes_(volumes), file_(file) {}
    // Every path counts as removable, which sends the component down its path of prompting for
    // disks.
    UINT DriveType(const std::string&) override { return DRIVE_REMOVABLE; }
    bool VolumeLabel(const std::string&, std::string& label) override {
        label = label_;
        return true;
    }
    // Records the prompt, then plays the user: the next answer is the disk to insert, while 0 or
    // an empty queue cancels. The disk is swapped before IDOK is returned, so the caller finds the
    // new volume at once.
    int Prompt(HWND, const std::string& text, const std::string&, UINT style) override {
        prompts.push_back(text + ((style & MB_ICONSTOP) ? " [stop]" : ""));
        if (answers.empty()) return IDCANCEL;
        int disk = answers.front();
        answers.pop_front();
        if (disk == 0) return IDCANCEL;
        Insert(disk);
        return IDOK;
    }
    // File and label change together, so the drive shows one consistent disk: Insert(3) saves
    // volumes_[2] and sets "PKBACK# 003". The number must lie between 1 and the volume count; it
    // is not checked.
    void Insert(int disk) {  // 1-based
        zipwrite::save(file_, volumes_[disk - 1]);
        char label[16];
        wsprintfA(label, "PKBACK# %03d", disk);
        label_ = label;
    }

    std::deque<int> answers;  // disk to insert per prompt; 0 cancels
    std::vector<std::string> prompts;

private:
    std::vector<Bytes> volumes_;
    std::string file_;
    std::string label_;
};

// Starts with disk 1 in the drive, so the last disk is asked for first; then the copying goes
// through the volumes from 1.
TEST(Join, FloppySetAsksForTheLastDiskThenEachInTurn) {
    zipwrite::Archive a = fx::ThreeFiles();
    zipwrite::SpanOptions o;
    o.volumeSize = 3000;
    o.centralOnLastVolume = true;
    std::vector<Bytes> volumes = zipwrite::buildSpanned(a, o);
    ASSERT_EQ(volumes.size(), 3u);
    ts::TempDir drive("drive"), work("work");
    std::string file = drive / "_data.dat";
    Floppies disks(volumes, file);
    disks.Insert(1);
    // Prompt by prompt: 3 answers the call for the last disk, 1 the call for volume 1, the second
    // 1 is wrong for volume 2 and brings the same prompt again, then 2 and 3 finish the set.
    disks.answers = {3, 1, 1, 2, 3};  // the first disk again where the second is asked for
    TestZip zip;
    zip.SetDiskSystem(&disks);
    BoxWatcher boxes;
    String out = work.Path() + "\\";
    ASSERT_EQ(zip.ReadSpan(file, out), 0) << zip.Message();
    EXPECT_EQ(ts::ReadFile(out), fx::JoinedBytes(a, volumes));
    // The prompts name the drive by its letter alone, the first character of the path.
    std::string drv = "\nin drive: " + file.substr(0, 1);
    EXPECT_EQ(disks.prompts, (std::vector<std::string>{
                                 "Please insert last disk" + drv + " [stop]",
                                 "Please insert disk volume 1 of 3" + drv,
                                 "Please insert disk volume 2 of 3" + drv,
                                 "Please insert disk volume 2 of 3" + drv,
                                 "Please insert disk volume 3 of 3" + drv,
                             }));
    // Though this run is attended, every question goes through the Prompt override, so no real
    // message box may appear.
    EXPECT_TRUE(boxes.Texts().empty());
    zip.SetDiskSystem(nullptr);
}

// The answers queue stays empty, so the very first prompt is cancelled.
TEST(Join, FloppyPromptCancelled) {
    zipwrite::Archive a = fx::ThreeFiles();
    zipwrite::SpanOptions o;
    o.volumeSize = 3000;
    std::vector<Bytes> volumes = zipwrite::buildSpanned(a, o);
    ts::TempDir drive("drive"), work("work");
    std::string file = drive / "_data.dat";
    Floppies disks(volumes, file);
    disks.Insert(1);
    TestZip zip;
    zip.SetDiskSystem(&disks);
    std::vector<Report> messages;
    RecordMessages(zip, messages);
    BoxWatcher boxes;
    String out = work.Path() + "\\";
    EXPECT_EQ(zip.ReadSpan(file, out), -7);
    EXPECT_EQ(disks.prompts.size(), 1u);
    EXPECT_EQ(zip.ErrCode(), 11007);
    // The event still sees ErrCode 0, as the code 11007 is recorded only after the handler has
    // run. Cancelling is reported to the event but shows no box.
    EXPECT_EQ(messages, (std::vector<Report>{{0, "User canceled operation", 0}}));
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(out, "");
    EXPECT_EQ(fx::FilesLike(work.Path(), "zip*").size(), 0u);
    EXPECT_FALSE(zip.Busy);
    zip.SetDiskSystem(nullptr);
}

}  // namespace
