// wininit.ini and system.ini on Windows 95/98: the uninstaller and /ACTIVATE
// change the one line that is theirs and keep every other byte, and a file
// they can't read is never written.
#include "tests/setup/SetupFixture.h"

using namespace setuptest;

namespace {

std::string shortPath(const std::string& path) {
    char buffer[MAX_PATH] = {};
    DWORD n = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
    return n && n < sizeof buffer ? std::string(buffer, n) : path;
}

// A file of the Windows directory, put back byte for byte when the test ends.
class KeptFile {
public:
    explicit KeptFile(const std::string& name) : path_(InWindows(name)), had_(ts::FileExists(path_)) {
        if (had_) bytes_ = ts::ReadFile(path_);
    }
    ~KeptFile() {
        if (had_)
            ts::WriteFile(path_, bytes_);
        else
            DeleteFileA(path_.c_str());
    }
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_, bytes_;
    bool had_;
};

class SettingsFiles : public SetupTest {
protected:
    void TearDown() override {
        ts::SetWineVersion(UninstallerOf(kBase), "");
        SetupTest::TearDown();
    }
    void SetUp() override {
        Touches({"h6ini.scr", "h6ini.exe"});
        Saver(kBase);
        dist_.ListLines({"12345h6ini", "1234567h6ini", "free"});
        dist_.Archive("data", {Stored("h6ini.scr", "s"), Stored("h6ini.exe", "e")});
        SetProgramOs(UninstallerOf(kBase), Os::Win98);
    }
    UnseenRun install(const std::string& args) {
        SetSetupOs(Os::Win98);
        return RunUnseen(dist_.Path("setup.exe"), args, dist_.Dir());
    }
    static UnseenRun uninstall() { return RunUnseen(InWindows(UninstallerOf(kBase)), "/UNINSTALL /S", WindowsDir()); }
    static std::string removal() { return "NUL=" + shortPath(InWindows(UninstallerOf(kBase))) + "\r\n"; }

    static constexpr const char* kBase = "h6ini";
    Distribution dist_;
    KeptFile wininit_{"wininit.ini"}, system_{"system.ini"};
};

// Other programs' removals stay, and "[rename]" counts only as a header.
TEST_F(SettingsFiles, TheRemovalAtRestartGoesIntoTheRenameSection) {
    struct Case {
        const char* what;
        std::string before, after;  // "@" stands for our line
    };
    const Case cases[] = {
        {"no wininit.ini", "", "[rename]\r\n@"},
        {"others' removals", "[Rename]\r\nNUL=C:\\OTHER.EXE\r\n", "[Rename]\r\n@NUL=C:\\OTHER.EXE\r\n"},
        {"the name in a value", "[Settings]\r\nnote=[rename] is read at boot\r\n",
         "[Settings]\r\nnote=[rename] is read at boot\r\n[rename]\r\n@"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileA(wininit_.Path().c_str());
        if (!c.before.empty()) ts::WriteFile(wininit_.Path(), c.before);
        ASSERT_EQ(install("/S").exitCode, 0u);
        EXPECT_EQ(uninstall().exitCode, 0u);
        std::string expected = c.after;
        expected.replace(expected.find('@'), 1, removal());
        EXPECT_EQ(ts::ReadFile(wininit_.Path()), expected);
    }
}

// Held open by another program that lets no one read it: writing it anew
// would lose what it holds, so it stays as it is.
TEST_F(SettingsFiles, AWininitThatCannotBeReadIsNeverWritten) {
    const std::string before = "[rename]\r\nNUL=C:\\OTHER.EXE\r\n";
    ts::WriteFile(wininit_.Path(), before);
    ASSERT_EQ(install("/S").exitCode, 0u);
    HANDLE held =
        CreateFileA(wininit_.Path().c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    UnseenRun r = uninstall();
    CloseHandle(held);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(ts::ReadFile(wininit_.Path()), before);
    EXPECT_FALSE(exists("h6ini.scr"));
}

// The saver's one line in [boot]; spacing, blank lines, comments and the
// other sections stay byte for byte.
TEST_F(SettingsFiles, ActivateAndUninstallEditOnlyTheSaverLineOfSystemIni) {
    const std::string head = "[boot]\r\nshell = Explorer.exe\r\n\r\n; the saver\r\n";
    const std::string tail = "drivers=mmsystem.dll   power.drv\r\n\r\n[386Enh]\r\nwoafont = dosapp.fon\r\n";
    ts::WriteFile(system_.Path(), head + "SCRNSAVE.EXE = C:\\WINDOWS\\OLD.SCR\r\n" + tail);
    ASSERT_EQ(install("/S /ACTIVATE").exitCode, 0u);
    const std::string ours = "SCRNSAVE.EXE=" + shortPath(InWindows("h6ini.scr")) + "\r\n";
    EXPECT_EQ(ts::ReadFile(system_.Path()), head + ours + tail);
    EXPECT_EQ(uninstall().exitCode, 0u);
    EXPECT_EQ(ts::ReadFile(system_.Path()), head + tail);
}

// A saver that is not ours stays current, and the file as it was.
TEST_F(SettingsFiles, UninstallLeavesAnotherSaverInSystemIni) {
    const std::string text = "[boot]\r\nSCRNSAVE.EXE = C:\\WINDOWS\\OTHER.SCR\r\n\r\n[386Enh]\r\nkey = value\r\n";
    ts::WriteFile(system_.Path(), text);
    ASSERT_EQ(install("/S").exitCode, 0u);
    EXPECT_EQ(uninstall().exitCode, 0u);
    EXPECT_EQ(ts::ReadFile(system_.Path()), text);
}

}  // namespace
