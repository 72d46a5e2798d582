// The component object: values after construction and the property setters.
#include <gtest/gtest.h>

#include "vcl/Forms.h"
#include "base/FileSource.h"
#include "tests/archive/Fixtures.h"
#include "tests/archive/TestZip.h"

namespace {

// Checks a component's state through its getters and fields: first the values it is built with,
// then how the option sets and the setters store what they are given, and that nothing is read in
// the designer. The last test leaves the component and drives FileSource with positions that need
// more than 32 bits. Each test builds its own objects and files, so no order between them is
// needed.
TEST(Component, FreshValues) {
    TestZip zip;
    EXPECT_FALSE(zip.Verbose);
    EXPECT_FALSE(zip.Trace);
    EXPECT_EQ(zip.AddCompLevel, 9);
    EXPECT_TRUE(zip.AddOptions.Empty());
    EXPECT_TRUE(zip.ExtrOptions.Empty());
    EXPECT_EQ(zip.SFXOptions, SFXOpts{SFXCheckSize});
    // Pins the bit as well as the set: SFXCheckSize is element 4, so the raw value is 16.
    EXPECT_EQ(zip.SFXOptions.Raw(), 1 << 4);
    EXPECT_EQ(zip.ExtrBaseDir, "");
    EXPECT_EQ(zip.ZipFileName(), "");
    EXPECT_EQ(zip.Password, "");
    EXPECT_EQ(zip.SFXPath, "");
    EXPECT_EQ(zip.DLLDirectory(), "");
    EXPECT_EQ(zip.SFXOverWriteMode, OvrConfirm);
    EXPECT_EQ(zip.SFXCaption, "Self-extracting Archive");
    EXPECT_EQ(zip.SFXDefaultDir, "");
    EXPECT_EQ(zip.SFXCommandLine, "");
    EXPECT_EQ(zip.TempDir, "");
    EXPECT_EQ(zip.KeepFreeOnDisk1, 0);
    EXPECT_EQ(zip.MaxVolumeSize, 0);
    EXPECT_EQ(zip.MinFreeVolumeSize, 65536);
    EXPECT_TRUE(zip.ConfirmErase);
    EXPECT_FALSE(zip.Unattended);
    EXPECT_EQ(zip.CodePage, cpAUTO);
    EXPECT_EQ(zip.HowToDelete, htdAllowUndo);
    EXPECT_FALSE(zip.OnProgress);
    EXPECT_FALSE(zip.OnMessage);
    EXPECT_FALSE(zip.OnDirUpdate);

    EXPECT_EQ(zip.Count(), 0);
    EXPECT_TRUE(zip.ZipContents().empty());
    EXPECT_EQ(zip.ZipComment(), "");
    EXPECT_EQ(zip.ErrCode(), 0);
    EXPECT_EQ(zip.Message(), "");
    EXPECT_EQ(zip.SuccessCount(), 0);
    EXPECT_FALSE(zip.Cancel);
    // An assertion, because the next line goes through the pointer.
    ASSERT_NE(zip.FSpecArgs(), nullptr);
    EXPECT_EQ(zip.FSpecArgs()->Count(), 0);

    EXPECT_FALSE(zip.InFile.IsOpen());
    EXPECT_FALSE(zip.OutFile.IsOpen());
    EXPECT_EQ(zip.ParentWindow, Application->Handle());
    EXPECT_NE(zip.ParentWindow, nullptr);
    EXPECT_FALSE(zip.Busy);
    EXPECT_FALSE(zip.SpanWriting);
    EXPECT_EQ(zip.UnzParams, nullptr);
    EXPECT_EQ(zip.DiskNr, 0);
    EXPECT_EQ(zip.LastDiskNr, 0);
}

// Element n is kept in bit n, so reordering an enumeration changes the raw values. Here {2, 4} is
// 4 + 16 = 20, and swapping element 4 for element 0 gives 5.
TEST(Component, SetsAreStoredInTheirBits) {
    ExtrOpts o{ExtrFreshen, ExtrTest};
    EXPECT_EQ(o.Raw(), (1 << 2) | (1 << 4));
    EXPECT_TRUE(o.Contains(ExtrTest));
    EXPECT_FALSE(o.Contains(ExtrDirNames));
    o.Exclude(ExtrTest).Include(ExtrDirNames);
    EXPECT_EQ(o.Raw(), (1 << 2) | 1);
    AddOpts add{AddDiskSpanErase};
    EXPECT_EQ(add.Raw(), 1 << 11);
    // Element 11 does not fit in one byte; the set takes two.
    EXPECT_EQ(sizeof(add.Raw()), 2u);
}

// The steps build on each other. The setter compares the given value with the stored one before it
// strips anything: after the second step "C:\dlls\" is stored, so setting just that again changes
// nothing, although from any other value it would lose its backslash.
TEST(Component, DLLDirectoryLosesOneTrailingBackslash) {
    TestZip zip;
    struct Step {
        const char* set;
        const char* stored;
    } steps[] = {
        {"C:\\dlls\\", "C:\\dlls"},
        {"C:\\dlls\\\\", "C:\\dlls\\"},
        {"C:\\dlls\\", "C:\\dlls\\"},  // the value it has: left as it is
        {"C:\\other", "C:\\other"},
        {"\\", ""},
        {"", ""},
    };
    for (const Step& s : steps) {
        zip.SetDLLDirectory(s.set);
        EXPECT_EQ(zip.DLLDirectory(), s.stored) << "after setting " << s.set;
    }
}

// The setter replaces the contents and keeps the list object, so a pointer from FSpecArgs stays
// valid. Later changes to the given list must not show through.
TEST(Component, FSpecArgsTakesACopyIntoItsOwnList) {
    TestZip zip;
    TStringList* own = zip.FSpecArgs();
    own->Add("old");
    TStringList given;
    given.Add("a.txt");
    given.Add("dir\\b.txt");
    zip.SetFSpecArgs(given);
    given.Add("later");
    given.Strings(0) = "changed";
    EXPECT_EQ(zip.FSpecArgs(), own);
    ASSERT_EQ(own->Count(), 2);
    EXPECT_EQ(own->Strings(0), "a.txt");
    EXPECT_EQ(own->Strings(1), "dir\\b.txt");
}

TEST(Component, InTheDesignerNothingIsRead) {
    ts::TempDir dir("h3");
    // Reading this file would end in an error, so an ErrCode of 0 shows that neither SetFileName
    // nor List looked inside.
    ts::WriteFile(dir / "a.zip", "not a zip at all");
    TestZip zip;
    zip.ComponentState |= csDesigning;
    int updates = 0;
    zip.OnDirUpdate = [&](TObject*) { ++updates; };
    zip.Unattended = true;
    zip.SetFileName(dir / "a.zip");
    zip.List();
    EXPECT_EQ(zip.ZipFileName(), dir / "a.zip");
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(zip.ErrCode(), 0);
}

}  // namespace

namespace {

// Sizes and positions past 4 GiB go through the high parts of the calls
// (a sparse file: nothing is written in between).
TEST(FileSource, ReachesPastFourGiB) {
    ts::TempDir dir("big");
    const std::string path = dir / "big.bin";
    // 5 GiB is 0x140000000, so the position splits into a high part of 1 and a low part of
    // 0x40000000 + 123.
    const int64_t beyond = (int64_t{5} << 30) + 123;
    {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        LONG high = static_cast<LONG>(beyond >> 32);
        SetFilePointer(h, static_cast<LONG>(beyond & 0xFFFFFFFF), &high, FILE_BEGIN);
        DWORD written = 0;
        WriteFile(h, "tail", 4, &written, nullptr);
        CloseHandle(h);
    }
    FileHandle file;
    ASSERT_TRUE(file.OpenRead(path));
    FileSource src(file);
    EXPECT_EQ(src.size(), beyond + 4);
    // One byte into "tail" leaves three bytes, so the read into an eight-byte buffer comes back
    // short with "ail", and the position stops at the end of the file.
    ASSERT_TRUE(src.seek(beyond + 1));
    char got[8] = {};
    EXPECT_EQ(src.read(got, sizeof got), 3u);
    EXPECT_EQ(std::string(got), "ail");
    EXPECT_EQ(src.position(), beyond + 4);
    EXPECT_FALSE(src.seek(-1));
    // Closed first, since Windows does not delete a file that is held open without delete sharing.
    file.Close();
    DeleteFileA(path.c_str());
}

}  // namespace
