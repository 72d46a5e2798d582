// The screen saver file: one copy per screen saver, started by Windows with
// "/s" (show) or "/c" (configure).
#include <windows.h>
#include "launcher/CommandLine.h"
#include "vcl/Forms.h"
#include "launcher/LongPath.h"
#include "launcher/LauncherMain.h"
#include "launcher/Settings.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    try {
        // One launcher at a time, of any screen saver. The handle is left
        // open on purpose: the mutex is held until the process ends.
        CreateMutexA(nullptr, TRUE, "dormivo");
        if (GetLastError() != 0) {
            Application->Terminate();
            return 0;
        }
        // Started by its short name, the copy still shows its long one.
        Application->Title = TitleFromPath(OwnLongPath());
        CommandLine args(GetCommandLineA());
        if (args.ParamCount() == 0) return 0;
        String mode = ModeArgument(args.ParamStr(1));
        if (mode == "/s") {
            Application->Initialize();
            Application->CreateForm(frmMain);
            Application->Run();
        } else if (mode == "/c") {
            Application->Initialize();
            Application->CreateForm(frmSettings);
            Application->Run();
        }
    } catch (const Exception& e) {
        Application->ShowException(e);
    }
    return 0;
}
