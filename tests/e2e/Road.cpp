/*
 * Starts the programs of a packaged screen saver, follows them from outside by polling their
 * windows and processes, and returns what it saw in a struct. RunSetup, RunShow and RunConfigure
 * share one pattern: Start launches the program, Boxes collects message boxes while a window is
 * awaited, facts are read while that window still exists, and then the program is brought to its
 * end. Drive mode clicks and moves the mouse itself; Watch mode leaves that to a person. A step
 * that fails fills the error member, and the struct keeps what was gathered until then.
 */
#include "tests/e2e/Road.h"
#include <commctrl.h>
#include <tlhelp32.h>
#include <set>
#include <stdexcept>
#include "base/Handles.h"
#include "tests/support/TestSupport.h"

namespace road {

namespace {

// How long a step may take: a program answers at once; a person takes time.
DWORD Patience(Mode mode, DWORD driven) {
    // In Watch mode the caller's limit is ignored and the step gets an hour, 3,600,000 ms.
    return mode == Mode::Drive ? driven : 3600 * 1000;
}

const DWORD kPaintMs = 700;  // lets a window that just showed paint itself

// Every thread of a process stopped while the object lives, so a picture
// shows one moment of it.
class Frozen {
public:
    explicit Frozen(DWORD pid) {
        // A thread snapshot covers the whole system whatever process id is passed, so the loop
        // below has to pick out the threads of pid itself.
        HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
        if (snap == INVALID_HANDLE_VALUE) return;
        THREADENTRY32 t = {};
        // Thread32First fails unless the size is filled in beforehand.
        t.dwSize = sizeof t;
        for (BOOL more = Thread32First(snap, &t); more; more = Thread32Next(snap, &t)) {
            if (t.th32OwnerProcessID != pid) continue;
            HANDLE h = OpenThread(THREAD_SUSPEND_RESUME, FALSE, t.th32ThreadID);
            if (!h) continue;
            // A thread that could not be suspended is not kept; otherwise the destructor would
            // resume a thread this object never stopped.
            if (SuspendThread(h) == static_cast<DWORD>(-1)) {
                CloseHandle(h);
                continue;
            }
            threads_.push_back(h);
        }
        CloseHandle(snap);
    }
    // Suspensions are counted by the system, so one ResumeThread for each stored handle takes back
    // exactly what the constructor added.
    ~Frozen() {
        for (HANDLE h : threads_) {
            ResumeThread(h);
            CloseHandle(h);
        }
    }
    // A copy would resume the same threads and close the same handles a second time.
    Frozen(const Frozen&) = delete;
    Frozen& operator=(const Frozen&) = delete;

private:
    std::vector<HANDLE> threads_;
};

// Without a callback nothing is frozen at all. With one, the threads of pid stay stopped until
// snap returns, so the callback must not wait for an answer from that program.
void Picture(const Snap& snap, const std::string& step, HWND window, DWORD pid) {
    if (!snap) return;
    Frozen still(pid);
    snap(step, window);
}

std::string Lower(std::string s) {
    // The buffer is lowered in place by length; an empty string has no first character to point at
    // and is skipped.
    if (!s.empty()) CharLowerBuffA(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

std::string ImageOf(DWORD pid) {
    KernelHandle p(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!p.get()) return "";
    char buffer[MAX_PATH];
    // Goes in as the size of the buffer and comes back as the length of the path without its
    // terminator.
    DWORD n = MAX_PATH;
    if (!QueryFullProcessImageNameA(p.get(), 0, buffer, &n)) return "";
    return std::string(buffer, n);
}

// A visible top-level window of a process started from `image` (any case).
HWND WindowOfImage(const std::string& image, DWORD* pid) {
    const std::string wanted = Lower(image);
    for (HWND h : ts::TopLevelWindows(0, true)) {
        DWORD owner = ts::WindowProcessId(h);
        // ImageOf gives "" for a process that cannot be opened, which matches no real path, so
        // such windows are passed over. The pid is written on a match only and otherwise keeps the
        // caller's value.
        if (owner == GetCurrentProcessId() || Lower(ImageOf(owner)) != wanted) continue;
        *pid = owner;
        return h;
    }
    return nullptr;
}

HWND VisibleOfClass(DWORD pid, const std::string& className) {
    for (HWND h : ts::TopLevelWindows(pid, true))
        if (ts::ClassName(h) == className) return h;
    return nullptr;
}

// Message boxes of one program: read once each; answered with OK when driving.
class Boxes {
public:
    Boxes(DWORD pid, Mode mode, std::vector<std::string>* texts) : pid_(pid), mode_(mode), texts_(texts) {}
    // Has to be called again and again from the wait loops: an unanswered box would hold up the
    // program until the step runs out of time.
    void Poll() {
        for (HWND box : ts::MessageBoxes(pid_)) {
            ts::MessageBoxInfo info = ts::ReadMessageBox(box);
            // A box without buttons is not marked as seen, so a later poll reads it afresh.
            if (info.buttons.empty()) continue;
            // The text is stored on the first sight of a window handle, while the press below is
            // repeated at each poll for as long as the box stays up.
            if (seen_.insert(box).second && texts_) texts_->push_back(info.Text());
            if (mode_ == Mode::Drive) ts::PressButton(box, "OK");
        }
    }

private:
    DWORD pid_;
    Mode mode_;
    std::vector<std::string>* texts_;
    std::set<HWND> seen_;
};

// Moves the pointer through the input queue by (dx, dy), as a mouse does.
void MoveMouse(int dx, int dy) {
    POINT p;
    GetCursorPos(&p);
    const int x0 = GetSystemMetrics(SM_XVIRTUALSCREEN), y0 = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    // Absolute moves are given in units of 0 to 65535 across the virtual screen, counted from its
    // left edge, which may be negative. On a screen 1024 wide starting at 0, a pointer at 400
    // moved by 120 gives 520 * 65535 / 1023 = 33312.
    in.mi.dx = MulDiv(p.x + dx - x0, 65535, w - 1);
    in.mi.dy = MulDiv(p.y + dy - y0, 65535, h - 1);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    SendInput(1, &in, sizeof in);
}

// Moves the mouse back and forth until the process ends.
bool EndByMouse(HANDLE process, DWORD timeoutMs) {
    // Each round waits up to half a second, so a limit of 15000 ms gives 30 moves. Even steps go
    // right and down and odd ones go back, which keeps the pointer from piling up against an edge
    // of the screen.
    for (DWORD waited = 0, step = 0; waited < timeoutMs; waited += 500, ++step) {
        MoveMouse(step % 2 ? -120 : 120, step % 2 ? -90 : 90);
        if (WaitForSingleObject(process, 500) == WAIT_OBJECT_0) return true;
    }
    return false;
}

// Cuts off the four characters of ".scr": "C:\windows\E2eRib.scr" becomes "C:\windows\E2eRib", to
// which the callers add ".exe" or "c.exe". A shorter name gives "".
std::string BasePath(const std::string& scr) {
    return scr.substr(0, scr.size() < 4 ? 0 : scr.size() - 4);
}

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.find_last_of('\\'));
}

// Turns a failed start into text for the report. The process returned then stands for nothing, so
// callers look at the error before using it.
ts::Process Start(const std::string& exe, const std::string& args, const std::string& dir, std::string* error) {
    try {
        return ts::Process::Start(exe, args, dir);
    } catch (const std::exception& e) {
        *error = e.what();
        return ts::Process();
    }
}

}  // namespace

SetupSeen RunSetup(const std::string& distDir, Mode mode, const Snap& snap) {
    SetupSeen s;
    ts::Process setup = Start(distDir + "\\setup.exe", "", distDir, &s.error);
    if (!s.error.empty()) return s;
    Boxes boxes(setup.Id(), mode, &s.boxes);
    HWND form = nullptr;
    ts::WaitUntil(
        [&] {
            // Polled before the window is looked for, since a message box may come up ahead of the
            // form.
            boxes.Poll();
            form = VisibleOfClass(setup.Id(), "TfrmMain");
            return form || setup.Wait(0);
        },
        Patience(mode, 30000));
    if (!form) {
        s.error = setup.Wait(0) ? "setup.exe ended without showing its window" : "setup.exe showed no window";
        return s;
    }
    Sleep(kPaintMs);
    s.caption = ts::WindowText(form);
    s.welcome = ts::WindowText(ts::FindChild(form, "Static"));
    Picture(snap, "welcome", form, setup.Id());

    HWND bar = ts::FindChild(form, PROGRESS_CLASSA);
    if (mode == Mode::Drive) {
        HWND install = ts::FindChild(form, "Button", "Install");
        if (!install) {
            s.error = "no \"Install\" button";
            return s;
        }
        // Posted rather than sent: a sent click would return only after the button's handler had,
        // and the loop below must watch the bar and answer boxes meanwhile.
        PostMessageA(install, BM_CLICK, 0, 0);
    }
    HWND finished = nullptr;
    ts::WaitUntil(
        [&] {
            boxes.Poll();
            if (bar && !s.sawMidway && ts::Visible(bar)) {
                int low = 0, high = 0, pos = ts::ProgressPos(bar);
                ts::ProgressRange(bar, &low, &high);
                // Midway means from half full to just short of full: with a range up to 46,
                // positions 23 to 45. The flag is set before the picture, so one is taken at most.
                if (high > 1 && pos * 2 >= high && pos < high) {
                    s.sawMidway = true;
                    Picture(snap, "install", form, setup.Id());
                }
            }
            finished = ts::FindChild(form, "Button", "Finished");
            // The button may exist while still hidden; it counts once it is visible.
            if (finished && !ts::Visible(finished)) finished = nullptr;
            return finished || setup.Wait(0);
        },
        Patience(mode, 120000), 5);
    if (!finished) {
        s.error = setup.Wait(0) ? "setup.exe ended before showing \"Finished\"" : "the install did not finish";
        return s;
    }
    s.finished = true;
    int low = 0;
    // The bar is read before "Finished" is clicked, because its window goes away with the program.
    ts::ProgressRange(bar, &low, &s.barMax);
    s.barPos = ts::ProgressPos(bar);
    Sleep(kPaintMs);
    Picture(snap, "finished", form, setup.Id());
    if (mode == Mode::Drive) PostMessageA(finished, BM_CLICK, 0, 0);
    s.ended = ts::WaitUntil(
        [&] {
            boxes.Poll();
            return setup.Wait(0);
        },
        Patience(mode, 15000));
    if (!s.ended) s.error = "setup.exe did not end after \"Finished\"";
    return s;
}

ShowSeen RunShow(const std::string& scr, Mode mode, const Snap& snap) {
    ShowSeen s;
    std::vector<std::string> texts;
    ts::Process launcher = Start(scr, "/s", FolderOf(scr), &s.error);
    if (!s.error.empty()) return s;
    Boxes boxes(launcher.Id(), mode, &texts);
    const std::string companion = BasePath(scr) + ".exe";
    HWND window = nullptr;
    DWORD pid = 0;
    ts::WaitUntil(
        [&] {
            boxes.Poll();
            // The saver runs in a process of its own, so its window is found by the file it was
            // started from and not by the launcher's id.
            window = WindowOfImage(companion, &pid);
            return window || launcher.Wait(0);
        },
        Patience(mode, 30000));
    if (!window) {
        s.error = "no window of " + companion + " showed";
        for (const std::string& t : texts) s.error += "; the launcher said: " + t;
        return s;
    }
    // Opened while the saver still runs: the handle is what its end is waited on, and it stays
    // good after the process is gone.
    KernelHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    s.companionImage = ImageOf(pid);
    s.companionRect = ts::WindowRect(window);
    Sleep(1500);  // some frames of the animation
    // Sampled before anything ends the saver, so true means that both ran at the same time.
    s.launcherWaited = launcher.Running();
    // The saver's process is the one held still; the launcher goes on running.
    Picture(snap, "saver", nullptr, pid);
    const DWORD patience = Patience(mode, 15000);
    bool ended = mode == Mode::Drive ? EndByMouse(process.get(), patience)
                                     : WaitForSingleObject(process.get(), patience) == WAIT_OBJECT_0;
    if (!ended) {
        s.error = "the screen saver did not end";
        return s;
    }
    const DWORD companionEnd = GetTickCount();
    s.launcherEnded = launcher.Wait(5000);
    // Unsigned subtraction gives the right lag even if the tick count wraps in between.
    s.lagMs = GetTickCount() - companionEnd;
    // A launcher that is still running reports STILL_ACTIVE, which keeps it from passing for a
    // clean exit with 0.
    s.launcherExit = s.launcherEnded ? launcher.ExitCode() : STILL_ACTIVE;
    if (!s.launcherEnded) s.error = "the launcher outlived the screen saver";
    return s;
}

ConfigureSeen RunConfigure(const std::string& scr, Mode mode, const Snap& snap, POINT probe) {
    ConfigureSeen s;
    std::vector<std::string> texts;
    ts::Process launcher = Start(scr, "/c", FolderOf(scr), &s.error);
    if (!s.error.empty()) return s;
    Boxes boxes(launcher.Id(), mode, &texts);
    const std::string configurator = BasePath(scr) + "c.exe";
    HWND settings = nullptr, other = nullptr;
    DWORD pid = 0;
    // Looks for both outcomes in one go: a settings window in the launcher itself, or a window of
    // the separate program whose name ends in "c.exe".
    auto look = [&] {
        boxes.Poll();
        settings = VisibleOfClass(launcher.Id(), "TfrmSettings");
        other = WindowOfImage(configurator, &pid);
        return settings || other;
    };
    // A started configurator may show its window after the launcher has gone.
    if (!ts::WaitUntil([&] { return look() || launcher.Wait(0); }, Patience(mode, 30000)) ||
        (!look() && !ts::WaitUntil(look, 5000))) {
        s.error = "neither a settings window nor a configurator showed";
        for (const std::string& t : texts) s.error += "; the launcher said: " + t;
        return s;
    }
    // The launcher's own window takes precedence if both were found.
    if (settings) {
        s.bitmapWindow = true;
        Sleep(kPaintMs);
        s.windowRect = ts::WindowRect(settings);
        RECT c = ts::ClientRect(settings);
        s.clientSize = {c.right, c.bottom};
        // Read after the pause for painting and before the window is closed.
        s.probed = ts::ClientPixel(settings, probe.x, probe.y);
        Picture(snap, "settings", settings, launcher.Id());
        if (mode == Mode::Drive) PostMessageA(settings, WM_SYSCOMMAND, SC_CLOSE, 0);
        s.launcherEnded = launcher.Wait(Patience(mode, 10000));
        if (!s.launcherEnded) s.error = "the settings window did not end the launcher";
        return s;
    }
    KernelHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, pid));
    s.configuratorImage = ImageOf(pid);
    // This wait comes before the configurator is told to close, so success shows that the launcher
    // did not depend on it.
    s.launcherEndedAlone = s.launcherEnded = launcher.Wait(10000);
    Picture(snap, "configurator", nullptr, pid);
    const DWORD patience = Patience(mode, 15000);
    if (mode == Mode::Drive) PostMessageA(other, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.get(), patience) != WAIT_OBJECT_0) {
        // Ended by force so that it does not stay behind on the screen for whatever runs next.
        TerminateProcess(process.get(), 1);
        s.error = "the configurator did not end";
    }
    if (!s.launcherEnded) s.error = "the launcher waited for the configurator";
    return s;
}

}  // namespace road
