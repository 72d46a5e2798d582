// The one-file program as a user meets it: mksaver.exe packages Ribbons as one
// program; started under Wine it unpacks the distribution into a folder of its
// own below the temporary folder, runs setup.exe there (window or /S), passes
// setup's exit code through and leaves nothing behind; a damaged copy says so
// and runs nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "tests/support/TestSupport.h"

namespace {

using ts::InWindows;

const char kName[] = "OneRib";
const char kNtName[] = "One Ribbons";
const char kExtra[] = "OneRibExtra";

std::string Env(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? ts::WindowsPath(v) : fallback;
}

// The programs packaged: those of this build tree, or (ONEFILE_PROGRAM and
// ONEFILE_DIST set) a one-file program made elsewhere and its folder.
struct Made {
    std::string program, dist;
};

// Relative path -> content of every file below `dir`.
void ListFiles(const std::string& dir, const std::string& prefix, std::map<std::string, std::string>* out) {
    WIN32_FIND_DATAA d;
    HANDLE f = FindFirstFileA((dir + "\\*").c_str(), &d);
    if (f == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = d.cFileName;
        if (name == "." || name == "..") continue;
        if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ListFiles(dir + "\\" + name, prefix + name + "\\", out);
        else
            (*out)[prefix + name] = ts::ReadFile(dir + "\\" + name);
    } while (FindNextFileA(f, &d));
    FindClose(f);
}

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA d;
    HANDLE f = FindFirstFileA((dir + "\\*").c_str(), &d);
    if (f == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = d.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(f, &d));
    FindClose(f);
    return names;
}

// The temporary folder the programs we start see, while the object lives.
class TempFolder {
public:
    TempFolder() : dir_("onetmp") { Set(dir_.Path()); }
    ~TempFolder() { Set(before_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return dir_.Path(); }
    std::vector<std::string> Left() const { return Entries(dir_.Path()); }

private:
    void Set(const std::string& path) {
        for (const char* v : {"TMP", "TEMP"}) SetEnvironmentVariableA(v, path.empty() ? nullptr : path.c_str());
    }
    std::string before_ = Before();
    static std::string Before() {
        char b[MAX_PATH] = "";
        GetEnvironmentVariableA("TMP", b, MAX_PATH);
        return b;
    }
    ts::TempDir dir_;
};

// Everything an install of ours leaves, removed before and after a case.
class InstallSite {
public:
    InstallSite() { Clear(); }
    ~InstallSite() { Clear(); }
    InstallSite(const InstallSite&) = delete;
    InstallSite& operator=(const InstallSite&) = delete;
    static std::string Installed(const char* end, bool nt = true) {
        return InWindows(std::string(nt ? kNtName : kName) + end);
    }

private:
    static void Clear() {
        for (const char* base : {kName, kNtName}) {
            for (const char* end : {".scr", ".exe", ".bmp", " Uninstall.exe", " Uninstall.lst"})
                DeleteFileA(InWindows(std::string(base) + end).c_str());
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, ("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
                                               std::string(base) + " (screen saver)")
                                                  .c_str());
        }
        ts::RemoveTree(InWindows(kExtra));
    }
};

class SetupOs {
public:
    explicit SetupOs(const char* version) { ts::SetWineVersion("setup.exe", version); }
    ~SetupOs() { ts::SetWineVersion("setup.exe", ""); }
    SetupOs(const SetupOs&) = delete;
    SetupOs& operator=(const SetupOs&) = delete;
};

class OneFile : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ts::UseUnmanagedWindows({"setup.exe"});
        if (std::getenv("ONEFILE_PROGRAM")) {
            made_ = {Env("ONEFILE_PROGRAM", ""), Env("ONEFILE_DIST", "")};
            return;
        }
        work_ = new ts::TempDir("onefile");
        const std::string tree = ts::WindowsPath(BUILD_TREE);
        ts::MakeDir(*work_ / "extra");
        ts::MakeDir(*work_ / "extra\\levels");
        ts::WriteFile(*work_ / "extra\\readme.txt", "extras\r\n");
        ts::WriteFile(*work_ / "extra\\levels\\deep.txt", "one level down");
        made_ = {*work_ / "Get OneRib.exe", *work_ / "dist"};
        const std::string args = std::string("--name ") + kName + " --nt-name \"" + kNtName + "\" --program \"" + tree +
                                 "\\samples\\saver\\ribbons.exe\" --bitmap \"" + tree +
                                 "\\samples\\saver\\ribbons.bmp\" --build-tree \"" + tree + "\" --dir \"" + kExtra +
                                 "=" + (*work_ / "extra") + "\" --out \"" + made_.dist + "\" --one-file \"" +
                                 made_.program + "\"";
        ts::Process mksaver = ts::Process::Start(ts::WindowsPath(MKSAVER), args);
        ASSERT_TRUE(mksaver.Wait(120000));
        ASSERT_EQ(mksaver.ExitCode(), 0u) << args;
    }
    static void TearDownTestSuite() {
        delete work_;
        work_ = nullptr;
    }

    // Runs the one-file program (a copy named `copy` when given) with `args`, from `dir`.
    static DWORD RunQuietly(const std::string& program, const std::string& args, const std::string& dir = "") {
        ts::Process p = ts::Process::Start(program, args, dir);
        if (!p.Wait(120000)) return ~0u;
        return p.ExitCode();
    }

    static Made made_;
    static ts::TempDir* work_;
};
Made OneFile::made_;
ts::TempDir* OneFile::work_ = nullptr;

// A visible setup window of a process other than ours.
HWND SetupWindow() {
    for (HWND h : ts::TopLevelWindows(0, true))
        if (ts::ClassName(h) == "TfrmMain" && ts::WindowProcessId(h) != GetCurrentProcessId()) return h;
    return nullptr;
}

// One OS family's install through setup's window.
void InstallThroughTheWindow(const Made& made, const char* version, bool nt) {
    SCOPED_TRACE(version);
    InstallSite site;
    TempFolder temp;
    SetupOs os(version);
    ts::Process program = ts::Process::Start(made.program);
    HWND form = nullptr;
    ASSERT_TRUE(ts::WaitUntil([&] { return (form = SetupWindow()) != nullptr || program.Wait(0); }, 60000));
    ASSERT_NE(form, nullptr) << "exit code " << program.ExitCode();
    EXPECT_EQ(ts::WindowText(form), std::string(kName) + " Setup");

    // While setup runs: one new folder holding exactly the distribution,
    // whose files nobody can change or delete.
    const std::vector<std::string> folders = temp.Left();
    ASSERT_EQ(folders.size(), 1u);
    const std::string unpacked = temp.Path() + "\\" + folders[0];
    std::map<std::string, std::string> got, want;
    ListFiles(unpacked, "", &got);
    ListFiles(made.dist, "", &want);
    want.erase(".mksaver");
    EXPECT_EQ(got.size(), want.size());
    for (const auto& [name, bytes] : want) EXPECT_TRUE(got.count(name) && got[name] == bytes) << name;
    if (std::getenv("ONEFILE_KEEP")) {  // for the signature check
        const std::string keep = Env("ONEFILE_KEEP", "");
        ts::MakeDir(keep);
        for (const auto& [name, bytes] : got)
            if (name.find('\\') == std::string::npos) ts::WriteFile(keep + "\\" + name, bytes);
    }
    EXPECT_FALSE(DeleteFileA((unpacked + "\\UNZDLL.DLL").c_str()));
    HANDLE w = CreateFileA((unpacked + "\\setup.exe").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(w, INVALID_HANDLE_VALUE);
    if (w != INVALID_HANDLE_VALUE) CloseHandle(w);

    PostMessageA(ts::FindChild(form, "Button", "Install"), BM_CLICK, 0, 0);
    HWND finished = nullptr;
    ASSERT_TRUE(
        ts::WaitUntil([&] { return (finished = ts::FindChild(form, "Button", "Finished")) != nullptr; }, 60000));
    PostMessageA(finished, BM_CLICK, 0, 0);
    ASSERT_TRUE(program.Wait(30000));
    EXPECT_EQ(program.ExitCode(), 0u);
    EXPECT_TRUE(temp.Left().empty()) << temp.Left().front();
    EXPECT_TRUE(ts::FileExists(InstallSite::Installed(".exe", nt)));
    EXPECT_TRUE(ts::FileExists(InstallSite::Installed(".scr", nt)));
    EXPECT_TRUE(ts::FileExists(InstallSite::Installed(".bmp", nt)));
    EXPECT_TRUE(ts::FileExists(InWindows(std::string(kExtra) + "\\levels\\deep.txt")));
}

TEST_F(OneFile, InstallsThroughSetupsWindowFromAFolderOfItsOwn) {
    InstallThroughTheWindow(made_, "win98", false);
    InstallThroughTheWindow(made_, "win10", true);
}

// setup's exit code comes back unchanged, and the folder goes whatever it was.
TEST_F(OneFile, PassesSetupsExitCodeThroughAndLeavesNothing) {
    struct Case {
        const char* what;
        const char* args;
        bool nt;
        bool busy;  // the companion's file is in use
        DWORD want;
    };
    const Case cases[] = {
        {"installed as 98", "/S", false, false, 0},
        {"installed as 10", "/S", true, false, 0},
        {"a file in use", "/S", false, true, 3},
        {"an unknown switch", "/S /NOSUCH", false, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallSite site;
        TempFolder temp;
        SetupOs os(c.nt ? "win10" : "win98");
        KernelHandle busy;
        if (c.busy) {
            ts::WriteFile(InstallSite::Installed(".exe", false), "in use");
            busy.reset(CreateFileA(InstallSite::Installed(".exe", false).c_str(), GENERIC_READ, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(busy);
        }
        EXPECT_EQ(RunQuietly(made_.program, c.args), c.want);
        busy.reset();
        EXPECT_TRUE(temp.Left().empty()) << temp.Left().front();
        EXPECT_EQ(ts::FileExists(InstallSite::Installed(".scr", c.nt)), c.want != 5);
        EXPECT_EQ(SetupWindow(), nullptr);
    }
}

// setup runs in the unpacking folder; a log the user names relative to where
// they are lands there, not in a folder that is then removed.
TEST_F(OneFile, RelativeLogLandsInTheUsersFolder) {
    InstallSite site;
    ts::TempDir here("onehere");
    TempFolder temp;
    EXPECT_EQ(RunQuietly(made_.program, "/S /LOG=install.log", here.Path()), 0u);
    EXPECT_NE(ts::ReadFile(here / "install.log").find(kName), std::string::npos);
    EXPECT_TRUE(temp.Left().empty()) << temp.Left().front();
}

// A copy damaged on the way (a changed byte anywhere in what it carries, or cut
// short) says so, returns 2 and runs and writes nothing.
TEST_F(OneFile, DamagedProgramSaysSoAndRunsNothing) {
    const std::string good = ts::ReadFile(made_.program);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string changedData = good, changedList = good;
    changedData[good.size() / 2 + 20000] ^= 0x01;
    changedList[good.size() - 60] ^= 0x40;
    const Case cases[] = {
        {"a changed byte in a file", changedData},
        {"a changed byte in the list", changedList},
        {"cut short", good.substr(0, good.size() - 4096)},
    };
    InstallSite site;
    ts::TempDir copies("onebad");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        const std::string copy = copies / "damaged.exe";
        ts::WriteFile(copy, c.bytes);
        EXPECT_EQ(RunQuietly(copy, "/S"), 2u);
        EXPECT_TRUE(temp.Left().empty());
        EXPECT_FALSE(ts::FileExists(InstallSite::Installed(".scr", true)));
        EXPECT_FALSE(ts::FileExists(InstallSite::Installed(".scr", false)));

        // Without /S a box says it, and nothing else shows.
        ts::Process p = ts::Process::Start(copy);
        ts::MessageBoxInfo box;
        ASSERT_TRUE(ts::AnswerMessageBox(p.Id(), "OK", 30000, &box));
        EXPECT_NE(box.Text().find("damaged"), std::string::npos) << box.Text();
        EXPECT_TRUE(box.hasIcon);
        ASSERT_TRUE(p.Wait(30000));
        EXPECT_EQ(p.ExitCode(), 2u);
        EXPECT_EQ(SetupWindow(), nullptr);
        EXPECT_TRUE(temp.Left().empty());
    }
}

}  // namespace
