// The setup program: started in the folder that holds setup.lst and the
// archive set, it installs one screen saver into the Windows directory.
#include <windows.h>
#include "Forms.h"
#include "Main.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    try {
        Application->Initialize();
        Application->CreateForm(frmMain);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    }
    return 0;
}
