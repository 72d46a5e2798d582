// The real setup.exe under Wine: distributions built in a temporary folder,
// the program driven through its window, the results read from C:\windows.
#include "tests/setup/SetupFixture.h"

using namespace setuptest;

namespace {

// Three lines as setup.lst holds them. The saver's name starts after five characters of the first
// line, the NT name after seven of the second: "12345Aquarium" gives "Aquarium", "1234567Aquarium
// Deluxe" gives "Aquarium Deluxe". The third line is not used for a name.
const Strings kAquarium = {"12345Aquarium", "1234567Aquarium Deluxe", "free text"};

// Runs the same list on both platforms. Only the name of what gets installed differs; the caption
// and the first half of the welcome text keep the list name on NT too. The fixed client size and
// button places hold the window to its design, so a change of layout has to be made here as well.
TEST_F(SetupTest, WelcomeNamesTheSaverAndTheWindowKeepsItsDesign) {
    struct Case {
        Os os;
        const char* installs;
    };
    const Case cases[] = {{Os::Win98, "Aquarium"}, {Os::WinNT, "Aquarium Deluxe"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installs);
        Distribution dist;
        dist.ListLines(kAquarium);
        // Set before SetupRun starts the program, as the welcome text it shows already depends on
        // the platform.
        SetSetupOs(c.os);
        SetupRun setup(dist);
        open(setup);
        EXPECT_EQ(setup.Caption(), "Aquarium Setup");
        EXPECT_EQ(setup.Welcome(), std::string("Welcome to the Aquarium setup program. This program will install ") +
                                       c.installs + " on your computer.");
        RECT client = ts::ClientRect(setup.Window());
        EXPECT_EQ(client.right, 296);
        EXPECT_EQ(client.bottom, 175);
        LONG style = GetWindowLongA(setup.Window(), GWL_STYLE);
        EXPECT_TRUE(style & WS_MINIMIZEBOX);
        EXPECT_FALSE(style & WS_MAXIMIZEBOX);
        EXPECT_FALSE(style & WS_THICKFRAME);
        POINT install = setup.Place(setup.Button("Install")), quit = setup.Place(setup.Button("Quit"));
        EXPECT_EQ(install.x, 200);
        EXPECT_EQ(install.y, 144);
        EXPECT_EQ(quit.x, 104);
        EXPECT_EQ(quit.y, 144);
        EXPECT_FALSE(ts::Visible(setup.Bar()));
        EXPECT_TRUE(setup.Quit());
        // Exit code 4 stands for leaving before an install. Other tests here expect 0 after a
        // complete install, 1 after a list error, 2 when the unzip library is missing and 3 when
        // some files were not installed.
        EXPECT_EQ(setup.Process().ExitCode(), 4u) << "quit before installing";
    }
}

// Neither Windows 95/98 nor NT: the NT line is not read and nothing renamed.
TEST_F(SetupTest, OtherPlatformBehavesAsWindows98) {
    // Names the files of both possible sets, though only the h6w31 ones should appear: a wrong
    // rename would create the "H6 NT" ones.
    Touches({"h6w31.scr", "h6w31.exe", "H6 NT.scr", "H6 NT.exe"});
    Saver("h6w31");
    Distribution dist;
    // The second line holds a usable NT name on purpose. If it were read, the welcome text would
    // say "install H6 NT" and the files would change their names.
    dist.ListLines({"12345h6w31", "1234567H6 NT", "free"});
    dist.Archive("data", {Stored("h6w31.scr", "s"), Stored("h6w31.exe", "e")});
    SetSetupOs(Os::Win31);
    SetupRun setup(dist);
    open(setup);
    EXPECT_EQ(setup.Welcome(), "Welcome to the h6w31 setup program. This program will install h6w31 on your computer.");
    EXPECT_TRUE(install(setup).empty());
    EXPECT_TRUE(setup.Quit());
    EXPECT_EQ(read("h6w31.scr"), "s");
    EXPECT_EQ(read("h6w31.exe"), "e");
    EXPECT_FALSE(exists("H6 NT.scr"));
}

// CreateProcess(app, NULL) gives the program's path unquoted, blanks and
// all: the switches after it are read as they are.
TEST_F(SetupTest, RunsFromAnUnquotedPathWithBlanks) {
    Touches({"h6blank.scr"});
    Saver("h6blank");
    Distribution dist;
    dist.ListLines({"12345h6blank", "1234567h6blank"});
    dist.Archive("data", {Stored("h6blank.scr", "blank")});
    // The folder name has blanks and a part that looks like a switch. A program that cut its
    // command line at the first blank would take "dir", "-S" and "x" for arguments.
    const std::string folder = dist.Path("dist dir -S x");
    ts::MakeDir(folder);
    // The whole distribution moves along, because the program looks for its library, list and
    // archive in the folder it was started from.
    for (const char* name : {"setup.exe", "UNZDLL.DLL", "setup.lst", "_data.dat"})
        ts::CopyFile(dist.Path(name), folder + "\\" + name);
    SetSetupOs(Os::WinNT);
    const std::string exe = folder + "\\setup.exe";
    // The path is given once with and once without ".exe", since a command line may leave the
    // extension out. Both must lead to the same /S switch, which installs without a click: nothing
    // here presses a button before the process ends.
    for (const std::string& line : {exe + " /S", folder + "\\setup /S"}) {
        SCOPED_TRACE(line);
        // Removes the result of the round before, so that the file read below can only come from
        // this run.
        DeleteFileA(InWindows("h6blank.scr").c_str());
        ts::Process p = ts::Process::StartRaw(exe, line, folder);
        ASSERT_TRUE(p.Wait(60000));
        EXPECT_EQ(p.ExitCode(), 0u);
        EXPECT_EQ(read("h6blank.scr"), "blank");
    }
}

// Started at a drive root: the list and archives are found there.
TEST_F(SetupTest, RunsFromADriveRoot) {
    // These paths count from the Windows directory, so "..\\setup.lst" is the list in the drive
    // root, one level up.
    Touches({"..\\setup.lst", "..\\setup.exe", "..\\UNZDLL.DLL", "..\\_data.dat", "h6root.scr"});
    Saver("h6root");
    // The first three characters of "C:\\windows" are "C:\\". The root thus ends in a backslash
    // already, and the names below are added without another one. The assertion stops the test
    // before it writes anywhere if the directory has no drive letter in front.
    const std::string root = WindowsDir().substr(0, 3);
    ASSERT_EQ(root.substr(1), ":\\");
    ts::CopyFile(SetupExe, root + "setup.exe");
    ts::CopyFile(UnzDll, root + "UNZDLL.DLL");
    // One line is enough for Windows 98: it gives the name, and there are no directory lines to
    // unpack.
    ts::WriteFile(root + "setup.lst", "12345h6root\r\n");
    ts::WriteFile(root + "_data.dat", ZipBytes({Stored("h6root.scr", "root")}));
    SetSetupOs(Os::Win98);
    SetupRun setup(root + "setup.exe", root);
    open(setup);
    EXPECT_EQ(setup.Caption(), "h6root Setup");
    EXPECT_TRUE(install(setup).empty());
    EXPECT_TRUE(setup.Quit());
    EXPECT_EQ(read("h6root.scr"), "root");
}

// A line of exactly five characters leaves nothing after the skipped part. That is no error: the
// program goes on with an empty name, and the blanks around the name in the texts stay, hence the
// two blanks in a row in the welcome text.
TEST_F(SetupTest, FiveCharacterNameLineGivesAnEmptyName) {
    Distribution dist;
    dist.ListLines({"12345"});
    SetSetupOs(Os::Win98);
    SetupRun setup(dist);
    open(setup);
    EXPECT_EQ(setup.Caption(), " Setup");
    EXPECT_EQ(setup.Welcome(), "Welcome to the  setup program. This program will install  on your computer.");
    // The close box ends the program as "Quit" does, before anything is installed.
    setup.CloseWindow();
    ASSERT_TRUE(setup.Process().Wait(15000));
    EXPECT_EQ(setup.Process().ExitCode(), 4u);
}

// Line splitting, seen through the names and through which directory lines
// the install unpacks.
TEST_F(SetupTest, ListLinesSplitOnAnyBreakAndEndAtNul) {
    // One form of setup.lst and what must follow from it. The unpacked and notUnpacked folders
    // show where the program sees line ends: directory lines start at the fourth line, and the
    // last line of the list is never one of them.
    struct Case {
        const char* what;
        std::string list;
        Os os;
        const char* name;
        const char* installs;
        Strings unpacked, notUnpacked;
    };
    // Built by length, because a "\0" inside a literal would end the text when it is turned into a
    // std::string, and the rest of the list would be lost.
    const std::string nul(1, '\0');
    // The rows turn on which line is the last. "h6lineA\r\n\r\n" ends with an empty line, so
    // h6lineA is not the last and is unpacked; with a single break at the end h6lineA is itself
    // the last and is left out. An empty line in the middle still counts, which keeps h6lineA in
    // fourth place. A NUL ends the list: "12345Oce" is all that is left of that row.
    const Case cases[] = {
        {"CR only",
         "12345Ocean\r1234567Deep Ocean\rfree\rh6lineA\rend\r",
         Os::WinNT,
         "Ocean",
         "Deep Ocean",
         {"h6lineA"},
         {}},
        {"LF only",
         "12345Ocean\n1234567Deep Ocean\nfree\nh6lineA\nh6lineB\nend",
         Os::WinNT,
         "Ocean",
         "Deep Ocean",
         {"h6lineA", "h6lineB"},
         {}},
        {"mixed", "12345Ocean\r\n1234567Deep\rfree\nh6lineA\r\nend\n", Os::WinNT, "Ocean", "Deep", {"h6lineA"}, {}},
        {"empty middle line",
         "12345Ocean\r\n1234567Deep\r\n\r\nh6lineA\r\nend\r\n",
         Os::WinNT,
         "Ocean",
         "Deep",
         {"h6lineA"},
         {}},
        {"ends with an empty line",
         "12345Ocean\r\nnt\r\nfree\r\nh6lineA\r\n\r\n",
         Os::Win98,
         "Ocean",
         "Ocean",
         {"h6lineA"},
         {}},
        {"final break adds no line",
         "12345Ocean\r\nnt\r\nfree\r\nh6lineA\r\n",
         Os::Win98,
         "Ocean",
         "Ocean",
         {},
         {"h6lineA"}},
        {"text after NUL",
         "12345Oce" + nul + "an\r\nnt\r\nfree\r\nh6lineA\r\n",
         Os::Win98,
         "Oce",
         "Oce",
         {},
         {"h6lineA"}},
        {"lines after NUL",
         "12345Ocean\r\nnt\r\nfree\r\nh6lineA\r\nend" + nul + "\r\nh6lineB\r\nend\r\n",
         Os::Win98,
         "Ocean",
         "Ocean",
         {"h6lineA"},
         {"h6lineB"}},
        {"one line on 98", "12345Ocean", Os::Win98, "Ocean", "Ocean", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Touches({"h6lineA", "h6lineB"});
        for (const char* base : {"Ocean", "Deep Ocean", "Deep", "Oce"}) Saver(base);
        Distribution dist;
        dist.List(c.list);
        // An empty but readable archive. Without _data.dat the install would report it as missing,
        // and the check for no boxes would fail.
        dist.Archive("data", {});
        // Each archive holds its own line's name, so the text read back shows that the right
        // archive went into the right folder.
        for (const char* line : {"h6lineA", "h6lineB"}) dist.Archive(line, {Stored("h6line.txt", line)});
        SetSetupOs(c.os);
        SetupRun setup(dist);
        open(setup);
        EXPECT_EQ(setup.Caption(), std::string(c.name) + " Setup");
        EXPECT_EQ(setup.Welcome(), std::string("Welcome to the ") + c.name +
                                       " setup program. This program will install " + c.installs +
                                       " on your computer.");
        EXPECT_TRUE(install(setup).empty());
        EXPECT_TRUE(setup.Quit());
        for (const std::string& d : c.unpacked) EXPECT_EQ(read(d + "\\h6line.txt"), d);
        for (const std::string& d : c.notUnpacked) EXPECT_FALSE(ts::DirExists(InWindows(d))) << d;
    }
}

// No list is written. The message comes before the main window exists, and the process ends by
// itself with code 1 once the box is answered.
TEST_F(SetupTest, MissingListIsReportedAndTheProgramEndsUnseen) {
    Distribution dist;
    SetupRun setup(dist);
    ts::MessageBoxInfo box;
    ASSERT_TRUE(ts::WaitForMessageBox(setup.Pid(), 15000, &box));
    EXPECT_EQ(box.caption, "Error!");
    EXPECT_EQ(box.Text(), "Installer setup file not found.");
    EXPECT_EQ(box.buttons, Strings{"OK"});
    EXPECT_FALSE(box.hasIcon);
    // Looked for while the box is still open, as the process and its windows are gone soon after
    // "OK".
    for (HWND h : ts::TopLevelWindows(setup.Pid(), true)) EXPECT_NE(ts::ClassName(h), "TfrmMain");
    ts::PressButton(box.handle, "OK");
    ASSERT_TRUE(setup.Process().Wait(15000)) << "the program did not end";
    EXPECT_EQ(setup.Process().ExitCode(), 1u);
}

// A list without the lines the program reads, or one that can't be opened:
// the class library's error, then the window with what was set before it.
TEST_F(SetupTest, ListErrorsShowTheLibraryErrorThenTheWindow) {
    // A list that makes the start fail, and a piece of the message that must come up. Only a piece
    // is compared, as the full wording is the library's own.
    struct Case {
        const char* what;
        std::string list;
        Os os;
        bool locked;
        const char* says;
    };
    // NT needs a second line where Windows 98 does not: the list "12345Ocean" alone starts without
    // an error on 98 and gives an index error on NT.
    const Case cases[] = {
        {"empty list", "", Os::Win98, false, "index"},
        {"one line on NT", "12345Ocean\r\n", Os::WinNT, false, "index"},
        {"list held open by another program", "12345Ocean\r\n", Os::Win98, true, "setup.lst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Distribution dist;
        dist.List(c.list);
        // Share mode 0 refuses other opens while the handle lives, so the list exists but the
        // program can't read it.
        HANDLE lock = c.locked ? CreateFileA(dist.Path("setup.lst").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                             OPEN_EXISTING, 0, nullptr)
                               : INVALID_HANDLE_VALUE;
        SetSetupOs(c.os);
        SetupRun setup(dist);
        ts::MessageBoxInfo box;
        ASSERT_TRUE(ts::WaitForMessageBox(setup.Pid(), 15000, &box));
        // Let go only after the box is up. Closed earlier, the program could still open the list
        // and no error would come.
        if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
        EXPECT_NE(box.Text().find(c.says), std::string::npos) << box.Text();
        EXPECT_EQ(box.caption, "setup");  // the application title
        EXPECT_TRUE(box.hasIcon);
        ts::PressButton(box.handle, "OK");
        ASSERT_NE(setup.WaitForWindow(), nullptr);
        // The texts from the window's design are still there. This holds for the one-line list on
        // NT as well, where the first line could be read: the caption is not set before the second
        // line has been read too.
        EXPECT_EQ(setup.Caption(), "frmMain");
        EXPECT_EQ(setup.Welcome(), "lbWelcome");
        EXPECT_TRUE(setup.Quit());
        EXPECT_EQ(setup.Process().ExitCode(), 1u);
    }
}

// Without the library the program still starts and can still count the entries, but each attempt
// to unpack one fails with its own box. As nothing gets installed, no uninstaller, record or
// registry entry may be left.
TEST_F(SetupTest, MissingUnzipLibraryIsReportedAtStartAndPerEntry) {
    // Windows also searches its system folder for a library. A copy there would be loaded and the
    // test would prove nothing.
    ASSERT_FALSE(ts::FileExists(InWindows("system32\\UNZDLL.DLL")));
    Touches({"h6lib.scr", "h6lib.exe", "h6libdir"});
    Saver("h6lib");
    // The argument false leaves UNZDLL.DLL out of the distribution.
    Distribution dist(false);
    dist.ListLines({"12345h6lib", "nt", "free", "h6libdir", "end"});
    dist.Archive("data", {Stored("h6lib.scr", "s"), Stored("h6lib.exe", "e")});
    dist.Archive("h6libdir", {Stored("a.txt", "a"), Stored("b.txt", "b"), Stored("c.txt", "c")});
    SetSetupOs(Os::Win98);
    SetupRun setup(dist);
    ts::MessageBoxInfo box;
    ASSERT_TRUE(ts::WaitForMessageBox(setup.Pid(), 15000, &box));
    EXPECT_EQ(box.Text(), kNotFound);
    ts::PressButton(box.handle, "OK");
    ASSERT_NE(setup.WaitForWindow(), nullptr);
    EXPECT_EQ(setup.Caption(), "h6lib Setup");
    Strings boxes = install(setup);
    // One box for each entry: two in the data archive and three in h6libdir. The summary follows
    // as the sixth box. The box at the start was answered above and is not among them.
    Strings expected(5, kNotFound);
    expected.push_back(
        "5 of 5 files were not installed.\nh6lib.scr\nh6lib.exe\nh6libdir\\a.txt\nh6libdir\\b.txt\n"
        "h6libdir\\c.txt");
    EXPECT_EQ(boxes, expected);
    // The bar's maximum is the number of entries plus one, here 5 + 1, and it is reached in a
    // failed install too.
    EXPECT_EQ(barMax(setup), 6);
    EXPECT_TRUE(setup.Quit());
    EXPECT_EQ(setup.Process().ExitCode(), 2u);
    EXPECT_FALSE(exists("h6lib.scr"));
    EXPECT_FALSE(exists("h6libdir\\a.txt"));
    // Nothing installed: nothing to remove, and the folder made for it goes.
    EXPECT_FALSE(exists(UninstallerOf("h6lib")));
    EXPECT_FALSE(exists(RecordOf("h6lib")));
    EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, UninstallKeyOf("h6lib"), "DisplayName"), "");
    EXPECT_FALSE(ts::DirExists(InWindows("h6libdir")));
}

// The plain case with nothing to report: files of the data archive go into the Windows directory,
// those of each directory line into the folder it names, including one below another. The run must
// show no box and end with 0.
TEST_F(SetupTest, FullInstallUnpacksEveryArchiveAndFinishEndsTheProgram) {
    Touches({"h6full.scr", "h6full.exe", "h6full.bmp", "h6fullc.exe", "h6full.txt", "h6fulldir", "h6fullsec"});
    Saver("h6full");
    const std::string bmp = ts::BitmapBytes(4, 3, RGB(0, 0, 255));
    Distribution dist;
    // The closing "end" is needed: the last line is not taken as a directory line, so without it
    // h6fullsec would not be unpacked.
    dist.ListLines({"12345h6full", "1234567H6 Full NT", "free", "h6fulldir", "h6fulldir\\deeper", "h6fullsec", "end"});
    dist.Archive("data", {Stored("h6full.scr", "launcher"), zipwrite::file("h6full.exe", std::string(5000, 'x')),
                          Stored("h6full.bmp", bmp), Stored("h6fullc.exe", "conf"), Stored("h6full.txt", "t")});
    dist.Archive("h6fulldir", {zipwrite::file("one.txt", "first folder"), Stored("two.txt", "2")});
    dist.Archive("h6fulldir\\deeper", {Stored("three.txt", "3")});
    dist.Archive("h6fullsec", {Stored("four.txt", "4")});
    int max = 0;
    // Starts with a value the program does not return in these tests, so a code that was never
    // filled in can't pass for success.
    DWORD exitCode = 99;
    EXPECT_TRUE(run(dist, Os::Win98, &max, &exitCode).empty());
    // Five entries in data, two in h6fulldir, one in deeper and one in h6fullsec make nine, plus
    // one.
    EXPECT_EQ(max, 10);
    EXPECT_EQ(exitCode, 0u);
    // On Windows 98 nothing is renamed.
    EXPECT_EQ(read("h6full.scr"), "launcher");
    EXPECT_EQ(read("h6full.exe"), std::string(5000, 'x'));
    EXPECT_EQ(read("h6full.bmp"), bmp);
    EXPECT_EQ(read("h6fullc.exe"), "conf");
    EXPECT_EQ(read("h6full.txt"), "t");
    EXPECT_FALSE(exists("H6 Full NT.scr"));
    EXPECT_EQ(read("h6fulldir\\one.txt"), "first folder");
    EXPECT_EQ(read("h6fulldir\\two.txt"), "2");
    EXPECT_EQ(read("h6fulldir\\deeper\\three.txt"), "3");
    EXPECT_EQ(read("h6fullsec\\four.txt"), "4");
}

// Which members of the set get the NT name.
TEST_F(SetupTest, NtRenamingGivesTheSetItsSecondName) {
    // One set of files in the data archive and the names they must have after an install on NT. An
    // ending in kept was unpacked but not renamed.
    struct Case {
        const char* what;
        Strings members;  // endings present in _data.dat
        Strings renamed;  // endings found under the NT name afterwards
        Strings kept;     // endings still under the list name
        const char* ntLine;
    };
    // The launcher and the saver are renamed with one further member: the bitmap, or the
    // configurator where there is no bitmap. With both present "c.exe" keeps its list name. A
    // refused NT name stops the renaming of the whole set, and the install still succeeds.
    // IsBareName accepts an empty string, so the empty name is a case of its own.
    const Case cases[] = {
        {"bitmap", {".scr", ".exe", ".bmp"}, {".scr", ".exe", ".bmp"}, {}, "1234567H6 Deluxe"},
        {"configurator", {".scr", ".exe", "c.exe"}, {".scr", ".exe", "c.exe"}, {}, "1234567H6 Deluxe"},
        {"both", {".scr", ".exe", ".bmp", "c.exe"}, {".scr", ".exe", ".bmp"}, {"c.exe"}, "1234567H6 Deluxe"},
        {"neither", {".scr", ".exe"}, {".scr", ".exe"}, {}, "1234567H6 Deluxe"},
        // An NT name that is empty or would leave the folder: no renaming.
        {"empty NT name", {".scr", ".exe", ".bmp"}, {}, {".scr", ".exe", ".bmp"}, "1234567"},
        {"NT name with a path", {".scr", ".exe", ".bmp"}, {}, {".scr", ".exe", ".bmp"}, "1234567..\\H6 Deluxe"},
        // Characters Windows forbids in file names, or a trailing dot.
        {"NT name with a quote", {".scr", ".exe", ".bmp"}, {}, {".scr", ".exe", ".bmp"}, "1234567H6 Deluxe\" -X"},
        {"NT name with a trailing dot", {".scr", ".exe"}, {}, {".scr", ".exe"}, "1234567H6 Deluxe."},
    };
    const std::string listName = "h6nt", ntName = "H6 Deluxe";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Strings all;
        // Besides both proper names, this covers what a wrong rename would leave behind: ".scr"
        // from an empty NT name, and "..\\H6 Deluxe.scr" from one with a path.
        for (const char* end : {".scr", ".exe", ".bmp", "c.exe"}) {
            all.push_back(listName + end);
            all.push_back(ntName + end);
            all.push_back(end);
            all.push_back("..\\" + ntName + end);
        }
        Touches(all);
        Saver(listName);
        Saver(ntName);
        Distribution dist;
        dist.ListLines({"12345" + listName, c.ntLine, "free"});
        Entries entries;
        // The content carries the ending, so two members swapped by the renaming would be noticed.
        for (const std::string& end : c.members) entries.push_back(Stored(listName + end, "content" + end));
        dist.Archive("data", entries);
        EXPECT_TRUE(run(dist, Os::WinNT).empty());
        for (const std::string& end : c.renamed) {
            EXPECT_EQ(read(ntName + end), "content" + end) << end;
            // The file has to be moved, not copied.
            EXPECT_FALSE(exists(listName + end)) << end;
        }
        for (const std::string& end : c.kept) {
            EXPECT_EQ(read(listName + end), "content" + end) << end;
            EXPECT_FALSE(exists(ntName + end)) << end;
            EXPECT_FALSE(exists(end)) << end;
        }
        EXPECT_FALSE(ts::FileExists(WindowsDir().substr(0, WindowsDir().rfind('\\')) + "\\H6 Deluxe.scr"));
        // The list of installed programs starts the uninstaller by the name the set has.
        const std::string base = c.renamed.empty() ? listName : ntName;
        // The path must stand in quotes because "H6 Deluxe" has a blank. The entry follows the
        // name the files really have, so in the rows with a refused name it is found under the
        // list name.
        EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, UninstallKeyOf(base), "UninstallString"),
                  "\"" + InWindows(UninstallerOf(base)) + "\" /UNINSTALL");
    }
}

// A second install on NT replaces the first one's NT-named set.
TEST_F(SetupTest, SecondNtInstallReplacesTheEarlierSet) {
    Touches({"h6again.scr", "h6again.exe", "h6againc.exe", "H6 Again.scr", "H6 Again.exe", "H6 Againc.exe"});
    Saver("H6 Again");
    Distribution dist;
    dist.ListLines({"12345h6again", "1234567H6 Again", "free"});
    dist.Archive("data", {Stored("h6again.scr", "one"), Stored("h6again.exe", "one"), Stored("h6againc.exe", "one")});
    EXPECT_TRUE(run(dist, Os::WinNT).empty());
    // Writes the archive again in the same distribution, so the second run differs from the first
    // in content only.
    dist.Archive("data", {Stored("h6again.scr", "two"), Stored("h6again.exe", "two"), Stored("h6againc.exe", "two")});
    DWORD exitCode = 99;
    EXPECT_TRUE(run(dist, Os::WinNT, nullptr, &exitCode).empty());
    EXPECT_EQ(exitCode, 0u);
    // The set has no bitmap, so "c.exe" is renamed as well. Windows does not rename a file to a
    // name already taken unless told to replace it, so each earlier member has to give way.
    for (const char* end : {".scr", ".exe", "c.exe"}) {
        EXPECT_EQ(read(std::string("H6 Again") + end), "two") << end;
        EXPECT_FALSE(exists(std::string("h6again") + end)) << end;
    }
}

// A member of the earlier set in use can't be replaced: the new file keeps
// its list name and counts as not installed.
TEST_F(SetupTest, SecondNtInstallReportsAMemberInUse) {
    Touches({"h6busy.scr", "h6busy.exe", "H6 Busy.scr", "H6 Busy.exe"});
    Saver("H6 Busy");
    Distribution dist;
    dist.ListLines({"12345h6busy", "1234567H6 Busy", "free"});
    dist.Archive("data", {Stored("h6busy.scr", "one"), Stored("h6busy.exe", "one")});
    EXPECT_TRUE(run(dist, Os::WinNT).empty());
    dist.Archive("data", {Stored("h6busy.scr", "two"), Stored("h6busy.exe", "two")});
    // Share mode 0 also keeps the file from being deleted or renamed, and the handle must stay
    // open until the run is over.
    HANDLE busy = CreateFileA(InWindows("H6 Busy.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(busy, INVALID_HANDLE_VALUE);
    DWORD exitCode = 99;
    Strings boxes = run(dist, Os::WinNT, nullptr, &exitCode);
    CloseHandle(busy);
    // Both entries were unpacked, yet one counts as not installed because its rename failed. It is
    // reported by the NT name, the one it should have got.
    EXPECT_EQ(boxes, Strings{"1 of 2 files were not installed.\nH6 Busy.exe"});
    EXPECT_EQ(exitCode, 3u);
    EXPECT_EQ(read("H6 Busy.scr"), "two");
    EXPECT_EQ(read("H6 Busy.exe"), "one");
    EXPECT_EQ(read("h6busy.exe"), "two");
}

TEST_F(SetupTest, DirectoryLinesChooseTheTargetFolder) {
    // A directory line, the archive that goes with it and the state it must leave. Boxes and exit
    // code belong together: a row without boxes expects 0, the others 3.
    struct Case {
        const char* what;
        std::string line;
        const char* entry;  // the one file of the line's archive, if it has one
        Strings files;      // below the Windows directory, afterwards
        Strings boxes;      // what the install reports
        Strings absent;     // below the Windows directory, afterwards
    };
    const std::string cannot = "Cannot create the folder " + WindowsDir() + "\\";
    // The "data" row has no entry because its archive is the data archive itself, which is then
    // unpacked twice: into the Windows directory and into the folder "data". In the row outside
    // the Windows folder the archive can't be found either, so it counts as one file, reported as
    // "_", the line and ".dat": one of two with h6dirs.scr.
    const Case cases[] = {
        {"data", "data", nullptr, {"h6dirs.scr", "data\\h6dirs.scr"}, {}, {}},
        {"empty line", "", "h6dirs_empty.txt", {"h6dirs.scr", "h6dirs_empty.txt"}, {}, {}},
        {"existing folder", "h6dirs_exist", "new.txt", {"h6dirs_exist\\old.txt", "h6dirs_exist\\new.txt"}, {}, {}},
        {"missing parent", "h6dirs_a\\b", "deep.txt", {"h6dirs_a\\b\\deep.txt"}, {}, {"deep.txt"}},
        // Steps that stay where they are: the folder itself.
        {"a dot", ".", "h6dirs_dot.txt", {"h6dirs_dot.txt"}, {}, {}},
        {"a folder and a dot", "h6dirs_dl\\.", "in.txt", {"h6dirs_dl\\in.txt"}, {}, {}},
        {"one blank", " ", "h6dirs_blank.txt", {"h6dirs_blank.txt"}, {}, {}},
        {"a file of that name",
         "h6dirs_file",
         "h6dirs_x.txt",
         {"h6dirs_file"},
         {cannot + "h6dirs_file. Its files are not installed.",
          "1 of 2 files were not installed.\nh6dirs_file\\h6dirs_x.txt"},
         {"h6dirs_x.txt"}},
        // (No archive: a name with ".." in it can't be made in the distribution.)
        {"outside the Windows folder",
         "..\\h6dirs_out",
         nullptr,
         {"h6dirs.scr"},
         {cannot + "..\\h6dirs_out. Its files are not installed.",
          "1 of 2 files were not installed.\n_..\\h6dirs_out.dat"},
         {"..\\h6dirs_out"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Touches({"h6dirs.scr", "data", "h6dirs_empty.txt", "h6dirs_exist", "h6dirs_a", "deep.txt", "h6dirs_file",
                 "h6dirs_x.txt", "..\\h6dirs_out", "h6dirs_dot.txt", "h6dirs_dl", "h6dirs_blank.txt"});
        Saver("h6dirs");
        // Sets the stage for two rows: a folder whose old file must survive, and a file standing
        // where a folder is wanted, which must not be replaced by one.
        ts::MakeDir(InWindows("h6dirs_exist"));
        ts::WriteFile(InWindows("h6dirs_exist\\old.txt"), "old");
        ts::WriteFile(InWindows("h6dirs_file"), "a file");
        Distribution dist;
        dist.ListLines({"12345h6dirs", "nt", "free", c.line, "end"});
        dist.Archive("data", {Stored("h6dirs.scr", "s")});
        if (c.entry) dist.Archive(c.line, {Stored(c.entry, c.line)});
        DWORD exitCode = 99;
        Strings boxes = run(dist, Os::Win98, nullptr, &exitCode);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(exitCode, c.boxes.empty() ? 0u : 3u);
        for (const std::string& f : c.files) EXPECT_TRUE(exists(f)) << f;
        for (const std::string& f : c.absent) {
            EXPECT_FALSE(exists(f)) << f;
            EXPECT_FALSE(ts::DirExists(InWindows(f))) << f;
        }
    }
}

// Every entry counted that is not installed, and every archive of the list
// that can't be read, is reported once at the end; the rest is installed.
TEST_F(SetupTest, FailuresAreCountedAndReportedAtTheEnd) {
    Touches({"h6fail.scr", "h6fail_busy.txt", "h6fail_bad", "h6fail_good", "h6fail_none", "h6fail_tgt"});
    Saver("h6fail");
    zipwrite::Entry badCrc = Stored("crc.txt", "the stored CRC does not match");
    // Replaces the sum with one that does not fit the content, so the entry can be listed but
    // fails when it is unpacked.
    badCrc.crc = 0x12345678;
    Distribution dist;
    dist.ListLines({"12345h6fail", "nt", "free", "h6fail_bad", "h6fail_good", "h6fail_none", "h6fail_tgt", "end"});
    dist.Archive("data", {Stored("h6fail.scr", "s"), badCrc, Stored("h6fail_busy.txt", "new")});
    // A file in use can't be replaced.
    ts::WriteFile(InWindows("h6fail_busy.txt"), "old");
    HANDLE busy =
        CreateFileA(InWindows("h6fail_busy.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(busy, INVALID_HANDLE_VALUE);
    dist.File("_h6fail_bad.dat", "PK\x05\x06 this is no zip archive at all, only text");
    dist.Archive("h6fail_good", {Stored("good.txt", "good")});
    // A folder stands where a file should go.
    ts::MakeDir(InWindows("h6fail_tgt"));
    ts::MakeDir(InWindows("h6fail_tgt\\taken.txt"));
    // One entry that fails and one that doesn't, in the same archive: the failure must not stop
    // the entries after it.
    dist.Archive("h6fail_tgt", {Stored("taken.txt", "x"), Stored("free.txt", "y")});
    int max = 0;
    DWORD exitCode = 99;
    Strings boxes = run(dist, Os::Win98, &max, &exitCode);
    CloseHandle(busy);
    // An assertion, as the lines below index into the list.
    ASSERT_EQ(boxes.size(), 3u);  // the damaged archive twice, then the report
    EXPECT_EQ(boxes[0], boxes[1]);
    // The total is 3 entries in data, 1 in h6fail_good, 2 in h6fail_tgt and 1 for each of the two
    // archives that can't be read: 8. The unreadable archives are named first, then the entries in
    // the order of the install.
    EXPECT_EQ(boxes.back(),
              "5 of 8 files were not installed.\n_h6fail_bad.dat\n_h6fail_none.dat\ncrc.txt\n"
              "h6fail_busy.txt\nh6fail_tgt\\taken.txt");
    EXPECT_EQ(exitCode, 3u);
    // An archive that can't be read adds nothing to the bar: 3 + 1 + 2 entries, plus one.
    EXPECT_EQ(max, 7);
    EXPECT_EQ(read("h6fail_busy.txt"), "old");
    EXPECT_EQ(read("h6fail.scr"), "s");
    EXPECT_FALSE(exists("crc.txt"));
    EXPECT_EQ(read("h6fail_good\\good.txt"), "good");
    EXPECT_EQ(read("h6fail_tgt\\free.txt"), "y");
    // The folder of a line is made even though its archive is missing.
    EXPECT_TRUE(ts::DirExists(InWindows("h6fail_none")));
}

// A missing data archive does not stop the install. It counts as one file in the report but not in
// the bar, which ends at 2 for the single entry of the other archive, and the directory line is
// still unpacked.
TEST_F(SetupTest, MissingDataArchiveIsReported) {
    Touches({"h6miss_dir"});
    Saver("h6miss");
    Distribution dist;
    dist.ListLines({"12345h6miss", "nt", "free", "h6miss_dir", "end"});
    dist.Archive("h6miss_dir", {Stored("in.txt", "in")});
    int max = 0;
    DWORD exitCode = 99;
    EXPECT_EQ(run(dist, Os::Win98, &max, &exitCode), Strings{"1 of 2 files were not installed.\n_data.dat"});
    EXPECT_EQ(exitCode, 3u);
    EXPECT_EQ(max, 2);
    EXPECT_EQ(read("h6miss_dir\\in.txt"), "in");
}

// The bar counts in 32 bits; a skipped archive still moves it once per entry.
TEST_F(SetupTest, BarCountsMoreThan65535Entries) {
    // Two archives (one holds at most 65535 entries) whose folders can't be
    // made: counted, reported, skipped, and the bar still ends full.
    Touches({"h6many1", "h6many2"});
    Saver("h6many");
    Entries many;
    for (int i = 0; i < 40000; ++i) many.push_back(zipwrite::folder("d" + std::to_string(i)));
    Distribution dist;
    dist.ListLines({"12345h6many", "nt", "free", "h6many1", "h6many2", "end"});
    dist.Archive("data", {});
    for (const char* line : {"h6many1", "h6many2"}) {
        ts::WriteFile(InWindows(line), "a file where the folder should be");
        dist.Archive(line, many);
    }
    int max = 0;
    Strings boxes = run(dist, Os::Win98, &max);
    ASSERT_EQ(boxes.size(), 3u);
    // Only the first line is compared; the names after it are left aside. The two boxes before it
    // tell of the folders.
    EXPECT_EQ(boxes[2].substr(0, boxes[2].find('\n')), "80000 of 80000 files were not installed.");
    // 2 × 40000 + 1. Cut to 16 bits this would be 14465.
    EXPECT_EQ(max, 80001);
}

// A close request must not cut a running install short. The program finishes the files first and
// then ends without a click on "Finished", which is why the test waits for the end of the process
// and then expects the full set of forty files.
TEST_F(SetupTest, ClosingTheWindowDuringTheInstallEndsTheProgramAfterIt) {
    Touches({"h6close"});
    Saver("h6close");
    Entries entries;
    for (int i = 0; i < 40; ++i) entries.push_back(Stored("f" + std::to_string(i) + ".txt", std::to_string(i)));
    Distribution dist;
    dist.ListLines({"12345h6close", "nt", "free", "h6close", "end"});
    dist.Archive("data", {});
    dist.Archive("h6close", entries);
    SetSetupOs(Os::Win98);
    SetupRun setup(dist);
    open(setup);
    // Both wait in the queue: the close request arrives while the install runs.
    setup.Press("Install");
    setup.CloseWindow();
    Strings boxes;
    ASSERT_TRUE(setup.AnswerUntilEnded(&boxes)) << "the program did not end";
    EXPECT_TRUE(boxes.empty());
    for (int i = 0; i < 40; ++i) EXPECT_EQ(read("h6close\\f" + std::to_string(i) + ".txt"), std::to_string(i));
}

// Enter presses "Install"; once the install has run it presses nothing.
TEST_F(SetupTest, EnterStartsTheInstallOnce) {
    Touches({"h6enter.scr"});
    Saver("h6enter");
    Distribution dist;
    dist.ListLines({"12345h6enter"});
    dist.Archive("data", {Stored("h6enter.scr", "s")});
    SetSetupOs(Os::Win98);
    SetupRun setup(dist);
    open(setup);
    setup.PressEnter();
    EXPECT_TRUE(setup.AnswerUntilFinished().empty());
    ASSERT_TRUE(exists("h6enter.scr"));
    // With the file gone, a second install would show itself by bringing it back.
    DeleteFileA(InWindows("h6enter.scr").c_str());
    // A second install would run before the queued "Finished" click.
    setup.PressEnter();
    EXPECT_TRUE(setup.Quit());
    EXPECT_FALSE(exists("h6enter.scr"));
}

// A spanned _data.dat as numbered files: _d001.dat ... and the last volume
// also as _data.dat.
TEST_F(SetupTest, SpannedDataArchiveFromNumberedFiles) {
    Touches({"h6span.scr", "h6span.exe", "h6span.txt"});
    Saver("h6span");
    // 9000 bytes, stored without packing, don't fit into two volumes of 4096, so the file has to
    // cross volume borders. The term i / 251 keeps the pattern from repeating every 256 bytes:
    // byte 0 is 0, byte 256 is 1. A piece read twice or from the wrong volume would change the
    // content.
    std::string big(9000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
    zipwrite::Archive a;
    a.entries = {Stored("h6span.scr", "launcher"), zipwrite::file("h6span.exe", big, zipwrite::kStored),
                 zipwrite::file("h6span.txt", std::string(3000, 't'))};
    zipwrite::SpanOptions options;
    options.volumeSize = 4096;
    std::vector<zipwrite::Bytes> volumes = zipwrite::buildSpanned(a, options);
    ASSERT_EQ(volumes.size(), 3u);
    Distribution dist;
    dist.ListLines({"12345h6span"});
    // The number takes the place of the last three letters of the stem, so _data.dat becomes
    // _d001.dat and so on. The program still opens _data.dat first, which is why the last volume
    // is needed under that name too.
    zipwrite::saveNumbered(volumes, dist.Path("_data.dat"), true);
    for (const char* v : {"_d001.dat", "_d002.dat", "_d003.dat", "_data.dat"})
        ASSERT_TRUE(ts::FileExists(dist.Path(v)));
    int max = 0;
    EXPECT_TRUE(run(dist, Os::Win98, &max).empty());
    // Entries count once however many volumes they cross: three, plus one.
    EXPECT_EQ(max, 4);
    EXPECT_EQ(read("h6span.scr"), "launcher");
    EXPECT_EQ(read("h6span.exe"), big);
    EXPECT_EQ(read("h6span.txt"), std::string(3000, 't'));
}

}  // namespace

// Google Test takes its own options out of argv first, so the count and the places checked below
// hold for the four paths alone. They are stored before the tests run because the tests build
// their distributions from them.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 5) {
        fprintf(stderr, "usage: setup_test <setup.exe> <UNZDLL.DLL> <mksaver.exe> <launcher.exe>\n");
        return 2;
    }
    SetupExe = WindowsPath(argv[1]);
    UnzDll = WindowsPath(argv[2]);
    Mksaver = WindowsPath(argv[3]);
    Launcher = WindowsPath(argv[4]);
    return RUN_ALL_TESTS();
}
