// The whole road of a screen saver: mksaver.exe packages the Ribbons sample,
// the real setup.exe installs it into the Windows directory as Windows 98 or
// Windows 10 would see it, and the installed .scr runs with "/s" and "/c".
#include <gtest/gtest.h>
#include <cstring>
#include "tests/e2e/Road.h"
#include "tests/support/TestSupport.h"

namespace {

// The programs under test, from the command line.
struct Inputs {
    // Filled by main before the tests run and only read afterwards.
    std::string mksaver, launcher, setup, unzdll, ribbons, bitmap;
} in;

using ts::InWindows;
using ts::WindowsPath;

std::string Lower(std::string s) {
    if (!s.empty()) CharLowerBuffA(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

// What GetVersionExA tells setup.exe while the object lives.
class SetupOs {
public:
    // The setting goes by program name, so it must be in place before setup.exe starts; the
    // launcher and the saver have other names.
    explicit SetupOs(const std::string& version) { ts::SetWineVersion("setup.exe", version); }
    ~SetupOs() { ts::SetWineVersion("setup.exe", ""); }
    SetupOs(const SetupOs&) = delete;
    SetupOs& operator=(const SetupOs&) = delete;
};

// Used for the packaging option, the checks and the cleanup, which must all mean the same folder.
const char kExtraDir[] = "E2eRibbonsExtra";

// Everything an install of these names can leave in the Windows directory,
// removed before and after a case.
class InstallSite {
public:
    // Clearing at the start matters as much as at the end: files left by an interrupted run could
    // make the checks pass or fail wrongly.
    explicit InstallSite(std::vector<std::string> bases) : bases_(std::move(bases)) { Clear(); }
    ~InstallSite() { Clear(); }
    InstallSite(const InstallSite&) = delete;
    InstallSite& operator=(const InstallSite&) = delete;

private:
    void Clear() const {
        for (const std::string& b : bases_) {
            // The endings are joined straight to the name, so "c.exe" makes "E2eRibc.exe" and the
            // uninstall files get their blank from here. Results are ignored, as no case installs
            // the full list: one with a bitmap has no configurator.
            for (const char* end : {".scr", ".exe", ".bmp", "c.exe", " Uninstall.exe", " Uninstall.lst"})
                DeleteFileA(InWindows(b + end).c_str());
            const std::string entry =
                "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + b + " (screen saver)";
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, entry.c_str());
        }
        ts::RemoveTree(InWindows(kExtraDir));
    }
    std::vector<std::string> bases_;
};

// A 24-bit bitmap file's size and one of its lit pixels near the middle.
struct BitmapFacts {
    int width = 0, height = 0;
    // A negative x means that no lit pixel was found; the search loop and the test both rely on
    // it.
    POINT lit = {-1, -1};
    COLORREF colour = 0;
};

BitmapFacts ReadBitmap(const std::string& bytes) {
    BitmapFacts f;
    // The file header takes 14 bytes and the info header 40; anything shorter has no complete
    // headers to read.
    if (bytes.size() < 54) return f;
    // Copied byte by byte because offsets such as 10 and 18 are not aligned for a 32-bit read.
    auto at = [&](size_t o) {
        std::int32_t v;
        std::memcpy(&v, bytes.data() + o, 4);
        return v;
    };
    const std::int32_t offset = at(10), height = at(22);
    f.width = at(18);
    // A negative height marks a bitmap stored from the top row down; the sign is needed again
    // below to find a row.
    f.height = height < 0 ? -height : height;
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes (15 + 3) &
    // ~3 = 16.
    const size_t stride = (static_cast<size_t>(f.width) * 3 + 3) & ~size_t(3);
    // Goes from the middle row downwards and stops after the row in which a lit pixel was found,
    // since the break below leaves only the inner loop.
    for (int y = f.height / 2; y < f.height && f.lit.x < 0; ++y) {
        // A positive height means the bottom row comes first in the file: of 240 rows, y = 120 is
        // stored as row 119.
        const size_t row = static_cast<size_t>(height > 0 ? f.height - 1 - y : y);
        for (int x = 0; x < f.width; ++x) {
            const size_t p = static_cast<size_t>(offset) + row * stride + static_cast<size_t>(x) * 3;
            // A file cut short ends the search with lit still unset instead of reading past its
            // end.
            if (p + 3 > bytes.size()) return f;
            // The file stores each pixel as blue, green, red.
            const auto b = static_cast<unsigned char>(bytes[p]), g = static_cast<unsigned char>(bytes[p + 1]),
                       r = static_cast<unsigned char>(bytes[p + 2]);
            // Dark pixels are passed over, since a window that failed to paint could match them by
            // chance: (70, 70, 70) adds up to 210 and is taken, (60, 60, 60) gives 180 and is not.
            if (r + g + b < 200) continue;
            f.lit = {x, y};
            f.colour = RGB(r, g, b);
            break;
        }
    }
    return f;
}

struct Case {
    const char* what;
    const char* os;  // value for Wine's AppDefaults
    // Chooses which of the two names setup.exe is expected to install under; it has to agree with
    // os.
    bool nt;
    const char* name;
    const char* ntName;
    bool bitmap;        // else a configurator
    const char* split;  // extra mksaver options
};

// Found by GoogleTest through the argument type, so a failure names the case instead of dumping
// the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

class WholeRoad : public ::testing::TestWithParam<Case> {};

// The extra folder: enough files that the bar is seen moving, a subfolder,
// and an empty one (an archive without entries).
int MakeExtraFolder(const ts::TempDir& dir) {
    ts::MakeDir(dir / "extra");
    ts::MakeDir(dir / "extra\\levels");
    ts::MakeDir(dir / "extra\\levels\\empty");
    ts::WriteFile(dir / "extra\\readme.txt", "Ribbons extras\r\n");
    ts::WriteFile(dir / "extra\\levels\\deep.txt", "one level down");
    // Starts at 2 for readme.txt and deep.txt; the loop adds 40, so 42 is returned. The test
    // computes the length of the progress bar from it, so a file added here must be counted too.
    int files = 2;
    for (int i = 0; i < 40; ++i, ++files)
        ts::WriteFile(dir / ("extra\\part" + std::to_string(i) + ".dat"),
                      std::string(3000 + i * 97, char('a' + i % 26)));
    return files;
}

TEST_P(WholeRoad, PackagedInstalledShownAndConfigured) {
    const Case& c = GetParam();
    const std::string installed = c.nt ? c.ntName : c.name;
    // Declared first and therefore destroyed last; its cleanup also runs when an ASSERT leaves the
    // test early. Both names are given, so a set installed under the wrong one is removed as well.
    InstallSite site({c.name, c.ntName});
    ts::UseUnmanagedWindows({"setup.exe", installed + ".scr", installed + ".exe", installed + "c.exe"});
    ts::TempDir work("road");
    const int extraFiles = MakeExtraFolder(work);

    // Package.
    std::string args = std::string("--name \"") + c.name + "\" --nt-name \"" + c.ntName + "\" --program \"" +
                       in.ribbons + "\" --launcher \"" + in.launcher + "\" --setup \"" + in.setup + "\" --unzdll \"" +
                       in.unzdll + "\" --dir \"" + kExtraDir + "=" + (work / "extra") + "\" --out \"" +
                       (work / "dist") + "\" " + c.split +
                       (c.bitmap ? " --bitmap \"" + in.bitmap + "\"" : " --configurator \"" + in.ribbons + "\"");
    ts::Process mksaver = ts::Process::Start(in.mksaver, args);
    ASSERT_TRUE(mksaver.Wait(60000));
    // A failed packaging stops the case here, with the arguments shown, as the later steps need
    // its output.
    ASSERT_EQ(mksaver.ExitCode(), 0u) << args;

    // Install.
    road::SetupSeen setup;
    {
        // The block ends the version setting as soon as setup.exe is done, before the installed
        // saver is started.
        SetupOs os(c.os);
        // An empty callback means no pictures, so no program is frozen during the test.
        setup = road::RunSetup(work / "dist", road::Mode::Drive, {});
    }
    ASSERT_EQ(setup.error, "");
    EXPECT_EQ(setup.caption, std::string(c.name) + " Setup");
    EXPECT_EQ(setup.welcome, "Welcome to the " + std::string(c.name) + " setup program. This program will install " +
                                 installed + " on your computer.");
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(setup.boxes.empty()) << setup.boxes.front();
    // With 42 extra files the bar has to reach 3 + 42 + 1 = 46.
    EXPECT_EQ(setup.barMax, 3 + extraFiles + 1);
    EXPECT_EQ(setup.barPos, setup.barMax);

    const std::string companion = c.bitmap ? ".bmp" : "c.exe";
    EXPECT_EQ(ts::ReadFile(InWindows(installed + ".scr")), ts::ReadFile(in.launcher));
    EXPECT_EQ(ts::ReadFile(InWindows(installed + ".exe")), ts::ReadFile(in.ribbons));
    // In the configurator cases the Ribbons program plays both parts, so the .exe and the c.exe
    // have the same contents.
    EXPECT_EQ(ts::ReadFile(InWindows(installed + companion)), ts::ReadFile(c.bitmap ? in.bitmap : in.ribbons));
    // The set carries one name only: the list name on Windows 98, the NT name on NT.
    const std::string other = c.nt ? c.name : c.ntName;
    for (const char* end : {".scr", ".exe", ".bmp", "c.exe"})
        EXPECT_FALSE(ts::FileExists(InWindows(other + end))) << other << end;
    const std::string extra = InWindows(kExtraDir);
    EXPECT_EQ(ts::ReadFile(extra + "\\readme.txt"), "Ribbons extras\r\n");
    EXPECT_EQ(ts::ReadFile(extra + "\\levels\\deep.txt"), "one level down");
    EXPECT_TRUE(ts::DirExists(extra + "\\levels\\empty"));
    // The last and largest of the numbered files: 3000 + 39 * 97 = 6783 bytes of 'n', as 39 % 26
    // is 13. The formula must stay the same as in MakeExtraFolder.
    EXPECT_EQ(ts::ReadFile(extra + "\\part39.dat"), std::string(3000 + 39 * 97, char('a' + 39 % 26)));

    // "/s": the companion fills the screen; the launcher lives as long as it.
    const std::string scr = InWindows(installed + ".scr");
    road::ShowSeen show = road::RunShow(scr, road::Mode::Drive, {});
    ASSERT_EQ(show.error, "");
    // Windows ignores case in file names, so both paths are lowered before they are compared.
    EXPECT_EQ(Lower(show.companionImage), Lower(InWindows(installed + ".exe")));
    EXPECT_EQ(show.companionRect.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
    EXPECT_EQ(show.companionRect.right - show.companionRect.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(show.companionRect.bottom - show.companionRect.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));
    EXPECT_TRUE(show.launcherWaited);
    EXPECT_TRUE(show.launcherEnded);
    EXPECT_EQ(show.launcherExit, 0u);

    // "/c": the preview bitmap in a window of its size, or the configurator.
    const BitmapFacts bmp = ReadBitmap(ts::ReadFile(in.bitmap));
    // Without this check a missing pixel would be passed on as the point (-1, -1), outside the
    // window.
    ASSERT_GE(bmp.lit.x, 0) << "the preview bitmap has no lit pixel to look for";
    // The lit point is counted from the top left of the picture, which matches client coordinates
    // because the picture is to fill the client area. The configurator cases do not use it.
    road::ConfigureSeen conf = road::RunConfigure(scr, road::Mode::Drive, {}, bmp.lit);
    ASSERT_EQ(conf.error, "");
    EXPECT_EQ(conf.bitmapWindow, c.bitmap);
    if (c.bitmap) {
        EXPECT_EQ(conf.windowRect.left, 437);
        EXPECT_EQ(conf.windowRect.top, 113);
        EXPECT_EQ(conf.clientSize.cx, bmp.width) << "the client area is the picture";
        EXPECT_EQ(conf.clientSize.cy, bmp.height);
        EXPECT_EQ(conf.probed, bmp.colour) << "at " << bmp.lit.x << "," << bmp.lit.y;
    } else {
        EXPECT_EQ(Lower(conf.configuratorImage), Lower(InWindows(installed + "c.exe")));
        // Set only on the configurator's path, where the launcher has to end while the
        // configurator is still open.
        EXPECT_TRUE(conf.launcherEndedAlone);
    }
    EXPECT_TRUE(conf.launcherEnded);
}

// Pairs both Windows families with both kinds of "/c" program. The first three cases share their
// names, so each relies on InstallSite having removed the files of the one before; the fourth has
// a blank in its short name, which needs the quotes around --name.
INSTANTIATE_TEST_SUITE_P(
    Families, WholeRoad,
    ::testing::Values(Case{"Win98Bitmap", "win98", false, "E2eRib", "E2e Ribbons Deluxe", true, ""},
                      Case{"Win10BitmapSpanned", "win10", true, "E2eRib", "E2e Ribbons Deluxe", true, "--span 64k"},
                      Case{"Win10Configurator", "win10", true, "E2eRib", "E2e Ribbons Deluxe", false, ""},
                      Case{"Win98Configurator", "win98", false, "E2e Rib98", "E2e Ribbons NT", false, "--span 200k"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already taken its own options out of argv, which leaves the program's
    // name and six paths.
    if (argc != 7) {
        std::fprintf(stderr, "usage: e2e_test MKSAVER LAUNCHER SETUP UNZDLL RIBBONS BITMAP\n");
        return 2;
    }
    in = {WindowsPath(argv[1]), WindowsPath(argv[2]), WindowsPath(argv[3]),
          WindowsPath(argv[4]), WindowsPath(argv[5]), WindowsPath(argv[6])};
    return RUN_ALL_TESTS();
}
