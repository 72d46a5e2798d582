#pragma once
#include <windows.h>
#include <new>
#include <utility>
#include <vector>
#include "vcl/Classes.h"
#include "vcl/Controls.h"

class TForm;

// The application object: owns the hidden application window (the owner of
// every message box and form) and the forms, and runs the message loop.
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    void Initialize();
    // Fills `variable` before the form's constructor runs, so the form's
    // OnCreate handler can reach the form through it. The first form created
    // becomes the main form. An exception from OnCreate is shown in the
    // standard exception box and creation goes on. `args` follow the owner
    // in the form's constructor, for what OnCreate needs to know.
    template <class T, class... Args>
    void CreateForm(T*& variable, Args&&... args) {
        void* memory = ::operator new(sizeof(T));
        variable = static_cast<T*>(memory);
        try {
            new (memory) T(this, std::forward<Args>(args)...);
        } catch (...) {
            variable = nullptr;
            ::operator delete(memory);
            throw;
        }
        formCreated(variable);
    }
    // Shows the main form (or minimizes the application window when the main
    // form's state is wsMinimized) and handles messages until the quit request.
    // Without a main form it returns at once.
    void Run();
    // Only posts the quit request.
    void Terminate();
    void ProcessMessages();
    // Waits for one message and handles it.
    void HandleMessage();
    void Minimize();
    // Box owned by the application window, modal to all its windows.
    int MessageBox(const String& text, const String& caption, UINT flags);
    // The standard exception box: error icon, OK, Title as caption; "." is
    // appended when the message's last character sorts after ".".
    void ShowException(const Exception& e);

    HWND Handle() const;
    // The program's file name without directory, cut at its first ".", every
    // character after the first lower-cased: OCEAN.SCR gives "Ocean".
    String Title;
    String ExeName() const;
    bool Terminated() const { return terminated_; }
    TForm* MainForm() const { return mainForm_; }

protected:
    void ComponentRemoved(TComponent* child) override;

private:
    void formCreated(TForm* form);
    bool handleMessage(MSG& msg);
    mutable HWND handle_ = nullptr;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool quitPosted_ = false;
};

extern TApplication* Application;

// Disables the thread's visible, enabled top-level windows while a modal box
// is up, and enables them again afterwards.
class ThreadWindowsDisabled {
public:
    ThreadWindowsDisabled();
    ~ThreadWindowsDisabled();
    ThreadWindowsDisabled(const ThreadWindowsDisabled&) = delete;
    ThreadWindowsDisabled& operator=(const ThreadWindowsDisabled&) = delete;

private:
    static BOOL CALLBACK disable(HWND w, LPARAM self);
    std::vector<HWND> disabled_;
};

// Title rule for a module path (see TApplication::Title).
String TitleFromPath(const String& path);

enum TCursor { crDefault = 0, crHourGlass = -11 };

class TScreen {
public:
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c);
    // The cursor to show for this screen cursor; null for crDefault.
    HCURSOR CursorHandle() const;

private:
    TCursor cursor_ = crDefault;
};
extern TScreen* Screen;

// Centred on the screen, no icon, one OK button, Application->Title as caption.
void ShowMessage(const String& text);

// Pixels per inch of the screen (96 at 100%, 144 at 150%), as this process
// sees it: a program that declares itself DPI-aware gets the real figure,
// others get 96 and are stretched by the system.
int ScreenPixelsPerInch();
// The program's icon (the resource MAINICON) at `size` pixels, or the
// system's default icon; shared, never destroyed.
HICON ProgramIcon(int size);

enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
using TBorderIcons = unsigned;
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition { poDesigned, poScreenCenter };

// A top-level window owned by the application window. Its window class is
// named by the derived class (e.g. "TfrmMain"); derived constructors set the
// designed properties. Created hidden.
class TForm : public TWinControl {
public:
    ~TForm() override;

    void SetClientWidth(int v);
    void SetClientHeight(int v);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle v);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons v);
    TColor Color() const { return color_; }
    void SetColor(TColor v);
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState v);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition v) { position_ = v; }
    void SetVisible(bool visible) override;
    void Show() { SetVisible(true); }
    // Closing the main form ends the program; any other form is hidden.
    void Close() { SendMessageA(Handle(), WM_CLOSE, 0, 0); }
    // The button Enter presses, or null.
    void SetDefaultButton(TWinControl* button);
    HBRUSH BackgroundBrush() const override { return brush_.get(); }
    // Scales the laid-out pixels (client size, child bounds, font) by
    // multiplier / divider; the position stays.
    void ScaleBy(int multiplier, int divider);
    // Designs are laid out in pixels at this many per inch.
    static constexpr int DesignPixelsPerInch = 96;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;

protected:
    TForm(TComponent* owner, const char* className);
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void BeforeDestruction() override;

private:
    friend class TApplication;
    void doCreate();
    void putOnTaskbar();
    void applyStyle();
    void setIcons();
    void resizeClient(int width, int height);
    TBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TColor color_ = clBtnFace;
    TWindowState windowState_ = wsNormal;
    TPosition position_ = poDesigned;
    TWinControl* defaultButton_ = nullptr;
    BrushHandle brush_;
    bool onTaskbar_ = false;
};
