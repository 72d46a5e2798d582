// The older-Windows paths of the calls looked up at run time behave as the
// newer calls do.
#include <gtest/gtest.h>
#include <commctrl.h>
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/NewerApi.h"
#include "base/LateCalls.h"
#include "tests/support/TestSupport.h"

namespace {

class Window {
public:
    Window(const char* cls, DWORD style, HWND parent)
        : h_(CreateWindowExA(0, cls, "", style, 0, 0, 50, 50, parent, nullptr, GetModuleHandleA(nullptr), nullptr)) {}
    ~Window() {
        if (IsWindow(h_)) DestroyWindow(h_);
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    HWND get() const { return h_; }

private:
    HWND h_;
};

TEST(NewerApi, RootWindowWalksChildrenButNotOwners) {
    Window top("STATIC", WS_OVERLAPPEDWINDOW, nullptr);
    Window child("STATIC", WS_CHILD, top.get());
    Window grandchild("STATIC", WS_CHILD, child.get());
    Window owned("STATIC", WS_POPUP, top.get());
    Window ownedChild("STATIC", WS_CHILD, owned.get());
    HWND windows[] = {top.get(), child.get(), grandchild.get(), owned.get(), ownedChild.get()};
    const HWND expected[] = {top.get(), top.get(), top.get(), owned.get(), owned.get()};
    for (size_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(windows[i]) << i;
        const HWND newer = newerapi::RootWindow(windows[i]);
        EXPECT_EQ(newer, GetAncestor(windows[i], GA_ROOT)) << i;
        EXPECT_EQ(newer, expected[i]) << i;
        AsOldWindows older;
        EXPECT_EQ(newerapi::RootWindow(windows[i]), expected[i]) << i;
    }
    AsOldWindows older;
    EXPECT_EQ(newerapi::RootWindow(nullptr), nullptr);
}

std::vector<HWND> TimerWindows() {
    std::vector<HWND> found;
    for (HWND h : ts::TopLevelWindows(GetCurrentProcessId()))
        if (ts::ClassName(h) == "TPUtilWindow") found.push_back(h);
    return found;
}

// Message-only windows are not top-level windows; the older path's window is
// one, but never seen.
TEST(NewerApi, TimerTicksOnBothPathsWithoutAVisibleWindow) {
    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "older Windows" : "newer Windows");
        std::unique_ptr<AsOldWindows> pretend(older ? new AsOldWindows : nullptr);
        TComponent owner(nullptr);
        TTimer* timer = new TTimer(&owner);
        int ticks = 0;
        timer->SetInterval(20);
        timer->SetOnTimer([&](TObject*) { ++ticks; });
        EXPECT_TRUE(ts::WaitUntil(
            [&] {
                Application->ProcessMessages();
                return ticks >= 2;
            },
            10000, 10));
        const std::vector<HWND> windows = TimerWindows();
        if (!older) {
            EXPECT_TRUE(windows.empty());
            continue;
        }
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_FALSE(IsWindowVisible(windows[0]));
        EXPECT_TRUE(GetWindowLongA(windows[0], GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
        EXPECT_EQ(GetWindow(windows[0], GW_OWNER), nullptr);
    }
    EXPECT_TRUE(TimerWindows().empty()) << "the timer's window outlived it";
}

TEST(NewerApi, CommonControlsRegisterOnBothPaths) {
    for (bool older : {false, true}) {
        std::unique_ptr<AsOldWindows> pretend(older ? new AsOldWindows : nullptr);
        newerapi::InitCommonControlClasses(ICC_PROGRESS_CLASS);
        Window bar(PROGRESS_CLASSA, 0, nullptr);
        ASSERT_TRUE(bar.get()) << older;
        SendMessageA(bar.get(), PBM_SETRANGE, 0, MAKELPARAM(0, 50));
        EXPECT_EQ(SendMessageA(bar.get(), PBM_GETRANGE, FALSE, 0), 50) << older;
    }
}

}  // namespace
