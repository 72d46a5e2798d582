// The removals pending for the next restart, as NT and 95/98 keep them: an
// install takes back those of the files it writes, and nothing else.
#include <gtest/gtest.h>
#include "setup/PendingText.h"

namespace {

using V = std::vector<String>;

String nt(std::initializer_list<const char*> strings) {
    String out;
    for (const char* s : strings) out += String(s) + '\0';
    return out + '\0';
}

TEST(PendingText, NtListLosesOnlyTheDeletionsOfOurFiles) {
    const String list = nt({"\\??\\C:\\windows\\A Uninstall.exe", "", "\\??\\C:\\windows\\new.dll",
                            "!\\??\\C:\\windows\\A Uninstall.exe", "\\??\\C:\\other.tmp", ""});
    EXPECT_EQ(PendingDeletes(list), (V{"C:\\windows\\A Uninstall.exe", "C:\\other.tmp"}));
    String out;
    ASSERT_TRUE(DropPendingDeletes(list, {{"c:\\windows\\a uninstall.exe", 0}}, out));
    // A rename onto the file is another program's update: it stays.
    EXPECT_EQ(out,
              nt({"\\??\\C:\\windows\\new.dll", "!\\??\\C:\\windows\\A Uninstall.exe", "\\??\\C:\\other.tmp", ""}));
    EXPECT_FALSE(DropPendingDeletes(list, {{"c:\\windows\\b.exe", 0}}, out));
}

TEST(PendingText, NtListEmptiedOrUnreadable) {
    String out = "unchanged";
    ASSERT_TRUE(DropPendingDeletes(nt({"\\??\\C:\\x", ""}), {{"c:\\x", 0}}, out));
    EXPECT_EQ(out, "");
    // Without the final extra NUL, too.
    const String bare = String("\\??\\C:\\x") + '\0' + '\0';
    EXPECT_EQ(PendingDeletes(bare), V{"C:\\x"});
    // An odd number of strings is no list of pairs: left alone.
    const String odd = String("\\??\\C:\\x") + '\0' + '\0' + "z" + '\0';
    EXPECT_TRUE(PendingDeletes(odd).empty());
    out = "unchanged";
    EXPECT_FALSE(DropPendingDeletes(odd, {{"c:\\x", 0}}, out));
    EXPECT_EQ(out, "unchanged");
}

TEST(PendingText, WininitLosesOnlyOurLinesOfRename) {
    const String ini =
        "[Settings]\r\nNUL=C:\\WINDOWS\\A~1.EXE\r\n[rename]\r\nNUL=C:\\WINDOWS\\A~1.EXE\r\n"
        "C:\\WINDOWS\\B.DLL=C:\\WINDOWS\\B.NEW\r\n nul = C:\\WINDOWS\\C.TMP\nNUL=C:\\WINDOWS\\KEEP.TMP\r\n[Other]\r\n"
        "NUL=C:\\WINDOWS\\C.TMP";
    EXPECT_EQ(WininitDeletes(ini), (V{"C:\\WINDOWS\\A~1.EXE", "C:\\WINDOWS\\C.TMP", "C:\\WINDOWS\\KEEP.TMP"}));
    String out;
    ASSERT_TRUE(DropWininitDeletes(ini, {{"c:\\windows\\a~1.exe", 0}, {"c:\\windows\\c.tmp", 0}}, out));
    EXPECT_EQ(out,
              "[Settings]\r\nNUL=C:\\WINDOWS\\A~1.EXE\r\n[rename]\r\nC:\\WINDOWS\\B.DLL=C:\\WINDOWS\\B.NEW\r\n"
              "NUL=C:\\WINDOWS\\KEEP.TMP\r\n[Other]\r\nNUL=C:\\WINDOWS\\C.TMP");
    EXPECT_FALSE(DropWininitDeletes(ini, {{"c:\\windows\\b.dll", 0}}, out));
    EXPECT_FALSE(DropWininitDeletes("", {{"c:\\x", 0}}, out));
}

}  // namespace
