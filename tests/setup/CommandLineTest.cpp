// setup.exe's switches as the system hands over its command line.
#include <gtest/gtest.h>
#include "setup/CommandLine.h"

// Each line starts with the program's name, quoted or not, which has to be stepped over before
// switches are looked for. Quotes may stand around the path alone or around the whole /LOG switch.
// "/LOG=" with nothing behind it still turns logging on and leaves the path empty.
TEST(ParseCommandLine, ReadsEachSwitchInAnyCaseWithSlashOrDash) {
    struct Case {
        const char* line;
        bool silent, log;
        const char* logPath;
        bool activate, uninstall;
    };
    const Case cases[] = {
        {"setup.exe", false, false, "", false, false},
        {"\"C:\\My Disk\\setup.exe\"", false, false, "", false, false},
        {"\"C:\\My Disk\\setup.exe\" /S", true, false, "", false, false},
        {"setup.exe -s", true, false, "", false, false},
        {"setup.exe /log", false, true, "", false, false},
        {"setup.exe /LOG=C:\\x.log", false, true, "C:\\x.log", false, false},
        {"setup.exe -Log=\"C:\\my logs\\x.log\" /s", true, true, "C:\\my logs\\x.log", false, false},
        {"setup.exe \"/LOG=C:\\my logs\\x.log\"", false, true, "C:\\my logs\\x.log", false, false},
        {"setup.exe /LOG= /Activate", false, true, "", true, false},
        {"setup.exe\t/uninstall   /S ", true, false, "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SetupOptions o = ParseCommandLine(c.line);
        EXPECT_EQ(o.silent, c.silent);
        EXPECT_EQ(o.log, c.log);
        EXPECT_EQ(o.logPath, c.logPath);
        EXPECT_EQ(o.activate, c.activate);
        EXPECT_EQ(o.uninstall, c.uninstall);
        // Checked on every row, so a switch that is both read and reported as unknown fails here.
        EXPECT_EQ(o.badSwitch, "");
    }
}

TEST(ParseCommandLine, NamesTheFirstArgumentItDoesNotKnow) {
    struct Case {
        const char* line;
        const char* bad;
        bool silent;
    };
    const Case cases[] = {
        {"setup.exe /VERYSILENT /LOG=x", "/VERYSILENT", false},
        {"setup.exe /S /quiet /other", "/quiet", true},
        {"setup.exe install", "install", false},
        {"setup.exe /", "/", false},
        {"setup.exe /SILENT", "/SILENT", false},
        {"setup.exe /LOGFILE=x", "/LOGFILE=x", false},
        {"setup.exe \"\"", "\"\"", false},
        {"\"setup.exe /S\"", "", false},  // all of it is the program's name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SetupOptions o = ParseCommandLine(c.line);
        EXPECT_EQ(o.badSwitch, c.bad);
        EXPECT_EQ(o.silent, c.silent);
    }
}

// CreateProcess(app, NULL) hands over the program's path as given, blanks
// and all; the program skips it whatever it holds.
static bool isDistSetup(const String& name) {
    return name == "C:\\dist dir\\setup.exe" || name == "C:\\dist dir\\setup" || name == "dist dir\\setup.exe" ||
           name == "C:\\a -S b\\setup.exe";
}

TEST(ParseCommandLine, SkipsAnUnquotedProgramPathWithBlanks) {
    struct Case {
        const char* line;
        bool silent, log;
        const char* logPath;
        const char* bad;
    };
    const Case cases[] = {
        {"C:\\dist dir\\setup.exe /S", true, false, "", ""},
        {"C:\\dist dir\\setup.exe", false, false, "", ""},
        {"  C:\\dist dir\\setup.exe\t/S /LOG=C:\\x.log", true, true, "C:\\x.log", ""},
        {"C:\\dist dir\\setup /s", true, false, "", ""},
        {"dist dir\\setup.exe -S", true, false, "", ""},
        // A folder whose name looks like a switch is still part of the path.
        {"C:\\a -S b\\setup.exe /LOG", false, true, "", ""},
        // Not this program's path: the first word is taken as its name.
        {"C:\\other dir\\setup.exe /S", true, false, "", "dir\\setup.exe"},
        {"\"C:\\dist dir\\setup.exe\" /S", true, false, "", ""},
        {"setup.exe /S", true, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SetupOptions o = ParseCommandLine(c.line, isDistSetup);
        EXPECT_EQ(o.silent, c.silent);
        EXPECT_EQ(o.log, c.log);
        EXPECT_EQ(o.logPath, c.logPath);
        EXPECT_EQ(o.badSwitch, c.bad);
    }
}
