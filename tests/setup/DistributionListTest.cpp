// setup.lst as mksaver writes it and setup reads it, and the archive names.
#include <gtest/gtest.h>
#include "setup/DistributionList.h"
#include "setup/SetupNames.h"

namespace {

using Lines = std::vector<String>;

// The written list breaks lines with CR LF only and holds no NUL, so setup's
// splitting (CR, LF or CR LF; NUL ends the text) finds exactly these lines.
Lines splitWritten(const String& text) {
    Lines lines;
    size_t from = 0;
    for (size_t at; (at = text.find("\r\n", from)) != String::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    EXPECT_EQ(from, text.size()) << "the list ends without a line break";
    for (const String& line : lines) EXPECT_EQ(line.find_first_of(String("\r\n\0", 3)), String::npos) << line;
    return lines;
}

// What setup takes from the lines.
struct Read {
    String name, ntName;
    Lines dirs;
};

Read readAsSetupDoes(const Lines& lines) {
    Read r{LineTail(lines.at(kNameLine), kNameSkip), LineTail(lines.at(kNTNameLine), kNTNameSkip), {}};
    for (int i = kFirstDirLine; i < DirLinesEnd(static_cast<int>(lines.size())); ++i) r.dirs.push_back(lines[i]);
    return r;
}

}  // namespace

TEST(DistributionList, WrittenNamesAndDirectoryLinesReadBack) {
    struct Case {
        String name, ntName;
        Lines dirs;
    };
    const Case cases[] = {
        {"Aquarium", "Aquarium Deluxe", {"AquaFish", "AquaFish\\sub", "Fonts"}},
        {"A", "A", {}},                                       // four lines, none of them a directory line
        {"Ocean", "Ocean", {"data"}},                         // five lines: line 4 alone
        {"F\xFCnf B\xE4ume", "\x8Cuvre \x80", {"\xC4rger"}},  // ANSI bytes stay as they are
        {" Lead", "  Two  Spaces", {" x", "y "}},             // nothing trimmed
        {"", "", {"", "after empty"}},                        // an empty line keeps its place
    };
    for (const Case& c : cases) {
        const Lines lines = splitWritten(ListText(c.name, c.ntName, c.dirs));
        const Read r = readAsSetupDoes(lines);
        EXPECT_EQ(r.name, c.name);
        EXPECT_EQ(r.ntName, c.ntName) << c.name;
        EXPECT_EQ(r.dirs, c.dirs) << c.name;
        EXPECT_EQ(lines.size(), c.dirs.size() + 4) << c.name << ": one unread line after the directory lines";
    }
}

TEST(DistributionList, IsWrittenAsTheToolHasAlwaysWrittenIt) {
    EXPECT_EQ(ListText("Aquarium", "Aquarium Deluxe", {"AquaFish", "AquaFish\\sub"}),
              "Name=Aquarium\r\nNTName=Aquarium Deluxe\r\n[Directories]\r\nAquaFish\r\nAquaFish\\sub\r\n[End]\r\n");
}

TEST(DistributionList, NameLinesSkipTheirLeadWhateverItHolds) {
    struct Case {
        String line;
        String name, ntName;
    };
    const Case cases[] = {
        {"12345Aquarium", "Aquarium", "uarium"},
        {"1234567Aquarium Deluxe", "67Aquarium Deluxe", "Aquarium Deluxe"},
        {"     Blank", "Blank", "ank"},
        {"Name=", "", ""},
        {"NTName=", "e=", ""},
        {"abc", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const Lines lines{c.line, c.line};
        const Read r = readAsSetupDoes(lines);
        EXPECT_EQ(r.name, c.name) << c.line;
        EXPECT_EQ(r.ntName, c.ntName) << c.line;
    }
}

TEST(DistributionList, DirectoryLinesStopBeforeTheLastLine) {
    struct Case {
        int lineCount;
        int dirLines;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {5, 1}, {6, 2}, {10, 6}};
    for (const Case& c : cases) {
        int n = 0;
        for (int i = kFirstDirLine; i < DirLinesEnd(c.lineCount); ++i) ++n;
        EXPECT_EQ(n, c.dirLines) << c.lineCount << " lines";
    }
    // The 4th line is the first directory line.
    EXPECT_EQ(readAsSetupDoes({"1", "2", "3", "dir", "end"}).dirs, Lines{"dir"});
    // A list that ends with an empty line has it as its last line.
    EXPECT_EQ(readAsSetupDoes({"1", "2", "3", "dir", "more", ""}).dirs, (Lines{"dir", "more"}));
}

TEST(DistributionList, ArchiveNamesTakeTheLineAsItStands) {
    struct Case {
        String line;
        String archive;
    };
    const Case cases[] = {
        {"AquaFish", "_AquaFish.dat"},
        {"AquaFish\\sub", "_AquaFish\\sub.dat"},
        {"", "_.dat"},
        {" Sp ace ", "_ Sp ace .dat"},
        {"DATA", "_DATA.dat"},
        {"data", kMainArchiveName},  // the main archive a second time
    };
    for (const Case& c : cases) EXPECT_EQ(DirArchiveName(c.line), c.archive) << c.line;
    EXPECT_STREQ(kMainArchiveName, "_data.dat");
    EXPECT_STREQ(kListFileName, "setup.lst");
}
