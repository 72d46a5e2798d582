#pragma once
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "setup/Install.h"
#include "vcl/StdCtrls.h"
#include "archive/ZipBuilder.h"

// The setup program's one window: reads setup.lst, welcomes the user, and on
// "Install" has `Install` unpack the archive set into the Windows directory,
// showing its progress on the bar and its errors in boxes.
class TfrmMain : public TForm {
public:
    TfrmMain(TComponent* owner, Install& install);

    TZipBuilder* ZipBuilder1;
    TListBox* lbTemp;
    TLabel* lbWelcome;
    TButton* btInstall;
    TButton* btQuit;
    TProgressBar* pbInstallProgress;

    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void btQuitClick(TObject* Sender);
    void btInstallClick(TObject* Sender);

    String SetupDir;
    String WinDir;
    String SaverName;
    String NTSaverName;
    bool IsNT = false;

    // /S: the install as "Install" runs it, without window or box.
    void InstallSilently();

private:
    bool Silent() const { return install_.Options().silent; }
    String WelcomeName() const;
    void RunInstall(InstallView& view);

    Install& install_;
    bool listRead_ = false;
};

extern TfrmMain* frmMain;
