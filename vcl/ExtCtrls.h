#pragma once
#include <windows.h>
#include "vcl/Controls.h"

// Raises OnTimer every Interval milliseconds while Enabled. Runs on a hidden
// window of its own (message-only where the system has them).
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    // Raises EOutOfResources "Not enough timers available" when the system
    // refuses the timer; the timer is then left disabled.
    void SetEnabled(bool v);
    UINT Interval() const { return interval_; }
    void SetInterval(UINT v);
    void SetOnTimer(TNotifyEvent handler);

    // The system call that starts a timer; tests put a refusing one here.
    using SetTimerFunction = UINT_PTR(WINAPI*)(HWND, UINT_PTR, UINT, TIMERPROC);
    static SetTimerFunction SetTimerCall;

private:
    static LRESULT CALLBACK wndProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
    void update();
    HWND window_ = nullptr;
    bool enabled_ = true;
    bool running_ = false;
    UINT interval_ = 1000;
    TNotifyEvent onTimer_;
};

// Shows a picture at the top left of its bounds; with AutoSize it takes the
// picture's size when one is loaded.
class TImage : public TControl {
public:
    explicit TImage(TWinControl* parent);
    bool AutoSize = false;
    // Loads the picture from a file and shows it.
    void LoadFromFile(const String& path);
    const TPicture& Picture() const { return picture_; }

private:
    TPicture picture_;
};
