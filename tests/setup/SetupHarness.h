#pragma once
// Builds distributions in a temporary folder and drives the real setup.exe
// in them, as a user would: read its window, press its buttons, answer its
// message boxes.
#include <windows.h>
#include <string>
#include <vector>
#include "tests/support/TestSupport.h"
#include "tools/zipwrite/ZipWriter.h"

namespace setuptest {

// Where the programs under test are; set by main from its arguments.
extern std::string SetupExe;
extern std::string UnzDll;
// The packaging tool and the launcher, for savers packaged as users do.
extern std::string Mksaver;
extern std::string Launcher;

using ts::FindChild;
using ts::InWindows;
using ts::WindowsDir;
using ts::WindowsPath;

// Win31 reports neither family (Win32s).
enum class Os { Win98, WinNT, Win31 };
// What GetVersionExA reports to every later start of a program named setup.exe.
void SetSetupOs(Os os);
void ClearSetupOs();
// The same for a program of another name (the uninstaller copy).
void SetProgramOs(const std::string& exeName, Os os);

// How a program run without a window went: its exit code, and whether a
// window or box of it was ever seen.
struct UnseenRun {
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
    bool sawWindow = false;
};
// Starts `exe` with `args` in `dir`, watches for visible windows until it ends.
UnseenRun RunUnseen(const std::string& exe, const std::string& args, const std::string& dir, DWORD timeoutMs = 60000);

// Where an install leaves the uninstaller and its record; the registry key
// of its entry in the list of installed programs (below HKLM).
std::string UninstallerOf(const std::string& saverBase);
std::string RecordOf(const std::string& saverBase);
std::string UninstallKeyOf(const std::string& saverBase);
// A REG_SZ or REG_DWORD value, as text; "" when it is not there.
std::string RegistryText(HKEY root, const std::string& key, const std::string& value);

std::string ZipBytes(const std::vector<zipwrite::Entry>& entries);
// A zip entry holding text.
zipwrite::Entry Stored(const std::string& name, const std::string& text);

// A distribution folder with its own copy of setup.exe (and UNZDLL.DLL).
class Distribution {
public:
    explicit Distribution(bool withUnzDll = true);
    const std::string& Dir() const { return dir_.Path(); }
    std::string Path(const std::string& name) const { return dir_ / name; }
    // setup.lst exactly as given.
    void List(const std::string& bytes) const;
    // Lines joined with CR LF, with a final line break.
    void ListLines(const std::vector<std::string>& lines) const;
    // The archive of a directory line: _<line>.dat ("data" is _data.dat).
    void Archive(const std::string& line, const std::vector<zipwrite::Entry>& entries) const;
    void File(const std::string& name, const std::string& bytes) const;

private:
    ts::TempDir dir_;
};

// A running setup.exe and its window.
class SetupRun {
public:
    // Starts setup.exe of the distribution with that folder current.
    explicit SetupRun(const Distribution& dist);
    // Starts `exe` with `dir` current, with these arguments.
    SetupRun(const std::string& exe, const std::string& dir, const std::string& args = "");
    DWORD Pid() const { return process_.Id(); }
    const ts::Process& Process() const { return process_; }

    // The main window, once it is shown; null when it doesn't show.
    HWND WaitForWindow(DWORD timeoutMs = 15000);
    HWND Window() const { return form_; }
    std::string Caption() const { return ts::WindowText(form_); }
    std::string Welcome() const;
    HWND Button(const std::string& caption) const;
    HWND Bar() const;
    HWND Label() const;
    // Position of a child in the form's client area.
    POINT Place(HWND child) const;

    // Presses a button without waiting for its handler to finish.
    void Press(const std::string& caption) const;
    void PressEnter() const;
    void CloseWindow() const;

    // Answers every message box with OK until the window shows "Finished";
    // returns the boxes' texts. Fails the test when it doesn't finish.
    std::vector<std::string> AnswerUntilFinished(DWORD timeoutMs = 60000);
    // Answers boxes until the program ends; false when it doesn't.
    bool AnswerUntilEnded(std::vector<std::string>* texts, DWORD timeoutMs = 60000);
    // Clicks "Finished" (or "Quit") and waits for the end.
    bool Quit();

private:
    ts::Process process_;
    HWND form_ = nullptr;
};

}  // namespace setuptest
