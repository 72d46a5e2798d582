// The setup program: started in the folder that holds setup.lst and the
// archive set, it installs one screen saver into the Windows directory.
// The copy it leaves beside the saver removes it again (/UNINSTALL).
#include <windows.h>
#include "setup/CommandLine.h"
#include "setup/ExitCodes.h"
#include "vcl/Forms.h"
#include "setup/SetupMain.h"
#include "setup/SetupLog.h"
#include "setup/Uninstaller.h"

static int refuseCommandLine(const SetupOptions& options) {
    String text = "Unknown switch " + options.badSwitch + ". Accepted switches: " + kAcceptedSwitches + ".";
    Log.Line("failed: " + text);
    if (!options.silent) Application->MessageBox(text, "Error!", MB_OK | MB_ICONSTOP);
    return ExitBadCommandLine;
}

// The window's run, or with /S the install alone: the form is made (hidden)
// but never shown.
static int runSetup(const SetupOptions& options) {
    TfrmMain::StartOptions = options;
    Application->CreateForm(frmMain);
    if (options.silent)
        frmMain->InstallSilently();
    else
        Application->Run();
    return TfrmMain::ExitCode;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    SetupOptions options = ParseCommandLine(GetCommandLineA());
    if (options.log) {
        Log.TurnOn();
        if (!options.logPath.empty()) Log.Open(options.logPath);
    }
    int code = ExitComplete;
    try {
        Application->Initialize();
        if (!options.badSwitch.empty())
            code = refuseCommandLine(options);
        else if (options.uninstall)
            code = RunUninstall(options);
        else
            code = runSetup(options);
    } catch (const Exception& e) {
        Log.Line("failed: " + e.Message);
        if (!options.silent) Application->ShowException(e);
        code = ExitSomeFailed;
    }
    OpenDefaultLog("", options.uninstall ? "uninstall" : "setup");
    return code;
}
