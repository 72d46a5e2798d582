// Files that several installs put in the same place: counted as Windows
// installers count them (SharedDLLs), they stay until the last saver that
// installed them is removed, and a file someone else installed stays.
#include "tests/setup/SetupFixture.h"

using namespace setuptest;

namespace {

// A stored DWORD comes back as decimal text, so the tests compare with "2" and not with 2.
std::string countOf(const std::string& path) {
    return RegistryText(HKEY_LOCAL_MACHINE, kSharedCounts, path);
}

// The name of the value is the full path of the file and its data is the count. Writing it
// directly puts the registry in the state another installer would leave behind.
void setCount(const std::string& path, DWORD value) {
    RegSetKeyValueA(HKEY_LOCAL_MACHINE, kSharedCounts, path.c_str(), REG_DWORD, &value, sizeof value);
}

const char* osName(Os os) {
    return os == Os::Win98 ? "Windows 98" : "Windows NT";
}

class SharedFiles : public SetupTest {
protected:
    // The Windows version is set by program name, not by path, so it would outlast the test and
    // reach later runs of an uninstaller with the same name.
    void TearDown() override {
        for (const std::string& exe : programs_) ts::SetWineVersion(exe, "");
        SetupTest::TearDown();
    }
    UnseenRun installSilently(const std::string& distDir, Os os) {
        SetSetupOs(os);
        return RunUnseen(distDir + "\\setup.exe", "/S", distDir);
    }
    UnseenRun uninstallSilently(const std::string& base, Os os) {
        // Noted before the run, so that TearDown finds the name even when an assertion ends the
        // test early. A name noted twice, as the rounds below do, is just reset twice.
        programs_.push_back(UninstallerOf(base));
        SetProgramOs(UninstallerOf(base), os);
        return RunUnseen(InWindows(UninstallerOf(base)), "/UNINSTALL /S", WindowsDir());
    }

private:
    Strings programs_;
};

// A saver as users make one: mksaver packages its program and one folder,
// installed as h6shared below the Windows directory.
std::string package(const ts::TempDir& work, const std::string& name, const std::string& ntName,
                    const std::string& folder) {
    const std::string program = work / (name + ".exe"), out = work / ("dist-" + name);
    // Starts with MZ, the mark of a Windows executable, and goes on as plain text. The tests here
    // only have it packaged and installed; none of them starts it.
    ts::WriteFile(program, "MZ the program of " + name);
    // Each argument is quoted because names such as "H6 Shared A" hold spaces. In --dir the quotes
    // enclose the whole pair: the folder's installed name, then the folder it is taken from.
    const std::string args = "--name \"" + name + "\" --nt-name \"" + ntName + "\" --program \"" + program +
                             "\" --launcher \"" + Launcher + "\" --setup \"" + SetupExe + "\" --unzdll \"" + UnzDll +
                             "\" --dir \"h6shared=" + folder + "\" --out \"" + out + "\"";
    ts::Process mksaver = ts::Process::Start(Mksaver, args);
    // EXPECT and not ASSERT, because the fatal macros need a function that returns void. After a
    // failure the path is still returned, and the install that uses it fails in the test.
    EXPECT_TRUE(mksaver.Wait(60000));
    EXPECT_EQ(mksaver.ExitCode(), 0u) << args;
    return out;
}

// The two distributions are built once and then go through four rounds, one for each OS family and
// order of removal. Each round must end with nothing left, since the next one expects its counts
// to start from none.
TEST_F(SharedFiles, TwoPackagedSaversKeepTheirSharedFileUntilTheLastIsRemoved) {
    ts::TempDir work("h6shf");
    for (const char* saver : {"a", "b"}) {
        const std::string folder = work / saver;
        ts::MakeDir(folder);
        // The text differs by the saver's letter alone, so the content on disk tells which install
        // wrote last.
        ts::WriteFile(folder + "\\common.dat", std::string("the common file, as saver ") + saver + " brings it");
        ts::WriteFile(folder + "\\only-" + saver + ".txt", saver);
    }
    const std::string distA = package(work, "h6shA", "H6 Shared A", work / "a");
    const std::string distB = package(work, "h6shB", "H6 Shared B", work / "b");
    const std::string common = "h6shared\\common.dat";
    for (Os os : {Os::Win98, Os::WinNT})
        for (bool aFirst : {true, false}) {
            SCOPED_TRACE(std::string(osName(os)) + (aFirst ? ", A removed first" : ", B removed first"));
            // On NT a saver goes by its long name, and the names of its files, uninstaller and
            // record follow from that.
            const std::string baseA = os == Os::WinNT ? "H6 Shared A" : "h6shA";
            const std::string baseB = os == Os::WinNT ? "H6 Shared B" : "h6shB";
            Touches({"h6shared"});
            for (const std::string& base : {baseA, baseB}) {
                Touches({base + ".scr", base + ".exe"});
                Saver(base);
            }
            ASSERT_EQ(installSilently(distA, os).exitCode, 0u);
            ASSERT_EQ(installSilently(distB, os).exitCode, 0u);
            EXPECT_EQ(read(common), "the common file, as saver b brings it");
            EXPECT_EQ(countOf(InWindows(common)), "2");
            // A folder has a count of its own; the backslash at the end marks its value as that of
            // a folder.
            EXPECT_EQ(countOf(InWindows("h6shared\\")), "2");
            EXPECT_EQ(countOf(InWindows(baseA + ".scr")), "1");

            const std::string first = aFirst ? baseA : baseB, second = aFirst ? baseB : baseA;
            EXPECT_EQ(uninstallSilently(first, os).exitCode, 0u);
            // Also holds when B goes first: the uninstall lowers the count from 2 to 1 and doesn't
            // bring back A's version.
            EXPECT_EQ(read(common), "the common file, as saver b brings it");
            EXPECT_FALSE(exists(aFirst ? "h6shared\\only-a.txt" : "h6shared\\only-b.txt"));
            EXPECT_TRUE(exists(aFirst ? "h6shared\\only-b.txt" : "h6shared\\only-a.txt"));
            EXPECT_FALSE(exists(first + ".scr"));
            EXPECT_TRUE(exists(second + ".scr"));
            EXPECT_EQ(countOf(InWindows(common)), "1");
            EXPECT_EQ(countOf(InWindows("h6shared\\")), "1");

            EXPECT_EQ(uninstallSilently(second, os).exitCode, 0u);
            // When B was removed first, the bytes on disk are not the ones A's install wrote,
            // though equally long. The last count still takes the file along.
            EXPECT_FALSE(exists(common));
            EXPECT_FALSE(ts::DirExists(InWindows("h6shared"))) << "the shared folder is left empty";
            EXPECT_EQ(countOf(InWindows(common)), "");
            EXPECT_EQ(countOf(InWindows("h6shared\\")), "");
            EXPECT_EQ(countOf(InWindows(second + ".scr")), "");
        }
}

// A file that was there with no count belongs to someone who kept none, and
// one counted by another installer keeps that installer's count: both stay.
TEST_F(SharedFiles, FilesOthersInstalledStayWithTheirCounts) {
    for (Os os : {Os::Win98, Os::WinNT}) {
        SCOPED_TRACE(osName(os));
        Touches({"h6cnt.scr", "h6cnt_dir"});
        Saver("h6cnt");
        ts::MakeDir(InWindows("h6cnt_dir"));
        // No count is set for this file, while the next one gets a count of 3; the two cases
        // differ in nothing else.
        ts::WriteFile(InWindows("h6cnt_dir\\before.dat"), "there before");
        ts::WriteFile(InWindows("h6cnt_dir\\counted.dat"), "another installer's");
        setCount(InWindows("h6cnt_dir\\counted.dat"), 3);
        Distribution dist;
        dist.ListLines({"12345h6cnt", "1234567h6cnt", "free", "h6cnt_dir", "end"});
        dist.Archive("data", {Stored("h6cnt.scr", "s")});
        dist.Archive("h6cnt_dir",
                     {Stored("before.dat", "ours"), Stored("counted.dat", "ours"), Stored("new.dat", "n")});
        SetSetupOs(os);
        ASSERT_EQ(RunUnseen(dist.Path("setup.exe"), "/S", dist.Dir()).exitCode, 0u);
        // 2 is one for the unknown owner and one for this install. The counted file goes from 3 to
        // 4, and the new one starts at 1.
        EXPECT_EQ(countOf(InWindows("h6cnt_dir\\before.dat")), "2");
        EXPECT_EQ(countOf(InWindows("h6cnt_dir\\counted.dat")), "4");
        EXPECT_EQ(countOf(InWindows("h6cnt_dir\\new.dat")), "1");
        EXPECT_EQ(countOf(InWindows("h6cnt_dir\\")), "") << "a folder that was there uncounted is not ours";

        EXPECT_EQ(uninstallSilently("h6cnt", os).exitCode, 0u);
        // The install did overwrite both files. The uninstall only gives its counts back and
        // doesn't restore the earlier content.
        EXPECT_EQ(read("h6cnt_dir\\before.dat"), "ours");
        EXPECT_EQ(read("h6cnt_dir\\counted.dat"), "ours");
        EXPECT_FALSE(exists("h6cnt_dir\\new.dat"));
        EXPECT_FALSE(exists("h6cnt.scr"));
        // The unknown owner's share stays behind, so a file that came without a count keeps a
        // count of 1 after the uninstall.
        EXPECT_EQ(countOf(InWindows("h6cnt_dir\\before.dat")), "1");
        EXPECT_EQ(countOf(InWindows("h6cnt_dir\\counted.dat")), "3");
        EXPECT_EQ(countOf(InWindows("h6cnt_dir\\new.dat")), "");
        EXPECT_TRUE(ts::DirExists(InWindows("h6cnt_dir")));
    }
}

}  // namespace
