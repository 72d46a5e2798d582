#include "samples/saver/SaverWindow.h"

#include <cstdlib>

namespace {

const char kClassName[] = "RibbonsSaver";
const UINT_PTR kTimerId = 1;
const UINT kFrameMs = 33;
// Moves up to this many pixels (at 96 DPI) count as jitter, not as the user.
const int kMouseSlack = 4;

// Pixels per inch of the screen; the program declares itself DPI-aware, so
// this is the real figure and lengths given at 96 DPI are scaled by it.
int screenDpi() {
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// The system DPI stays put for the life of a DPI-aware process.
int scaled(int pixelsAt96) {
    static const int dpi = screenDpi();
    return MulDiv(pixelsAt96, dpi, 96);
}

// The rectangle of all monitors; the primary screen where that is unknown (Windows 95).
RECT virtualScreen() {
    RECT r{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
    int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (w <= 0 || h <= 0) {
        r.left = r.top = 0;
        w = GetSystemMetrics(SM_CXSCREEN);
        h = GetSystemMetrics(SM_CYSCREEN);
    }
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

}  // namespace

bool SaverWindow::registerClass(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = nullptr;  // no pointer over the animation
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kClassName;
    return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

SaverWindow::SaverWindow(HINSTANCE instance) : screen_(virtualScreen()) {
    if (!registerClass(instance)) return;
    GetCursorPos(&mouse_);
    const int w = screen_.right - screen_.left, h = screen_.bottom - screen_.top;
    model_ = std::make_unique<ribbons::Ribbons>(w, h, GetTickCount());
    hwnd_ = CreateWindowExA(WS_EX_TOPMOST, kClassName, "Ribbons", WS_POPUP, screen_.left, screen_.top, w, h, nullptr,
                            nullptr, instance, this);
    if (!hwnd_) return;
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    SetTimer(hwnd_, kTimerId, kFrameMs, nullptr);
}

SaverWindow::~SaverWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
}

LRESULT CALLBACK SaverWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<SaverWindow*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<SaverWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcA(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        PostQuitMessage(0);
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    return self->handle(msg, wp, lp);
}

LRESULT SaverWindow::handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_TIMER:
        model_->step();
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case WM_PAINT: paint(); return 0;
    case WM_ERASEBKGND: return 1;  // every frame paints the whole window
    case WM_SETCURSOR: SetCursor(nullptr); return TRUE;
    case WM_MOUSEMOVE: mouseMoved(lp); return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: DestroyWindow(hwnd_); return 0;
    case WM_DESTROY: KillTimer(hwnd_, kTimerId); return 0;
    }
    return DefWindowProcA(hwnd_, msg, wp, lp);
}

// A window appearing under the pointer gets moves that are not the user's, so only a
// move away from where the pointer rested at the start counts.
void SaverWindow::mouseMoved(LPARAM lp) {
    POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    ClientToScreen(hwnd_, &p);
    const int slack = scaled(kMouseSlack);
    if (std::abs(p.x - mouse_.x) > slack || std::abs(p.y - mouse_.y) > slack) DestroyWindow(hwnd_);
}

void SaverWindow::paint() {
    PaintScope paint(hwnd_);
    RECT client;
    GetClientRect(hwnd_, &client);
    // Drawn off screen first, so the ribbons do not flicker. The window never
    // changes size, so one buffer serves every frame.
    if (!back_) back_ = std::make_unique<gdi::BackBuffer>(paint.get(), client.right, client.bottom);
    const HDC back = back_->get();
    if (!back) return;
    FillRect(back, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    render(back);
    BitBlt(paint.get(), 0, 0, client.right, client.bottom, back, 0, 0, SRCCOPY);
}

void SaverWindow::render(HDC dc) {
    const int thin = scaled(1), bold = scaled(2);
    // Oldest first, so the bright newest outline lies on top.
    for (int s = 0; s < ribbons::kShapes; ++s) {
        const auto& trail = model_->trail(s);
        for (int age = static_cast<int>(trail.size()) - 1; age >= 0; --age) {
            const ribbons::Rgb c = model_->colour(s, age);
            PenHandle pen(CreatePen(PS_SOLID, age == 0 ? bold : thin, RGB(c.r, c.g, c.b)));
            SelectedObject selected(dc, pen.get());
            POINT pts[ribbons::kCorners + 1];
            for (int k = 0; k <= ribbons::kCorners; ++k) {
                const ribbons::Point& p = trail[age][k % ribbons::kCorners];
                pts[k] = {p.x, p.y};
            }
            Polyline(dc, pts, ribbons::kCorners + 1);
        }
    }
}
