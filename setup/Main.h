#pragma once
#include "ComCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "ZipBuilder.h"

// The setup program's one window: reads setup.lst, welcomes the user, and on
// "Install" unpacks the archive set into the Windows directory.
class TfrmMain : public TForm {
public:
    explicit TfrmMain(TComponent* owner);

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

private:
    String ArchivePath(const String& dirLine) const;
    int LastLineIndex() const;
    void ExtractAll();
    void SkipAll();
    void StepBar();
    void ShowSteps();
    bool MakeTargetDir(const String& dirLine, const String& dir);
    void RenameForNT();

    int pendingSteps_ = 0;
    DWORD stepsShownAt_ = 0;
};

extern TfrmMain* frmMain;
