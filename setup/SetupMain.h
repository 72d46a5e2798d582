#pragma once
#include <vector>
#include "vcl/ComCtrls.h"
#include "setup/CommandLine.h"
#include "vcl/Forms.h"
#include "setup/InstallLedger.h"
#include "setup/InstallTally.h"
#include "vcl/StdCtrls.h"
#include "archive/ZipBuilder.h"

class FolderNames;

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

    // The command line's switches; set before the form is created.
    static SetupOptions StartOptions;
    // What the program ends with (see ExitCodes.h).
    static int ExitCode;
    // /S: the install as "Install" runs it, without window or box.
    void InstallSilently();

private:
    bool Silent() const { return StartOptions.silent; }
    String ArchivePath(const String& dirLine) const;
    int LastLineIndex() const;
    bool ArchiveUnreadable(const String& path, const String& shownName);
    void ExtractAll(const String& relDir, const String& archiveName, int counted);
    void ExtractEntry(int index, const String& relDir, FolderNames& present);
    void SkipAll(const String& relDir, const String& archiveName, int counted);
    void StepBar();
    void ShowSteps();
    bool MakeTargetDir(const String& dirLine, String& relDir);
    bool RefuseLinkedFolder(const String& dirLine, const String& level);
    bool RefuseLinkedFile(const String& rel, const String& target);
    bool NtRenameAllowed() const;
    void RenameForNT();
    void RenameMember(const String& ending);
    String InstalledBase() const;
    String WelcomeName() const;
    void FinishInstall();
    void RecordInstall();
    void RemoveEmptyMadeFolders();
    bool PlaceUninstaller(const String& path);
    bool WriteRecord(const String& path, const UninstallRecord& record);
    void WriteEntry(const UninstallRecord& record, const String& uninstaller);
    void CancelRemovals(const std::vector<String>& written);
    void Activate();
    void ReportFailures();

    int pendingSteps_ = 0;
    DWORD stepsShownAt_ = 0;
    bool listRead_ = false;
    bool libraryUsable_ = true;
    InstallTally tally_;
    InstallLedger ledger_;  // what this install wrote and made
};

extern TfrmMain* frmMain;
