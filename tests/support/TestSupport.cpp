/*
 * Drives other programs from outside for black-box tests: starts them, finds their windows by
 * process id, reads and answers their message boxes, and prepares registry values and files around
 * them. A typical path runs from Process::Start through Id() to WaitForTopLevel or
 * AnswerMessageBox, which poll through WaitUntil on top of the enumeration helpers. Process,
 * Thread, ScreenDpi and TempDir own what they set up and undo or finish it in their destructors.
 * Registry settings have to be in place before the program they are meant for starts. Failing to
 * start, create, write or open something raises std::runtime_error, while window lookups report a
 * miss as null, false or an empty result.
 */
#include "tests/support/TestSupport.h"
#include <commctrl.h>
#include <stdexcept>
#include <string>
#include <utility>

namespace ts {

// --- processes ---

Process Process::StartRaw(const std::string& exe, const std::string& commandLine, const std::string& workDir) {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // Wine now and then loses a new process before it reaches the program's
    // own code and reports ERROR_INTERNAL_ERROR; nothing of the program ran,
    // so starting it again is safe.
    for (int attempt = 1;; ++attempt) {
        // A fresh copy for each attempt, so a retry does not start from a line the failed call has
        // altered.
        std::string line = commandLine;  // the call may write to it
        if (CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                           workDir.empty() ? nullptr : workDir.c_str(), &si, &pi))
            break;
        // Read at once: building the message below, or any other call, could replace the last
        // error.
        DWORD error = GetLastError();
        // Three attempts at most, with two pauses of 200 ms between them; any other error raises
        // on the first attempt.
        if (error != ERROR_INTERNAL_ERROR || attempt == 3)
            throw std::runtime_error("cannot start " + exe + " (error " + std::to_string(error) + ")");
        Sleep(200);
    }
    // Only the process handle is kept; closing the thread handle does not stop the thread.
    CloseHandle(pi.hThread);
    Process p;
    p.handle_.reset(pi.hProcess);
    p.id_ = pi.dwProcessId;
    return p;
}

Process Process::Start(const std::string& exe, const std::string& args, const std::string& workDir) {
    return StartRaw(exe, "\"" + exe + "\"" + (args.empty() ? "" : " " + args), workDir);
}

// The handle itself is closed by its owner.
Process::~Process() {
    // Runs before handle_ is destroyed, so the handle is still open for the kill.
    KillIfRunning();
}

Process::Process(Process&& o) noexcept : handle_(std::move(o.handle_)), id_(o.id_) {}

Process& Process::operator=(Process&& o) noexcept {
    if (this != &o) {
        // The process held so far is ended first; once its handle is overwritten nothing here
        // could stop it any more. The self-assignment check keeps an object from killing its own
        // process.
        KillIfRunning();
        handle_ = std::move(o.handle_);
        id_ = o.id_;
    }
    return *this;
}

void Process::KillIfRunning() {
    if (handle_ && Running()) Kill();
}

bool Process::Wait(DWORD ms) const {
    // An object without a process counts as ended, so Running() is false for it and KillIfRunning
    // leaves it alone.
    return !handle_ || WaitForSingleObject(handle_.get(), ms) == WAIT_OBJECT_0;
}

DWORD Process::ExitCode() const {
    // Call it after Wait has returned true: for a process still running the system reports
    // STILL_ACTIVE (259), which looks like a real exit code.
    DWORD code = 0;
    GetExitCodeProcess(handle_.get(), &code);
    return code;
}

void Process::Kill() {
    if (!handle_) return;
    TerminateProcess(handle_.get(), 1);
    // TerminateProcess only starts the ending. The wait, 5 seconds at most, gives the process time
    // to let go of its files, which a TempDir may be about to delete.
    WaitForSingleObject(handle_.get(), 5000);
}

// body_ is set before CreateThread because the new thread may call it at once, even before handle_
// is assigned here. The thread keeps a pointer to this object, which therefore must stay where it
// is until Join.
Thread::Thread(std::function<void()> body) : body_(std::move(body)) {
    handle_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    if (!handle_) throw std::runtime_error("CreateThread failed: " + std::to_string(GetLastError()));
}

DWORD WINAPI Thread::Run(void* self) {
    static_cast<Thread*>(self)->body_();
    return 0;
}

// Clearing the handle makes a second call do nothing, so a test may join early and leave the
// destructor its own call. There is no time limit: a body that does not end blocks here.
void Thread::Join() {
    if (!handle_) return;
    WaitForSingleObject(handle_, INFINITE);
    CloseHandle(handle_);
    handle_ = nullptr;
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs, DWORD stepMs) {
    DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms. The extra call to done() catches a condition that came true just as time
        // ran out, so even a timeout of 0 asks twice before giving up.
        if (GetTickCount() - start >= timeoutMs) return done();
        Sleep(stepMs);
    }
}

// --- windows ---

std::string WindowText(HWND h) {
    char buffer[4096];
    DWORD_PTR got = 0;
    // Sending WM_GETTEXT reads controls of another process too, which GetWindowText does not. The
    // time limit keeps a hung program from hanging the test; it then reads as "". Text is cut at
    // 4095 characters.
    if (!SendMessageTimeoutA(h, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000,
                             &got))
        return "";
    return std::string(buffer, got);
}

std::string ClassName(HWND h) {
    char buffer[256];
    int n = GetClassNameA(h, buffer, sizeof buffer);
    return std::string(buffer, n > 0 ? n : 0);
}

DWORD WindowProcessId(HWND h) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    return pid;
}

bool Visible(HWND h) {
    return IsWindowVisible(h) != 0;
}

// Filter and result of one EnumWindows run, handed to the callback through its LPARAM. It can live
// on the caller's stack because EnumWindows returns only after the last callback.
struct EnumState {
    DWORD pid;
    bool visibleOnly;
    std::vector<HWND> found;
};

static BOOL CALLBACK collectTopLevel(HWND h, LPARAM p) {
    auto* s = reinterpret_cast<EnumState*>(p);
    if ((s->pid == 0 || WindowProcessId(h) == s->pid) && (!s->visibleOnly || IsWindowVisible(h))) s->found.push_back(h);
    return TRUE;
}

std::vector<HWND> TopLevelWindows(DWORD pid, bool visibleOnly) {
    EnumState s{pid, visibleOnly, {}};
    EnumWindows(collectTopLevel, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND FindTopLevel(DWORD pid, const std::string& className, const std::string& caption) {
    // The caption is compared last because reading it sends a message that can take up to 5
    // seconds, while the class name needs no answer from the window. The class must match in exact
    // case here, unlike in FindChild.
    for (HWND h : TopLevelWindows(pid))
        if ((className.empty() || ClassName(h) == className) && (caption.empty() || WindowText(h) == caption)) return h;
    return nullptr;
}

HWND WaitForTopLevel(DWORD pid, const std::string& className, const std::string& caption, DWORD timeoutMs) {
    HWND found = nullptr;
    // The lambda stores each lookup in found, so after a timeout it holds the null of the last
    // try.
    WaitUntil([&] { return (found = FindTopLevel(pid, className, caption)) != nullptr; }, timeoutMs);
    return found;
}

static BOOL CALLBACK collectChild(HWND h, LPARAM p) {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
    return TRUE;
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> found;
    // EnumChildWindows descends into children of children, so nested controls are in the list as
    // well.
    EnumChildWindows(parent, collectChild, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND FindChild(HWND parent, const std::string& className, const std::string& text) {
    // Unlike in FindTopLevel, an empty class name is no wildcard: it matches no window.
    for (HWND c : Children(parent))
        if (_stricmp(ClassName(c).c_str(), className.c_str()) == 0 && (text.empty() || WindowText(c) == text)) return c;
    return nullptr;
}

RECT WindowRect(HWND h) {
    RECT r = {};
    GetWindowRect(h, &r);
    return r;
}

RECT ClientRect(HWND h) {
    RECT r = {};
    GetClientRect(h, &r);
    return r;
}

COLORREF ClientPixel(HWND h, int x, int y) {
    POINT p = {x, y};
    // The colour is read from the screen, not from the window, so the point must be visible and
    // not covered by another window. A point off the screen gives CLR_INVALID.
    ClientToScreen(h, &p);
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c;
}

// --- message boxes ---

std::vector<HWND> MessageBoxes(DWORD pid) {
    std::vector<HWND> boxes;
    // "#32770" is the class of ordinary dialogs too, so any visible top-level dialog of the
    // process is counted as a message box.
    for (HWND h : TopLevelWindows(pid, true))
        if (ClassName(h) == "#32770") boxes.push_back(h);
    return boxes;
}

static std::string withoutAmpersands(std::string s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Skips the marker and takes the next character as it is: "&Yes" becomes "Yes" and "A &&
        // B" becomes "A & B". A lone "&" at the end stays.
        if (s[i] == '&' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

MessageBoxInfo ReadMessageBox(HWND box) {
    MessageBoxInfo info;
    info.handle = box;
    info.caption = WindowText(box);
    for (HWND c : Children(box)) {
        std::string cls = ClassName(c);
        LONG style = GetWindowLongA(c, GWL_STYLE);
        if (_stricmp(cls.c_str(), "Button") == 0 && IsWindowVisible(c)) {
            info.buttons.push_back(withoutAmpersands(WindowText(c)));
        } else if (_stricmp(cls.c_str(), "Static") == 0) {
            // The type is a number in the low style bits, so it is masked out before comparing.
            // Icon controls are kept out of texts, and count as an icon only when visible and
            // holding an image.
            if ((style & SS_TYPEMASK) == SS_ICON) {
                if (IsWindowVisible(c) && SendMessageA(c, STM_GETICON, 0, 0)) info.hasIcon = true;
            } else if (IsWindowVisible(c)) {
                info.texts.push_back(WindowText(c));
            }
        }
    }
    return info;
}

bool WaitForMessageBox(DWORD pid, DWORD timeoutMs, MessageBoxInfo* info) {
    return WaitUntil(
        [&] {
            for (HWND h : MessageBoxes(pid)) {
                MessageBoxInfo read = ReadMessageBox(h);
                // A box can be visible before its controls are; without a button it is read again
                // at the next poll, so the caller does not get a half-built one.
                if (!read.buttons.empty()) {
                    if (info) *info = read;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
}

bool PressButton(HWND dialog, const std::string& caption) {
    for (HWND c : Children(dialog)) {
        if (_stricmp(ClassName(c).c_str(), "Button") != 0 || withoutAmpersands(WindowText(c)) != caption) continue;
        DWORD_PTR ignored;
        // The click returns only when the program has handled it, which may mean a further modal
        // box; the time limit keeps the test free to answer that one. The result is true once the
        // button was found, whether or not the click was finished in time.
        SendMessageTimeoutA(c, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
        return true;
    }
    return false;
}

bool AnswerMessageBox(DWORD pid, const std::string& button, DWORD timeoutMs, MessageBoxInfo* info) {
    MessageBoxInfo read;
    if (!WaitForMessageBox(pid, timeoutMs, &read)) return false;
    // Filled before the press, so the caller can see what the box said even when it lacks the
    // wanted button.
    if (info) *info = read;
    if (!PressButton(read.handle, button)) return false;
    // A hidden box counts as gone as well as a destroyed one. The time limit starts afresh here,
    // so the whole call can take more than twice timeoutMs.
    return WaitUntil([&] { return !IsWindow(read.handle) || !IsWindowVisible(read.handle); }, timeoutMs);
}

// --- progress bars ---

int ProgressPos(HWND bar) {
    return static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0));
}

// The TRUE or FALSE sent with PBM_GETRANGE picks the lower or the upper limit as the return value.
// Both pointers must be valid.
void ProgressRange(HWND bar, int* low, int* high) {
    *low = static_cast<int>(SendMessageA(bar, PBM_GETRANGE, TRUE, 0));
    *high = static_cast<int>(SendMessageA(bar, PBM_GETRANGE, FALSE, 0));
}

// --- Wine ---

void UseUnmanagedWindows(const std::vector<std::string>& exeNames) {
    HKEY wine;
    // Opened only to see whether the key exists, which tells Wine from Windows.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Wine", 0, KEY_READ, &wine) != ERROR_SUCCESS) return;
    RegCloseKey(wine);
    for (const std::string& name : exeNames) {
        std::string key = "Software\\Wine\\AppDefaults\\" + name + "\\X11 Driver";
        // Creates the missing keys on the way. The 2 bytes are "N" and its terminating zero.
        RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), "Managed", REG_SZ, "N", 2);
    }
}

bool SetWineVersion(const std::string& exeName, const std::string& version) {
    const std::string key = "Software\\Wine\\AppDefaults\\" + exeName;
    // Only the value: the key may hold other settings (the X11 driver's).
    if (version.empty()) return RegDeleteKeyValueA(HKEY_CURRENT_USER, key.c_str(), "Version") == ERROR_SUCCESS;
    // The size counts the terminating zero: 6 for "win98".
    return RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), "Version", REG_SZ, version.c_str(),
                           static_cast<DWORD>(version.size() + 1)) == ERROR_SUCCESS;
}

std::string ThisExeName() {
    char buffer[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    std::string path(buffer, n);
    // Without a separator find_last_of gives npos, and npos + 1 is 0, so the whole string is
    // returned.
    return path.substr(path.find_last_of("\\/") + 1);
}

static const char kDesktopKey[] = "Control Panel\\Desktop";

ScreenDpi::ScreenDpi(DWORD pixelsPerInch) {
    DWORD size = sizeof before_;
    // The old value must be read before the write below. had_ tells a missing value from a stored
    // one, so the destructor knows whether to restore or delete. Nested objects have to go in
    // reverse order, or an inner value is what stays behind.
    had_ = RegGetValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels", RRF_RT_REG_DWORD, nullptr, &before_, &size) ==
           ERROR_SUCCESS;
    RegSetKeyValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels", REG_DWORD, &pixelsPerInch, sizeof pixelsPerInch);
}

ScreenDpi::~ScreenDpi() {
    if (had_)
        RegSetKeyValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels", REG_DWORD, &before_, sizeof before_);
    else
        RegDeleteKeyValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels");
}

// --- files and folders ---

TempDir::TempDir(const std::string& prefix) {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    // Tick count and process id only spread the starting numbers of parallel tests;
    // CreateDirectoryA failing on an existing name is what makes the folder new. n = 1234567 with
    // prefix "ts" tries "ts234567", then "ts234568".
    for (unsigned n = GetTickCount() ^ GetCurrentProcessId();; ++n) {
        std::string candidate = std::string(base) + prefix + std::to_string(n % 1000000);
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            path_ = candidate;
            return;
        }
        // Only a taken name is worth another number; any other error would repeat forever.
        if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create " + candidate);
    }
}

TempDir::~TempDir() {
    RemoveTree(path_);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    KernelHandle h =
        OpenedFile(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) throw std::runtime_error("cannot write " + path);
    DWORD written = 0;
    // The "::" is needed: without it the name finds this namespace's own function, which hides the
    // Win32 one.
    BOOL ok = ::WriteFile(h.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    h.reset();  // closed before the caller reads it back
    if (!ok || written != bytes.size()) throw std::runtime_error("short write to " + path);
}

std::string ReadFile(const std::string& path) {
    // Sharing everything lets a test read a file that the program under test still has open,
    // provided that program shares it for reading.
    KernelHandle h = OpenFileForReading(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (!h) throw std::runtime_error("cannot read " + path);
    std::string data;
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(h.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) data.append(buffer, got);
    return data;
}

bool FileExists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirExists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so without the first
    // check a missing path would pass as a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void CopyFile(const std::string& from, const std::string& to) {
    // FALSE lets the copy replace an existing target.
    if (!::CopyFileA(from.c_str(), to.c_str(), FALSE)) throw std::runtime_error("cannot copy " + from + " to " + to);
}

void MakeDir(const std::string& path) {
    // Makes one level only: the parent must exist. A name already there is accepted.
    if (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        throw std::runtime_error("cannot create " + path);
}

void RemoveTree(const std::string& path) {
    // An empty path would turn the pattern below into "\*", the root of the current drive.
    if (path.empty()) return;
    WIN32_FIND_DATAA d;
    HANDLE f = FindFirstFileA((path + "\\*").c_str(), &d);
    if (f != INVALID_HANDLE_VALUE) {
        do {
            std::string name = d.cFileName;
            if (name == "." || name == "..") continue;
            std::string child = path + "\\" + name;
            // A read-only entry could not be deleted. The folder test below uses the attributes
            // found by the search, which this call does not change.
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
                DeleteFileA(child.c_str());
        } while (FindNextFileA(f, &d));
        // Closed before the folder is removed, since an open search keeps it in use. Failed
        // deletions are passed over, so a file still open leaves its parent folders behind.
        FindClose(f);
    }
    RemoveDirectoryA(path.c_str());
}

std::string WindowsPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return path;
    std::string out = "Z:" + path;
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

std::string WindowsDir() {
    char buffer[MAX_PATH];
    UINT n = GetWindowsDirectoryA(buffer, MAX_PATH);
    // When the buffer is too small the call returns the size it needs instead of the length
    // written; that gives "".
    return std::string(buffer, n < MAX_PATH ? n : 0);
}

std::string InWindows(const std::string& name) {
    return WindowsDir() + "\\" + name;
}

std::string ThisExeDir() {
    char buffer[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    std::string path(buffer, n);
    return path.substr(0, path.find_last_of("\\/"));
}

std::string CurrentDir() {
    char buffer[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(MAX_PATH, buffer);
    return std::string(buffer, n);
}

// Writes v lowest byte first, as bitmap headers need: 54 becomes 36 00 00 00 in hex. The string
// must already reach to at + 4.
static void put32(std::string& s, size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

std::string BitmapBytes(int width, int height, COLORREF color) {
    // Rows are padded to a multiple of 4 bytes: width 2 needs 6 and takes 8, width 5 needs 15 and
    // takes 16. A 2 x 2 bitmap thus has 16 image bytes and 70 in all, with the 14-byte file header
    // and the 40-byte info header.
    const DWORD stride = (width * 3 + 3) & ~3u;
    const DWORD imageSize = stride * height;
    // Zero filled, so header fields not set below, the high bytes of the 16-bit ones and the row
    // padding are already right.
    std::string s(54 + imageSize, '\0');
    s[0] = 'B';
    s[1] = 'M';
    put32(s, 2, static_cast<DWORD>(s.size()));
    put32(s, 10, 54);
    put32(s, 14, 40);
    put32(s, 18, width);
    put32(s, 22, height);
    s[26] = 1;   // planes
    s[28] = 24;  // bits per pixel
    put32(s, 34, imageSize);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            size_t at = 54 + y * stride + x * 3;
            // Pixels are stored blue, green, red: RGB(255, 0, 0) gives 00 00 FF.
            s[at] = static_cast<char>(GetBValue(color));
            s[at + 1] = static_cast<char>(GetGValue(color));
            s[at + 2] = static_cast<char>(GetRValue(color));
        }
    return s;
}

}  // namespace ts
