#pragma once
// The fixture of the setup.exe tests: runs it, cleans the Windows directory.
#include <gtest/gtest.h>
#include "tests/setup/SetupHarness.h"

namespace setuptest {

using Entries = std::vector<zipwrite::Entry>;
using Strings = std::vector<std::string>;

const char kNotFound[] = "UNZDLL.DLL not found!";
const char kSharedCounts[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// Removes what a test may put into the Windows directory, before and after.
class SetupTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const std::string& name : installed_) remove(name);
        for (const std::string& base : savers_) RegDeleteKeyA(HKEY_LOCAL_MACHINE, UninstallKeyOf(base).c_str());
        ClearSetupOs();
    }
    // A saver the test installs: its uninstaller, record and entry go too.
    void Saver(const std::string& base) {
        Touches({UninstallerOf(base), RecordOf(base)});
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, UninstallKeyOf(base).c_str());
        savers_.push_back(base);
    }
    // Names (files or folders) below the Windows directory this test touches.
    void Touches(const Strings& names) {
        for (const std::string& name : names) {
            remove(name);
            installed_.push_back(name);
        }
    }
    static void remove(const std::string& name) {
        std::string path = InWindows(name);
        if (ts::DirExists(path))
            ts::RemoveTree(path);
        else
            DeleteFileA(path.c_str());
        forgetCounts(path);
    }
    // The shared-file counts of the path and of everything below it go too,
    // so no run inherits the counts of an earlier one.
    static void forgetCounts(const std::string& path) {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedCounts, 0, KEY_READ | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return;
        Strings names;
        char name[1024];
        for (DWORD i = 0, size = sizeof name;
             RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
             ++i, size = sizeof name)
            if (_strnicmp(name, path.c_str(), path.size()) == 0) names.push_back(name);
        for (const std::string& n : names) RegDeleteValueA(key, n.c_str());
        RegCloseKey(key);
    }
    static std::string read(const std::string& name) { return ts::ReadFile(InWindows(name)); }
    static bool exists(const std::string& name) { return ts::FileExists(InWindows(name)); }

    // Presses Install, answers every box, and checks the end state of the
    // window: bar full, "Finished" in the place of "Install".
    static Strings install(SetupRun& setup) {
        setup.Press("Install");
        Strings boxes = setup.AnswerUntilFinished();
        HWND bar = setup.Bar();
        int low = -1, high = -1;
        ts::ProgressRange(bar, &low, &high);
        EXPECT_EQ(low, 0);
        EXPECT_EQ(ts::ProgressPos(bar), high) << "the bar is not full";
        EXPECT_TRUE(ts::Visible(bar));
        HWND finished = setup.Button("Finished");
        POINT at = setup.Place(finished);
        EXPECT_EQ(at.x, 200);
        EXPECT_EQ(at.y, 144);
        EXPECT_FALSE(ts::Visible(setup.Button("Install")));
        EXPECT_FALSE(ts::Visible(setup.Label()));
        return boxes;
    }
    static int barMax(SetupRun& setup) {
        int low, high;
        ts::ProgressRange(setup.Bar(), &low, &high);
        return high;
    }
    // Starts setup, waits for its window and checks nothing was reported.
    static void open(SetupRun& setup) {
        ASSERT_NE(setup.WaitForWindow(), nullptr) << "no window";
        ASSERT_TRUE(ts::MessageBoxes(setup.Pid()).empty());
    }
    // A whole run: start, install, answer, finish; returns the boxes' texts.
    static Strings run(const Distribution& dist, Os os, int* max = nullptr, DWORD* exitCode = nullptr) {
        SetSetupOs(os);
        SetupRun setup(dist);
        EXPECT_NE(setup.WaitForWindow(), nullptr);
        Strings boxes = install(setup);
        if (max) *max = barMax(setup);
        EXPECT_TRUE(setup.Quit());
        if (exitCode) *exitCode = setup.Process().ExitCode();
        return boxes;
    }

private:
    Strings installed_;
    Strings savers_;
};

}  // namespace setuptest
