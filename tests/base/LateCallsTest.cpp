// The table of calls looked up at run time: found where the system has them,
// missing while the test switch is on, and in step with the import table.
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include "base/LateCalls.h"
#include "tests/support/TestSupport.h"

namespace {

struct Entry {
    const char* module;
    const char* name;
    const char* oldest9x;
    const char* oldestNt;
    bool (*found)();
};

std::vector<Entry> Table() {
    std::vector<Entry> entries;
#define ROW(module, name, oldest9x, oldestNt) \
    entries.push_back({#module ".dll", #name, oldest9x, oldestNt, [] { return late::name() != nullptr; }});
    LATE_CALLS(ROW)
#undef ROW
    return entries;
}

// The modules of the table are loaded by the programs that use them.
void LoadTheModules() {
    for (const Entry& e : Table()) ASSERT_TRUE(LoadLibraryA(e.module)) << e.module;
}

TEST(LateCalls, EveryEntryIsFoundHereAndLooksMissingWhileOld) {
    LoadTheModules();
    ASSERT_TRUE(IsWindowsNT()) << "the prefix plays an NT-family Windows";
    for (const Entry& e : Table()) EXPECT_TRUE(e.found()) << e.name;
    {
        AsOldWindows old;
        for (const Entry& e : Table()) EXPECT_FALSE(e.found()) << e.name;
        { AsOldWindows nested; }
        EXPECT_FALSE(late::MoveFileExA()) << "a nested switch gives back what it found";
    }
    for (const Entry& e : Table()) EXPECT_TRUE(e.found()) << e.name << " after the switch";
}

// Only modules already loaded are asked: loading one by a plain name could
// pick up a planted copy from the current folder.
TEST(LateCalls, LookupLoadsNothingAndAnswersNullForWhatIsMissing) {
    EXPECT_NE(LateLookup("kernel32.dll", "GetTickCount", true), nullptr);
    EXPECT_EQ(LateLookup("kernel32.dll", "NoSuchFunctionAnywhere", true), nullptr);
    EXPECT_EQ(LateLookup("nosuchmodule.dll", "GetTickCount", true), nullptr);
    ASSERT_EQ(GetModuleHandleA("msimg32.dll"), nullptr);
    EXPECT_EQ(LateLookup("msimg32.dll", "AlphaBlend", true), nullptr);
    EXPECT_EQ(GetModuleHandleA("msimg32.dll"), nullptr);
    // A call that Windows 95/98/Me only pretend to have is still looked up on NT.
    EXPECT_NE(LateLookup("kernel32.dll", "MoveFileExA", false), nullptr);
}

TEST(LateCalls, OldestVersionsAgreeWithTheImportTable) {
    std::map<std::string, std::pair<std::string, std::string>> rows;
    std::istringstream table(ts::ReadFile(ts::WindowsPath(IMPORTS_TABLE)));
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string dll, function, oldest9x, oldestNt;
        if (line.empty() || line[0] == '#') continue;
        if (std::getline(fields, dll, '\t') && std::getline(fields, function, '\t') &&
            std::getline(fields, oldest9x, '\t') && std::getline(fields, oldestNt, '\t'))
            rows[dll + " " + function] = {oldest9x, oldestNt};
    }
    ASSERT_GT(rows.size(), 100u);
    for (const Entry& e : Table()) {
        auto row = rows.find(std::string(e.module) + " " + e.name);
        if (row == rows.end()) {
            EXPECT_STREQ(e.oldest9x, "?") << e.name << ": known versions belong in the import table too";
            continue;
        }
        EXPECT_EQ(row->second.first, e.oldest9x) << e.name;
        EXPECT_EQ(row->second.second, e.oldestNt) << e.name;
    }
}

}  // namespace
