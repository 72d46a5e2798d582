// system.ini and wininit.ini edited as text: one line changes, every other
// byte stays.
#include <gtest/gtest.h>
#include "setup/IniText.h"

namespace {

// The edits on a copy.
String withLine(String text, const char* section, const String& line) {
    SetIniLine(text, section, nullptr, line);
    return text;
}
String withValue(String text, const char* section, const char* key, const String& value) {
    SetIniLine(text, section, key, String(key) + "=" + value);
    return text;
}
String without(String text, const char* section, const char* key) {
    SetIniLine(text, section, key, String());
    return text;
}

const String kSystemIni =
    "[boot]\r\n"
    "shell = Explorer.exe\r\n"
    "\r\n"
    "SCRNSAVE.EXE = C:\\WINDOWS\\OLD.SCR\r\n"
    "; a comment\r\n"
    "[386Enh]\r\n"
    "key = value\r\n";

TEST(SetIniLine, AddsTheLineBelowTheSectionHeaderOnly) {
    struct Case {
        const char* what;
        String text, expected;
    };
    const Case cases[] = {
        {"no file", "", "[rename]\r\nNUL=C:\\X.EXE\r\n"},
        {"the section there", "[Rename]\r\nNUL=C:\\A.EXE\r\n", "[Rename]\r\nNUL=C:\\X.EXE\r\nNUL=C:\\A.EXE\r\n"},
        {"a header with blanks", "[a]\r\n  [ rename ]  \r\n", "[a]\r\n  [ rename ]  \r\nNUL=C:\\X.EXE\r\n"},
        {"the name inside a value", "[Settings]\r\nnote=[rename] is read at boot\r\n",
         "[Settings]\r\nnote=[rename] is read at boot\r\n[rename]\r\nNUL=C:\\X.EXE\r\n"},
        {"a comment naming it", "; [rename]\r\n", "; [rename]\r\n[rename]\r\nNUL=C:\\X.EXE\r\n"},
        {"no break at the end", "[x]\r\na=b", "[x]\r\na=b\r\n[rename]\r\nNUL=C:\\X.EXE\r\n"},
        {"the header is the last line", "[rename]", "[rename]\r\nNUL=C:\\X.EXE\r\n"},
        {"a longer name", "[renamed]\r\n", "[renamed]\r\n[rename]\r\nNUL=C:\\X.EXE\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(withLine(c.text, "rename", "NUL=C:\\X.EXE"), c.expected) << c.what;
}

TEST(SetIniLine, ChangesOneLineAndKeepsEveryOtherByte) {
    struct Case {
        const char* what;
        String text, expected;
    };
    const Case cases[] = {
        {"the key there", kSystemIni,
         "[boot]\r\nshell = Explorer.exe\r\n\r\nSCRNSAVE.EXE=C:\\NEW.SCR\r\n; a comment\r\n[386Enh]\r\nkey = "
         "value\r\n"},
        {"in another case", "[BOOT]\nscrnsave.exe=old\n", "[BOOT]\nSCRNSAVE.EXE=C:\\NEW.SCR\n"},
        {"the key missing", "[boot]\r\nshell=Explorer.exe\r\n",
         "[boot]\r\nSCRNSAVE.EXE=C:\\NEW.SCR\r\nshell=Explorer.exe\r\n"},
        {"only in another section or a comment", "[other]\r\nSCRNSAVE.EXE=x\r\n[boot]\r\n;SCRNSAVE.EXE=y\r\n",
         "[other]\r\nSCRNSAVE.EXE=x\r\n[boot]\r\nSCRNSAVE.EXE=C:\\NEW.SCR\r\n;SCRNSAVE.EXE=y\r\n"},
        {"no such section", "[386Enh]\r\nkey = value",
         "[386Enh]\r\nkey = value\r\n[boot]\r\nSCRNSAVE.EXE=C:\\NEW.SCR\r\n"},
        {"twice: the first", "[boot]\r\nSCRNSAVE.EXE=a\r\nSCRNSAVE.EXE=b\r\n",
         "[boot]\r\nSCRNSAVE.EXE=C:\\NEW.SCR\r\nSCRNSAVE.EXE=b\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withValue(c.text, "boot", "SCRNSAVE.EXE", "C:\\NEW.SCR"), c.expected) << c.what;
}

TEST(FindIniValue, ReadsTheFirstValueAsTheProfileFunctionsDo) {
    String value;
    EXPECT_TRUE(FindIniValue(kSystemIni, "Boot", "scrnsave.exe", value));
    EXPECT_EQ(value, "C:\\WINDOWS\\OLD.SCR");
    EXPECT_TRUE(FindIniValue("[boot]\r\nSCRNSAVE.EXE= \"C:\\A B.SCR\" \r\n", "boot", "SCRNSAVE.EXE", value));
    EXPECT_EQ(value, "C:\\A B.SCR");
    EXPECT_FALSE(FindIniValue("[boot]\r\n[x]\r\nSCRNSAVE.EXE=a\r\n", "boot", "SCRNSAVE.EXE", value));
    EXPECT_FALSE(FindIniValue("", "boot", "SCRNSAVE.EXE", value));
}

TEST(SetIniLine, RemovesThatOneLine) {
    EXPECT_EQ(without(kSystemIni, "boot", "SCRNSAVE.EXE"),
              "[boot]\r\nshell = Explorer.exe\r\n\r\n; a comment\r\n[386Enh]\r\nkey = value\r\n");
    EXPECT_EQ(without("[boot]\r\na=1\r\nSCRNSAVE.EXE=x", "boot", "SCRNSAVE.EXE"), "[boot]\r\na=1\r\n");
    EXPECT_EQ(without("[x]\r\nSCRNSAVE.EXE=x\r\n", "boot", "SCRNSAVE.EXE"), "[x]\r\nSCRNSAVE.EXE=x\r\n");
}

}  // namespace
