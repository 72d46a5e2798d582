// The setup program: started in the folder that holds setup.lst and the
// archive set, it installs one screen saver into the Windows directory.
// The copy it leaves beside the saver removes it again (/UNINSTALL).
#include <windows.h>
#include "setup/CommandLine.h"
#include "setup/ExitCodes.h"
#include "vcl/Forms.h"
#include "setup/Install.h"
#include "setup/SetupMain.h"
#include "setup/SetupLog.h"
#include "setup/SetupSystem.h"
#include "setup/Uninstaller.h"

// The log's last line when the run wrote no summary of its own: what each
// exit code means, for the installer and for the uninstaller.
static const char* const kExitSummaries[][2] = {
    {"installed completely", "removed completely"},
    {"nothing installed: setup.lst is missing or unreadable",
     "nothing removed: the uninstall record is missing, damaged or not in the Windows directory"},
    {"nothing installed: UNZDLL.DLL is missing or unusable", "nothing removed: UNZDLL.DLL is missing or unusable"},
    {"stopped by an error; not every file was installed", "stopped by an error; not every file was removed"},
    {"nothing installed: the user quit", "nothing removed: the user said No"},
    {"nothing installed: bad command line", "nothing removed: bad command line"},
};

static String exitSummary(int code, bool uninstall) {
    return kExitSummaries[code][uninstall ? 1 : 0];
}

// Whether `name`, the start of an unquoted command line, is this program's
// own file: a path, or a bare name (looked up in the program's folder), with
// or without the ".exe" the system adds to a name without extension.
static bool namesThisProgram(const String& name) {
    char own[MAX_PATH], shortOwn[MAX_PATH], full[MAX_PATH], shortFull[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, own, MAX_PATH);
    if (!n || n >= MAX_PATH || !GetShortPathNameA(own, shortOwn, MAX_PATH)) return false;
    DWORD folder = n;
    while (folder && own[folder - 1] != '\\') --folder;
    String path = name.find_first_of("\\/:") == String::npos ? String(own, folder) + name : name;
    for (int tries = 0; tries < 2; ++tries, path += ".exe") {
        n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
        if (!n || n >= MAX_PATH) continue;
        if (lstrcmpiA(full, own) == 0) return true;
        if (GetShortPathNameA(full, shortFull, MAX_PATH) && lstrcmpiA(shortFull, shortOwn) == 0) return true;
    }
    return false;
}

static int refuseCommandLine(const SetupOptions& options) {
    String text = "Unknown switch " + options.badSwitch + ". Accepted switches: " + kAcceptedSwitches + ".";
    Log.Line("failed: " + text);
    if (!options.silent) Application->MessageBox(text, "Error!", MB_OK | MB_ICONSTOP);
    return ExitBadCommandLine;
}

// Nothing is done without the log asked for: a file that can't be made, or
// is a link or has a second name, ends the run before anything is touched.
static int refuseLog(const SetupOptions& options) {
    String text = "Cannot write the log " + options.logPath +
                  ". Give a new file or a plain file (not a link) in an existing folder.";
    if (!options.silent) Application->MessageBox(text, "Error!", MB_OK | MB_ICONSTOP);
    return ExitBadCommandLine;
}

// The window's run, or with /S the install alone: the form is made (hidden)
// but never shown.
static int runSetup(const SetupOptions& options) {
    Install install(options);
    Application->CreateForm(frmMain, install);
    if (options.silent)
        frmMain->InstallSilently();
    else
        Application->Run();
    return install.ExitCode();
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    SetupOptions options = ParseCommandLine(GetCommandLineA(), namesThisProgram);
    if (options.log) Log.TurnOn();
    int code = ExitComplete;
    try {
        Application->Initialize();
        if (options.log && !options.logPath.empty() && !Log.Open(options.logPath))
            code = refuseLog(options);
        else if (!options.badSwitch.empty())
            code = refuseCommandLine(options);
        else if (options.uninstall)
            code = RunUninstall(options);
        else
            code = runSetup(options);
    } catch (const Exception& e) {
        code = ExitSomeFailed;
        Log.Line("failed: " + e.Message);
        // A summary the run wrote before the error no longer holds.
        Log.Line(kSummary + exitSummary(code, options.uninstall));
        if (!options.silent) Application->ShowException(e);
    }
    OpenDefaultLog("", options.uninstall ? "uninstall" : "setup");
    Log.Close(exitSummary(code, options.uninstall));
    return code;
}
