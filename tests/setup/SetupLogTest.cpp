// The log of setup.exe and its uninstaller: never written through a link
// planted at its name, a /LOG path that can't be used refused before
// anything is installed, and every log ending with its summary line.
#include "tests/setup/SetupFixture.h"

using namespace setuptest;

namespace {

enum class Link { Hard, Symbolic };

const char* linkName(Link kind) {
    return kind == Link::Hard ? "hard link" : "symbolic link";
}

// A Unix path as Wine maps it; "" outside Wine.
std::string unixPath(const std::string& path) {
    using ToUnix = char*(CDECL*)(LPCWSTR);
    auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    wchar_t wide[MAX_PATH] = {};
    if (!toUnix || !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH)) return "";
    char* unix = toUnix(wide);
    std::string out = unix ? unix : "";
    HeapFree(GetProcessHeap(), 0, unix);
    return out;
}

// A link at `at` to the file `target`. Wine's CreateSymbolicLink makes
// nothing; a Unix link, made by the system's own ln, is what Wine follows.
bool plant(Link kind, const std::string& at, const std::string& target) {
    if (kind == Link::Hard) return CreateHardLinkA(at.c_str(), target.c_str(), nullptr) != 0;
    const std::string from = unixPath(target), to = unixPath(at);
    if (from.empty() || to.empty()) return CreateSymbolicLinkA(at.c_str(), target.c_str(), 0) != 0;
    ts::Process ln = ts::Process::StartRaw("Z:\\bin\\ln", "ln -s \"" + from + "\" \"" + to + "\"");
    return ln.Wait(15000) && ln.ExitCode() == 0;
}

std::string tempFolder() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    return temp;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// The log's summary: its one "Summary: " line, which must be the last.
std::string summaryOf(const std::string& log) {
    std::vector<std::string> all = lines(ts::ReadFile(log));
    int summaries = 0;
    for (const std::string& l : all) summaries += l.compare(0, 9, "Summary: ") == 0;
    EXPECT_EQ(summaries, 1) << ts::ReadFile(log);
    if (all.empty() || all.back().compare(0, 9, "Summary: ") != 0) return "";
    return all.back();
}

class Logs : public SetupTest {
protected:
    static UnseenRun silent(const Distribution& dist, Os os, const std::string& args) {
        SetSetupOs(os);
        return RunUnseen(dist.Path("setup.exe"), args, dist.Dir());
    }
    // A one-file distribution of the saver `base`.
    Distribution& saver(const std::string& base) {
        Touches({base + ".scr"});
        Saver(base);
        dist_.ListLines({"12345" + base, "1234567" + base});
        dist_.Archive("data", {Stored(base + ".scr", "s")});
        return dist_;
    }
    ts::TempDir dir_{"h6logs"};
    Distribution dist_;
};

const Os kBoth[] = {Os::Win98, Os::WinNT};

const char* osName(Os os) {
    return os == Os::Win98 ? "Windows 98" : "Windows NT";
}

// A second name of someone else's file at the /LOG path. (A reparse point
// there is refused the same way on Windows; Wine shows a Unix link as the
// file it leads to, so no program under Wine can tell one.)
TEST_F(Logs, ALinkAtTheLogPathIsRefusedBeforeAnythingIsInstalled) {
    for (Os os : kBoth)
        for (Link kind : {Link::Hard}) {
            SCOPED_TRACE(std::string(osName(os)) + ", " + linkName(kind));
            const Distribution& dist = saver("h6loglink");
            const std::string target = dir_ / "precious.txt", log = dir_ / "link.log";
            ts::WriteFile(target, "precious");
            DeleteFileA(log.c_str());
            ASSERT_TRUE(plant(kind, log, target)) << GetLastError();
            UnseenRun r = silent(dist, os, "/S /LOG=\"" + log + "\"");
            ASSERT_TRUE(r.ended);
            EXPECT_EQ(r.exitCode, 5u);
            EXPECT_FALSE(r.sawWindow);
            EXPECT_EQ(ts::ReadFile(target), "precious");
            EXPECT_FALSE(exists("h6loglink.scr"));
            DeleteFileA(log.c_str());
        }
}

// A path that can't be a log is a bad command line: said in a box (with /S
// by the exit code alone), nothing installed. A plain file is replaced.
TEST_F(Logs, ALogPathThatCannotBeUsedEndsWithFive) {
    const Distribution& dist = saver("h6logbad");
    ts::MakeDir(dir_ / "a folder.log");
    ts::WriteFile(dir_ / "old.log", std::string(5000, 'o'));
    struct Case {
        const char* what;
        std::string path;
        DWORD code;
    };
    const Case cases[] = {
        {"a missing folder", dir_ / "no such folder\\x.log", 5},
        {"a folder", dir_ / "a folder.log", 5},
        {"a plain file", dir_ / "old.log", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Touches({"h6logbad.scr"});
        UnseenRun quiet = silent(dist, Os::WinNT, "/S /LOG=\"" + c.path + "\"");
        ASSERT_TRUE(quiet.ended);
        EXPECT_EQ(quiet.exitCode, c.code);
        EXPECT_EQ(exists("h6logbad.scr"), c.code == 0);
        if (c.code == 0) {
            EXPECT_EQ(summaryOf(c.path), "Summary: installed completely, 1 files");
            EXPECT_EQ(ts::ReadFile(c.path).find("oooo"), std::string::npos) << "the old log is not replaced";
            continue;
        }
        SetupRun shown(dist.Path("setup.exe"), dist.Dir(), "/LOG=\"" + c.path + "\"");
        ts::MessageBoxInfo box;
        ASSERT_TRUE(ts::WaitForMessageBox(shown.Pid(), 15000, &box));
        EXPECT_EQ(box.caption, "Error!");
        EXPECT_EQ(box.Text(), "Cannot write the log " + c.path +
                                  ". Give a new file or a plain file (not a link) in an existing folder.");
        for (HWND h : ts::TopLevelWindows(shown.Pid(), true)) EXPECT_NE(ts::ClassName(h), "TfrmMain");
        ts::PressButton(box.handle, "OK");
        ASSERT_TRUE(shown.Process().Wait(15000));
        EXPECT_EQ(shown.Process().ExitCode(), 5u);
        EXPECT_FALSE(exists("h6logbad.scr"));
    }
}

// In a temp folder others may write to (C:\Windows\Temp when run as
// SYSTEM), the default name may be taken by anything: the log is always a
// file of its own, with the next free number.
TEST_F(Logs, TheDefaultLogIsANewFileBesideWhatIsPlantedAtItsName) {
    const std::string base = tempFolder() + "h6deflink-setup";
    const std::string planted[] = {base + ".log", base + "-2.log", base + "-3.log"};
    const std::string ours = base + "-4.log";
    auto clean = [&] {
        for (const std::string& p : planted) DeleteFileA(p.c_str());
        DeleteFileA(ours.c_str());
        DeleteFileA((base + "-5.log").c_str());
    };
    clean();
    const std::string target = dir_ / "precious.txt";
    ts::WriteFile(target, "precious");
    ASSERT_TRUE(plant(Link::Hard, planted[0], target));
    ASSERT_TRUE(plant(Link::Symbolic, planted[1], target));
    ts::WriteFile(planted[2], "someone's file");
    for (Os os : kBoth) {
        SCOPED_TRACE(osName(os));
        UnseenRun r = silent(saver("h6deflink"), os, "/S /LOG");
        EXPECT_EQ(r.exitCode, 0u);
        EXPECT_EQ(ts::ReadFile(target), "precious");
        EXPECT_EQ(ts::ReadFile(planted[2]), "someone's file");
        ASSERT_TRUE(ts::FileExists(ours));
        EXPECT_NE(ts::ReadFile(ours).find("written " + InWindows("h6deflink.scr")), std::string::npos);
        EXPECT_EQ(summaryOf(ours), "Summary: installed completely, 1 files");
        // A second run finds this log in its way too, and takes the next name.
        EXPECT_EQ(silent(saver("h6deflink"), os, "/S /LOG").exitCode, 0u);
        EXPECT_EQ(summaryOf(base + "-5.log"), "Summary: installed completely, 1 files");
        DeleteFileA(ours.c_str());
        DeleteFileA((base + "-5.log").c_str());
    }
    clean();
}

// Runs that end early write their summary too, as the log's last line.
TEST_F(Logs, EveryExitCodeEndsTheLogWithItsSummary) {
    struct Case {
        const char* what;
        bool list, library;
        const char* args;
        DWORD code;
        const char* summary;
    };
    const Case cases[] = {
        {"no setup.lst", false, true, "/S", 1, "Summary: nothing installed: setup.lst is missing or unreadable"},
        {"no unzip library", true, false, "/S", 2, "Summary: nothing installed: UNZDLL.DLL is missing or unusable"},
        {"an unknown switch", true, true, "/S /X", 5, "Summary: nothing installed: bad command line"},
        {"an unknown switch, uninstalling", true, true, "/S /UNINSTALL /X", 5,
         "Summary: nothing removed: bad command line"},
    };
    for (Os os : kBoth)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(osName(os)) + ", " + c.what);
            Touches({"h6logsum.scr"});
            Saver("h6logsum");
            Distribution dist(c.library);
            if (c.list) dist.ListLines({"12345h6logsum", "1234567h6logsum"});
            dist.Archive("data", {Stored("h6logsum.scr", "s")});
            const std::string log = dir_ / "summary.log";
            UnseenRun r = silent(dist, os, std::string(c.args) + " /LOG=\"" + log + "\"");
            ASSERT_TRUE(r.ended);
            EXPECT_EQ(r.exitCode, c.code);
            EXPECT_EQ(summaryOf(log), c.summary);
        }
    // The user quits at the welcome screen.
    const std::string log = dir_ / "quit.log";
    SetSetupOs(Os::Win98);
    SetupRun setup(saver("h6logsum").Path("setup.exe"), dist_.Dir(), "/LOG=\"" + log + "\"");
    ASSERT_NE(setup.WaitForWindow(), nullptr);
    ASSERT_TRUE(setup.Quit());
    EXPECT_EQ(setup.Process().ExitCode(), 4u);
    EXPECT_EQ(summaryOf(log), "Summary: nothing installed: the user quit");
}

// The uninstaller's early ends: its record missing, or the user saying No.
TEST_F(Logs, TheUninstallersEarlyEndsAreSummedUpToo) {
    const Distribution& dist = saver("h6logun");
    SetSetupOs(Os::WinNT);
    ASSERT_EQ(silent(dist, Os::WinNT, "/S").exitCode, 0u);
    const std::string uninstaller = InWindows(UninstallerOf("h6logun"));
    SetProgramOs(UninstallerOf("h6logun"), Os::WinNT);

    const std::string no = dir_ / "no.log";
    SetupRun asked(uninstaller, WindowsDir(), "/UNINSTALL /LOG=\"" + no + "\"");
    ASSERT_TRUE(ts::AnswerMessageBox(asked.Pid(), "No", 15000, nullptr));
    ASSERT_TRUE(asked.Process().Wait(15000));
    EXPECT_EQ(asked.Process().ExitCode(), 4u);
    EXPECT_EQ(summaryOf(no), "Summary: nothing removed: the user said No");

    DeleteFileA(InWindows(RecordOf("h6logun")).c_str());
    const std::string missing = dir_ / "missing.log";
    UnseenRun r = RunUnseen(uninstaller, "/UNINSTALL /S /LOG=\"" + missing + "\"", WindowsDir());
    ts::SetWineVersion(UninstallerOf("h6logun"), "");
    EXPECT_EQ(r.exitCode, 1u);
    EXPECT_EQ(summaryOf(missing),
              "Summary: nothing removed: the uninstall record is missing, damaged or not in the Windows directory");
}

}  // namespace
