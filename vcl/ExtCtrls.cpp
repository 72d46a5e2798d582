#include "vcl/ExtCtrls.h"
#include "vcl/NewerApi.h"

TTimer::SetTimerFunction TTimer::SetTimerCall = ::SetTimer;

static const char kTimerClass[] = "TPUtilWindow";

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExA(instance, kTimerClass, &wc)) {
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = wndProc;
        wc.hInstance = instance;
        wc.lpszClassName = kTimerClass;
        RegisterClassExA(&wc);
    }
    window_ = newerapi::CreateUtilityWindow(kTimerClass, instance);
    if (!window_) throw EOutOfResources("Error creating window of class TPUtilWindow");
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TTimer::~TTimer() {
    if (running_) KillTimer(window_, 1);
    // Cleared first, so messages sent during DestroyWindow find no object.
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

LRESULT CALLBACK TTimer::wndProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TTimer*>(GetWindowLongPtrA(h, GWLP_USERDATA));
    if (msg != WM_TIMER || !self) return DefWindowProcA(h, msg, wParam, lParam);
    try {
        if (self->onTimer_) self->onTimer_(self);
    } catch (const Exception& e) {
        ReportHandlerException(e);
    } catch (const std::exception& e) {
        ReportHandlerException(Exception(e.what()));
    }
    return 0;
}

void TTimer::update() {
    if (running_) KillTimer(window_, 1);
    // Reset before the early return and the throw, so it is true only while a timer is set.
    running_ = false;
    if (!enabled_ || interval_ == 0 || !onTimer_) return;
    if (!SetTimerCall(window_, 1, interval_, nullptr)) {
        enabled_ = false;
        throw EOutOfResources("Not enough timers available");
    }
    running_ = true;
}

void TTimer::SetEnabled(bool v) {
    enabled_ = v;
    update();
}

void TTimer::SetInterval(UINT v) {
    interval_ = v;
    update();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
    onTimer_ = std::move(handler);
    update();
}

TImage::TImage(TWinControl* parent) : TControl(parent, "STATIC", WS_VISIBLE | SS_BITMAP) {}

void TImage::LoadFromFile(const String& path) {
    picture_.LoadFromFile(path);
    SendMessageA(Handle(), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture_.Bitmap().Handle()));
    // AutoSize is looked at only here; setting it after a load has no effect until the next one.
    if (AutoSize) SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
}
