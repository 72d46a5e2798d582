#include "vcl/Forms.h"
#include "vcl/NewerApi.h"

static TApplication theApplication;
// Constant initialization sets this before any constructor runs, so code called from the
// constructor of theApplication can already use it.
TApplication* Application = &theApplication;
static TScreen theScreen;
TScreen* Screen = &theScreen;

// Cuts at the first dot, not the last, and lowers all but the first character: MYTOOL.EXE gives
// Mytool and MY.TOOL.EXE gives My. Without a dot the whole name is kept.
String TitleFromPath(const String& path) {
    String title = ExtractFileName(path);
    title = title.substr(0, title.find('.'));
    if (title.size() > 1) CharLowerBuffA(&title[1], static_cast<DWORD>(title.size() - 1));
    return title;
}

ThreadWindowsDisabled::ThreadWindowsDisabled() {
    EnumThreadWindows(GetCurrentThreadId(), disable, reinterpret_cast<LPARAM>(this));
}

ThreadWindowsDisabled::~ThreadWindowsDisabled() {
    // A window may have been destroyed while the box was open, so each handle is checked before
    // use.
    for (HWND w : disabled_)
        if (IsWindow(w)) EnableWindow(w, TRUE);
}

BOOL CALLBACK ThreadWindowsDisabled::disable(HWND w, LPARAM self) {
    // A window that is already disabled is not recorded. With nested boxes the inner one therefore
    // does not enable what the outer one has disabled.
    if (IsWindowVisible(w) && IsWindowEnabled(w)) {
        EnableWindow(w, FALSE);
        reinterpret_cast<ThreadWindowsDisabled*>(self)->disabled_.push_back(w);
    }
    return TRUE;
}

static LRESULT CALLBACK applicationWndProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A close request for the application window is passed to the main form. Returning 0 keeps the
    // default procedure from destroying the window.
    if (msg == WM_CLOSE) {
        if (TForm* form = Application->MainForm()) form->Close();
        return 0;
    }
    return DefWindowProcA(h, msg, wParam, lParam);
}

TApplication::TApplication() : TComponent(nullptr) {
    Title = TitleFromPath(ExeName());
    SetExceptionReporter([](const Exception& e) { Application->ShowException(e); });
}

TApplication::~TApplication() {
    SetExceptionReporter(nullptr);
    // Done here rather than left to the base destructor, where ComponentRemoved would no longer
    // reach this class, and before the window that forms are created under is destroyed.
    DestroyComponents();
    if (handle_) DestroyWindow(handle_);
}

HWND TApplication::Handle() const {
    if (handle_) return handle_;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExA(instance, "TApplication", &wc)) {
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = applicationWndProc;
        wc.hInstance = instance;
        wc.hIcon = ProgramIcon(GetSystemMetrics(SM_CXICON));
        wc.lpszClassName = "TApplication";
        RegisterClassExA(&wc);
    }
    handle_ = CreateWindowExA(0, "TApplication", Title.c_str(),
                              WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                              GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
                              nullptr, instance, nullptr);
    return handle_;
}

void TApplication::Initialize() {
    Handle();
}

String TApplication::ExeName() const {
    String path(MAX_PATH, '\0');
    for (;;) {
        DWORD n = GetModuleFileNameA(nullptr, &path[0], static_cast<DWORD>(path.size()));
        // A result equal to the buffer size means the path was cut, so the buffer doubles from 260
        // to 520 and so on. A failed call returns 0 and gives an empty path.
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

void TApplication::formCreated(TForm* form) {
    if (!mainForm_) {
        mainForm_ = form;
        form->putOnTaskbar();
    }
    form->doCreate();
}

void TApplication::ComponentRemoved(TComponent* child) {
    if (child == mainForm_) mainForm_ = nullptr;
}

void TApplication::Run() {
    if (!mainForm_) return;
    // A quit request posted during creation ends the program unseen.
    if (!quitPosted_) {
        // A main form that is to start minimized is not shown; the application window is minimized
        // in its place.
        if (mainForm_->WindowState() == wsMinimized)
            Minimize();
        else
            mainForm_->SetVisible(true);
    }
    while (!terminated_) HandleMessage();
}

void TApplication::Terminate() {
    // Run looks at this flag to avoid showing the form. The loop itself ends on terminated_, which
    // is set when WM_QUIT is retrieved, so messages posted earlier are still handled.
    quitPosted_ = true;
    PostQuitMessage(0);
}

bool TApplication::handleMessage(MSG& msg) {
    if (msg.message == WM_QUIT) {
        terminated_ = true;
        return false;
    }
    HWND root = msg.hwnd ? newerapi::RootWindow(msg.hwnd) : nullptr;
    if (dynamic_cast<TForm*>(TWinControl::FromHandle(root)) && IsDialogMessageA(root, &msg)) return true;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return true;
}

void TApplication::HandleMessage() {
    MSG msg;
    // Zero stands for WM_QUIT and -1 for an error; both end the loop.
    if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
        terminated_ = true;
        return;
    }
    handleMessage(msg);
}

void TApplication::ProcessMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (!handleMessage(msg)) break;
}

void TApplication::Minimize() {
    SetWindowTextA(Handle(), Title.c_str());
    ShowWindow(Handle(), SW_MINIMIZE);
}

int TApplication::MessageBox(const String& text, const String& caption, UINT flags) {
    // Remembered because disabling the windows and showing the box move the activation. It is
    // restored after the inner scope has enabled the windows again.
    HWND active = GetActiveWindow();
    int result;
    {
        ThreadWindowsDisabled disabled;
        result = ::MessageBoxA(Handle(), text.c_str(), caption.c_str(), flags);
    }
    if (active && IsWindow(active)) SetActiveWindow(active);
    return result;
}

void TApplication::ShowException(const Exception& e) {
    String text = e.Message;
    // Letters and digits sort above the full stop: "Disk full" gets one, "Disk full!" does not, as
    // 33 is below 46. The cast makes accented letters, which may be negative as char, count as
    // letters too.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    MessageBox(text, Title, MB_OK | MB_ICONSTOP);
}

HCURSOR TScreen::CursorHandle() const {
    if (cursor_ == crHourGlass) return LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT));
    return nullptr;
}

void TScreen::SetCursor(TCursor c) {
    cursor_ = c;
    // Applied at once, because WM_SETCURSOR comes only with mouse activity and a busy handler may
    // not pump messages.
    HCURSOR h = CursorHandle();
    ::SetCursor(h ? h : LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
}

void ShowMessage(const String& text) {
    Application->MessageBox(text, Application->Title, MB_OK);
}

int ScreenPixelsPerInch() {
    HDC screen = GetDC(nullptr);
    int pixels = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return pixels > 0 ? pixels : TForm::DesignPixelsPerInch;
}

HICON ProgramIcon(int size) {
    HANDLE icon = LoadImageA(GetModuleHandleA(nullptr), "MAINICON", IMAGE_ICON, size, size, LR_SHARED);
    return icon ? static_cast<HICON>(icon) : LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
}

// --- TForm ---

TForm::TForm(TComponent* owner, const char* className) : TWinControl(owner) {
    RegisterClassOnce(className, CS_DBLCLKS);
    brush_.reset(CreateSolidBrush(ColorToRGB(color_)));
    CreateHandle(className, "", WS_CLIPCHILDREN, 0, Application->Handle(), 0, 0, 320, 240);
    applyStyle();
    setIcons();
}

TForm::~TForm() {
    DestroyComponents();
}

// An Exception from a handler is shown and goes no further, so a failing OnCreate leaves the form
// in place and a failing OnDestroy does not interrupt the deletion.
static void fire(const TNotifyEvent& event, TObject* sender) {
    if (!event) return;
    try {
        event(sender);
    } catch (const Exception& e) {
        Application->ShowException(e);
    }
}

void TForm::BeforeDestruction() {
    fire(OnDestroy, this);
}

// The design is in pixels at 96 per inch; on a finer screen it is scaled
// before OnCreate sees it, as a form loaded from its design would be.
void TForm::doCreate() {
    ScaleBy(ScreenPixelsPerInch(), DesignPixelsPerInch);
    fire(OnCreate, this);
}

// Owned windows get no taskbar button of their own, and the application
// window that owns the forms stays hidden: the main form asks for one.
void TForm::putOnTaskbar() {
    onTaskbar_ = true;
    applyStyle();
}

void TForm::setIcons() {
    SendMessageA(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(ProgramIcon(GetSystemMetrics(SM_CXICON))));
    SendMessageA(Handle(), WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(ProgramIcon(GetSystemMetrics(SM_CXSMICON))));
}

static void scaleChildren(TWinControl* parent, int multiplier, int divider) {
    auto scale = [&](int v) { return MulDiv(v, multiplier, divider); };
    for (int i = 0; i < parent->ComponentCount(); ++i) {
        auto* child = dynamic_cast<TControl*>(parent->Components(i));
        if (!child) continue;
        child->SetBounds(scale(child->Left()), scale(child->Top()), scale(child->Width()), scale(child->Height()));
        scaleChildren(child, multiplier, divider);
    }
}

void TForm::ScaleBy(int multiplier, int divider) {
    if (multiplier == divider || multiplier <= 0 || divider <= 0) return;
    int clientWidth = ClientWidth(), clientHeight = ClientHeight();
    scaleChildren(this, multiplier, divider);
    SetFont(Font().Name, MulDiv(Font().Height, multiplier, divider));
    resizeClient(MulDiv(clientWidth, multiplier, divider), MulDiv(clientHeight, multiplier, divider));
}

void TForm::applyStyle() {
    int clientWidth = ClientWidth(), clientHeight = ClientHeight();
    DWORD style = GetWindowLongA(Handle(), GWL_STYLE) & (WS_VISIBLE | WS_CLIPCHILDREN | WS_MINIMIZE | WS_MAXIMIZE);
    DWORD exStyle = onTaskbar_ ? WS_EX_APPWINDOW : 0;
    switch (borderStyle_) {
    case bsNone: style |= WS_POPUP; break;
    case bsSingle: style |= WS_CAPTION; break;
    case bsSizeable: style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
        style |= WS_POPUP | WS_CAPTION;
        exStyle |= WS_EX_DLGMODALFRAME;
        break;
    }
    if (borderStyle_ != bsNone && (borderIcons_ & biSystemMenu)) {
        style |= WS_SYSMENU;
        if (borderStyle_ != bsDialog) {
            if (borderIcons_ & biMinimize) style |= WS_MINIMIZEBOX;
            if (borderIcons_ & biMaximize) style |= WS_MAXIMIZEBOX;
        }
    }
    SetWindowLongA(Handle(), GWL_STYLE, static_cast<LONG>(style));
    SetWindowLongA(Handle(), GWL_EXSTYLE, static_cast<LONG>(exStyle));
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The client size is what a design keeps across frame changes.
    resizeClient(clientWidth, clientHeight);
}

void TForm::resizeClient(int width, int height) {
    // The rectangle grows outwards from the client area. With borders of 8 and a caption of 23, a
    // client size of 320 by 200 becomes (-8, -31, 328, 208), so the window is 336 by 239.
    RECT r = {0, 0, width, height};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(Handle(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(Handle(), GWL_EXSTYLE)));
    SetWindowPos(Handle(), nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetClientWidth(int v) {
    resizeClient(v, ClientHeight());
}
void TForm::SetClientHeight(int v) {
    resizeClient(ClientWidth(), v);
}

void TForm::SetBorderStyle(TBorderStyle v) {
    borderStyle_ = v;
    applyStyle();
}

void TForm::SetBorderIcons(TBorderIcons v) {
    borderIcons_ = v;
    applyStyle();
}

void TForm::SetDefaultButton(TWinControl* button) {
    // BM_SETSTYLE changes only how the buttons look; Enter finds the button through DM_GETDEFID in
    // WndProc.
    if (defaultButton_) SendMessageA(defaultButton_->Handle(), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    defaultButton_ = button;
    if (button) SendMessageA(button->Handle(), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void TForm::SetColor(TColor v) {
    color_ = v;
    brush_.reset(CreateSolidBrush(ColorToRGB(v)));
    InvalidateRect(Handle(), nullptr, TRUE);
}

static int showCommand(TWindowState state) {
    switch (state) {
    case wsMinimized: return SW_SHOWMINIMIZED;
    case wsMaximized: return SW_SHOWMAXIMIZED;
    default: return SW_SHOWNORMAL;
    }
}

void TForm::SetWindowState(TWindowState v) {
    windowState_ = v;
    // For a hidden form the state is only recorded, and SetVisible applies it.
    if (Visible()) ShowWindow(Handle(), showCommand(v));
}

void TForm::SetVisible(bool visible) {
    if (!visible) {
        ShowWindow(Handle(), SW_HIDE);
        return;
    }
    // Centred only when going from hidden to visible, so a form that was moved stays put. On a
    // screen 1920 wide, a form of 800 gets left 560.
    if (position_ == poScreenCenter && !Visible())
        SetBounds((GetSystemMetrics(SM_CXSCREEN) - Width()) / 2, (GetSystemMetrics(SM_CYSCREEN) - Height()) / 2,
                  Width(), Height());
    ShowWindow(Handle(), showCommand(windowState_));
}

LRESULT TForm::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // Returning 0 without the default handling keeps the window alive, so a hidden form can be
    // shown again.
    case WM_CLOSE:
        if (Application->MainForm() == this)
            Application->Terminate();
        else
            SetVisible(false);
        return 0;
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(Handle(), &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, brush_.get());
        return 1;
    }
    case WM_SETCURSOR:
        // TRUE stops further cursor handling; with no special cursor set, the default procedure
        // chooses one.
        if (HCURSOR c = Screen->CursorHandle()) {
            ::SetCursor(c);
            return TRUE;
        }
        break;
    // IsDialogMessageA asks this when Enter is pressed. The id goes in the low word and
    // DC_HASDEFID in the high word; 0 means there is no default button.
    case DM_GETDEFID:
        if (defaultButton_) return MAKELRESULT(GetDlgCtrlID(defaultButton_->Handle()), DC_HASDEFID);
        return 0;
    }
    return TWinControl::WndProc(msg, wParam, lParam);
}
