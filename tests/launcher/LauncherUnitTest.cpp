// The launcher's pieces in-process: argument splitting, companion names, the
// end-of-companion check, and the show-mode form when no timer can be had.
// This program is named launcher_unit.scr, so its companion is the stand-in
// launcher_unit.exe beside it.
#include <gtest/gtest.h>
#include "base/LateCalls.h"
#include "launcher/CommandLine.h"
#include "launcher/Companion.h"
#include "launcher/LongPath.h"
#include "launcher/LauncherMain.h"
#include "tests/support/TestSupport.h"

namespace {

struct SplitCase {
    const char* line;
    std::vector<String> args;  // after argument 0
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, FollowsOurRules) {
    CommandLine c(GetParam().line);
    std::vector<String> args;
    for (int i = 1; i <= c.ParamCount(); ++i) args.push_back(c.ParamStr(i));
    EXPECT_EQ(args, GetParam().args);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, Split,
                         ::testing::Values(SplitCase{"", {}}, SplitCase{"prog", {}}, SplitCase{"prog /s", {"/s"}},
                                           SplitCase{"\"C:\\a b\\x.scr\" /c 1234", {"/c", "1234"}},
                                           SplitCase{"prog \"/c\"", {"/c"}},
                                           SplitCase{"prog \"\"", {}},                   // a lone pair is skipped
                                           SplitCase{"prog \"\" /s", {"/s"}},            // ...also before an argument
                                           SplitCase{"prog \"\"\"\"  \"\"/s", {"/s"}},   // ...however many
                                           SplitCase{"prog a\"\"b", {"ab"}},             // but not inside one
                                           SplitCase{"prog \"a b\"c d", {"a bc", "d"}},  // quotes dropped, blanks kept
                                           SplitCase{"prog \"open to the end", {"open to the end"}},
                                           SplitCase{"prog\t/s\x01x\x1f"
                                                     "y",
                                                     {"/s", "x", "y"}},                 // control characters separate
                                           SplitCase{"prog \xe9t\xe9", {"\xe9t\xe9"}},  // high characters do not
                                           SplitCase{"\"\"prog /p 99", {"/p", "99"}},
                                           SplitCase{"  prog   /s  ", {"/s"}}));

TEST(CommandLine, ParamStrPastTheEndIsEmpty) {
    CommandLine c("prog /s");
    EXPECT_EQ(c.ParamStr(0), "prog");
    EXPECT_EQ(c.ParamStr(2), "");
    EXPECT_EQ(c.ParamStr(-1), "");
}

TEST(CommandLine, ModeArgumentLowersAsciiAndKeepsTwoCharacters) {
    const std::pair<String, String> cases[] = {{"/S", "/s"}, {"/save", "/s"}, {"/Cfg", "/c"},     {"s", "s"},
                                               {"", ""},     {"-S", "-s"},    {"\xc9Z", "\xc9z"}, {"/\xc7", "/\xc7"}};
    for (const auto& c : cases) EXPECT_EQ(ModeArgument(c.first), c.second) << c.first;
}

TEST(Companion, BasePathDropsFourCharactersByCount) {
    const std::pair<String, String> cases[] = {{"C:\\WINDOWS\\Ocean.scr", "C:\\WINDOWS\\Ocean"},
                                               {"C:\\WINDOWS\\Ocean.sc", "C:\\WINDOWS\\Ocea"},
                                               {"C:\\dir.d\\NOEXT", "C:\\dir.d\\N"},
                                               {"abc", ""}};
    for (const auto& c : cases) EXPECT_EQ(BasePath(c.first), c.second) << c.first;
}

// A stand-in program that waits `delayMs` and exits with `code`.
ts::Process StartStandIn(const ts::TempDir& dir, const std::string& name, DWORD delayMs, DWORD code) {
    std::string path = dir / name;
    ts::CopyFile(ts::ThisExeDir() + "\\launcher_unit.exe", path);
    ts::WriteFile(path + ".cfg", std::to_string(delayMs) + " " + std::to_string(code));
    return ts::Process::Start(path);
}

struct EndCase {
    const char* name;
    DWORD delayMs;  // how long the stand-in runs
    DWORD code;     // its exit code
    DWORD access;   // rights of the handle asked about
    bool ended;     // after it had time to end if it was going to
};

class Ended : public ::testing::TestWithParam<EndCase> {};

TEST_P(Ended, FollowsTheProcessNotItsExitCode) {
    ts::TempDir dir("end");
    ts::Process p = StartStandIn(dir, GetParam().name, GetParam().delayMs, GetParam().code);
    HANDLE h = OpenProcess(GetParam().access, FALSE, p.Id());
    ASSERT_NE(h, nullptr);
    if (GetParam().ended) {
        ASSERT_TRUE(p.Wait(10000));
    }
    EXPECT_EQ(CompanionEnded(h), GetParam().ended);
    CloseHandle(h);
}

const DWORD kQuery = PROCESS_QUERY_INFORMATION;
INSTANTIATE_TEST_SUITE_P(Companion, Ended,
                         ::testing::Values(EndCase{"run.exe", 30000, 0, kQuery | SYNCHRONIZE, false},
                                           EndCase{"zero.exe", 0, 0, kQuery | SYNCHRONIZE, true},
                                           EndCase{"still.exe", 0, STILL_ACTIVE, kQuery | SYNCHRONIZE, true},
                                           // Without the right to wait, the exit code decides.
                                           EndCase{"runq.exe", 30000, 0, kQuery, false},
                                           EndCase{"oneq.exe", 0, 1, kQuery, true}));

TEST(Companion, NoHandleCountsAsEnded) {
    EXPECT_TRUE(CompanionEnded(nullptr));
}

TEST(Companion, StartProgramNeedsAnExistingFileAndSearchesNoPath) {
    EXPECT_FALSE(StartProgram("C:\\no such folder\\OCEAN.exe"));
    EXPECT_FALSE(StartProgram("cmd.exe"));  // found only by a search
}

// Every case both ways: through GetLongPathNameA, and by the walk that
// Windows 95 and NT 4.0 take, where the call is missing.
class LongPath : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ts::MakeDir(folder_);
        ts::WriteFile(file_, "x");
        PretendOldWindows(!GetParam());
    }
    void TearDown() override { PretendOldWindows(false); }
    static std::string ShortForm(const std::string& path) {
        char buffer[MAX_PATH];
        DWORD n = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
        return n > 0 && n < MAX_PATH ? std::string(buffer, n) : std::string();
    }

    ts::TempDir dir_{"long"};
    std::string folder_ = dir_ / "Long Folder Name";
    std::string file_ = folder_ + "\\Ribbons Deluxe.scr";
};

TEST_P(LongPath, ShortPartsTakeTheirLongNames) {
    ASSERT_NE(late::GetLongPathNameA() == nullptr, GetParam()) << "the system has the call";
    std::string shortFile = ShortForm(file_), shortFolder = ShortForm(folder_);
    ASSERT_EQ(shortFile.find("Ribbons Deluxe"), std::string::npos) << shortFile;
    const std::pair<std::string, std::string> cases[] = {
        {shortFile, file_},
        {file_, file_},
        {shortFolder + "\\", folder_ + "\\"},
        {shortFolder + "\\Ribbons Deluxe.scr", file_},
    };
    for (const auto& c : cases) EXPECT_EQ(LongPathName(c.first), c.second) << c.first;
}

TEST_P(LongPath, WhatCannotBeResolvedStaysAsGiven) {
    std::string shortFolder = ShortForm(folder_);
    for (const std::string& path : {shortFolder + "\\missing.scr", std::string("relative\\x.scr"), std::string()})
        EXPECT_EQ(LongPathName(path), path) << path;
    if (!GetParam()) {
        // The walk takes no part as a pattern or a step.
        for (const std::string& path : {folder_ + "\\*.scr", shortFolder + "\\..\\x", dir_ / "\\x"})
            EXPECT_EQ(LongPathName(path), path) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Launcher, LongPath, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "SystemCall" : "Walk"; });

UINT_PTR WINAPI RefuseTimer(HWND, UINT_PTR, UINT, TIMERPROC) {
    return 0;
}

// Show mode without a timer: the error box, then the quit request, instead
// of a launcher that would never notice its companion's end.
TEST(ShowMode, TimerRefusedReportsAndEnds) {
    std::string log = ts::ThisExeDir() + "\\launcher_unit.exe.log";
    DeleteFileA(log.c_str());
    TTimer::SetTimerCall = RefuseTimer;
    ts::MessageBoxInfo box;
    bool answered = false;
    ts::Thread user([&] { answered = ts::AnswerMessageBox(GetCurrentProcessId(), "OK", 10000, &box); });
    Application->CreateForm(frmMain);
    user.Join();
    TTimer::SetTimerCall = ::SetTimer;

    ASSERT_TRUE(answered);
    EXPECT_EQ(box.Text(), "Not enough timers available.");
    EXPECT_EQ(box.caption, Application->Title);
    EXPECT_TRUE(box.hasIcon);
    EXPECT_FALSE(frmMain->Timer1->Enabled());
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "quit request posted";
    EXPECT_TRUE(ts::WaitUntil([&] { return ts::FileExists(log); }, 10000)) << "companion started";
    delete frmMain;
}

}  // namespace
