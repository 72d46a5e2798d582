// Black-box test of the sample screen saver: start ribbons.exe, look at the screen,
// and end it with the keyboard and the mouse as a user would.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const char kClass[] = "RibbonsSaver";

std::string ribbonsExe() {
    return ts::ThisExeDir() + "\\ribbons.exe";
}

RECT virtualScreen() {
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// The screen's pixels inside `r`, 32 bits each.
std::vector<DWORD> grab(const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<DWORD> px(static_cast<size_t>(w) * h);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    SelectObject(mem, old);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    GetDIBits(mem, bmp, 0, h, px.data(), &bi, DIB_RGB_COLORS);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return px;
}

size_t countLit(const std::vector<DWORD>& px) {
    size_t n = 0;
    for (DWORD p : px) n += (p & 0xFFFFFF) != 0;
    return n;
}

size_t countChanged(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    return n;
}

void key(WORD vk) {
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
}

void click() {
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
}

// Moves the pointer through the input queue, as a mouse does.
void moveBy(int dx, int dy) {
    POINT p;
    GetCursorPos(&p);
    const RECT v = virtualScreen();
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = MulDiv(p.x + dx - v.left, 65535, v.right - v.left - 1);
    in.mi.dy = MulDiv(p.y + dy - v.top, 65535, v.bottom - v.top - 1);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    SendInput(1, &in, sizeof(INPUT));
}

struct Running {
    ts::Process process;
    HWND window;
};

Running start() {
    SetCursorPos(200, 200);
    Running r{ts::Process::Start(ribbonsExe()), nullptr};
    r.window = ts::WaitForTopLevel(r.process.Id(), kClass, "", 10000);
    // Let it settle: the first frames and any moves caused by the window appearing.
    Sleep(500);
    return r;
}

TEST(Ribbons, CoversEveryMonitorAndAnimates) {
    Running r = start();
    ASSERT_NE(r.window, nullptr);
    const RECT want = virtualScreen(), got = ts::WindowRect(r.window);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
    EXPECT_EQ(GetWindowLongA(r.window, GWL_STYLE) & WS_CAPTION, 0);

    const std::vector<DWORD> first = grab(want);
    Sleep(300);
    const std::vector<DWORD> later = grab(want);
    EXPECT_GT(countLit(first), 500u) << "ribbons should be drawn";
    EXPECT_LT(countLit(first), first.size() / 2) << "on a dark background";
    EXPECT_GT(countChanged(first, later), 500u) << "the picture should move";
    EXPECT_TRUE(r.process.Running());
}

TEST(Ribbons, EndsOnTheUsersInputOnly) {
    struct Case {
        const char* what;
        std::function<void()> act;
        bool ends;
    };
    const Case cases[] = {
        {"pointer jitter of 2 pixels", [] { moveBy(2, -2); }, false},
        {"key press", [] { key(VK_SPACE); }, true},
        {"mouse click", [] { click(); }, true},
        {"real mouse move", [] { moveBy(60, 40); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Running r = start();
        ASSERT_NE(r.window, nullptr);
        SetForegroundWindow(r.window);
        c.act();
        // The window goes as soon as the saver has handled the input.
        WaitForInputIdle(r.process.Handle(), 5000);
        if (c.ends) {
            EXPECT_TRUE(ts::WaitUntil([&] { return !IsWindow(r.window); }, 10000));
            EXPECT_TRUE(r.process.Wait(10000));
            EXPECT_EQ(r.process.ExitCode(), 0u);
        } else {
            // A window on its way out can take 2 s to go under Wine without a window manager,
            // so watch a little longer than that.
            EXPECT_FALSE(ts::WaitUntil([&] { return !IsWindow(r.window); }, 4000));
            EXPECT_TRUE(r.process.Running());
        }
    }
}

}  // namespace
