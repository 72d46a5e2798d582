#pragma once
#include <windows.h>
#include "vcl/Classes.h"
#include "vcl/Graphics.h"

// Where an exception that a window handler let through is shown: exceptions
// must not cross the system's frames. The application (Forms) installs its
// report when it starts; until then a plain message box shows it.
using ExceptionReporter = void (*)(const Exception& e);
void SetExceptionReporter(ExceptionReporter report);
void ReportHandlerException(const Exception& e);

// A component with a window of its own. The wrapper that creates the window
// destroys it; the window points back at its wrapper, so the one static window
// procedure (and the parent's WM_COMMAND) can reach the wrapper's handler.
class TWinControl : public TComponent {
public:
    ~TWinControl() override;

    HWND Handle() const { return handle_; }
    // Outer bounds: screen coordinates for a top-level window, parent client
    // coordinates for a child.
    int Left() const { return bounds().left; }
    int Top() const { return bounds().top; }
    int Width() const;
    int Height() const;
    void SetLeft(int v);
    void SetTop(int v);
    void SetWidth(int v);
    void SetHeight(int v);
    void SetBounds(int left, int top, int width, int height);
    int ClientWidth() const;
    int ClientHeight() const;

    bool Visible() const { return (GetWindowLongA(handle_, GWL_STYLE) & WS_VISIBLE) != 0; }
    virtual void SetVisible(bool visible);
    bool Enabled() const { return IsWindowEnabled(handle_) != 0; }
    void SetEnabled(bool enabled) { EnableWindow(handle_, enabled); }
    String Caption() const;
    void SetCaption(const String& text) { SetWindowTextA(handle_, text.c_str()); }

    const TFont& Font() const { return font_; }
    // What this window's background is painted with; null for the default.
    virtual HBRUSH BackgroundBrush() const { return nullptr; }
    // Sets the font of this window and of its child controls.
    void SetFont(const String& name, int height);

    // The wrapper of a window made by this library, or null.
    static TWinControl* FromHandle(HWND h);

protected:
    explicit TWinControl(TComponent* owner) : TComponent(owner) {}
    // Creates the window; a class registered with StaticWndProc gets `this`
    // from the creation data, any other (a system control) right after.
    void CreateHandle(const char* className, const char* text, DWORD style, DWORD exStyle, HWND parent, int left,
                      int top, int width, int height, HMENU idOrMenu = nullptr);
    // Handler of windows whose class uses StaticWndProc.
    virtual LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // A notification (WM_COMMAND code) the parent received from this control.
    virtual void Command(WORD) {}
    // The brush a static child paints its background with (WM_CTLCOLORSTATIC
    // at the parent); null leaves it to the system.
    virtual HBRUSH CtlColor(HDC) { return nullptr; }

    static LRESULT CALLBACK StaticWndProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
    // Registers a window class using StaticWndProc, once per name.
    static void RegisterClassOnce(const char* className, UINT style);

private:
    RECT bounds() const;
    HWND handle_ = nullptr;
    TFont font_;
};

// A child control of a form (or another windowed control) on a system window
// class; owner and parent are the same object.
class TControl : public TWinControl {
public:
    TWinControl* Parent() const { return parent_; }

protected:
    TControl(TWinControl* parent, const char* className, DWORD style, DWORD exStyle = 0);

private:
    TWinControl* parent_;
};
