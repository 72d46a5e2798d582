#include "setup/Install.h"
#include "archive/ZipBuilder.h"
#include "vcl/Classes.h"
#include "setup/DistributionList.h"
#include "setup/FileFacts.h"
#include "setup/PendingRemovals.h"
#include "setup/SetupLog.h"
#include "setup/RecordPlan.h"
#include "setup/SharedRecords.h"
#include "setup/SetupNames.h"
#include "setup/SetupSystem.h"
#include "setup/Uninstaller.h"

void Install::LibraryUnusable(const String& why) {
    libraryUsable_ = false;
    exitCode_ = ExitNoLibrary;
    Log.Line("failed UNZDLL.DLL: " + why);
}

void Install::ListUnreadable(const String& path, const String& why) {
    exitCode_ = ExitListMissing;
    Log.Line("failed " + path + ": " + why);
}

void Install::Run(const InstallSource& source, InstallView& view) {
    at_ = &source;
    view_ = &view;
    const int lineCount = at_->lines.Count();
    std::vector<int> counted(lineCount > 0 ? lineCount : 0, 0);
    const int dataCount = CountEntries(counted);
    ExtractAll("", kMainArchiveName, dataCount);
    if (at_->isNT) RenameForNT();
    UnpackDirArchives(counted);
    view_->ShowSteps();
    FinishInstall();
}

String Install::ArchivePath(const String& dirLine) const {
    return at_->setupDir + DirArchiveName(dirLine);
}

int Install::LastLineIndex() const {
    return DirLinesEnd(at_->lines.Count());
}

String Install::ShownName() const {
    return at_->isNT ? at_->ntSaverName : at_->saverName;
}

// Every archive is listed once to size the bar; _data.dat last, so that it
// stays named, to be unpacked into the Windows directory first.
int Install::CountEntries(std::vector<int>& counted) {
    const TStringList& lines = at_->lines;
    int total = 0;
    for (int i = kFirstDirLine; i < LastLineIndex(); ++i) {
        String path = ArchivePath(lines.Strings(i));
        Zip().SetFileName(path);
        if (ArchiveUnreadable(path, DirArchiveName(lines.Strings(i)))) continue;
        counted[i] = Zip().Count();
        tally_.Expect(counted[i]);
        total += counted[i];
    }
    const String dataPath = at_->setupDir + kMainArchiveName;
    Zip().SetFileName(dataPath);
    Zip().ExtrBaseDir = at_->winDir;
    int dataCount = ArchiveUnreadable(dataPath, kMainArchiveName) ? 0 : Zip().Count();
    tally_.Expect(dataCount);
    view_->StepsPlanned(total + dataCount);
    return dataCount;
}

void Install::UnpackDirArchives(const std::vector<int>& counted) {
    for (int j = kFirstDirLine; j < LastLineIndex(); ++j) {
        String dirLine = at_->lines.Strings(j), relDir;
        String archiveName = DirArchiveName(dirLine);
        int expected = j < static_cast<int>(counted.size()) ? counted[j] : 0;
        Zip().SetFileName(ArchivePath(dirLine));
        if (!MakeTargetDir(dirLine, relDir)) {
            SkipAll(relDir, archiveName, expected);
            continue;
        }
        Zip().ExtrBaseDir = relDir.empty() ? at_->winDir : at_->winDir + "\\" + relDir;
        ExtractAll(relDir, archiveName, expected);
    }
}

void Install::NotInstalled(const String& shown, const String& what, const String& why) {
    tally_.Failed(shown);
    Log.Line("failed " + what + ": " + why);
}

void Install::NotInstalledUncounted(const String& shown, const String& what, const String& why) {
    tally_.Expect(1);
    NotInstalled(shown, what, why);
}

// Named just now: a missing or damaged archive lists nothing (the component
// clears the name of a damaged one). Such an archive is one file not installed.
bool Install::ArchiveUnreadable(const String& path, const String& shownName) {
    bool missing = !FileExists(path);
    if (!missing && !Zip().ZipFileName().empty()) return false;
    NotInstalledUncounted(shownName, path, missing ? String("missing") : "cannot be read: " + Zip().Message());
    return true;
}

// One Extract per entry, so the bar moves once per file. Entries counted for
// the bar that the archive no longer lists count as not installed.
void Install::ExtractAll(const String& relDir, const String& archiveName, int counted) {
    int listed = Zip().Count();
    FolderNames present(relDir.empty() ? at_->winDir : at_->winDir + "\\" + relDir);
    for (int e = 0; e < Zip().Count(); ++e) {
        ExtractEntry(e, relDir, present);
        view_->Stepped(1);
    }
    for (int missing = listed; missing < counted; ++missing) tally_.Failed(archiveName);
    if (listed > counted) tally_.Expect(listed - counted);
}

static String inFolder(const String& relDir, const String& name) {
    return relDir.empty() ? name : relDir + "\\" + name;
}

void Install::ExtractEntry(int index, const String& relDir, FolderNames& present) {
    const ZipDirEntry& entry = *Zip().ZipContents()[index];
    const String name = entry.FileName;
    const String leaf = EntryLeaf(name);  // "" for a folder entry: nothing is written
    const String rel = inFolder(relDir, leaf), target = at_->winDir + "\\" + rel;
    const bool existed = !leaf.empty() && present.Has(leaf);
    if (existed && RefuseLinkedFile(rel, target)) return;
    Zip().FSpecArgs()->Add(name);
    Zip().Extract();
    if (Zip().SuccessCount() < 1) {
        String why = Zip().Message().empty() ? String("not extracted") : Zip().Message();
        NotInstalled(leaf.empty() ? inFolder(relDir, name) : rel, leaf.empty() ? name : target, why);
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
bool Install::RefuseLinkedFile(const String& rel, const String& target) {
    if (!IsLink(target) && !HasOtherNames(target)) return false;
    NotInstalled(rel, target, "a link to another place (or a file with other names); nothing is written through it");
    return true;
}

// Keeps the bar's count right for an archive that is not unpacked; its
// entries are not installed.
void Install::SkipAll(const String& relDir, const String& archiveName, int counted) {
    int listed = Zip().Count();
    for (int e = 0; e < listed; ++e) {
        String name = Zip().ZipContents()[e]->FileName, leaf = EntryLeaf(name);
        tally_.Failed(inFolder(relDir, leaf.empty() ? name : leaf));
    }
    for (int missing = listed; missing < counted; ++missing) tally_.Failed(archiveName);
    view_->Stepped(listed);
    view_->ShowSteps();
}

// Makes every missing level and notes the ones it made. A folder that
// can't be made, that would lie outside the Windows directory, or that is
// a link to another place, is reported once; its archive is skipped rather
// than unpacked into whatever folder is current, or through the link.
bool Install::MakeTargetDir(const String& dirLine, String& relDir) {
    if (IsFolderBelow(dirLine)) {
        std::vector<String> levels = FolderLevels(dirLine);
        for (const String& level : levels) {
            String path = at_->winDir + "\\" + level;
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
        if (DirectoryExists(relDir.empty() ? at_->winDir : at_->winDir + "\\" + relDir)) return true;
    }
    String dir = at_->winDir + "\\" + dirLine;
    Log.Line("skipped " + ArchivePath(dirLine) + ": cannot create the folder " + dir);
    view_->ErrorBox("Cannot create the folder " + dir + ". Its files are not installed.");
    return false;
}

bool Install::RefuseLinkedFolder(const String& dirLine, const String& level) {
    const String link = at_->winDir + "\\" + level;
    Log.Line("skipped " + ArchivePath(dirLine) + ": the folder " + link +
             " is a link to another place (junction or symbolic link); nothing is written through it");
    view_->ErrorBox("The folder " + link + " is a link to another place. Its files are not installed.");
    return false;
}

// An empty or path-like NT name would move the set to bare endings or out
// of the Windows directory: the files keep their list name then.
bool Install::NtRenameAllowed() const {
    return !at_->ntSaverName.empty() && IsBareName(at_->ntSaverName) && IsBareName(at_->saverName);
}

String Install::InstalledBase() const {
    return at_->isNT && NtRenameAllowed() ? at_->ntSaverName : at_->saverName;
}

// On Windows NT the set takes its NT name. The configurator is renamed only
// when there is no preview bitmap, as the launcher uses one or the other.
void Install::RenameForNT() {
    if (!NtRenameAllowed()) return;
    RenameMember(".scr");
    RenameMember(".exe");
    RenameMember(FileExists(at_->winDir + "\\" + at_->saverName + ".bmp") ? ".bmp" : "c.exe");
}

// The new file replaces one of an earlier install. One that can't be
// replaced (in use) leaves the new file under its list name and counts as
// not installed.
void Install::RenameMember(const String& ending) {
    const String fromRel = at_->saverName + ending, toRel = at_->ntSaverName + ending;
    const String from = at_->winDir + "\\" + fromRel, to = at_->winDir + "\\" + toRel;
    if (fromRel == toRel || !FileExists(from)) return;  // a missing member's failure is counted already
    const bool existed = FileExists(to);
    if (!MoveReplacing(from, to)) {
        NotInstalled(toRel, to, "cannot be replaced (in use?); the new file stays as " + from);
        return;
    }
    Log.Line((existed ? "renamed " + from + " to " + to + ", replaced" : "renamed " + from + " to " + to));
    ledger_.FileMoved(fromRel, toRel, existed);
}

void Install::FinishInstall() {
    RecordInstall();
    if (tally_.Complete() && options_.activate) Activate();
    exitCode_ = !libraryUsable_ ? ExitNoLibrary : tally_.Complete() ? ExitComplete : ExitSomeFailed;
    ReportFailures();
}

// The summary closes the log; what was not installed is also said in one
// box (none with /S).
void Install::ReportFailures() {
    if (tally_.Complete()) {
        Log.Line("Summary: installed completely, " + std::to_string(tally_.Total()) + " files");
        return;
    }
    Log.Line("Summary: " + std::to_string(tally_.FailedCount()) + " of " + std::to_string(tally_.Total()) +
             " files were not installed");
    view_->ErrorBox(tally_.ReportText());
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
void Install::RecordInstall() {
    const String base = InstalledBase();
    const String& winDir = at_->winDir;
    if (base.empty() || !IsBareName(base)) {
        Log.Line("skipped the uninstall record: the saver's name is no plain file name");
        return;
    }
    if (!ledger_.AnyFileWritten()) {
        RemoveEmptyMadeFolders();
        Log.Line("skipped the uninstall record: nothing was installed");
        return;
    }
    const String recordPath = winDir + "\\" + RecordName(base);
    UninstallRecord names;
    names.name = ShownName();
    names.key = UninstallKey(base);
    names.saver = base + ".scr";
    SharedCounts counts;
    const RecordPlan plan = PlanRecord(ledger_, winDir, recordPath, names, counts);
    const bool placed = PlaceUninstaller(winDir + "\\" + UninstallerName(base));
    const bool recorded = WriteRecord(recordPath, plan.record);
    if (!recorded) counts.Undo();  // no record holds them
    PathMap own;
    if (placed) PutPath(own, winDir + "\\" + UninstallerName(base));
    if (recorded) PutPath(own, recordPath);
    const String below = LowerCase(winDir + "\\");
    CancelRemovals([&](const String& path) {
        return HasPath(own, path) || (path.size() > below.size() && LowerCase(path.substr(0, below.size())) == below &&
                                      ledger_.HasFile(path.substr(below.size())));
    });
    for (const String& other : UpdateOtherRecords(winDir, RecordName(base), plan.made, plan.shared))
        Log.Line("updated " + other + ": the shared files it names now hold what this install wrote");
    // The entry runs the uninstaller on the record: both must be in place.
    if (placed && recorded)
        WriteEntry(plan.record, winDir + "\\" + UninstallerName(base));
    else
        Log.Line("skipped the entry " + names.key + " in the list of installed programs: no uninstaller and record");
}

bool Install::WriteRecord(const String& path, const UninstallRecord& record) {
    if (WriteWholeFile(path, FormatRecord(record))) {
        Log.Line("written " + path);
        return true;
    }
    NotInstalledUncounted(path.substr(path.rfind('\\') + 1), path, "cannot be written");
    return false;
}

// Nothing went into the folders this run made: they go again.
void Install::RemoveEmptyMadeFolders() {
    for (const String& level : ledger_.MadeFolders()) {
        const String path = at_->winDir + "\\" + level;
        if (RemoveDirectoryA(path.c_str())) Log.Line("removed " + path + ": nothing was installed into it");
    }
}

void Install::WriteEntry(const UninstallRecord& record, const String& uninstaller) {
    UninstallEntry entry;
    entry.key = record.key;
    entry.displayName = record.name;
    entry.uninstallString = "\"" + uninstaller + "\" /UNINSTALL";
    entry.quietUninstallString = entry.uninstallString + " /S";
    entry.installLocation = at_->winDir;
    entry.estimatedSizeKb = sizeInKb(record, uninstaller);
    if (WriteUninstallEntry(entry))
        Log.Line("written the entry " + entry.key + " in the list of installed programs");
    else
        NotInstalledUncounted("(the entry in the list of installed programs)",
                              "the entry " + entry.key + " in the list of installed programs", "cannot be written");
}

// An uninstall before this install may have left its own file, or files in
// use, to be removed at the next restart.
void Install::CancelRemovals(const WroteFile& wrote) {
    for (const String& path : CancelPendingRemovals(wrote))
        Log.Line("cancelled the removal of " + path + " at the next restart");
}

// A copy of this program; copied aside first, so a failed copy leaves an
// earlier uninstaller whole.
bool Install::PlaceUninstaller(const String& path) {
    const String self = OwnPath();
    if (lstrcmpiA(self.c_str(), path.c_str()) == 0) return true;
    const String aside = path + ".new~";
    bool existed = FileExists(path);
    if (CopyFileA(self.c_str(), aside.c_str(), FALSE) && MoveReplacing(aside, path)) {
        Log.Line((existed ? "replaced " : "written ") + path);
        return true;
    }
    DeleteFileA(aside.c_str());
    NotInstalledUncounted(path.substr(path.rfind('\\') + 1), path, "cannot be written");
    return false;
}

void Install::Activate() {
    const String scr = at_->winDir + "\\" + InstalledBase() + ".scr";
    if (FileExists(scr) && ActivateScreenSaver(scr)) {
        Log.Line("activated " + scr + " as the current screen saver");
        return;
    }
    NotInstalledUncounted("(the current screen saver setting)", scr, "cannot be made the current screen saver");
}
