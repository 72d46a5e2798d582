// The Ribbons sample as built, packaged by mksaver.exe for floppy disks of the
// default size, and installed by the real setup.exe from a floppy drive.
// floppy-run.sh (tests/archive) gives this prefix K:, a floppy drive whose disk
// is labelled "PKBACK# 001"; Wine reads labels only when its server starts, so
// the whole set has to fit on that one disk for setup to run from it here.
#include "tests/e2e/Road.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const char kDrive[] = "K:";
const std::uint64_t kFloppyBytes = 1457664;

// One build tree's programs as mksaver takes them.
struct Tree {
    std::string dir;
    std::string Ribbons() const { return dir + "\\samples\\saver\\ribbons.exe"; }
    std::string Bitmap() const { return dir + "\\samples\\saver\\ribbons.bmp"; }
    std::string Launcher() const { return dir + "\\launcher\\launcher.exe"; }
    std::string Setup() const { return dir + "\\setup\\setup.exe"; }
    std::string Unzdll() const { return dir + "\\unzdll\\UNZDLL.DLL"; }
};

Tree X86_64() {
    return {ts::WindowsPath(BUILD_TREE)};
}
Tree I686() {
    return {ts::WindowsPath(I686_TREE)};
}

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA d;
    HANDLE f = FindFirstFileA((dir + "\\*").c_str(), &d);
    if (f == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(d.cFileName);
    } while (FindNextFileA(f, &d));
    FindClose(f);
    return names;
}

std::uint64_t BytesIn(const std::string& dir) {
    std::uint64_t n = 0;
    for (const std::string& name : FilesIn(dir))
        if (name != ".windows-label") n += ts::ReadFile(dir + "\\" + name).size();
    return n;
}

// Runs mksaver.exe on `tree` with --floppies at its default size into `out`.
DWORD Package(const Tree& tree, const std::string& out) {
    const std::string args = "--name FlopRib --nt-name \"Floppy Ribbons\" --program \"" + tree.Ribbons() +
                             "\" --bitmap \"" + tree.Bitmap() + "\" --build-tree \"" + tree.dir +
                             "\" --floppies --out \"" + out + "\"";
    ts::Process mksaver = ts::Process::Start(ts::WindowsPath(MKSAVER), args);
    if (!mksaver.Wait(120000)) return ~0u;
    return mksaver.ExitCode();
}

// The set fits on one disk of the default size, and that disk holds everything
// setup.exe needs.
void ExpectOneFullDisk(const Tree& tree, const std::string& out) {
    EXPECT_TRUE(ts::DirExists(out + "\\disk001"));
    EXPECT_FALSE(ts::DirExists(out + "\\disk002")) << "the set no longer fits on one floppy disk";
    const std::string disk = out + "\\disk001";
    EXPECT_EQ(ts::ReadFile(disk + "\\.windows-label"), "PKBACK# 001");
    EXPECT_LE(BytesIn(disk), kFloppyBytes);
    EXPECT_EQ(ts::ReadFile(disk + "\\setup.exe"), ts::ReadFile(tree.Setup()));
    EXPECT_EQ(ts::ReadFile(disk + "\\UNZDLL.DLL"), ts::ReadFile(tree.Unzdll()));
    EXPECT_TRUE(ts::FileExists(disk + "\\_data.dat"));
    EXPECT_TRUE(ts::FileExists(disk + "\\setup.lst"));
}

TEST(FloppyInstall, The32BitProgramsFitOnOneFloppy) {
    const Tree tree = I686();
    if (!ts::FileExists(tree.Setup()) || !ts::FileExists(tree.Bitmap()))
        GTEST_SKIP() << "no i686 build at " << tree.dir << " (tools/build.sh builds it)";
    ts::TempDir work("flop32");
    ASSERT_EQ(Package(tree, work / "dist"), 0u);
    ExpectOneFullDisk(tree, work / "dist");
}

TEST(FloppyInstall, The64BitSetInstallsFromTheFloppyDrive) {
    const Tree tree = X86_64();
    ts::TempDir work("flop64");
    ASSERT_EQ(Package(tree, work / "dist"), 0u);
    ExpectOneFullDisk(tree, work / "dist");

    // Onto the disk in K: (already labelled PKBACK# 001), as a user copies the folder.
    const std::string disk = work / "dist\\disk001";
    ASSERT_EQ(GetDriveTypeA("K:\\"), static_cast<UINT>(DRIVE_REMOVABLE));
    for (const std::string& name : FilesIn(disk))
        if (name != ".windows-label") ts::CopyFile(disk + "\\" + name, std::string(kDrive) + "\\" + name);

    const std::string installed = "Floppy Ribbons";
    for (const char* end : {".scr", ".exe", ".bmp"}) DeleteFileA(ts::InWindows(installed + end).c_str());
    ts::UseUnmanagedWindows({"setup.exe"});
    ts::SetWineVersion("setup.exe", "win10");
    road::SetupSeen setup = road::RunSetup(kDrive, road::Mode::Drive, {});
    ts::SetWineVersion("setup.exe", "");
    ASSERT_EQ(setup.error, "");
    EXPECT_TRUE(setup.boxes.empty()) << setup.boxes.front();
    EXPECT_TRUE(setup.finished);
    EXPECT_TRUE(setup.ended);
    EXPECT_EQ(setup.barPos, setup.barMax);
    EXPECT_EQ(ts::ReadFile(ts::InWindows(installed + ".scr")), ts::ReadFile(tree.Launcher()));
    EXPECT_EQ(ts::ReadFile(ts::InWindows(installed + ".exe")), ts::ReadFile(tree.Ribbons()));
    EXPECT_EQ(ts::ReadFile(ts::InWindows(installed + ".bmp")), ts::ReadFile(tree.Bitmap()));
}

}  // namespace
