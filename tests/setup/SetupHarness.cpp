/*
 * Puts setup.exe into a temporary folder with its list and archives, starts it or another program,
 * and drives the window from outside through window messages. Distribution fills the folder,
 * SetupRun owns the process started there, and RunUnseen covers runs that should show nothing.
 * WaitForWindow has to succeed first, because the lookups of buttons, bar and label, and the key
 * and close messages, go through the handle it stores. Waiting is done by polling, so boxes get
 * answered between two looks at the program's state.
 */
#include "tests/setup/SetupHarness.h"
#include <commctrl.h>
#include <gtest/gtest.h>

namespace setuptest {

std::string SetupExe;
std::string UnzDll;
std::string Mksaver;
std::string Launcher;

// The setting goes by program name and outlasts the call, so a test that sets it must clear it
// again. A failed assertion leaves only this function; the caller runs on.
void SetSetupOs(Os os) {
    ASSERT_TRUE(ts::SetWineVersion("setup.exe", os == Os::Win98 ? "win98" : os == Os::WinNT ? "win10" : "win31"));
}

void ClearSetupOs() {
    ts::SetWineVersion("setup.exe", "");
}

void SetProgramOs(const std::string& exeName, Os os) {
    ASSERT_TRUE(ts::SetWineVersion(exeName, os == Os::Win98 ? "win98" : os == Os::WinNT ? "win10" : "win31"));
}

UnseenRun RunUnseen(const std::string& exe, const std::string& args, const std::string& dir, DWORD timeoutMs) {
    UnseenRun run;
    ts::Process p = ts::Process::Start(exe, args, dir);
    run.ended = ts::WaitUntil(
        [&] {
            // Once set, the flag stays set. This is sampling: a window that opens and closes
            // between two looks goes unnoticed.
            if (!ts::TopLevelWindows(p.Id(), true).empty()) run.sawWindow = true;
            return p.Wait(0);
        },
        timeoutMs, 5);
    // After a timeout the exit code keeps its initial STILL_ACTIVE, so check `ended` before
    // trusting it.
    if (run.ended) run.exitCode = p.ExitCode();
    return run;
}

std::string UninstallerOf(const std::string& saverBase) {
    return saverBase + " Uninstall.exe";
}
std::string RecordOf(const std::string& saverBase) {
    return saverBase + " Uninstall.lst";
}
std::string UninstallKeyOf(const std::string& saverBase) {
    return "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + saverBase + " (screen saver)";
}

std::string RegistryText(HKEY root, const std::string& key, const std::string& value) {
    char buffer[2048] = {};
    // A string too long for the buffer makes the call fail, and so reads as "", just like an
    // absent value.
    DWORD type = 0, size = sizeof buffer - 1;
    if (RegGetValueA(root, key.c_str(), value.c_str(), RRF_RT_REG_SZ | RRF_RT_REG_DWORD, &type, buffer, &size) !=
        ERROR_SUCCESS)
        return "";
    if (type == REG_DWORD) return std::to_string(*reinterpret_cast<DWORD*>(buffer));
    return buffer;
}

std::string ZipBytes(const std::vector<zipwrite::Entry>& entries) {
    zipwrite::Archive a;
    a.entries = entries;
    zipwrite::Bytes b = zipwrite::build(a);
    return std::string(b.begin(), b.end());
}

zipwrite::Entry Stored(const std::string& name, const std::string& text) {
    return zipwrite::file(name, text, zipwrite::kStored);
}

Distribution::Distribution(bool withUnzDll) : dir_("h6setup") {
    ts::CopyFile(SetupExe, dir_ / "setup.exe");
    if (withUnzDll) ts::CopyFile(UnzDll, dir_ / "UNZDLL.DLL");
}

void Distribution::List(const std::string& bytes) const {
    ts::WriteFile(dir_ / "setup.lst", bytes);
}

void Distribution::ListLines(const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    List(text);
}

void Distribution::Archive(const std::string& line, const std::vector<zipwrite::Entry>& entries) const {
    // A line with folders names an archive in a folder of the distribution.
    size_t cut = line.rfind('\\');
    // The underscore goes before the first folder, not the file name: "sub\data" makes the folder
    // "_sub" and the file "_sub\data.dat".
    if (cut != std::string::npos) ts::MakeDir(dir_ / ("_" + line.substr(0, cut)));
    ts::WriteFile(dir_ / ("_" + line + ".dat"), ZipBytes(entries));
}

void Distribution::File(const std::string& name, const std::string& bytes) const {
    ts::WriteFile(dir_ / name, bytes);
}

SetupRun::SetupRun(const Distribution& dist) : SetupRun(dist.Path("setup.exe"), dist.Dir()) {}

SetupRun::SetupRun(const std::string& exe, const std::string& dir, const std::string& args)
    : process_(ts::Process::Start(exe, args, dir)) {}

HWND SetupRun::WaitForWindow(DWORD timeoutMs) {
    ts::WaitUntil(
        [&] {
            // Matching the class passes over message boxes that come up before the form. If time
            // runs out, the stored handle stays as it was, null on a first call.
            for (HWND h : ts::TopLevelWindows(Pid(), true))
                if (ts::ClassName(h) == "TfrmMain") return (form_ = h) != nullptr;
            return false;
        },
        timeoutMs);
    return form_;
}

HWND SetupRun::Button(const std::string& caption) const {
    return FindChild(form_, "Button", caption);
}
HWND SetupRun::Bar() const {
    return FindChild(form_, PROGRESS_CLASSA);
}
HWND SetupRun::Label() const {
    return FindChild(form_, "Static");
}
std::string SetupRun::Welcome() const {
    return ts::WindowText(Label());
}

// Converts from screen to client coordinates, so the result doesn't depend on where the window
// stands on the desktop.
POINT SetupRun::Place(HWND child) const {
    RECT r = ts::WindowRect(child);
    POINT p = {r.left, r.top};
    ScreenToClient(form_, &p);
    return p;
}

void SetupRun::Press(const std::string& caption) const {
    HWND b = Button(caption);
    ASSERT_NE(b, nullptr) << "no button " << caption;
    // Posted, not sent: a handler that opens a message box would block a sent click, and the test
    // could never get to answering the box.
    PostMessageA(b, BM_CLICK, 0, 0);
}

void SetupRun::PressEnter() const {
    PostMessageA(form_, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(form_, WM_KEYUP, VK_RETURN, 0xC0000001);
}

void SetupRun::CloseWindow() const {
    PostMessageA(form_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Presses OK on one open box of the program, if there is one.
static bool answerOne(DWORD pid, std::vector<std::string>* texts) {
    for (HWND box : ts::MessageBoxes(pid)) {
        ts::MessageBoxInfo info = ts::ReadMessageBox(box);
        // A box without buttons yet is left for a later poll.
        if (info.buttons.empty()) continue;
        if (texts) texts->push_back(info.Text());
        ts::PressButton(box, "OK");
        // Waits for the box to go; otherwise the next poll could find it again and record its text
        // twice.
        ts::WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000);
        return true;
    }
    return false;
}

std::vector<std::string> SetupRun::AnswerUntilFinished(DWORD timeoutMs) {
    std::vector<std::string> texts;
    bool finished = ts::WaitUntil(
        [&] {
            answerOne(Pid(), &texts);
            HWND b = Button("Finished");
            return b && ts::Visible(b);
        },
        timeoutMs);
    // Doesn't stop the test, so the texts gathered so far are still returned.
    EXPECT_TRUE(finished) << "the install did not finish";
    return texts;
}

bool SetupRun::AnswerUntilEnded(std::vector<std::string>* texts, DWORD timeoutMs) {
    return ts::WaitUntil(
        [&] {
            answerOne(Pid(), texts);
            return process_.Wait(0);
        },
        timeoutMs);
}

// False means that neither button was found or that the program was still running after 15
// seconds.
bool SetupRun::Quit() {
    HWND b = Button("Finished");
    if (!b) b = Button("Quit");
    if (!b) return false;
    PostMessageA(b, BM_CLICK, 0, 0);
    return process_.Wait(15000);
}

}  // namespace setuptest
