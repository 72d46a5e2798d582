#include "setup/SetupMain.h"
#include "setup/DistributionList.h"
#include "setup/ExitCodes.h"
#include "setup/FileFacts.h"
#include "setup/PendingRemovals.h"
#include "setup/SetupLog.h"
#include "setup/RecordPlan.h"
#include "setup/SharedRecords.h"
#include "setup/SetupNames.h"
#include "setup/SetupSystem.h"
#include "setup/Uninstaller.h"

TfrmMain* frmMain = nullptr;

TfrmMain::TfrmMain(TComponent* owner) : TForm(owner, "TfrmMain") {
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetPosition(poScreenCenter);
    SetClientWidth(296);
    SetClientHeight(175);
    SetFont("MS Sans Serif", -11);
    SetCaption("frmMain");

    ZipBuilder1 = new TZipBuilder(this);

    lbTemp = new TListBox(this);
    lbTemp->SetBounds(304, 8, 193, 177);
    lbTemp->SetItemHeight(13);

    lbWelcome = new TLabel(this);
    lbWelcome->SetBounds(8, 8, 281, 129);
    lbWelcome->SetAutoSize(false);
    lbWelcome->SetWordWrap(true);
    lbWelcome->SetTransparent(true);
    lbWelcome->SetCaption("lbWelcome");

    btInstall = new TButton(this);
    btInstall->SetBounds(200, 144, 89, 25);
    btInstall->SetCaption("Install");
    btInstall->OnClick = [this](TObject* sender) { btInstallClick(sender); };
    SetDefaultButton(btInstall);

    btQuit = new TButton(this);
    btQuit->SetBounds(104, 144, 89, 25);
    btQuit->SetCaption("Quit");
    btQuit->OnClick = [this](TObject* sender) { btQuitClick(sender); };

    pbInstallProgress = new TProgressBar(this);
    pbInstallProgress->SetBounds(8, 32, 281, 25);
    pbInstallProgress->SetMin(0);
    pbInstallProgress->SetMax(100);
    pbInstallProgress->SetVisible(false);

    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
}

SetupOptions TfrmMain::StartOptions;
int TfrmMain::ExitCode = ExitUserQuit;

static String currentDirectory() {
    char buffer[MAX_PATH] = {};
    DWORD n = GetCurrentDirectoryA(MAX_PATH, buffer);
    return n < MAX_PATH ? String(buffer, n) : String();
}

void TfrmMain::FormCreate(TObject*) {
    ZipBuilder1->Unattended = Silent();
    // An install also updates an earlier one.
    ZipBuilder1->ExtrOptions.Include(ExtrOverWrite);
    ExitCode = ExitUserQuit;
    ZipBuilder1->Load_Unz_Dll();
    if (ZipBuilder1->ErrCode() != 0) {
        libraryUsable_ = false;
        ExitCode = ExitNoLibrary;
        Log.Line("failed UNZDLL.DLL: " + ZipBuilder1->Message());
    }
    SetupDir = currentDirectory();
    if (SetupDir.empty() || SetupDir.back() != '\\') SetupDir += '\\';

    String listPath = SetupDir + kListFileName;
    if (!FileExists(listPath)) {
        ExitCode = ExitListMissing;
        Log.Line("failed " + listPath + ": missing");
        if (!Silent()) Application->MessageBox("Installer setup file not found.", "Error!", 0);
        Application->Terminate();
        return;
    }
    TStrings* lines = lbTemp->Items();
    try {
        lines->LoadFromFile(listPath);
        SaverName = LineTail(lines->Strings(kNameLine), kNameSkip);

        IsNT = IsWindowsNT();
        if (IsNT) NTSaverName = LineTail(lines->Strings(kNTNameLine), kNTNameSkip);
    } catch (const Exception& e) {
        ExitCode = ExitListMissing;
        Log.Line("failed " + listPath + ": " + e.Message);
        if (!Silent()) throw;
        return;
    }
    listRead_ = true;
    OpenDefaultLog(SaverName, "setup");

    SetCaption(SaverName + " Setup");
    lbWelcome->SetCaption("Welcome to the " + SaverName + " setup program. This program will install " + WelcomeName() +
                          " on your computer.");
}

void TfrmMain::FormDestroy(TObject*) {
    ZipBuilder1->Unload_Unz_Dll();
}

void TfrmMain::btQuitClick(TObject*) {
    Application->Terminate();
}

void TfrmMain::InstallSilently() {
    if (!listRead_ || !libraryUsable_) return;  // ExitCode says why
    btInstallClick(this);
}

String TfrmMain::ArchivePath(const String& dirLine) const {
    return SetupDir + DirArchiveName(dirLine);
}

int TfrmMain::LastLineIndex() const {
    return DirLinesEnd(lbTemp->Items()->Count());
}

String TfrmMain::WelcomeName() const {
    return IsNT ? NTSaverName : SaverName;
}

// Moving the bar repaints it at once, which takes longer than unpacking a
// small file: steps are counted and shown a few times a second.
static const DWORD kStepsShownEveryMs = 50;

void TfrmMain::StepBar() {
    ++pendingSteps_;
    if (GetTickCount() - stepsShownAt_ >= kStepsShownEveryMs) ShowSteps();
}

void TfrmMain::ShowSteps() {
    if (pendingSteps_) pbInstallProgress->SetPosition(pbInstallProgress->Position() + pendingSteps_);
    pendingSteps_ = 0;
    stepsShownAt_ = GetTickCount();
}

// Named just now: a missing or damaged archive lists nothing (the component
// clears the name of a damaged one). Such an archive is one file not installed.
bool TfrmMain::ArchiveUnreadable(const String& path, const String& shownName) {
    bool missing = !FileExists(path);
    if (!missing && !ZipBuilder1->ZipFileName().empty()) return false;
    tally_.FailedUncounted(shownName);
    Log.Line("failed " + path + ": " + (missing ? String("missing") : "cannot be read: " + ZipBuilder1->Message()));
    return true;
}

// One Extract per entry, so the bar moves once per file. Entries counted for
// the bar that the archive no longer lists count as not installed.
void TfrmMain::ExtractAll(const String& relDir, const String& archiveName, int counted) {
    int listed = ZipBuilder1->Count();
    FolderNames present(relDir.empty() ? WinDir : WinDir + "\\" + relDir);
    for (int e = 0; e < ZipBuilder1->Count(); ++e) {
        ExtractEntry(e, relDir, present);
        StepBar();
    }
    for (int missing = listed; missing < counted; ++missing) tally_.Failed(archiveName);
    if (listed > counted) tally_.Expect(listed - counted);
}

static String inFolder(const String& relDir, const String& name) {
    return relDir.empty() ? name : relDir + "\\" + name;
}

void TfrmMain::ExtractEntry(int index, const String& relDir, FolderNames& present) {
    const ZipDirEntry& entry = *ZipBuilder1->ZipContents()[index];
    const String name = entry.FileName;
    const String leaf = EntryLeaf(name);  // "" for a folder entry: nothing is written
    const String rel = inFolder(relDir, leaf), target = WinDir + "\\" + rel;
    const bool existed = !leaf.empty() && present.Has(leaf);
    if (existed && RefuseLinkedFile(rel, target)) return;
    ZipBuilder1->FSpecArgs()->Add(name);
    ZipBuilder1->Extract();
    if (ZipBuilder1->SuccessCount() < 1) {
        String why = ZipBuilder1->Message().empty() ? String("not extracted") : ZipBuilder1->Message();
        tally_.Failed(leaf.empty() ? inFolder(relDir, name) : rel);
        Log.Line("failed " + (leaf.empty() ? name : target) + ": " + why);
        return;
    }
    if (leaf.empty()) return;
    present.Add(leaf);
    Log.Line((existed ? "replaced " : "written ") + target);
    // The library checked the bytes against the entry's CRC; a size saturated
    // for Zip64 is read from the disk instead.
    const unsigned long long size = entry.size == 0xFFFFFFFFu ? FileSizeOf(target) : entry.size;
    ledger_.FileWritten(rel, existed, size, entry.crc);
}

// Writing to a link, or to a file with further names, writes wherever it
// leads: elsewhere in the system, for a link planted in a folder that
// ordinary users may write to.
bool TfrmMain::RefuseLinkedFile(const String& rel, const String& target) {
    if (!IsLink(target) && !HasOtherNames(target)) return false;
    tally_.Failed(rel);
    Log.Line("failed " + target +
             ": a link to another place (or a file with other names); nothing is written through it");
    return true;
}

// Keeps the bar's count right for an archive that is not unpacked; its
// entries are not installed.
void TfrmMain::SkipAll(const String& relDir, const String& archiveName, int counted) {
    int listed = ZipBuilder1->Count();
    for (int e = 0; e < listed; ++e) {
        String name = ZipBuilder1->ZipContents()[e]->FileName, leaf = EntryLeaf(name);
        tally_.Failed(inFolder(relDir, leaf.empty() ? name : leaf));
    }
    for (int missing = listed; missing < counted; ++missing) tally_.Failed(archiveName);
    pendingSteps_ += listed;
    ShowSteps();
}

// Makes every missing level and notes the ones it made. A folder that
// can't be made, that would lie outside the Windows directory, or that is
// a link to another place, is reported once; its archive is skipped rather
// than unpacked into whatever folder is current, or through the link.
bool TfrmMain::MakeTargetDir(const String& dirLine, String& relDir) {
    if (IsFolderBelow(dirLine)) {
        std::vector<String> levels = FolderLevels(dirLine);
        for (const String& level : levels) {
            String path = WinDir + "\\" + level;
            if (DirectoryExists(path)) {
                if (IsLink(path)) return RefuseLinkedFolder(dirLine, level);
                ledger_.Folder(level, false);
                continue;
            }
            if (!CreateDirectoryA(path.c_str(), nullptr)) continue;
            ledger_.Folder(level, true);
            Log.Line("created " + path);
        }
        relDir = levels.empty() ? String() : levels.back();
        if (DirectoryExists(relDir.empty() ? WinDir : WinDir + "\\" + relDir)) return true;
    }
    String dir = WinDir + "\\" + dirLine;
    Log.Line("skipped " + ArchivePath(dirLine) + ": cannot create the folder " + dir);
    if (!Silent())
        Application->MessageBox("Cannot create the folder " + dir + ". Its files are not installed.", "Error!",
                                MB_OK | MB_ICONSTOP);
    return false;
}

bool TfrmMain::RefuseLinkedFolder(const String& dirLine, const String& level) {
    const String link = WinDir + "\\" + level;
    Log.Line("skipped " + ArchivePath(dirLine) + ": the folder " + link +
             " is a link to another place (junction or symbolic link); nothing is written through it");
    if (!Silent())
        Application->MessageBox("The folder " + link + " is a link to another place. Its files are not installed.",
                                "Error!", MB_OK | MB_ICONSTOP);
    return false;
}

// An empty or path-like NT name would move the set to bare endings or out
// of the Windows directory: the files keep their list name then.
bool TfrmMain::NtRenameAllowed() const {
    return !NTSaverName.empty() && IsBareName(NTSaverName) && IsBareName(SaverName);
}

String TfrmMain::InstalledBase() const {
    return IsNT && NtRenameAllowed() ? NTSaverName : SaverName;
}

// On Windows NT the set takes its NT name. The configurator is renamed only
// when there is no preview bitmap, as the launcher uses one or the other.
void TfrmMain::RenameForNT() {
    if (!NtRenameAllowed()) return;
    RenameMember(".scr");
    RenameMember(".exe");
    RenameMember(FileExists(WinDir + "\\" + SaverName + ".bmp") ? ".bmp" : "c.exe");
}

// The new file replaces one of an earlier install. One that can't be
// replaced (in use) leaves the new file under its list name and counts as
// not installed.
void TfrmMain::RenameMember(const String& ending) {
    const String fromRel = SaverName + ending, toRel = NTSaverName + ending;
    const String from = WinDir + "\\" + fromRel, to = WinDir + "\\" + toRel;
    if (fromRel == toRel || !FileExists(from)) return;  // a missing member's failure is counted already
    const bool existed = FileExists(to);
    if (!MoveReplacing(from, to)) {
        tally_.Failed(toRel);
        Log.Line("failed " + to + ": cannot be replaced (in use?); the new file stays as " + from);
        return;
    }
    Log.Line((existed ? "renamed " + from + " to " + to + ", replaced" : "renamed " + from + " to " + to));
    ledger_.FileMoved(fromRel, toRel, existed);
}

void TfrmMain::btInstallClick(TObject*) {
    // Disabled as well as hidden: Enter presses a hidden default button.
    btInstall->SetEnabled(false);
    btInstall->SetVisible(false);
    btQuit->SetVisible(false);
    lbWelcome->SetVisible(false);
    pbInstallProgress->SetVisible(true);
    pbInstallProgress->SetMin(0);
    pbInstallProgress->SetStep(1);
    WinDir = WindowsDirectory();

    TStrings* lines = lbTemp->Items();
    std::vector<int> counted(lines->Count() > 0 ? lines->Count() : 0, 0);
    int total = 0;
    for (int i = kFirstDirLine; i < LastLineIndex(); ++i) {
        String path = ArchivePath(lines->Strings(i));
        ZipBuilder1->SetFileName(path);
        if (ArchiveUnreadable(path, DirArchiveName(lines->Strings(i)))) continue;
        counted[i] = ZipBuilder1->Count();
        tally_.Expect(counted[i]);
        total += counted[i];
    }
    const String dataPath = SetupDir + kMainArchiveName;
    ZipBuilder1->SetFileName(dataPath);
    ZipBuilder1->ExtrBaseDir = WinDir;
    int dataCount = ArchiveUnreadable(dataPath, kMainArchiveName) ? 0 : ZipBuilder1->Count();
    tally_.Expect(dataCount);
    total += dataCount;
    pbInstallProgress->SetMax(total + 1);
    pbInstallProgress->StepIt();
    stepsShownAt_ = GetTickCount();
    ExtractAll("", kMainArchiveName, dataCount);

    if (IsNT) RenameForNT();

    for (int j = kFirstDirLine; j < LastLineIndex(); ++j) {
        String dirLine = lines->Strings(j), relDir;
        String archiveName = DirArchiveName(dirLine);
        int expected = j < static_cast<int>(counted.size()) ? counted[j] : 0;
        ZipBuilder1->SetFileName(ArchivePath(dirLine));
        if (!MakeTargetDir(dirLine, relDir)) {
            SkipAll(relDir, archiveName, expected);
            continue;
        }
        ZipBuilder1->ExtrBaseDir = relDir.empty() ? WinDir : WinDir + "\\" + relDir;
        ExtractAll(relDir, archiveName, expected);
    }

    ShowSteps();
    FinishInstall();
    btQuit->SetCaption("Finished");
    btQuit->SetBounds(btInstall->Left(), btInstall->Top(), btQuit->Width(), btQuit->Height());
    btQuit->SetVisible(true);
}

void TfrmMain::FinishInstall() {
    RecordInstall();
    if (tally_.Complete() && StartOptions.activate) Activate();
    ExitCode = !libraryUsable_ ? ExitNoLibrary : tally_.Complete() ? ExitComplete : ExitSomeFailed;
    if (tally_.Complete())
        Log.Line("Summary: installed completely, " + std::to_string(tally_.Total()) + " files");
    else
        Log.Line("Summary: " + std::to_string(tally_.FailedCount()) + " of " + std::to_string(tally_.Total()) +
                 " files were not installed");
    if (!tally_.Complete() && !Silent()) Application->MessageBox(tally_.ReportText(), "Error!", MB_OK | MB_ICONSTOP);
}

// The sizes the record gives, and the uninstaller's.
static unsigned long sizeInKb(const UninstallRecord& record, const String& uninstaller) {
    unsigned long long bytes = FileSizeOf(uninstaller);
    for (const RecordFile& f : record.files) bytes += f.size;
    return static_cast<unsigned long>((bytes + 1023) / 1024);
}

// What this install wrote joins what earlier installs of the saver did,
// beside a copy of this program that removes it all again. Nothing of it
// is written when the install wrote no file.
void TfrmMain::RecordInstall() {
    const String base = InstalledBase();
    if (base.empty() || !IsBareName(base)) {
        Log.Line("skipped the uninstall record: the saver's name is no plain file name");
        return;
    }
    if (!ledger_.AnyFileWritten()) {
        RemoveEmptyMadeFolders();
        Log.Line("skipped the uninstall record: nothing was installed");
        return;
    }
    const String recordPath = WinDir + "\\" + RecordName(base);
    UninstallRecord names;
    names.name = WelcomeName();
    names.key = UninstallKey(base);
    names.saver = base + ".scr";
    SharedCounts counts;
    const RecordPlan plan = PlanRecord(ledger_, WinDir, recordPath, names, counts);
    const bool placed = PlaceUninstaller(WinDir + "\\" + UninstallerName(base));
    const bool recorded = WriteRecord(recordPath, plan.record);
    if (!recorded) counts.Undo();  // no record holds them
    std::vector<String> written;
    for (const String& rel : ledger_.Files()) written.push_back(WinDir + "\\" + rel);
    if (placed) written.push_back(WinDir + "\\" + UninstallerName(base));
    if (recorded) written.push_back(recordPath);
    CancelRemovals(written);
    for (const String& other : UpdateOtherRecords(WinDir, RecordName(base), plan.made, plan.shared))
        Log.Line("updated " + other + ": the shared files it names now hold what this install wrote");
    // The entry runs the uninstaller on the record: both must be in place.
    if (placed && recorded)
        WriteEntry(plan.record, WinDir + "\\" + UninstallerName(base));
    else
        Log.Line("skipped the entry " + names.key + " in the list of installed programs: no uninstaller and record");
}

bool TfrmMain::WriteRecord(const String& path, const UninstallRecord& record) {
    if (WriteWholeFile(path, FormatRecord(record))) {
        Log.Line("written " + path);
        return true;
    }
    tally_.FailedUncounted(path.substr(path.rfind('\\') + 1));
    Log.Line("failed " + path + ": cannot be written");
    return false;
}

// Nothing went into the folders this run made: they go again.
void TfrmMain::RemoveEmptyMadeFolders() {
    for (const String& level : ledger_.MadeFolders()) {
        const String path = WinDir + "\\" + level;
        if (RemoveDirectoryA(path.c_str())) Log.Line("removed " + path + ": nothing was installed into it");
    }
}

void TfrmMain::WriteEntry(const UninstallRecord& record, const String& uninstaller) {
    UninstallEntry entry;
    entry.key = record.key;
    entry.displayName = record.name;
    entry.uninstallString = "\"" + uninstaller + "\" /UNINSTALL";
    entry.quietUninstallString = entry.uninstallString + " /S";
    entry.installLocation = WinDir;
    entry.estimatedSizeKb = sizeInKb(record, uninstaller);
    if (WriteUninstallEntry(entry)) {
        Log.Line("written the entry " + entry.key + " in the list of installed programs");
    } else {
        tally_.FailedUncounted("(the entry in the list of installed programs)");
        Log.Line("failed the entry " + entry.key + " in the list of installed programs: cannot be written");
    }
}

// An uninstall before this install may have left its own file, or files in
// use, to be removed at the next restart.
void TfrmMain::CancelRemovals(const std::vector<String>& written) {
    for (const String& path : CancelPendingRemovals(written))
        Log.Line("cancelled the removal of " + path + " at the next restart");
}

// A copy of this program; copied aside first, so a failed copy leaves an
// earlier uninstaller whole.
bool TfrmMain::PlaceUninstaller(const String& path) {
    const String self = OwnPath();
    if (lstrcmpiA(self.c_str(), path.c_str()) == 0) return true;
    const String aside = path + ".new~";
    bool existed = FileExists(path);
    if (CopyFileA(self.c_str(), aside.c_str(), FALSE) && MoveReplacing(aside, path)) {
        Log.Line((existed ? "replaced " : "written ") + path);
        return true;
    }
    DeleteFileA(aside.c_str());
    tally_.FailedUncounted(path.substr(path.rfind('\\') + 1));
    Log.Line("failed " + path + ": cannot be written");
    return false;
}

void TfrmMain::Activate() {
    const String scr = WinDir + "\\" + InstalledBase() + ".scr";
    if (FileExists(scr) && ActivateScreenSaver(scr)) {
        Log.Line("activated " + scr + " as the current screen saver");
        return;
    }
    tally_.FailedUncounted("(the current screen saver setting)");
    Log.Line("failed " + scr + ": cannot be made the current screen saver");
}
