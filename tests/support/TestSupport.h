#pragma once
// Black-box test helpers: start Windows programs, find and drive their
// windows and message boxes like a person would, and look at the disk.
#include <windows.h>
#include <functional>
#include <string>
#include <vector>
#include "base/Handles.h"

namespace ts {

// A started program; killed when the object goes unless it has ended or was
// released, so a failing test leaves nothing running.
class Process {
public:
    // Runs `exe` with the raw command line `commandLine` (what the program
    // reads as its whole command line; pass the quoted exe first for the
    // usual form) in `workDir` ("" = ours). Raises std::runtime_error when
    // the system refuses.
    static Process StartRaw(const std::string& exe, const std::string& commandLine, const std::string& workDir = "");
    // The usual form: "<exe>" followed by a blank and `args` when not empty.
    static Process Start(const std::string& exe, const std::string& args = "", const std::string& workDir = "");

    Process() = default;
    ~Process();
    Process(Process&& o) noexcept;
    Process& operator=(Process&& o) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    DWORD Id() const { return id_; }
    HANDLE Handle() const { return handle_.get(); }
    // True when it ended within `ms` milliseconds.
    bool Wait(DWORD ms) const;
    bool Running() const { return !Wait(0); }
    DWORD ExitCode() const;
    void Kill();

private:
    void KillIfRunning();

    KernelHandle handle_;
    DWORD id_ = 0;
};

// A second thread running `body`, joined when the object goes. Plain Win32:
// the programs' thread model has no std::thread.
class Thread {
public:
    explicit Thread(std::function<void()> body);
    ~Thread() { Join(); }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    void Join();

private:
    static DWORD WINAPI Run(void* self);
    std::function<void()> body_;
    HANDLE handle_ = nullptr;
};

// A critical section; lockable with std::lock_guard.
class Mutex {
public:
    Mutex() { InitializeCriticalSection(&section_); }
    ~Mutex() { DeleteCriticalSection(&section_); }
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    void lock() { EnterCriticalSection(&section_); }
    void unlock() { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

// Calls `done` every `stepMs` until it is true or `timeoutMs` has passed;
// returns its last answer.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs, DWORD stepMs = 20);

// --- windows ---
std::string WindowText(HWND h);
std::string ClassName(HWND h);
DWORD WindowProcessId(HWND h);
bool Visible(HWND h);
// Top-level windows of process `pid` (0: any), optionally only visible ones.
std::vector<HWND> TopLevelWindows(DWORD pid, bool visibleOnly = false);
// First top-level window of `pid` with this class and caption; an empty
// string matches anything. Null when there is none.
HWND FindTopLevel(DWORD pid, const std::string& className, const std::string& caption = "");
HWND WaitForTopLevel(DWORD pid, const std::string& className, const std::string& caption, DWORD timeoutMs);
std::vector<HWND> Children(HWND parent);
// First child (at any depth) of `parent` of this class (any case) whose text
// is `text` ("" = any); null when there is none.
HWND FindChild(HWND parent, const std::string& className, const std::string& text = "");
RECT WindowRect(HWND h);
RECT ClientRect(HWND h);
// Screen colour at a point of a window's client area.
COLORREF ClientPixel(HWND h, int x, int y);

// --- message boxes (dialog class "#32770") ---
struct MessageBoxInfo {
    HWND handle = nullptr;
    std::string caption;
    std::vector<std::string> texts;    // static texts, in window order
    std::vector<std::string> buttons;  // button captions, "&" removed
    bool hasIcon = false;
    std::string Text() const { return texts.empty() ? "" : texts.front(); }
};
std::vector<HWND> MessageBoxes(DWORD pid);
MessageBoxInfo ReadMessageBox(HWND box);
// Waits for a box of `pid` that shows at least one button.
bool WaitForMessageBox(DWORD pid, DWORD timeoutMs, MessageBoxInfo* info);
// Presses the child button with this caption ("&" ignored); false if none.
bool PressButton(HWND dialog, const std::string& caption);
// Waits for a box of `pid`, reads it, presses `button`, and waits until the
// box has gone. False when no box came or it would not close.
bool AnswerMessageBox(DWORD pid, const std::string& button, DWORD timeoutMs, MessageBoxInfo* info);

// --- progress bars ---
int ProgressPos(HWND bar);
void ProgressRange(HWND bar, int* low, int* high);

// --- Wine ---
// Under Xvfb there is no window manager, and Wine then waits two seconds for
// one whenever a managed window is hidden or destroyed. Makes the windows of
// programs with these file names (e.g. "OCEAN.SCR") unmanaged, so Wine draws
// their frames itself and nothing waits; programs started later pick it up.
// Does nothing on Windows.
void UseUnmanagedWindows(const std::vector<std::string>& exeNames);
// The Windows version Wine reports to programs with this file name (e.g.
// "win98"); "" goes back to the default. False when it can't be set.
bool SetWineVersion(const std::string& exeName, const std::string& version);
// The file name of the running program.
std::string ThisExeName();

// The screen's pixels per inch for programs started while the object lives
// (Wine reads HKCU\Control Panel\Desktop LogPixels at process start); the
// value there before comes back when it goes.
class ScreenDpi {
public:
    explicit ScreenDpi(DWORD pixelsPerInch);
    ~ScreenDpi();
    ScreenDpi(const ScreenDpi&) = delete;
    ScreenDpi& operator=(const ScreenDpi&) = delete;

private:
    bool had_ = false;
    DWORD before_ = 0;
};

// --- files and folders ---
// A new empty folder under the temp folder, removed with its content when
// the object goes.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "ts");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    // Path + "\" + name.
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
// Raises std::runtime_error when the file can't be read.
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
bool DirExists(const std::string& path);
void CopyFile(const std::string& from, const std::string& to);
void MakeDir(const std::string& path);
void RemoveTree(const std::string& path);
// A path given on the Linux side ("/x/y") as Wine sees it ("Z:\x\y");
// any other path unchanged.
std::string WindowsPath(const std::string& path);
std::string WindowsDir();
// WindowsDir() + "\" + name
std::string InWindows(const std::string& name);
// The folder of the running program, no trailing "\".
std::string ThisExeDir();
std::string CurrentDir();
// A Windows bitmap file (24 bits) of this size in one colour.
std::string BitmapBytes(int width, int height, COLORREF color);

}  // namespace ts
