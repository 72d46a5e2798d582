// The line pieces and the checks that keep the install inside the Windows
// directory.
#include <gtest/gtest.h>
#include "setup/SetupNames.h"

TEST(LineTail, DropsALeadingCountWhateverItHolds) {
    struct Case {
        const char* line;
        size_t skip;
        const char* tail;
    };
    const Case cases[] = {
        {"12345Aquarium", 5, "Aquarium"},
        {"     Aquarium", 5, "Aquarium"},
        {"12345", 5, ""},
        {"123", 5, ""},
        {"", 5, ""},
        {"1234567Aquarium Deluxe", 7, "Aquarium Deluxe"},
        {"1234567", 7, ""},
        {"12345 Two  Spaces\t", 5, " Two  Spaces\t"},
    };
    for (const Case& c : cases) EXPECT_EQ(LineTail(c.line, c.skip), c.tail) << c.line;
}

TEST(IsFolderBelow, RefusesEveryWayOutOfTheWindowsDirectory) {
    struct Case {
        const char* line;
        bool below;
    };
    const Case cases[] = {
        {"", true},  // the Windows directory itself
        {"data", true},
        {"a\\b", true},
        {"a/b", true},
        {"a\\", true},
        {"My Savers", true},
        {"v1.2", true},
        {"..", false},
        {"..\\system32", false},
        {"a\\..\\..\\x", false},
        {"a/../x", false},
        {"...", false},
        {". .", false},
        {"a\\. .\\b", false},
        // Steps that name the folder they stand in stay inside.
        {".", true},
        {" ", true},
        {". ", true},
        {"dldot\\.", true},
        {"a\\.\\b", true},
        {".hidden", true},
        {"a..b", true},
        {"\\temp", false},
        {"/temp", false},
        {"\\\\server\\share", false},
        {"C:\\temp", false},
        {"C:temp", false},
        {"file:stream", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsFolderBelow(c.line), c.below) << c.line;
}

TEST(FolderLevels, ListsEachLevelFromTheOutermost) {
    using V = std::vector<String>;
    EXPECT_EQ(FolderLevels(""), V{});
    EXPECT_EQ(FolderLevels("data"), V{"data"});
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(FolderLevels("a\\b\\c"), (V{"a", "a\\b", "a\\b\\c"}));
    EXPECT_EQ(FolderLevels("a/b"), (V{"a", "a\\b"}));
    EXPECT_EQ(FolderLevels("a\\\\b\\"), (V{"a", "a\\b"}));
    // As Windows reads them: trailing dots and blanks go, "." is no level.
    EXPECT_EQ(FolderLevels("."), V{});
    EXPECT_EQ(FolderLevels(" "), V{});
    EXPECT_EQ(FolderLevels("dldot\\."), V{"dldot"});
    // "." is dropped and "b. " loses its dot and blank, which leaves the levels "a" and "a\b".
    EXPECT_EQ(FolderLevels("a\\.\\b. "), (V{"a", "a\\b"}));
}

TEST(IsBareName, AcceptsOnlyNamesThatStayInTheirFolder) {
    struct Case {
        const char* name;
        bool bare;
    };
    const Case cases[] = {
        {"Aquarium Deluxe", true},
        {"", true},
        {"a.b", true},
        {"..", false},
        {".", false},
        {"a\\b", false},
        {"a/b", false},
        {"..\\x", false},
        {"C:x", false},
        {"x:s", false},
        // Characters Windows forbids in file names: a quote would end the
        // uninstaller's path in the list of installed programs.
        {"Evil\" -X", false},
        {"a<b", false},
        {"a>b", false},
        {"a|b", false},
        {"a?b", false},
        {"a*b", false},
        {"a\tb", false},
        {"a\x1f", false},
        {"\x7f", true},
        {"caf\xe9", true},
        {" lead", true},
        // Windows drops trailing dots and blanks: the file would not have the name.
        {"name.", false},
        {"name ", false},
        {"name. ", false},
        {"...", false},
        {" ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsBareName(c.name), c.bare) << c.name;
}
