// The real setup.exe's window at 96 and 144 DPI: laid out as a form designed
// at 96 DPI (client size and control bounds scaled by DPI/96), with a
// taskbar button of its own.
#include <gtest/gtest.h>
#include "tests/support/TestSupport.h"

namespace {

const DWORD kWait = 15000;

class UnmanagedWindows : public ::testing::Environment {
public:
    void SetUp() override { ts::UseUnmanagedWindows({"setup.exe", "launcher.exe"}); }
};
::testing::Environment* const kUnmanaged = ::testing::AddGlobalTestEnvironment(new UnmanagedWindows);

// A distribution folder with setup.exe, UNZDLL.DLL and a setup list; the
// window is looked at before anything is installed.
class Distribution {
public:
    Distribution() {
        for (const char* file : {"setup.exe", "UNZDLL.DLL"}) ts::CopyFile(ts::ThisExeDir() + "\\" + file, dir_ / file);
        ts::WriteFile(dir_ / "setup.lst", "12345Aquarium\r\n1234567Aquarium Deluxe\r\nx\r\n");
    }
    ts::Process Start() const { return ts::Process::Start(dir_ / "setup.exe", "", dir_.Path()); }

private:
    ts::TempDir dir_{"dist"};
};

RECT InClient(HWND form, HWND child) {
    RECT r = ts::WindowRect(child);
    MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

struct Designed {
    const char* className;
    const char* text;
    RECT bounds;  // left, top, right, bottom at 96 DPI
};

const Designed kControls[] = {
    {"Static", "", {8, 8, 8 + 281, 8 + 129}},
    {"Button", "Install", {200, 144, 200 + 89, 144 + 25}},
    {"Button", "Quit", {104, 144, 104 + 89, 144 + 25}},
};

// What Wine reports to setup.exe, for the life of the object.
class WineVersion {
public:
    explicit WineVersion(const char* version) { ts::SetWineVersion("setup.exe", version); }
    ~WineVersion() { ts::SetWineVersion("setup.exe", ""); }
    WineVersion(const WineVersion&) = delete;
    WineVersion& operator=(const WineVersion&) = delete;
};

struct DpiCase {
    DWORD dpi;
    const char* os;  // Wine's name of the Windows version
};

class SetupDpi : public ::testing::TestWithParam<DpiCase> {};

TEST_P(SetupDpi, WindowScalesAsItsDesignAndStandsOnTheTaskbar) {
    const int dpi = static_cast<int>(GetParam().dpi);
    auto scaled = [dpi](int v) { return MulDiv(v, dpi, 96); };
    ts::ScreenDpi screen(GetParam().dpi);
    WineVersion os(GetParam().os);
    Distribution dist;
    ts::Process p = dist.Start();
    HWND form = ts::WaitForTopLevel(p.Id(), "TfrmMain", "Aquarium Setup", kWait);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(ts::WaitUntil([&] { return ts::Visible(form); }, kWait));

    RECT client = ts::ClientRect(form);
    EXPECT_EQ(client.right, scaled(296));
    EXPECT_EQ(client.bottom, scaled(175));
    for (const Designed& c : kControls) {
        HWND child = ts::FindChild(form, c.className, c.text);
        ASSERT_NE(child, nullptr) << c.className << " " << c.text;
        RECT r = InClient(form, child);
        EXPECT_EQ(r.left, scaled(c.bounds.left)) << c.text;
        EXPECT_EQ(r.top, scaled(c.bounds.top)) << c.text;
        EXPECT_EQ(r.right - r.left, scaled(c.bounds.right - c.bounds.left)) << c.text;
        EXPECT_EQ(r.bottom - r.top, scaled(c.bounds.bottom - c.bounds.top)) << c.text;
    }

    // Its own taskbar button, with its caption; the application
    // window that owns it stays hidden.
    EXPECT_TRUE(GetWindowLongA(form, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_FALSE(GetWindowLongA(form, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    HWND application = GetWindow(form, GW_OWNER);
    ASSERT_NE(application, nullptr);
    EXPECT_FALSE(ts::Visible(application));

    ASSERT_TRUE(ts::PressButton(form, "Quit"));
    ASSERT_TRUE(p.Wait(kWait));
}

INSTANTIATE_TEST_SUITE_P(Shipped, SetupDpi,
                         ::testing::Values(DpiCase{96, "win10"}, DpiCase{144, "win10"}, DpiCase{96, "win98"},
                                           DpiCase{144, "win98"}));

}  // namespace
