#pragma once
// The install apart from the window that shows it: the archive set
// unpacked into the Windows directory under the rules that keep it there,
// the NT renaming, the uninstall record, the activation, and the exit code
// the run ends with. A file that is not installed (refused, not extracted,
// in use) is counted and logged by NotInstalled; ReportFailures tells the
// user at the end.
#include <vector>
#include "setup/CommandLine.h"
#include "setup/ExitCodes.h"
#include "setup/InstallLedger.h"
#include "setup/InstallTally.h"
#include "setup/PendingRemovals.h"
#include "vcl/System.h"

class FolderNames;
class TStringList;
class TZipBuilder;

// What the install shows while it runs: the form's bar and boxes.
class InstallView {
public:
    // The bar gets `entries` + 1 steps and takes the first at once.
    virtual void StepsPlanned(int entries) = 0;
    // Entries done; the bar shows them a few times a second.
    virtual void Stepped(int entries) = 0;
    // Shows every step taken so far.
    virtual void ShowSteps() = 0;
    virtual void ErrorBox(const String& text) = 0;

protected:
    ~InstallView() = default;
};

// /S: no window and no box; the log and the exit code tell.
class SilentInstallView final : public InstallView {
public:
    void StepsPlanned(int) override {}
    void Stepped(int) override {}
    void ShowSteps() override {}
    void ErrorBox(const String&) override {}
};

// What the form read at start and found on "Install": the folder of
// setup.lst (ending in "\"), its lines and names, the Windows directory,
// and the component that lists and extracts the archives. Held for the
// install's run; nothing of it changes meanwhile.
struct InstallSource {
    TZipBuilder& zip;
    const TStringList& lines;
    const String& setupDir;
    const String& winDir;
    const String& saverName;
    const String& ntSaverName;  // empty unless isNT
    bool isNT;
};

class Install {
public:
    // `options` are the caller's and outlive the install.
    explicit Install(const SetupOptions& options) : options_(options) {}
    const SetupOptions& Options() const { return options_; }
    // What the program ends with (see ExitCodes.h).
    int ExitCode() const { return exitCode_; }

    // Found at start; each sets the exit code.
    void LibraryUnusable(const String& why);
    bool LibraryUsable() const { return libraryUsable_; }
    void ListUnreadable(const String& path, const String& why);

    // The whole install, once per run.
    void Run(const InstallSource& source, InstallView& view);

private:
    TZipBuilder& Zip() const { return at_->zip; }
    String ArchivePath(const String& dirLine) const;
    int LastLineIndex() const;
    int CountEntries(std::vector<int>& counted);
    void UnpackDirArchives(const std::vector<int>& counted);
    bool ArchiveUnreadable(const String& path, const String& shownName);
    void ExtractAll(const String& relDir, const String& archiveName, int counted);
    void ExtractEntry(int index, const String& relDir, FolderNames& present);
    void SkipAll(const String& relDir, const String& archiveName, int counted);
    bool MakeTargetDir(const String& dirLine, String& relDir);
    bool RefuseLinkedFolder(const String& dirLine, const String& level);
    bool RefuseLinkedFile(const String& rel, const String& target);
    bool NtRenameAllowed() const;
    void RenameForNT();
    void RenameMember(const String& ending);
    String InstalledBase() const;
    String ShownName() const;
    // `shown` in the closing report, `what` and `why` in the log.
    void NotInstalled(const String& shown, const String& what, const String& why);
    // The same for an item the entry count did not hold.
    void NotInstalledUncounted(const String& shown, const String& what, const String& why);
    void FinishInstall();
    void ReportFailures();
    void RecordInstall();
    void RemoveEmptyMadeFolders();
    bool PlaceUninstaller(const String& path);
    bool WriteRecord(const String& path, const UninstallRecord& record);
    void WriteEntry(const UninstallRecord& record, const String& uninstaller);
    void CancelRemovals(const WroteFile& wrote);
    void Activate();

    const SetupOptions& options_;
    int exitCode_ = ExitUserQuit;
    bool libraryUsable_ = true;
    const InstallSource* at_ = nullptr;
    InstallView* view_ = nullptr;
    InstallTally tally_;
    InstallLedger ledger_;  // what this install wrote and made
};
