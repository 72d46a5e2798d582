/*
 * Runs the companion and ends the launcher after it. The constructor only prepares: it hooks up
 * FormCreate and a stopped timer. FormCreate starts the companion, then the timer, and keeps a
 * process handle that Timer1Timer polls every half second until the companion has ended.
 */
#include "launcher/LauncherMain.h"
#include "launcher/Companion.h"
#include "launcher/LongPath.h"

TfrmMain* frmMain = nullptr;

TfrmMain::TfrmMain(TComponent* owner) : TForm(owner, "TfrmMain") {
    SetBorderStyle(bsNone);
    SetBorderIcons(0);
    SetBounds(254, 121, Width(), Height());
    SetClientWidth(124);
    SetClientHeight(42);
    SetCaption("dormiv");
    SetColor(clBackground);
    SetWindowState(wsMinimized);
    SetFont("MS Sans Serif", -11);
    Timer1 = new TTimer(this);
    // Must stay off until FormCreate: a tick with no process handle counts the companion as ended
    // and terminates.
    Timer1->SetEnabled(false);
    Timer1->SetInterval(500);
    Timer1->SetOnTimer([this](TObject* sender) { Timer1Timer(sender); });
    OnCreate = [this](TObject* sender) { FormCreate(sender); };
}

void TfrmMain::FormCreate(TObject*) {
    // Goes through the global, so frmMain must be assigned before OnCreate fires.
    frmMain->SetVisible(false);
    // C:\WINDOWS\Ocean.scr starts C:\WINDOWS\Ocean.exe.
    String path = BasePath(OwnLongPath()) + ".exe";
    ProcessHandle.reset();
    StartedProgram companion;
    if (!StartProgram(path, &companion)) {
        ShowMessage("Unable to run Screen Saver. Try installing it again.");
        ShowMessage(path);
        Application->Terminate();
        return;
    }
    try {
        Timer1->SetEnabled(true);
    } catch (const Exception& e) {
        // Nothing would ever end us: report it and go.
        Application->ShowException(e);
        Application->Terminate();
        return;
    }
    // Opened while the start handle still holds the process, so the id
    // cannot have passed to another one.
    ProcessHandle.reset(OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, companion.id));
}

void TfrmMain::Timer1Timer(TObject*) {
    if (!CompanionEnded(ProcessHandle.get())) return;
    Timer1->SetEnabled(false);
    ProcessHandle.reset();
    Application->Terminate();
}
