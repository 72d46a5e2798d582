#pragma once
#include <windows.h>
#include "Classes.h"

class TForm;

// The application object: owns the hidden application window (the owner of
// every message box) and the main form, and runs the message loop.
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    void Initialize();
    // Fills `variable` before the form's constructor runs, so the form's
    // OnCreate handler can reach the form through it. The first form created
    // becomes the main form.
    template <class T>
    void CreateForm(T*& variable) {
        variable = static_cast<T*>(allocateForm(sizeof(T)));
        constructForm(variable, [&] { new (variable) T(this); });
    }
    void Run();
    // Only posts the quit request.
    void Terminate();
    void ProcessMessages();
    // Box owned by the application window, modal to all its windows.
    int MessageBox(const String& text, const String& caption, UINT flags);
    // The standard exception box: error icon, OK, Title as caption; "." is
    // appended when the message's last character sorts after ".".
    void ShowException(const Exception& e);

    HWND Handle() const { return handle_; }
    String Title;          // from ExeName's file name, see the .cpp
    String ExeName() const;
    bool Terminated() const { return terminated_; }
    TForm* MainForm() const { return mainForm_; }

private:
    void* allocateForm(size_t size);
    void constructForm(TForm* form, const std::function<void()>& construct);
    HWND handle_ = nullptr;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
};

extern TApplication* Application;

enum TCursor { crDefault = 0, crHourGlass = -11 };

class TScreen {
public:
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c);
private:
    TCursor cursor_ = crDefault;
};
extern TScreen* Screen;

// Centred on the screen, no icon, one OK button, Application->Title as caption.
void ShowMessage(const String& text);
