// setup.exe's switches: /S installs without any window, /LOG writes what it
// did, /ACTIVATE makes the saver the current one; the exit code tells how it
// went. The copy it leaves beside the saver removes it again (/UNINSTALL).
#include "tests/setup/SetupFixture.h"

using namespace setuptest;

namespace {

// Holds PendingFileRenameOperations, the list of moves and deletions that NT carries out at its
// next start.
const char kSessionManager[] = "System\\CurrentControlSet\\Control\\Session Manager";
const char kDesktop[] = "Control Panel\\Desktop";

std::string lower(std::string s) {
    // tolower is defined only for EOF and values of an unsigned char; a plain char of 128 or above
    // may be negative, hence the cast.
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// Windows paths ignore case, so a log or registry text may spell one differently from the test and
// still match.
bool contains(const std::string& text, const std::string& part) {
    return lower(text).find(lower(part)) != std::string::npos;
}

std::string shortPath(const std::string& path) {
    char buffer[MAX_PATH] = {};
    DWORD n = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
    // On success the call returns the length without the terminator, for too small a buffer the
    // size it needs, and 0 on failure, for instance when the file doesn't exist. In the last two
    // cases the path comes back as it was given. Callers that want the short form must therefore
    // ask while the file is there.
    return n && n < sizeof buffer ? std::string(buffer, n) : path;
}

// The files removed at the next restart, as the system keeps them (NT).
std::string pendingRemovals() {
    char buffer[8192] = {};
    // Two bytes are held back, so the zeroed buffer ends in two NULs whatever the call writes.
    DWORD size = sizeof buffer - 2;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, kSessionManager, "PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ, nullptr,
                     buffer, &size) != ERROR_SUCCESS)
        return "";
    // Built with its length, because each entry of a multi-string ends in a NUL and a plain C
    // string would stop after the first.
    std::string all(buffer, size);
    // With newlines in place of the NULs, the whole list can be searched in one go and printed in
    // a failure message.
    for (char& c : all)
        if (c == '\0') c = '\n';
    return all;
}

// A bare file name such as "system.ini" means the one in the Windows directory. A missing key and
// an empty one give the same result.
std::string profileValue(const char* file, const char* section, const char* key) {
    char buffer[MAX_PATH] = {};
    GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, file);
    return buffer;
}

// What the system keeps about the current saver and pending removals; put
// back as it was when the test ends.
class SystemState {
public:
    SystemState() {
        saver_ = RegistryText(HKEY_CURRENT_USER, kDesktop, "SCRNSAVE.EXE");
        active_ = RegistryText(HKEY_CURRENT_USER, kDesktop, "ScreenSaveActive");
        // The Windows 98 family keeps the current saver in system.ini and NT keeps it in the
        // registry. Both are saved, since the tests run as either.
        bootSaver_ = profileValue("system.ini", "boot", "SCRNSAVE.EXE");
        hadWininit_ = ts::FileExists(InWindows("wininit.ini"));
        if (hadWininit_) wininit_ = ts::ReadFile(InWindows("wininit.ini"));
        // Goes in as the room in the buffer and comes out as the number of bytes stored. The list
        // is kept as raw bytes, NULs included, so that it can be written back unchanged.
        DWORD size = sizeof pending_;
        hadPending_ = RegGetValueA(HKEY_LOCAL_MACHINE, kSessionManager, "PendingFileRenameOperations",
                                   RRF_RT_REG_MULTI_SZ, nullptr, pending_, &size) == ERROR_SUCCESS;
        pendingSize_ = size;
    }
    ~SystemState() {
        restoreText(kDesktop, "SCRNSAVE.EXE", saver_);
        restoreText(kDesktop, "ScreenSaveActive", active_);
        // A null value removes the key, which puts back the state of a system that had no saver
        // set there.
        WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", bootSaver_.empty() ? nullptr : bootSaver_.c_str(),
                                   "system.ini");
        // If the file wasn't there at the start, one that a run has made since is deleted, or its
        // removals would be carried out at a later start.
        if (hadWininit_)
            ts::WriteFile(InWindows("wininit.ini"), wininit_);
        else
            DeleteFileA(InWindows("wininit.ini").c_str());
        HKEY key;
        // Opened for writing last: if the key can't be opened, the user's settings and wininit.ini
        // have already been put back.
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
        if (hadPending_)
            RegSetValueExA(key, "PendingFileRenameOperations", 0, REG_MULTI_SZ, reinterpret_cast<BYTE*>(pending_),
                           pendingSize_);
        else
            RegDeleteValueA(key, "PendingFileRenameOperations");
        RegCloseKey(key);
    }
    // A copy would restore the state a second time when it is destroyed, possibly over changes
    // made in between.
    SystemState(const SystemState&) = delete;
    SystemState& operator=(const SystemState&) = delete;

private:
    static void restoreText(const char* key, const char* name, const std::string& value) {
        // RegistryText doesn't tell a missing value from an empty one, so empty saved text is
        // taken as missing and the value is deleted.
        if (value.empty())
            RegDeleteKeyValueA(HKEY_CURRENT_USER, key, name);
        else
            RegSetKeyValueA(HKEY_CURRENT_USER, key, name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
    }
    std::string saver_, active_, bootSaver_, wininit_;
    bool hadWininit_ = false, hadPending_ = false;
    char pending_[8192] = {};
    // Bytes of pending_ in use; they count only when hadPending_ is true.
    DWORD pendingSize_ = 0;
};

class Unattended : public SetupTest {
protected:
    void TearDown() override {
        // The setting goes by program name and would otherwise reach a later test that uses the
        // same saver name.
        for (const std::string& exe : programs_) ts::SetWineVersion(exe, "");
        SetupTest::TearDown();
    }
    // The uninstaller of `base`, told which OS family to see.
    std::string uninstaller(const std::string& base, Os os) {
        // Noted first, so that TearDown resets the version even if the test stops before the
        // uninstaller runs.
        programs_.push_back(UninstallerOf(base));
        SetProgramOs(UninstallerOf(base), os);
        return InWindows(UninstallerOf(base));
    }
    static UnseenRun silent(const Distribution& dist, Os os, const std::string& args) {
        SetSetupOs(os);
        return RunUnseen(dist.Path("setup.exe"), args, dist.Dir());
    }

    // googletest builds the fixture before SetUp and destroys it after TearDown, so the saved
    // state is older than anything the test does and is put back after the test's own cleanup.
    SystemState system_;
    ts::TempDir logs_{"h6log"};

private:
    Strings programs_;
};

const char* osName(Os os) {
    return os == Os::Win98 ? "Windows 98" : "Windows NT";
}

// One install is checked from four sides: the files on disk, the log, the entry in the list of
// installed programs, and the uninstaller with its record. The archive holds the same h6sil names
// for both families, and on NT setup.exe renames them to the long name.
TEST_F(Unattended, SilentInstallShowsNothingLogsEveryFileAndRegistersTheSaver) {
    for (Os os : {Os::Win98, Os::WinNT}) {
        SCOPED_TRACE(osName(os));
        const std::string base = os == Os::WinNT ? "H6 Silent NT" : "h6sil";
        Touches({"h6sil.scr", "h6sil.exe", "h6sil.bmp", "H6 Silent NT.scr", "H6 Silent NT.exe", "H6 Silent NT.bmp",
                 "h6sil_dir"});
        Saver(base);
        Distribution dist;
        // After the short name, the NT name and a third line, the list names folders up to "end".
        // Each of them has an archive of its own.
        dist.ListLines({"12345h6sil", "1234567H6 Silent NT", "free", "h6sil_dir\\deep", "end"});
        dist.Archive("data",
                     {Stored("h6sil.scr", "s"), Stored("h6sil.exe", std::string(3000, 'e')), Stored("h6sil.bmp", "b")});
        dist.Archive("h6sil_dir\\deep", {Stored("one.txt", "1"), zipwrite::folder("sub/")});
        const std::string log = logs_ / "install.log";
        UnseenRun r = silent(dist, os, "/S /LOG=\"" + log + "\"");
        // A run that hasn't ended has no exit code to judge and may still be writing files, so the
        // test stops here.
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.exitCode, 0u);
        EXPECT_FALSE(r.sawWindow);
        for (const char* end : {".scr", ".bmp"}) EXPECT_TRUE(exists(base + end)) << end;
        EXPECT_EQ(read(base + ".exe"), std::string(3000, 'e'));
        EXPECT_EQ(read("h6sil_dir\\deep\\one.txt"), "1");

        const std::string text = ts::ReadFile(log), win = WindowsDir() + "\\";
        // The log gives the name a file was first written under, on NT as well; the renaming has a
        // line of its own further on.
        EXPECT_TRUE(contains(text, "written " + win + "h6sil.scr\r\n")) << text;
        // The list names only h6sil_dir\deep, yet each level that had to be made gets its line,
        // the parent too.
        EXPECT_TRUE(contains(text, "created " + win + "h6sil_dir\r\n")) << text;
        EXPECT_TRUE(contains(text, "created " + win + "h6sil_dir\\deep\r\n")) << text;
        EXPECT_TRUE(contains(text, "written " + win + "h6sil_dir\\deep\\one.txt\r\n")) << text;
        if (os == Os::WinNT) {
            EXPECT_TRUE(contains(text, "renamed " + win + "h6sil.exe to " + win + "H6 Silent NT.exe\r\n")) << text;
        }
        // The five are the three entries of the data archive and the two of h6sil_dir\deep: the
        // "sub/" folder entry counts as well.
        EXPECT_TRUE(contains(text, "Summary: installed completely, 5 files\r\n")) << text;

        // The quotes are needed for names with spaces: without them "H6 Silent NT" would break the
        // command into pieces.
        const std::string key = UninstallKeyOf(base),
                          removeWith = "\"" + InWindows(UninstallerOf(base)) + "\" /UNINSTALL";
        EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, key, "DisplayName"), os == Os::WinNT ? "H6 Silent NT" : "h6sil");
        EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, key, "UninstallString"), removeWith);
        EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, key, "QuietUninstallString"), removeWith + " /S");
        EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, key, "InstallLocation"), WindowsDir());
        EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, key, "NoModify"), "1");
        EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, key, "NoRepair"), "1");
        EXPECT_NE(RegistryText(HKEY_LOCAL_MACHINE, key, "EstimatedSize"), "");
        // Byte for byte the same program: the copy beside the saver acts as uninstaller when it
        // gets /UNINSTALL.
        EXPECT_EQ(ts::ReadFile(InWindows(UninstallerOf(base))), ts::ReadFile(SetupExe));
        EXPECT_TRUE(exists(RecordOf(base)));
    }
}

// Each row takes one piece away from a working distribution, or adds one bad switch, so the code
// and the log line can have just that cause.
TEST_F(Unattended, SilentFailuresEndWithTheirCodeAndALogLine) {
    struct Case {
        const char* what;
        bool list, library, dirArchive;
        const char* extra;  // arguments after /S /LOG=...
        DWORD code;
        const char* logSays;
    };
    // 1 is an unusable start (no list), 2 a missing unzip library, 3 an install with files left
    // out and 5 a bad switch. 4 is kept for the user's No to the uninstall question, tested
    // further down.
    const Case cases[] = {
        {"no setup.lst", false, true, true, "", 1, "setup.lst: missing"},
        {"no unzip library", true, false, true, "", 2, "failed UNZDLL.DLL"},
        {"a directory archive missing", true, true, false, "", 3, "Summary: 1 of 2 files were not installed"},
        {"an unknown switch", true, true, true, "/VERYSILENT", 5, "Unknown switch /VERYSILENT"},
    };
    for (Os os : {Os::Win98, Os::WinNT})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(osName(os)) + ", " + c.what);
            Touches({"h6silf.scr", "h6silf_dir"});
            Saver("h6silf");
            Distribution dist(c.library);
            if (c.list) dist.ListLines({"12345h6silf", "nt", "free", "h6silf_dir", "end"});
            dist.Archive("data", {Stored("h6silf.scr", "s")});
            if (c.dirArchive) dist.Archive("h6silf_dir", {Stored("in.txt", "in")});
            const std::string log = logs_ / "failure.log";
            UnseenRun r = silent(dist, os, std::string("/S /LOG=\"") + log + "\" " + c.extra);
            ASSERT_TRUE(r.ended);
            EXPECT_EQ(r.exitCode, c.code);
            EXPECT_FALSE(r.sawWindow);
            const std::string text = ts::ReadFile(log);
            EXPECT_TRUE(contains(text, c.logSays)) << text;
            // Codes 1, 2 and 5 end the run before the saver is written. With 3 the data archive
            // has been unpacked, and only the folder's files are absent.
            if (c.code != 3) {
                EXPECT_FALSE(exists("h6silf.scr"));
            }
        }
}

TEST_F(Unattended, LogGoesToTheTempFolderByDefault) {
    Touches({"h6deflog.scr"});
    Saver("h6deflog");
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // GetTempPathA returns a path that ends in a backslash, so the name can follow directly. The
    // default log is named after the saver.
    const std::string log = std::string(temp) + "h6deflog-setup.log";
    // A log left by an earlier run would satisfy the FileExists check below even if this run wrote
    // none.
    DeleteFileA(log.c_str());
    Distribution dist;
    dist.ListLines({"12345h6deflog"});
    dist.Archive("data", {Stored("h6deflog.scr", "s")});
    // Switches may also start with a dash and be in lower case; -log without a path selects the
    // default place.
    UnseenRun r = silent(dist, Os::Win98, "-s -log");
    EXPECT_EQ(r.exitCode, 0u);
    ASSERT_TRUE(ts::FileExists(log));
    EXPECT_TRUE(contains(ts::ReadFile(log), "Summary: installed completely, 1 files"));
    DeleteFileA(log.c_str());
}

// The distribution has no archives at all: the switches are judged before any file is needed.
TEST_F(Unattended, UnknownSwitchIsNamedInABoxAndEndsWithFive) {
    Distribution dist;
    dist.ListLines({"12345Aquarium", "1234567Aquarium Deluxe", "free text"});
    SetSetupOs(Os::Win98);
    SetupRun setup(dist.Path("setup.exe"), dist.Dir(), "/VERYSILENT");
    ts::MessageBoxInfo box;
    // Only waits and leaves the box open, so its text and the program's other windows can be
    // looked at before OK is pressed.
    ASSERT_TRUE(ts::WaitForMessageBox(setup.Pid(), 15000, &box));
    EXPECT_EQ(box.caption, "Error!");
    EXPECT_TRUE(contains(box.Text(), "/VERYSILENT")) << box.Text();
    EXPECT_TRUE(contains(box.Text(), "/S, /LOG[=path], /ACTIVATE, /UNINSTALL")) << box.Text();
    // Checked while the box is up: the error must come in place of the main window, not on top of
    // it.
    for (HWND h : ts::TopLevelWindows(setup.Pid(), true)) EXPECT_NE(ts::ClassName(h), "TfrmMain");
    ts::PressButton(box.handle, "OK");
    ASSERT_TRUE(setup.Process().Wait(15000));
    EXPECT_EQ(setup.Process().ExitCode(), 5u);
}

TEST_F(Unattended, ActivateMakesTheSaverCurrentAndUninstallClearsIt) {
    // Both places start without a saver, so whatever is found there later was set by this test's
    // own run. The fixture's system_ puts the user's choice back.
    RegDeleteKeyValueA(HKEY_CURRENT_USER, kDesktop, "SCRNSAVE.EXE");
    WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", nullptr, "system.ini");
    for (Os os : {Os::Win98, Os::WinNT}) {
        SCOPED_TRACE(osName(os));
        const std::string base = os == Os::WinNT ? "H6 Active NT" : "h6act";
        Touches({"h6act.scr", "h6act.exe", "H6 Active NT.scr", "H6 Active NT.exe"});
        Saver(base);
        Distribution dist;
        dist.ListLines({"12345h6act", "1234567H6 Active NT", "free"});
        dist.Archive("data", {Stored("h6act.scr", "s"), Stored("h6act.exe", "e")});
        UnseenRun r = silent(dist, os, "/S /ACTIVATE");
        ASSERT_EQ(r.exitCode, 0u);
        // Taken while the saver is installed: once the file is gone, shortPath could only return
        // the long form.
        const std::string scr = shortPath(InWindows(base + ".scr"));
        if (os == Os::WinNT) {
            EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kDesktop, "SCRNSAVE.EXE"), scr);
            EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kDesktop, "ScreenSaveActive"), "1");
        } else {
            EXPECT_EQ(profileValue("system.ini", "boot", "SCRNSAVE.EXE"), scr);
        }
        UnseenRun u = RunUnseen(uninstaller(base, os), "/UNINSTALL /S", WindowsDir());
        EXPECT_EQ(u.exitCode, 0u);
        EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kDesktop, "SCRNSAVE.EXE"), "");
        EXPECT_EQ(profileValue("system.ini", "boot", "SCRNSAVE.EXE"), "");
    }
}

// Without /ACTIVATE, or after an incomplete install, the current saver stays.
TEST_F(Unattended, NoActivationWithoutTheSwitchOrAfterFailures) {
    Touches({"h6noact.scr", "h6noact_dir"});
    Saver("h6noact");
    // 10 bytes are the nine characters of "other.scr" and the terminator.
    RegSetKeyValueA(HKEY_CURRENT_USER, kDesktop, "SCRNSAVE.EXE", REG_SZ, "other.scr", 10);
    Distribution dist;
    dist.ListLines({"12345h6noact", "1234567h6noact", "free", "h6noact_dir", "end"});
    dist.Archive("data", {Stored("h6noact.scr", "s")});
    dist.Archive("h6noact_dir", {Stored("in.txt", "in")});
    // Two runs against the same current saver: the first succeeds but lacks the switch, the second
    // has the switch but ends with 3. One check at the end covers both, since either run could
    // have changed the value.
    EXPECT_EQ(silent(dist, Os::WinNT, "/S").exitCode, 0u);
    // The folder's archive is a file named after it, here _h6noact_dir.dat; without it the second
    // install is incomplete.
    DeleteFileA(dist.Path("_h6noact_dir.dat").c_str());
    EXPECT_EQ(silent(dist, Os::WinNT, "/S /ACTIVATE").exitCode, 3u);
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kDesktop, "SCRNSAVE.EXE"), "other.scr");
}

// Runs a program of the Unix side (Wine starts those too) on the Unix names
// of Windows paths: how a test plants the links a user could plant.
std::string unixName(const std::string& windowsPath) {
    using ToUnix = char*(CDECL*)(LPCWSTR);
    // Only Wine's kernel32 exports this function, so it is looked up at run time; elsewhere the
    // pointer is null and the result is empty. The cast goes by way of void* because
    // GetProcAddress returns another function type.
    auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    wchar_t wide[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH);
    char* name = toUnix ? toUnix(wide) : nullptr;
    if (!name) return "";
    std::string out = name;
    // Wine allocates the name on the process heap and leaves freeing it to the caller, so it is
    // copied into `out` first.
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

// Wine gives no handle to wait on for a Unix program (the wait fails at
// once): callers wait for its effect on the disk.
bool startUnix(const std::string& commandLine) {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // CreateProcess takes a writable command line, hence a copy of its own.
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    // Closing the handles doesn't end the program; it goes on by itself.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

// True for files, folders and links alike, which lets one wait serve both kinds of link.
bool present(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A folder link (Wine shows a Unix symbolic link of a folder as a reparse
// point) or a second name of a file (a hard link).
bool plantLink(const std::string& target, const std::string& link, bool symbolic) {
    // With -f an existing name is replaced; -n treats an existing link to a folder as the link
    // itself, where ln would otherwise put the new one inside that folder. The names go into the
    // command unquoted, so the paths must have no spaces.
    const std::string from = unixName(target), to = unixName(link);
    if (from.empty() || to.empty() ||
        !startUnix(std::string("/bin/ln ") + (symbolic ? "-sfn " : "-f ") + from + " " + to))
        return false;
    // A link left over from before would end this wait at once, which is why the tests that plant
    // a folder link call removeLink first.
    return ts::WaitUntil([&] { return present(link); }, 10000);
}

// Removes a link itself before the test's folders go: a walk through the
// folders would follow it.
void removeLink(const std::string& link) {
    const std::string name = unixName(link);
    // Without -r, rm takes away the link but refuses a real folder, so a wrong path can't cost a
    // whole tree. If nothing is there, or no Unix name can be had, there is nothing to do.
    if (!present(link) || name.empty() || !startUnix("/bin/rm -f " + name)) return;
    ts::WaitUntil([&] { return !present(link); }, 10000);
}

// The install below: a folder that was there before, two levels of new
// folders, and a new folder the user later puts a file of his own into.
struct UninstallFixture {
    std::string base;
    Distribution dist;
    explicit UninstallFixture(Os os) : base(os == Os::WinNT ? "H6 Un NT" : "h6un") {
        dist.ListLines({"12345h6un", "1234567H6 Un NT", "free", "h6un_old", "h6un_new\\deep", "h6un_keep", "end"});
        dist.Archive("data", {Stored("h6un.scr", "s"), Stored("h6un.exe", "e"), Stored("h6unc.exe", "c")});
        dist.Archive("h6un_old", {Stored("mine.txt", "mine")});
        dist.Archive("h6un_new\\deep", {Stored("one.txt", "1"), Stored("two.txt", "2")});
        dist.Archive("h6un_keep", {Stored("k.txt", "k")});
    }
    // The files an install leaves, by their final names. On NT the base name is replaced wherever
    // a file name starts with it: h6unc.exe becomes "H6 Un NTc.exe", keeping its "c".
    Strings installed() const {
        return {base + ".scr",
                base + ".exe",
                base + "c.exe",
                "h6un_old\\mine.txt",
                "h6un_new\\deep\\one.txt",
                "h6un_new\\deep\\two.txt",
                "h6un_keep\\k.txt"};
    }
};

class Uninstalling : public Unattended {
protected:
    void SetUp() override {
        Touches({"h6un.scr", "h6un.exe", "h6unc.exe", "H6 Un NT.scr", "H6 Un NT.exe", "H6 Un NTc.exe", "h6un_old",
                 "h6un_new", "h6un_keep", "..\\h6un_outside.txt"});
        Saver("h6un");
        Saver("H6 Un NT");
        // Made before the install, so the folder and before.txt don't belong to it and must
        // outlast the uninstall, while mine.txt, installed beside them, must go.
        ts::MakeDir(InWindows("h6un_old"));
        ts::WriteFile(InWindows("h6un_old\\before.txt"), "before");
    }
    // Installs silently and puts a file of the user's into an installed folder.
    void install(const UninstallFixture& f, Os os) {
        // A failed ASSERT here leaves only this helper; the test that called it goes on.
        ASSERT_EQ(silent(f.dist, os, "/S").exitCode, 0u);
        for (const std::string& file : f.installed()) ASSERT_TRUE(exists(file)) << file;
        // Written after the install, so no record names it. It also keeps h6un_keep from being
        // empty, and that folder must then stay.
        ts::WriteFile(InWindows("h6un_keep\\users.txt"), "the user's own");
    }
    // What holds after a complete uninstall: the installed files and the folders made for them are
    // gone, what the user or an earlier program put there is untouched, and neither record nor
    // entry is left.
    void expectRemoved(const UninstallFixture& f, Os os) {
        for (const std::string& file : f.installed()) EXPECT_FALSE(exists(file)) << file;
        EXPECT_FALSE(ts::DirExists(InWindows("h6un_new")));
        EXPECT_EQ(read("h6un_old\\before.txt"), "before");
        EXPECT_EQ(read("h6un_keep\\users.txt"), "the user's own");
        EXPECT_FALSE(exists(RecordOf(f.base)));
        EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, UninstallKeyOf(f.base), "DisplayName"), "");
        // A running program can't delete its own file, so the uninstaller has the system do it at
        // the next start. NT keeps a list in the registry; Windows 98 reads wininit.ini, where
        // NUL= means deletion and paths are in short form.
        const std::string self = InWindows(UninstallerOf(f.base));
        if (os == Os::WinNT) {
            EXPECT_TRUE(contains(pendingRemovals(), self)) << pendingRemovals();
        } else {
            EXPECT_TRUE(contains(ts::ReadFile(InWindows("wininit.ini")), "NUL=" + shortPath(self)));
        }
    }
};

// The same uninstaller runs twice: answered No it must change nothing, and so the run answered Yes
// still finds everything in place.
TEST_F(Uninstalling, AsksOnceAndRemovesExactlyWhatWasInstalled) {
    for (Os os : {Os::Win98, Os::WinNT}) {
        SCOPED_TRACE(osName(os));
        UninstallFixture f(os);
        install(f, os);
        const std::string exe = uninstaller(f.base, os);
        const std::string name = os == Os::WinNT ? "H6 Un NT" : "h6un";
        {
            // The block ends the first run's objects before the second run starts.
            SetupRun no(exe, WindowsDir(), "/UNINSTALL");
            ts::MessageBoxInfo box;
            ASSERT_TRUE(ts::AnswerMessageBox(no.Pid(), "No", 15000, &box));
            EXPECT_EQ(box.Text(), "Remove " + name + " and all of its files?");
            EXPECT_EQ(box.buttons, (Strings{"Yes", "No"}));
            ASSERT_TRUE(no.Process().Wait(15000));
            // 4 tells a caller that the user said no, apart from 3 for files that could not be
            // removed.
            EXPECT_EQ(no.Process().ExitCode(), 4u);
            for (const std::string& file : f.installed()) EXPECT_TRUE(exists(file)) << file;
            EXPECT_NE(RegistryText(HKEY_LOCAL_MACHINE, UninstallKeyOf(f.base), "DisplayName"), "");
        }
        SetupRun yes(exe, WindowsDir(), "/UNINSTALL");
        // Without /S there are two boxes, the question and then the result, and each needs its
        // answer before the program can end.
        ASSERT_TRUE(ts::AnswerMessageBox(yes.Pid(), "Yes", 15000, nullptr));
        ts::MessageBoxInfo done;
        ASSERT_TRUE(ts::AnswerMessageBox(yes.Pid(), "OK", 15000, &done));
        EXPECT_EQ(done.Text(), name + " has been removed.");
        ASSERT_TRUE(yes.Process().Wait(15000));
        EXPECT_EQ(yes.Process().ExitCode(), 0u);
        expectRemoved(f, os);
    }
}

TEST_F(Uninstalling, SecondInstallThenOneSilentUninstallLeavesNothing) {
    for (Os os : {Os::Win98, Os::WinNT}) {
        SCOPED_TRACE(osName(os));
        Touches({"h6un_more"});
        UninstallFixture f(os);
        install(f, os);
        // The second install brings a folder more.
        f.dist.ListLines(
            {"12345h6un", "1234567H6 Un NT", "free", "h6un_old", "h6un_new\\deep", "h6un_keep", "h6un_more", "end"});
        f.dist.Archive("h6un_more", {Stored("m.txt", "m")});
        // By now the files of the first install already exist, and taken by itself this run would
        // find them there before it. The first record carries over that they were made by us, and
        // their counts must not go up again; otherwise one uninstall would leave them behind.
        ASSERT_EQ(silent(f.dist, os, "/S").exitCode, 0u);
        UnseenRun r = RunUnseen(uninstaller(f.base, os), "/UNINSTALL /S", WindowsDir());
        EXPECT_EQ(r.exitCode, 0u);
        EXPECT_FALSE(r.sawWindow);
        expectRemoved(f, os);
        EXPECT_FALSE(ts::DirExists(InWindows("h6un_more")));
    }
}

// A file in use stays and is reported; so is a recorded path outside the
// Windows directory, which is never touched. The entry stays for a later try.
TEST_F(Uninstalling, ReportsWhatItCannotOrMayNotRemove) {
    UninstallFixture f(Os::WinNT);
    install(f, Os::WinNT);
    ts::WriteFile(InWindows("..\\h6un_outside.txt"), "not ours");
    const std::string record = InWindows(RecordOf(f.base));
    ts::WriteFile(record, ts::ReadFile(record) + "file=..\\h6un_outside.txt\r\n");
    const std::string exe = uninstaller(f.base, Os::WinNT);
    // Share mode 0 lets nobody else open or delete the file while the handle is open.
    HANDLE busy =
        CreateFileA(InWindows("h6un_new\\deep\\one.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(busy, INVALID_HANDLE_VALUE);
    SetupRun setup(exe, WindowsDir(), "/UNINSTALL");
    ASSERT_TRUE(ts::AnswerMessageBox(setup.Pid(), "Yes", 15000, nullptr));
    ts::MessageBoxInfo report;
    ASSERT_TRUE(ts::AnswerMessageBox(setup.Pid(), "OK", 15000, &report));
    ASSERT_TRUE(setup.Process().Wait(15000));
    // Closed only after the uninstaller has ended, so the file was in use for the whole run.
    CloseHandle(busy);
    EXPECT_EQ(setup.Process().ExitCode(), 3u);
    EXPECT_EQ(report.caption, "Error!");
    // The busy file is given with its full path, the refused line just as the record has it.
    EXPECT_EQ(report.Text(),
              "2 files could not be removed.\n" + InWindows("h6un_new\\deep\\one.txt") + "\n..\\h6un_outside.txt");
    EXPECT_EQ(ts::ReadFile(InWindows("..\\h6un_outside.txt")), "not ours");
    EXPECT_EQ(read("h6un_new\\deep\\one.txt"), "1");
    // One failure doesn't stop the rest: the neighbour of the busy file is gone.
    EXPECT_FALSE(exists("h6un_new\\deep\\two.txt"));
    EXPECT_NE(RegistryText(HKEY_LOCAL_MACHINE, UninstallKeyOf(f.base), "DisplayName"), "");
    // Once the file is free, the next uninstall finishes the job.
    UnseenRun again = RunUnseen(exe, "/UNINSTALL /S", WindowsDir());
    // Were the outside path still in the record, this run would end with 3 again. Only what a
    // second try can remove was kept for it.
    EXPECT_EQ(again.exitCode, 0u);
    expectRemoved(f, Os::WinNT);
}

// A copy of the uninstaller outside the Windows directory has no record it
// may trust, and says where it must run.
TEST_F(Uninstalling, RefusesToRunOutsideTheWindowsDirectory) {
    UninstallFixture f(Os::Win98);
    install(f, Os::Win98);
    ts::TempDir elsewhere("h6unx");
    // The uninstaller and its record are both copied, so the place it runs from is the only thing
    // that can be wrong.
    ts::CopyFile(InWindows(UninstallerOf(f.base)), elsewhere / UninstallerOf(f.base));
    ts::CopyFile(InWindows(RecordOf(f.base)), elsewhere / RecordOf(f.base));
    SetProgramOs(UninstallerOf(f.base), Os::Win98);
    UnseenRun r = RunUnseen(elsewhere / UninstallerOf(f.base), "/UNINSTALL /S", elsewhere.Path());
    EXPECT_EQ(r.exitCode, 1u);
    // Run again without /S, since the silent run gives the exit code but no text to check.
    SetupRun shown(elsewhere / UninstallerOf(f.base), elsewhere.Path(), "/UNINSTALL");
    ts::MessageBoxInfo box;
    ASSERT_TRUE(ts::AnswerMessageBox(shown.Pid(), "OK", 15000, &box));
    ASSERT_TRUE(shown.Process().Wait(15000));
    // The version was set here directly and not through uninstaller(), so TearDown doesn't know of
    // it and it is reset by hand once both runs are over.
    ts::SetWineVersion(UninstallerOf(f.base), "");
    EXPECT_EQ(box.Text(),
              "This uninstaller must be run from the Windows directory (" + WindowsDir() + "), where its record is.");
    EXPECT_EQ(shown.Process().ExitCode(), 1u);
    for (const std::string& file : f.installed()) EXPECT_TRUE(exists(file)) << file;
}

// The distribution's own setup.exe is no uninstaller.
TEST_F(Unattended, UninstallSwitchOnTheDistributionsCopySaysItIsNoUninstaller) {
    Distribution dist;
    dist.ListLines({"12345h6notun", "1234567h6notun", "free"});
    SetSetupOs(Os::WinNT);
    SetupRun setup(dist.Path("setup.exe"), dist.Dir(), "/UNINSTALL");
    ts::MessageBoxInfo box;
    ASSERT_TRUE(ts::AnswerMessageBox(setup.Pid(), "OK", 15000, &box));
    ASSERT_TRUE(setup.Process().Wait(15000));
    EXPECT_EQ(box.Text(),
              "This copy of setup.exe is not an uninstaller. To remove a screen saver, use its entry in the list of "
              "installed programs.");
    EXPECT_EQ(setup.Process().ExitCode(), 1u);
}

// The record gives each file's size and CRC-32: a line added without them is
// refused, and a file that changed since the install (the user's, or one a
// forged line names) stays and is named.
TEST_F(Uninstalling, RemovesOnlyWhatIsStillAsItWasInstalled) {
    UninstallFixture f(Os::WinNT);
    install(f, Os::WinNT);
    // Both size and CRC-32 now differ from the record, as after an edit by the user.
    ts::WriteFile(InWindows("h6un_new\\deep\\two.txt"), "changed by the user");
    // A fresh prefix may have neither file yet.
    for (const char* ini : {"win.ini", "system.ini"})
        if (!exists(ini)) {
            Touches({ini});
            ts::WriteFile(InWindows(ini), "[boot]\r\n");
        }
    // Read before the uninstall, to prove afterwards that neither file was altered; the size also
    // goes into the forged line.
    const std::string winIni = ts::ReadFile(InWindows("win.ini")), systemIni = ts::ReadFile(InWindows("system.ini"));
    const std::string record = InWindows(RecordOf(f.base));
    // Three forged lines: a file by its bare path, a file with its true size, so that only the
    // CRC-32 can tell, and a folder that was there before the install. The first and the last end
    // up among the failures, the second among the changed files.
    ts::WriteFile(record, ts::ReadFile(record) + "file=win.ini\r\nfile=system.ini|" + std::to_string(systemIni.size()) +
                              "|00000000|m\r\nfolder=h6un_old\r\n");
    const std::string log = logs_ / "uninstall.log";
    SetupRun setup(uninstaller(f.base, Os::WinNT), WindowsDir(), "/UNINSTALL /LOG=\"" + log + "\"");
    ASSERT_TRUE(ts::AnswerMessageBox(setup.Pid(), "Yes", 15000, nullptr));
    ts::MessageBoxInfo report;
    ASSERT_TRUE(ts::AnswerMessageBox(setup.Pid(), "OK", 15000, &report));
    ASSERT_TRUE(setup.Process().Wait(15000));
    // The two failures make it 3. Changed files alone would leave it at 0, as the next test shows.
    EXPECT_EQ(setup.Process().ExitCode(), 3u);
    EXPECT_EQ(report.Text(),
              "2 files could not be removed.\nwin.ini\nh6un_old\n\n2 files were changed since they were "
              "installed and are kept:\n" +
                  InWindows("h6un_new\\deep\\two.txt") + "\n" + InWindows("system.ini"));
    EXPECT_EQ(ts::ReadFile(InWindows("win.ini")), winIni);
    EXPECT_EQ(ts::ReadFile(InWindows("system.ini")), systemIni);
    EXPECT_EQ(read("h6un_new\\deep\\two.txt"), "changed by the user");
    EXPECT_FALSE(exists("h6un_new\\deep\\one.txt"));
    EXPECT_EQ(read("h6un_old\\before.txt"), "before");
    const std::string text = ts::ReadFile(log);
    EXPECT_TRUE(contains(text, "kept " + InWindows("h6un_new\\deep\\two.txt") + ": changed since it was installed"))
        << text;
    EXPECT_TRUE(contains(text, "failed win.ini: the record gives no size and CRC-32")) << text;
    // Nothing is left that a later run could finish: the record and entry go.
    EXPECT_FALSE(exists(RecordOf(f.base)));
    // Unlike a file in use, which keeps the entry for a second try, refused lines and changed
    // files would fare no better next time.
    EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, UninstallKeyOf(f.base), "DisplayName"), "");
}

// A changed file alone is no failure: the uninstall is complete, and says
// which files it kept.
TEST_F(Uninstalling, AChangedFileIsKeptAndNamedInTheFinalMessage) {
    UninstallFixture f(Os::Win98);
    install(f, Os::Win98);
    // The edited file shares its folder with users.txt, so h6un_keep stays for two reasons.
    ts::WriteFile(InWindows("h6un_keep\\k.txt"), "the user's edit");
    SetupRun setup(uninstaller(f.base, Os::Win98), WindowsDir(), "/UNINSTALL");
    ASSERT_TRUE(ts::AnswerMessageBox(setup.Pid(), "Yes", 15000, nullptr));
    ts::MessageBoxInfo done;
    ASSERT_TRUE(ts::AnswerMessageBox(setup.Pid(), "OK", 15000, &done));
    ASSERT_TRUE(setup.Process().Wait(15000));
    // Keeping the user's version is what the uninstall is meant to do, so it doesn't count as a
    // failure.
    EXPECT_EQ(setup.Process().ExitCode(), 0u);
    EXPECT_EQ(done.Text(), "h6un has been removed.\n\n1 files were changed since they were installed and are kept:\n" +
                               InWindows("h6un_keep\\k.txt"));
    EXPECT_EQ(read("h6un_keep\\k.txt"), "the user's edit");
    EXPECT_FALSE(exists("h6un.scr"));
}

// A record of an older install names paths alone: it is taken as before.
TEST_F(Uninstalling, OlderRecordWithoutSizesIsTakenAsBefore) {
    UninstallFixture f(Os::Win98);
    install(f, Os::Win98);
    // Written by hand in the first format, whose lines hold a path and nothing else.
    std::string older = "Saver kit uninstall record 1\r\nname=h6un\r\nkey=h6un (screen saver)\r\nsaver=h6un.scr\r\n";
    for (const std::string& file : f.installed()) older += "file=" + file + "\r\n";
    // Parents stand before their subfolders, and a folder can be removed only when empty, so
    // removal has to go from the deepest up. h6un_old is left out because the install didn't make
    // it.
    older += "folder=h6un_new\r\nfolder=h6un_new\\deep\r\nfolder=h6un_keep\r\n";
    ts::WriteFile(InWindows(RecordOf(f.base)), older);
    // Against a record with sizes and CRC-32s this edit would keep the file; here there is nothing
    // to compare with, and it goes.
    ts::WriteFile(InWindows("h6un_new\\deep\\one.txt"), "changed, but an older record can't tell");
    UnseenRun r = RunUnseen(uninstaller(f.base, Os::Win98), "/UNINSTALL /S", WindowsDir());
    EXPECT_EQ(r.exitCode, 0u);
    expectRemoved(f, Os::Win98);
}

// An install over an older record keeps its files, each now with the size
// and CRC-32 it has, so the uninstall still removes them.
TEST_F(Uninstalling, InstallOverAnOlderRecordKeepsWhatItNamed) {
    Touches({"h6un_extra.txt"});
    UninstallFixture f(Os::WinNT);
    // A first install puts the files in place; its record is then replaced by one of the older
    // form, as if an older setup had made them.
    install(f, Os::WinNT);
    std::string older = "Saver kit uninstall record 1\r\nname=H6 Un NT\r\nkey=H6 Un NT (screen saver)\r\n";
    for (const std::string& file : f.installed()) older += "file=" + file + "\r\n";
    // h6un_extra.txt is in none of this distribution's archives, so only the older record can
    // bring it into the new one.
    older += "file=h6un_extra.txt\r\nfolder=h6un_new\r\nfolder=h6un_new\\deep\r\nfolder=h6un_keep\r\n";
    ts::WriteFile(InWindows(RecordOf(f.base)), older);
    ts::WriteFile(InWindows("h6un_extra.txt"), "an older version's file");
    ASSERT_EQ(silent(f.dist, Os::WinNT, "/S").exitCode, 0u);
    const std::string record = read(RecordOf(f.base));
    // 28 characters of text and the carriage return, so the version is checked to be 2 and not a
    // longer number that starts with 2.
    EXPECT_EQ(record.substr(0, 29), "Saver kit uninstall record 2\r");
    // 23 is the length of "an older version's file", measured on disk during the install, as the
    // older line gave no size.
    EXPECT_TRUE(contains(record, "\r\nfile=h6un_extra.txt|23|")) << record;
    EXPECT_EQ(RunUnseen(uninstaller(f.base, Os::WinNT), "/UNINSTALL /S", WindowsDir()).exitCode, 0u);
    expectRemoved(f, Os::WinNT);
    EXPECT_FALSE(exists("h6un_extra.txt"));
}

// An uninstall has its own file removed at the next restart; an install
// before that restart takes the removal back, so the new uninstaller stays.
TEST_F(Uninstalling, ReinstallBeforeTheRestartKeepsTheNewUninstaller) {
    for (Os os : {Os::Win98, Os::WinNT}) {
        SCOPED_TRACE(osName(os));
        UninstallFixture f(os);
        install(f, os);
        const std::string exe = uninstaller(f.base, os);
        // Afterwards the uninstaller's file is still on disk with its removal scheduled, as
        // expectRemoved checks. That is the state the next install meets.
        ASSERT_EQ(RunUnseen(exe, "/UNINSTALL /S", WindowsDir()).exitCode, 0u);
        expectRemoved(f, os);
        ASSERT_EQ(silent(f.dist, os, "/S").exitCode, 0u);
        if (os == Os::WinNT) {
            EXPECT_FALSE(contains(pendingRemovals(), exe)) << pendingRemovals();
        } else {
            // The short form is asked for after the reinstall, when the file is there again, and
            // so matches the way wininit.ini would name it.
            EXPECT_FALSE(contains(ts::ReadFile(InWindows("wininit.ini")), "NUL=" + shortPath(exe)));
        }
        EXPECT_TRUE(ts::FileExists(exe));
        EXPECT_TRUE(exists(RecordOf(f.base)));
        EXPECT_NE(RegistryText(HKEY_LOCAL_MACHINE, UninstallKeyOf(f.base), "DisplayName"), "");
        // Removes the install once more, so the next OS family doesn't start on top of it; that
        // the uninstaller runs also shows it is whole.
        ASSERT_EQ(RunUnseen(exe, "/UNINSTALL /S", WindowsDir()).exitCode, 0u);
    }
}

// Below a folder that ordinary users may write to, a folder link or a file
// with a second name leads elsewhere: the install writes through neither.
TEST_F(Unattended, InstallNeverWritesThroughALink) {
    // A link left by a run that was broken off must go before anything else here cleans up or
    // makes folders of that name.
    removeLink(InWindows("h6lnk_tmp\\sub"));
    Touches({"h6lnk.scr", "h6lnk_tmp", "h6lnk_victim"});
    Saver("h6lnk");
    ts::MakeDir(InWindows("h6lnk_tmp"));
    ts::MakeDir(InWindows("h6lnk_tmp\\hard"));
    ts::MakeDir(InWindows("h6lnk_victim"));
    ts::WriteFile(InWindows("h6lnk_victim\\victim.dll"), "a system file");
    ts::WriteFile(InWindows("h6lnk_victim\\other.dll"), "another system file");
    // From here on h6lnk_tmp\sub\victim.dll is the victim's own file, reached by another path.
    ASSERT_TRUE(plantLink(InWindows("h6lnk_victim"), InWindows("h6lnk_tmp\\sub"), true));
    // Two names of one file: writing into it in place would change the content under both.
    ASSERT_TRUE(plantLink(InWindows("h6lnk_victim\\other.dll"), InWindows("h6lnk_tmp\\hard\\other.dll"), false));
    ASSERT_TRUE(ts::DirExists(InWindows("h6lnk_tmp\\sub")));
    Distribution dist;
    dist.ListLines({"12345h6lnk", "1234567h6lnk", "free", "h6lnk_tmp\\sub", "h6lnk_tmp\\hard", "end"});
    dist.Archive("data", {Stored("h6lnk.scr", "s")});
    dist.Archive("h6lnk_tmp\\sub", {Stored("victim.dll", "replaced")});
    dist.Archive("h6lnk_tmp\\hard", {Stored("other.dll", "replaced"), Stored("new.txt", "n")});
    const std::string log = logs_ / "links.log";
    UnseenRun r = silent(dist, Os::WinNT, "/S /LOG=\"" + log + "\"");
    EXPECT_EQ(r.exitCode, 3u);
    EXPECT_EQ(read("h6lnk_victim\\victim.dll"), "a system file");
    EXPECT_EQ(read("h6lnk_victim\\other.dll"), "another system file");
    // The refusal concerns single files: the new file beside the hard link is installed as usual.
    EXPECT_EQ(read("h6lnk_tmp\\hard\\new.txt"), "n");
    const std::string text = ts::ReadFile(log);
    EXPECT_TRUE(contains(text, "the folder " + InWindows("h6lnk_tmp\\sub") + " is a link to another place")) << text;
    // The four are h6lnk.scr, victim.dll, other.dll and new.txt; the two that lead to the victim's
    // folder were refused.
    EXPECT_TRUE(contains(text, "Summary: 2 of 4 files were not installed")) << text;
    // What was refused is not in the record: the uninstall leaves it alone.
    EXPECT_EQ(RunUnseen(uninstaller("h6lnk", Os::WinNT), "/UNINSTALL /S", WindowsDir()).exitCode, 0u);
    EXPECT_EQ(read("h6lnk_victim\\victim.dll"), "a system file");
    EXPECT_EQ(read("h6lnk_victim\\other.dll"), "another system file");
    EXPECT_FALSE(exists("h6lnk_tmp\\hard\\new.txt"));
    // Taken away here and not left to the fixture, whose cleanup could follow it into the victim's
    // folder.
    removeLink(InWindows("h6lnk_tmp\\sub"));
}

// A folder of the install replaced by a link after it: the uninstall deletes
// nothing through it.
TEST_F(Unattended, UninstallNeverDeletesThroughALink) {
    removeLink(InWindows("h6lnk_tmp\\deep"));
    Touches({"h6lnk.scr", "h6lnk_tmp", "h6lnk_victim"});
    Saver("h6lnk");
    ts::MakeDir(InWindows("h6lnk_tmp"));
    Distribution dist;
    dist.ListLines({"12345h6lnk", "1234567h6lnk", "free", "h6lnk_tmp\\deep", "end"});
    dist.Archive("data", {Stored("h6lnk.scr", "s")});
    dist.Archive("h6lnk_tmp\\deep", {Stored("x.dll", "the same bytes")});
    ASSERT_EQ(silent(dist, Os::WinNT, "/S").exitCode, 0u);
    // The real folder has to go first, so that the link can take its name.
    ts::RemoveTree(InWindows("h6lnk_tmp\\deep"));
    ts::MakeDir(InWindows("h6lnk_victim"));
    // The same name and the same bytes as the installed file, so size and CRC-32 agree with the
    // record. Only noticing the link can save this file.
    ts::WriteFile(InWindows("h6lnk_victim\\x.dll"), "the same bytes");
    ASSERT_TRUE(plantLink(InWindows("h6lnk_victim"), InWindows("h6lnk_tmp\\deep"), true));
    const std::string log = logs_ / "unlinks.log";
    UnseenRun r = RunUnseen(uninstaller("h6lnk", Os::WinNT), "/UNINSTALL /S /LOG=\"" + log + "\"", WindowsDir());
    EXPECT_EQ(r.exitCode, 3u);
    EXPECT_EQ(read("h6lnk_victim\\x.dll"), "the same bytes");
    // The rest of the uninstall goes on, although the run ends with 3.
    EXPECT_FALSE(exists("h6lnk.scr"));
    const std::string text = ts::ReadFile(log);
    EXPECT_TRUE(contains(text, "the folder " + InWindows("h6lnk_tmp\\deep") + " on the way is a link")) << text;
    removeLink(InWindows("h6lnk_tmp\\deep"));
}

// The entry in the list of installed programs runs the uninstaller on its
// record: without either in place, no entry is written.
TEST_F(Unattended, NoEntryWithoutTheUninstallerAndItsRecord) {
    // Each round blocks one of the two files the entry depends on and leaves the other free.
    for (bool uninstallerBlocked : {true, false}) {
        SCOPED_TRACE(uninstallerBlocked ? "no uninstaller" : "no record");
        Touches({"h6noent.scr"});
        Saver("h6noent");
        // A folder of that name: the file can't be written there.
        ts::MakeDir(InWindows(uninstallerBlocked ? UninstallerOf("h6noent") : RecordOf("h6noent")));
        Distribution dist;
        dist.ListLines({"12345h6noent", "1234567h6noent", "free"});
        dist.Archive("data", {Stored("h6noent.scr", "s")});
        EXPECT_EQ(silent(dist, Os::WinNT, "/S").exitCode, 3u);
        // The saver itself is installed all the same; 3 here reports the missing way to remove it.
        EXPECT_EQ(read("h6noent.scr"), "s");
        EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, UninstallKeyOf("h6noent"), "UninstallString"), "");
        EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kSharedCounts, InWindows("h6noent.scr")),
                  uninstallerBlocked ? "1" : "")
            << "a count is taken back when no record holds it";
    }
}

}  // namespace
