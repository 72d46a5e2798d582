#pragma once
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "base/Handles.h"

// Show mode: starts the companion program and lives as long as it runs.
// Never shown; the application window stands minimized in its place.
class TfrmMain : public TForm {
public:
    explicit TfrmMain(TComponent* owner);

    TTimer* Timer1;
    void FormCreate(TObject* Sender);
    void Timer1Timer(TObject* Sender);

private:
    KernelHandle ProcessHandle;
};

extern TfrmMain* frmMain;
