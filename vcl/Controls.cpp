#include "vcl/Controls.h"

static const char kSelfProp[] = "VclControl";

static ExceptionReporter exceptionReporter = nullptr;

void SetExceptionReporter(ExceptionReporter report) {
    exceptionReporter = report;
}

void ReportHandlerException(const Exception& e) {
    if (exceptionReporter)
        exceptionReporter(e);
    else
        MessageBoxA(nullptr, e.Message.c_str(), "Error", MB_OK | MB_ICONSTOP);
}

TWinControl::~TWinControl() {
    // Null when no window was made or when WM_NCDESTROY has already cleared it, so a window is not
    // destroyed twice.
    if (!handle_) return;
    // Detach first: no message may reach a wrapper that is half gone.
    RemovePropA(handle_, kSelfProp);
    DestroyWindow(handle_);
}

TWinControl* TWinControl::FromHandle(HWND h) {
    return h ? static_cast<TWinControl*>(GetPropA(h, kSelfProp)) : nullptr;
}

void TWinControl::RegisterClassOnce(const char* className, UINT style) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    // A name that is already registered keeps the style of its first registration; the style
    // passed now is ignored.
    if (GetClassInfoExA(instance, className, &wc)) return;
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = StaticWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = className;
    if (!RegisterClassExA(&wc)) throw EOutOfResources(String("Cannot register window class ") + className);
}

void TWinControl::CreateHandle(const char* className, const char* text, DWORD style, DWORD exStyle, HWND parent,
                               int left, int top, int width, int height, HMENU idOrMenu) {
    HWND h = CreateWindowExA(exStyle, className, text, style, left, top, width, height, parent, idOrMenu,
                             GetModuleHandleA(nullptr), this);
    if (!h) throw EOutOfResources(String("Error creating window of class ") + className);
    if (!handle_) {  // a system class: attach now
        handle_ = h;
        SetPropA(h, kSelfProp, this);
    }
    // A new window starts with the system's font, so the recorded one is sent at once. FALSE asks
    // for no redraw.
    SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), FALSE);
}

LRESULT CALLBACK TWinControl::StaticWndProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A top-level window can receive WM_GETMINMAXINFO before this message. No property is set by
    // then, so the lookup below finds null and the default procedure answers.
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        self->handle_ = h;
        SetPropA(h, kSelfProp, self);
    }
    TWinControl* self = FromHandle(h);
    if (!self) return DefWindowProcA(h, msg, wParam, lParam);
    // The last message a window gets. The wrapper may outlive its window, so both links are cut
    // here and the wrapper's virtual handler is not called.
    if (msg == WM_NCDESTROY) {
        RemovePropA(h, kSelfProp);
        self->handle_ = nullptr;
        return DefWindowProcA(h, msg, wParam, lParam);
    }
    // Exceptions must not cross the system's frames: show them and go on.
    try {
        return self->WndProc(msg, wParam, lParam);
    } catch (const Exception& e) {
        ReportHandlerException(e);
    } catch (const std::exception& e) {
        ReportHandlerException(Exception(e.what()));
    }
    return 0;
}

LRESULT TWinControl::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && lParam) {
        if (TWinControl* child = FromHandle(reinterpret_cast<HWND>(lParam))) {
            child->Command(HIWORD(wParam));
            return 0;
        }
    }
    if (msg == WM_CTLCOLORSTATIC) {
        if (TWinControl* child = FromHandle(reinterpret_cast<HWND>(lParam)))
            if (HBRUSH brush = child->CtlColor(reinterpret_cast<HDC>(wParam))) return reinterpret_cast<LRESULT>(brush);
    }
    return DefWindowProcA(handle_, msg, wParam, lParam);
}

RECT TWinControl::bounds() const {
    RECT r = {};
    GetWindowRect(handle_, &r);
    HWND parent = GetParent(handle_);
    // GetParent also returns the owner of a popup window, whose position must stay in screen
    // coordinates, hence the WS_CHILD test. A child at screen (130, 250) in a parent whose client
    // area starts at (100, 200) comes out at (30, 50).
    if (parent && (GetWindowLongA(handle_, GWL_STYLE) & WS_CHILD))
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

int TWinControl::Width() const {
    RECT r = bounds();
    return r.right - r.left;
}

int TWinControl::Height() const {
    RECT r = bounds();
    return r.bottom - r.top;
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinControl::SetLeft(int v) {
    SetBounds(v, Top(), Width(), Height());
}
void TWinControl::SetTop(int v) {
    SetBounds(Left(), v, Width(), Height());
}
void TWinControl::SetWidth(int v) {
    SetBounds(Left(), Top(), v, Height());
}
void TWinControl::SetHeight(int v) {
    SetBounds(Left(), Top(), Width(), v);
}

int TWinControl::ClientWidth() const {
    RECT r = {};
    GetClientRect(handle_, &r);
    return r.right;
}

int TWinControl::ClientHeight() const {
    RECT r = {};
    GetClientRect(handle_, &r);
    return r.bottom;
}

void TWinControl::SetVisible(bool visible) {
    ShowWindow(handle_, visible ? SW_SHOW : SW_HIDE);
}

String TWinControl::Caption() const {
    // The extra character is room for the terminating NUL that GetWindowTextA writes; the resize
    // then cuts the string to the characters really copied.
    String text(GetWindowTextLengthA(handle_) + 1, '\0');
    text.resize(GetWindowTextA(handle_, &text[0], static_cast<int>(text.size())));
    return text;
}

void TWinControl::SetFont(const String& name, int height) {
    font_.Name = name;
    font_.Height = height;
    if (handle_) SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), TRUE);
    // Each child repeats this for its own children, so the call replaces fonts that were set on
    // single controls before. Owned components that are not controls are skipped.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* child = dynamic_cast<TControl*>(Components(i))) child->SetFont(name, height);
}

// The parent must exist and have its window already, since its font and handle are read here. The
// control starts with zero size, so it shows nothing until its bounds are set.
TControl::TControl(TWinControl* parent, const char* className, DWORD style, DWORD exStyle)
    : TWinControl(parent), parent_(parent) {
    const TFont& font = parent->Font();
    SetFont(font.Name, font.Height);  // no window yet: only records it
    // Child ids only need to be unique within a form; Enter finds the
    // default button by its id.
    static UINT nextId = 100;
    // The mask keeps the id within the 16 bits WM_COMMAND has for it: 65636 becomes 100.
    CreateHandle(className, "", style | WS_CHILD, exStyle, parent->Handle(), 0, 0, 0, 0,
                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nextId++ & 0xFFFF)));
}
