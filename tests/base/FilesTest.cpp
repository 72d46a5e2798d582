// Positioned reads and sizes past 4 GiB, and replacing a file by a rename both where
// the system has MoveFileExA and where it lacks it.
#include <gtest/gtest.h>
#include <memory>
#include "base/FileSource.h"
#include "base/Files.h"
#include "base/Handles.h"
#include "base/LateCalls.h"
#include "tests/support/TestSupport.h"

namespace {

KernelHandle Open(const std::string& path, DWORD access, DWORD disposition) {
    return OpenedFile(CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, 0, nullptr));
}

// A sparse file of a little over 4 GiB with a few bytes at its end: a read
// that dropped the high part of the offset would find zeros at the start.
TEST(Files, ReadsAtOffsetsPastFourGiB) {
    ts::TempDir dir("files");
    const std::string path = dir / "big.bin";
    const uint64_t at = (5ull << 30) + 3;
    {
        KernelHandle file = Open(path, GENERIC_WRITE, CREATE_NEW);
        ASSERT_TRUE(file);
        ASSERT_TRUE(SeekFile(file.get(), at));
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file.get(), "tail", 4, &written, nullptr) && written == 4);
    }
    FileHandle file;
    file.Reset(Open(path, GENERIC_READ, OPEN_EXISTING).release());
    ASSERT_TRUE(file.IsOpen());
    uint64_t size = 0;
    ASSERT_TRUE(SizeOfFile(file.Get(), size));
    EXPECT_EQ(size, at + 4);
    FileSource source(file);
    char got[4] = {};
    ASSERT_TRUE(source.readAt(at, got, 4));
    EXPECT_EQ(std::string(got, 4), "tail");
    EXPECT_TRUE(source.readAt(at + 1, got, 3));
    EXPECT_EQ(std::string(got, 3), "ail");
    EXPECT_FALSE(source.readAt(at + 1, got, 4)) << "one byte past the end";
    ASSERT_TRUE(SeekFile(file.Get(), at + 2));
    EXPECT_EQ(ReadFileUpTo(file.Get(), got, 4), 2u);
    EXPECT_EQ(ReadFileUpTo(file.Get(), got, 4), 0u) << "at the end";
    EXPECT_TRUE(source.readAt(0, got, 0));
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    FindHandle find = StartedFind(FindFirstFileA((dir + "\\*").c_str(), &data));
    if (!find) return names;
    do {
        const std::string name = data.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find.get(), &data));
    std::sort(names.begin(), names.end());
    return names;
}

// Both ways: MoveFileExA, and the renames of Windows 95/98/Me. A target that
// MoveFileExA refuses is refused by the renames too, and every refusal
// leaves both files as they were and nothing else behind.
TEST(Files, MoveFileReplacingKeepsTheOldFileWhenItCannot) {
    struct Case {
        const char* what;
        bool target, readOnly, folder, source;
        bool moves;
    };
    const Case cases[] = {
        {"no target", false, false, false, true, true},         {"a target", true, false, false, true, true},
        {"a read-only target", true, true, false, true, false}, {"a folder as target", false, false, true, true, false},
        {"no source", true, false, false, false, false},
    };
    for (bool old : {false, true}) {
        std::unique_ptr<AsOldWindows> pretend(old ? new AsOldWindows : nullptr);
        for (const Case& c : cases) {
            // Wine's MoveFileExA replaces a read-only file, where Windows refuses it.
            if (c.readOnly && !old) continue;
            SCOPED_TRACE(std::string(c.what) + (old ? ", without MoveFileExA" : ""));
            ts::TempDir dir("move");
            const std::string from = dir / "new.txt", to = dir / "old.txt";
            if (c.source) ts::WriteFile(from, "new");
            if (c.target) ts::WriteFile(to, "old");
            if (c.readOnly) SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_READONLY);
            if (c.folder) ts::MakeDir(to);
            const std::vector<std::string> before = Names(dir.Path());
            std::string leftOver = "stale";

            const bool moved = MoveFileReplacing(from, to, &leftOver);
            const DWORD why = GetLastError();

            EXPECT_EQ(moved, c.moves);
            EXPECT_EQ(leftOver, "");
            if (c.moves) {
                EXPECT_EQ(ts::ReadFile(to), "new");
                EXPECT_FALSE(ts::FileExists(from));
                EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"old.txt"});
                continue;
            }
            if (c.readOnly || c.folder) {
                EXPECT_EQ(why, static_cast<DWORD>(ERROR_ACCESS_DENIED));
            }
            if (c.target) {
                EXPECT_EQ(ts::ReadFile(to), "old");
            }
            if (c.folder) {
                EXPECT_TRUE(ts::DirExists(to));
            }
            if (c.source) {
                EXPECT_EQ(ts::ReadFile(from), "new");
            }
            EXPECT_EQ(Names(dir.Path()), before);
            SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
        }
    }
}

// Names for our side files are new every time, so one never lands on another.
TEST(Files, SideFileNamesAreNewEveryTime) {
    const std::string a = SideFileName(".tmp"), b = SideFileName(".tmp");
    EXPECT_NE(a, b);
    EXPECT_EQ(a[0], '~');
    EXPECT_EQ(a.substr(a.size() - 4), ".tmp");
    EXPECT_EQ(a.find_first_of("\\/:*?"), std::string::npos);
}

}  // namespace
