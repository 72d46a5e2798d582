// The uninstall record's text, the union of two installs, the order of
// removal, and the failure count of an install.
#include <gtest/gtest.h>
#include "setup/InstallTally.h"
#include "setup/SetupNames.h"
#include "setup/UninstallRecord.h"

using V = std::vector<String>;

static UninstallRecord sample() {
    UninstallRecord r;
    r.name = "Aquarium Deluxe";
    r.key = "Aquarium Deluxe (screen saver)";
    r.saver = "Aquarium Deluxe.scr";
    r.files = {"Aquarium Deluxe.scr", "Aquarium Deluxe.exe", "fish\\a.txt"};
    r.folders = {"fish", "fish\\deep"};
    return r;
}

TEST(UninstallRecord, ReadsBackWhatItWrote) {
    UninstallRecord back;
    ASSERT_TRUE(ParseRecord(FormatRecord(sample()), back));
    EXPECT_EQ(back.name, "Aquarium Deluxe");
    EXPECT_EQ(back.key, "Aquarium Deluxe (screen saver)");
    EXPECT_EQ(back.saver, "Aquarium Deluxe.scr");
    EXPECT_EQ(back.files, sample().files);
    EXPECT_EQ(back.folders, sample().folders);
    EXPECT_EQ(FormatRecord(sample()).substr(0, strlen(kRecordFirstLine) + 2), String(kRecordFirstLine) + "\r\n");
}

TEST(UninstallRecord, RefusesTextOfAnotherKindOrVersion) {
    UninstallRecord r;
    for (const char* text : {"", "file=C:\\boot.ini\r\n", "Saver kit uninstall record 2\r\nfile=x\r\n",
                             " Saver kit uninstall record 1\r\nfile=x\r\n"}) {
        EXPECT_FALSE(ParseRecord(text, r)) << text;
        EXPECT_TRUE(r.files.empty());
    }
    // LF-only lines, unknown lines and doubled paths.
    ASSERT_TRUE(ParseRecord(String(kRecordFirstLine) + "\nfile=a\nwhat=ever\nFILE=b\nfile=A\n", r));
    EXPECT_EQ(r.files, V{"a"});
}

TEST(UninstallRecord, SecondInstallAddsWhatItMadeToTheFirst) {
    UninstallRecord first = sample(), second;
    second.name = "Aquarium Deluxe 2";
    second.key = first.key;
    second.saver = first.saver;
    second.files = {"AQUARIUM DELUXE.SCR", "fish\\b.txt"};
    second.folders = {"fish\\deep", "more"};
    MergeRecord(first, second);
    EXPECT_EQ(first.name, "Aquarium Deluxe 2");
    EXPECT_EQ(first.files, (V{"Aquarium Deluxe.scr", "Aquarium Deluxe.exe", "fish\\a.txt", "fish\\b.txt"}));
    EXPECT_EQ(first.folders, (V{"fish", "fish\\deep", "more"}));
}

TEST(UninstallRecord, FoldersGoDeepestFirst) {
    EXPECT_EQ(FoldersDeepestFirst({"a", "a\\b", "c", "a\\b\\d", "e/f"}), (V{"a\\b\\d", "e/f", "a\\b", "c", "a"}));
    V list = {"a", "B"};
    RemovePath(list, "b");
    EXPECT_EQ(list, V{"a"});
}

TEST(IsPathStrictlyBelow, AcceptsOnlyRealNamesBelowTheWindowsDirectory) {
    struct Case {
        const char* path;
        bool below;
    };
    const Case cases[] = {
        {"Aquarium.scr", true},
        {"fish\\a.txt", true},
        {"a/b", true},
        {"", false},
        {".", false},
        {" ", false},
        {"a\\.", false},
        {"..\\x", false},
        {"a\\..\\..\\x", false},
        {"C:\\boot.ini", false},
        {"\\x", false},
        {"x:stream", false},
        {"a\\\\b", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPathStrictlyBelow(c.path), c.below) << c.path;
}

TEST(EntryLeaf, IsTheFileAnEntryGivesWithoutItsFolders) {
    EXPECT_EQ(EntryLeaf("a.txt"), "a.txt");
    EXPECT_EQ(EntryLeaf("sub\\a.txt"), "a.txt");
    EXPECT_EQ(EntryLeaf("sub/deeper/a.txt"), "a.txt");
    EXPECT_EQ(EntryLeaf("sub\\"), "");
}

TEST(InstallTally, ReportsHowManyAndUpToTenNames) {
    InstallTally complete;
    complete.Expect(3);
    EXPECT_TRUE(complete.Complete());

    InstallTally t;
    t.Expect(12);
    for (int i = 0; i < 11; ++i) t.Failed("f" + std::to_string(i));
    t.FailedUncounted("_gone.dat");
    EXPECT_FALSE(t.Complete());
    EXPECT_EQ(t.ReportText(), "12 of 13 files were not installed.\nf0\nf1\nf2\nf3\nf4\nf5\nf6\nf7\nf8\nf9\n...");

    InstallTally missing;
    missing.FailedUncounted("_data.dat");
    EXPECT_EQ(missing.ReportText(), "1 of 1 files were not installed.\n_data.dat");
}
