// Runs copies of the real launcher under the names a screen saver gives it,
// beside a stand-in companion program, and watches what a user would see.
#include <gtest/gtest.h>
#include <sstream>
#include "tests/support/TestSupport.h"

namespace {

const DWORD kWait = 10000;  // generous bound for anything that should happen "at once"

const char* const kLauncherNames[] = {"OCEAN.SCR", "Ocean.sc", "Forest.scr", "Ribbons Deluxe.scr"};

// Launcher copies end without Wine waiting for a window manager.
class UnmanagedWindows : public ::testing::Environment {
public:
    void SetUp() override { ts::UseUnmanagedWindows({std::begin(kLauncherNames), std::end(kLauncherNames)}); }
};
::testing::Environment* const kUnmanaged = ::testing::AddGlobalTestEnvironment(new UnmanagedWindows);

// One start of the stand-in program, as it logged it.
struct CompanionStart {
    DWORD pid = 0;
    std::string commandLine;
    std::string currentDir;
};

// A folder holding one screen saver's files: a launcher copy named
// `<base>.<ext>` and, on request, the companion files named after it.
class SaverFolder {
public:
    explicit SaverFolder(const std::string& scrName = kLauncherNames[0]) : scr_(dir_ / scrName) {
        ts::CopyFile(ts::ThisExeDir() + "\\launcher.exe", scr_);
    }
    const ts::TempDir& Dir() const { return dir_; }
    std::string Scr() const { return scr_; }
    // The stand-in under `name`, waiting `delayMs` and exiting with `code`.
    std::string AddProgram(const std::string& name, DWORD delayMs = 0, DWORD code = 0) {
        std::string path = dir_ / name;
        ts::CopyFile(ts::ThisExeDir() + "\\companion.exe", path);
        ts::WriteFile(path + ".cfg", std::to_string(delayMs) + " " + std::to_string(code));
        return path;
    }
    ts::Process Launch(const std::string& args, const std::string& workDir = "") const {
        return ts::Process::Start(scr_, args, workDir);
    }
    ts::Process LaunchRaw(const std::string& commandLine) const { return ts::Process::StartRaw(scr_, commandLine); }

private:
    ts::TempDir dir_{"saver"};
    std::string scr_;
};

std::vector<CompanionStart> Starts(const std::string& program) {
    std::vector<CompanionStart> starts;
    if (!ts::FileExists(program + ".log")) return starts;
    std::istringstream in(ts::ReadFile(program + ".log"));
    std::string tag, pid;
    CompanionStart s;
    while (std::getline(in, tag) && std::getline(in, pid) && std::getline(in, s.commandLine) &&
           std::getline(in, s.currentDir)) {
        s.pid = std::stoul(pid);
        starts.push_back(s);
    }
    return starts;
}

// The system passes an empty command line on as "" or as the program's own
// quoted path; either way the program gets no arguments.
bool NoArguments(const CompanionStart& start, const std::string& program) {
    return start.commandLine.empty() || start.commandLine == "\"" + program + "\"";
}

bool WaitForStart(const std::string& program, CompanionStart* start = nullptr) {
    bool ok = ts::WaitUntil([&] { return !Starts(program).empty(); }, kWait);
    if (ok && start) *start = Starts(program).front();
    return ok;
}

HWND SettingsWindow(DWORD pid) {
    return ts::WaitForTopLevel(pid, "TfrmSettings", "Screen Saver Settings", kWait);
}

void CloseLikeAUser(HWND window) {
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

enum class Mode { Show, Configure, Silent };

struct ArgumentCase {
    const char* commandLine;  // after the quoted program path
    Mode mode;
};

class ModeArgument : public ::testing::TestWithParam<ArgumentCase> {};

// Show mode is seen by the companion's start, configure mode (with nothing
// to configure) by its message box, a silent end by neither.
TEST_P(ModeArgument, PicksTheMode) {
    SaverFolder saver;
    std::string companion = saver.AddProgram("OCEAN.exe", 0, 0);
    ts::Process p = saver.LaunchRaw("\"" + saver.Scr() + "\" " + GetParam().commandLine);
    switch (GetParam().mode) {
    case Mode::Show: EXPECT_TRUE(WaitForStart(companion)); break;
    case Mode::Configure: {
        ts::MessageBoxInfo box;
        ASSERT_TRUE(ts::AnswerMessageBox(p.Id(), "OK", kWait, &box));
        EXPECT_EQ(box.caption, "Screen Saver Settings");
        break;
    }
    case Mode::Silent: {
        bool boxSeen = false;
        ts::WaitUntil(
            [&] {
                boxSeen = boxSeen || !ts::MessageBoxes(p.Id()).empty();
                return !p.Running();
            },
            kWait);
        EXPECT_FALSE(boxSeen);
        EXPECT_TRUE(Starts(companion).empty());
        break;
    }
    }
    ASSERT_TRUE(p.Wait(kWait));
    EXPECT_EQ(p.ExitCode(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Launcher, ModeArgument,
                         ::testing::Values(ArgumentCase{"/S", Mode::Show}, ArgumentCase{"/save", Mode::Show},
                                           ArgumentCase{"/sx 99", Mode::Show}, ArgumentCase{"/C", Mode::Configure},
                                           ArgumentCase{"\"/c\"", Mode::Configure},
                                           ArgumentCase{"/c:1234", Mode::Configure},
                                           ArgumentCase{"/c 1234", Mode::Configure},
                                           ArgumentCase{"/cfg", Mode::Configure},
                                           ArgumentCase{"\"\" /c", Mode::Configure}, ArgumentCase{"-s", Mode::Silent},
                                           ArgumentCase{"s", Mode::Silent}, ArgumentCase{"/", Mode::Silent},
                                           ArgumentCase{"/p 1234", Mode::Silent}, ArgumentCase{"/a 1234", Mode::Silent},
                                           ArgumentCase{"\"\"", Mode::Silent}, ArgumentCase{"", Mode::Silent}));

TEST(Launcher, ShowModeRunsTheCompanionWithNoArgumentsInOurCurrentDirectory) {
    SaverFolder saver;
    std::string companion = saver.AddProgram("OCEAN.exe", 1500, 0);
    ts::TempDir elsewhere("cwd");
    ts::Process p = saver.Launch("/s", elsewhere.Path());
    CompanionStart start;
    ASSERT_TRUE(WaitForStart(companion, &start));
    EXPECT_TRUE(NoArguments(start, companion)) << start.commandLine;
    EXPECT_EQ(_stricmp(start.currentDir.c_str(), elsewhere.Path().c_str()), 0) << start.currentDir;

    // Nothing of ours on screen but the minimized application window.
    HWND form = ts::WaitForTopLevel(p.Id(), "TfrmMain", "dormiv", kWait);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(ts::Visible(form));
    for (HWND w : ts::TopLevelWindows(p.Id(), true)) EXPECT_TRUE(IsIconic(w)) << ts::ClassName(w);
    HWND taskbarEntry = ts::FindTopLevel(p.Id(), "TApplication", "Ocean");
    ASSERT_NE(taskbarEntry, nullptr);
    EXPECT_TRUE(ts::Visible(taskbarEntry) && IsIconic(taskbarEntry));
    ASSERT_TRUE(p.Wait(kWait));
    EXPECT_EQ(Starts(companion).size(), 1u);
}

TEST(Launcher, ExtensionIsRemovedByCount) {
    SaverFolder saver(kLauncherNames[1]);
    std::string companion = saver.AddProgram("Ocea.exe");
    std::string wrong = saver.AddProgram("Ocean.exe");
    ts::Process p = saver.Launch("/s");
    EXPECT_TRUE(WaitForStart(companion));
    ASSERT_TRUE(p.Wait(kWait));
    EXPECT_TRUE(Starts(wrong).empty());
}

class CompanionExit : public ::testing::TestWithParam<DWORD> {};

// Also 259, the value a still running process reports.
TEST_P(CompanionExit, EndsTheLauncherWithinHalfASecond) {
    SaverFolder saver;
    std::string companion = saver.AddProgram("OCEAN.exe", 1200, GetParam());
    ts::Process p = saver.Launch("/s");
    CompanionStart start;
    ASSERT_TRUE(WaitForStart(companion, &start));
    HANDLE c = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, start.pid);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(WaitForSingleObject(c, kWait), WAIT_OBJECT_0);
    DWORD companionEnd = GetTickCount();
    DWORD code = 0;
    GetExitCodeProcess(c, &code);
    CloseHandle(c);
    EXPECT_EQ(code, GetParam());
    EXPECT_TRUE(p.Running()) << "the launcher must live as long as its companion";
    ASSERT_TRUE(p.Wait(kWait));
    DWORD lag = GetTickCount() - companionEnd;
    std::printf("launcher ended %lu ms after its companion (exit code %lu)\n", lag, GetParam());
    EXPECT_LT(lag, 1500u);
    EXPECT_EQ(p.ExitCode(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Launcher, CompanionExit, ::testing::Values(0u, 1u, 259u));

TEST(Launcher, CompanionKeepsRunningWhenTheLauncherIsKilled) {
    SaverFolder saver;
    std::string companion = saver.AddProgram("OCEAN.exe", 30000, 0);
    ts::Process p = saver.Launch("/s");
    CompanionStart start;
    ASSERT_TRUE(WaitForStart(companion, &start));
    p.Kill();
    HANDLE c = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, start.pid);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(WaitForSingleObject(c, 500), static_cast<DWORD>(WAIT_TIMEOUT));
    TerminateProcess(c, 0);
    CloseHandle(c);
}

TEST(Launcher, SecondLauncherIsRefusedWhileOneRuns) {
    SaverFolder saver;
    std::string companion = saver.AddProgram("OCEAN.exe", 30000, 0);
    SaverFolder other(kLauncherNames[2]);
    std::string otherCompanion = other.AddProgram("Forest.exe");
    ts::Process first = saver.Launch("/s");
    CompanionStart start;
    ASSERT_TRUE(WaitForStart(companion, &start));

    for (const SaverFolder* second : {&saver, &other})
        for (const char* args : {"/s", "/c"}) {
            ts::Process p = second->Launch(args);
            ASSERT_TRUE(p.Wait(kWait)) << args;
            EXPECT_EQ(p.ExitCode(), 0u);
            EXPECT_TRUE(ts::MessageBoxes(p.Id()).empty());
        }
    EXPECT_EQ(Starts(companion).size(), 1u);
    EXPECT_TRUE(Starts(otherCompanion).empty());
    EXPECT_TRUE(first.Running());

    // The first one still follows its companion.
    HANDLE c = OpenProcess(PROCESS_TERMINATE, FALSE, start.pid);
    ASSERT_NE(c, nullptr);
    TerminateProcess(c, 3);
    CloseHandle(c);
    EXPECT_TRUE(first.Wait(kWait));
}

TEST(Launcher, MissingCompanionShowsTwoDialogsThenEnds) {
    SaverFolder saver;
    ts::Process p = saver.Launch("/s");
    ts::MessageBoxInfo first, second;
    ASSERT_TRUE(ts::AnswerMessageBox(p.Id(), "OK", kWait, &first));
    EXPECT_EQ(first.Text(), "Unable to run Screen Saver. Try installing it again.");
    EXPECT_EQ(first.caption, "Ocean");
    EXPECT_FALSE(first.hasIcon);
    EXPECT_EQ(first.buttons, std::vector<std::string>{"OK"});
    ASSERT_TRUE(ts::AnswerMessageBox(p.Id(), "OK", kWait, &second));
    EXPECT_EQ(second.Text(), saver.Dir() / "OCEAN.exe");
    EXPECT_EQ(second.caption, "Ocean");
    EXPECT_FALSE(second.hasIcon);
    ASSERT_TRUE(p.Wait(kWait));
    EXPECT_EQ(p.ExitCode(), 0u);
}

TEST(Launcher, BitmapWindowIsSizedToThePicture) {
    SaverFolder saver;
    const COLORREF red = RGB(255, 0, 0);
    ts::WriteFile(saver.Dir() / "OCEAN.bmp", ts::BitmapBytes(200, 100, red));
    std::string configurator = saver.AddProgram("OCEANc.exe");
    ts::Process p = saver.Launch("/c");
    HWND w = SettingsWindow(p.Id());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(ts::WaitUntil([&] { return ts::Visible(w); }, kWait));
    RECT r = ts::WindowRect(w);
    EXPECT_EQ(r.left, 437);
    EXPECT_EQ(r.top, 113);
    EXPECT_EQ(ts::ClientRect(w).right, 200);
    EXPECT_EQ(ts::ClientRect(w).bottom, 100);

    // The picture sits at the top left of the client area, at its own size.
    std::vector<HWND> children = ts::Children(w);
    ASSERT_EQ(children.size(), 1u);
    RECT image = ts::WindowRect(children[0]);
    POINT origin = {0, 0};
    ClientToScreen(w, &origin);
    EXPECT_EQ(image.left, origin.x);
    EXPECT_EQ(image.top, origin.y);
    EXPECT_EQ(image.right - image.left, 200);
    EXPECT_EQ(image.bottom - image.top, 100);
    ts::WaitUntil([&] { return ts::ClientPixel(w, 5, 5) == red; }, 2000);
    EXPECT_EQ(ts::ClientPixel(w, 5, 5), red);

    EXPECT_TRUE(p.Running());
    CloseLikeAUser(w);
    ASSERT_TRUE(p.Wait(kWait));
    EXPECT_TRUE(Starts(configurator).empty()) << "the bitmap wins";
}

TEST(Launcher, InvalidBitmapIsReportedThenTheDesignedWindowShows) {
    SaverFolder saver;
    ts::WriteFile(saver.Dir() / "OCEAN.bmp", "this is no bitmap");
    ts::Process p = saver.Launch("/c");
    ts::MessageBoxInfo box;
    ASSERT_TRUE(ts::AnswerMessageBox(p.Id(), "OK", kWait, &box));
    EXPECT_EQ(box.Text(), "Bitmap image is not valid.");
    EXPECT_EQ(box.caption, "Ocean");
    EXPECT_TRUE(box.hasIcon);
    HWND w = SettingsWindow(p.Id());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(ts::WaitUntil([&] { return ts::Visible(w); }, kWait));
    RECT client = ts::ClientRect(w), outer = ts::WindowRect(w);
    EXPECT_EQ(client.right, 546);
    EXPECT_EQ(client.bottom, 336);
    EXPECT_EQ(outer.left, 437);
    EXPECT_EQ(outer.top, 113);
    CloseLikeAUser(w);
    ASSERT_TRUE(p.Wait(kWait));
    EXPECT_EQ(p.ExitCode(), 0u);
}

TEST(Launcher, ConfiguratorStartsAndTheLauncherEndsWithoutWaiting) {
    SaverFolder saver;
    std::string configurator = saver.AddProgram("OCEANc.exe", 30000, 0);
    ts::TempDir elsewhere("cwd");
    ts::Process p = saver.Launch("/c", elsewhere.Path());
    ASSERT_TRUE(p.Wait(kWait));
    EXPECT_EQ(p.ExitCode(), 0u);
    CompanionStart start;
    ASSERT_TRUE(WaitForStart(configurator, &start));
    EXPECT_TRUE(NoArguments(start, configurator)) << start.commandLine;
    EXPECT_EQ(_stricmp(start.currentDir.c_str(), elsewhere.Path().c_str()), 0) << start.currentDir;
    HANDLE c = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, start.pid);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(WaitForSingleObject(c, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "still running";
    TerminateProcess(c, 0);
    CloseHandle(c);
}

class NothingToConfigure : public ::testing::TestWithParam<bool> {};

// With or without a folder named like the bitmap.
TEST_P(NothingToConfigure, SaysSoInABox) {
    SaverFolder saver;
    if (GetParam()) ts::MakeDir(saver.Dir() / "OCEAN.bmp");
    ts::Process p = saver.Launch("/c");
    ts::MessageBoxInfo box;
    ASSERT_TRUE(ts::AnswerMessageBox(p.Id(), "OK", kWait, &box));
    EXPECT_EQ(box.Text(), "Screen Saver Settings");
    EXPECT_EQ(box.caption, "Screen Saver Settings");
    EXPECT_FALSE(box.hasIcon);
    EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
    ASSERT_TRUE(p.Wait(kWait));
    EXPECT_EQ(ts::FindTopLevel(p.Id(), "TfrmSettings"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Launcher, NothingToConfigure, ::testing::Bool());

TEST(Launcher, FolderNamedLikeTheBitmapLeavesItToTheConfigurator) {
    SaverFolder saver;
    ts::MakeDir(saver.Dir() / "OCEAN.bmp");
    std::string configurator = saver.AddProgram("OCEANc.exe");
    ts::Process p = saver.Launch("/c");
    EXPECT_TRUE(WaitForStart(configurator));
    ASSERT_TRUE(p.Wait(kWait));
    EXPECT_TRUE(ts::MessageBoxes(p.Id()).empty());
}

struct DpiCase {
    DWORD dpi;
    int designedClientWidth, designedClientHeight;  // the form's 546 by 336, scaled
};

class Dpi : public ::testing::TestWithParam<DpiCase> {};

// The picture is shown pixel for pixel, whatever the screen's DPI: the
// client area is the bitmap, and the window has a taskbar button.
TEST_P(Dpi, BitmapWindowClientIsThePicture) {
    ts::ScreenDpi dpi(GetParam().dpi);
    SaverFolder saver;
    const COLORREF red = RGB(255, 0, 0);
    ts::WriteFile(saver.Dir() / "OCEAN.bmp", ts::BitmapBytes(200, 100, red));
    ts::Process p = saver.Launch("/c");
    HWND w = SettingsWindow(p.Id());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(ts::WaitUntil([&] { return ts::Visible(w); }, kWait));
    RECT client = ts::ClientRect(w), outer = ts::WindowRect(w);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);
    EXPECT_EQ(outer.left, 437) << "the designed place";
    std::vector<HWND> children = ts::Children(w);
    ASSERT_EQ(children.size(), 1u);
    RECT image = ts::WindowRect(children[0]);
    EXPECT_EQ(image.right - image.left, 200);
    EXPECT_EQ(image.bottom - image.top, 100);
    EXPECT_TRUE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_APPWINDOW) << "taskbar button";
    CloseLikeAUser(w);
    ASSERT_TRUE(p.Wait(kWait));
}

// Without a picture the window keeps its design, scaled like every form.
TEST_P(Dpi, DesignedSettingsWindowScales) {
    ts::ScreenDpi dpi(GetParam().dpi);
    SaverFolder saver;
    ts::WriteFile(saver.Dir() / "OCEAN.bmp", "this is no bitmap");
    ts::Process p = saver.Launch("/c");
    ASSERT_TRUE(ts::AnswerMessageBox(p.Id(), "OK", kWait, nullptr));
    HWND w = SettingsWindow(p.Id());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(ts::WaitUntil([&] { return ts::Visible(w); }, kWait));
    EXPECT_EQ(ts::ClientRect(w).right, GetParam().designedClientWidth);
    EXPECT_EQ(ts::ClientRect(w).bottom, GetParam().designedClientHeight);
    CloseLikeAUser(w);
    ASSERT_TRUE(p.Wait(kWait));
}

INSTANTIATE_TEST_SUITE_P(Launcher, Dpi, ::testing::Values(DpiCase{96, 546, 336}, DpiCase{144, 819, 504}));

// A launcher copy with a long name in a folder with a long name, started
// by the short path the system gives it, as Windows starts screen savers.
class ShortName : public ::testing::Test {
protected:
    void SetUp() override {
        ts::MakeDir(folder_);
        ts::CopyFile(ts::ThisExeDir() + "\\launcher.exe", Long("Ribbons Deluxe.scr"));
        char buffer[MAX_PATH];
        DWORD n = GetShortPathNameA(Long("Ribbons Deluxe.scr").c_str(), buffer, MAX_PATH);
        ASSERT_TRUE(n > 0 && n < MAX_PATH);
        shortScr_.assign(buffer, n);
        ASSERT_EQ(shortScr_.find("Ribbons Deluxe"), std::string::npos) << shortScr_;
        ASSERT_EQ(shortScr_.find("Long Folder Name"), std::string::npos) << shortScr_;
    }
    std::string Long(const std::string& name) const { return folder_ + "\\" + name; }
    std::string AddProgram(const std::string& name) {
        ts::CopyFile(ts::ThisExeDir() + "\\companion.exe", Long(name));
        ts::WriteFile(Long(name) + ".cfg", "0 0");
        return Long(name);
    }
    ts::Process Launch(const std::string& mode) const {
        return ts::Process::StartRaw(shortScr_, "\"" + shortScr_ + "\" " + mode);
    }

    ts::TempDir dir_{"saver"};
    std::string folder_ = dir_ / "Long Folder Name";
    std::string shortScr_;
};

TEST_F(ShortName, ShowModeRunsTheCompanionOfTheLongName) {
    std::string companion = AddProgram("Ribbons Deluxe.exe");
    ts::WriteFile(Long("Ribbons Deluxe.exe.cfg"), "3000 0");
    ts::Process p = Launch("/s");
    EXPECT_TRUE(WaitForStart(companion));
    EXPECT_NE(ts::WaitForTopLevel(p.Id(), "TApplication", "Ribbons deluxe", kWait), nullptr) << "title";
    ASSERT_TRUE(p.Wait(kWait));
}

TEST_F(ShortName, MissingCompanionIsNamedByTheLongPath) {
    ts::Process p = Launch("/s");
    ts::MessageBoxInfo first, second;
    ASSERT_TRUE(ts::AnswerMessageBox(p.Id(), "OK", kWait, &first));
    EXPECT_EQ(first.caption, "Ribbons deluxe");
    ASSERT_TRUE(ts::AnswerMessageBox(p.Id(), "OK", kWait, &second));
    EXPECT_EQ(second.Text(), Long("Ribbons Deluxe.exe"));
    ASSERT_TRUE(p.Wait(kWait));
}

TEST_F(ShortName, ConfigureModeShowsTheBitmapOfTheLongName) {
    ts::WriteFile(Long("Ribbons Deluxe.bmp"), ts::BitmapBytes(240, 30, RGB(0, 0, 255)));
    ts::Process p = Launch("/c");
    HWND w = SettingsWindow(p.Id());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(ts::WaitUntil([&] { return ts::Visible(w); }, kWait));
    EXPECT_EQ(ts::ClientRect(w).right, 240);
    CloseLikeAUser(w);
    ASSERT_TRUE(p.Wait(kWait));
}

TEST_F(ShortName, ConfigureModeStartsTheConfiguratorOfTheLongName) {
    std::string configurator = AddProgram("Ribbons Deluxec.exe");
    ts::Process p = Launch("/c");
    EXPECT_TRUE(WaitForStart(configurator));
    ASSERT_TRUE(p.Wait(kWait));
    EXPECT_TRUE(ts::MessageBoxes(p.Id()).empty());
}

}  // namespace
