/*
 * Removes an installed saver by working through the record that lies beside the running
 * uninstaller. Run reads the record, opens the log, asks the user unless silent, clears the
 * current screen saver if it is this one, then takes the files, after them the folders, and lets
 * finish settle the rest. Each line must first pass refused; for a counted line the shared count
 * then decides whether the file or folder may go. The results gather in three members: problems_
 * sets the exit code, changed_ is only reported, and leftover_ becomes the new record when files
 * stay behind.
 */
#include "setup/Uninstaller.h"
#include "vcl/Forms.h"
#include "base/Handles.h"
#include "setup/FileFacts.h"
#include "setup/SharedCounts.h"
#include "setup/SetupLog.h"
#include "setup/SetupNames.h"
#include "setup/SetupSystem.h"
#include "setup/UninstallRecord.h"
#include "setup/ExitCodes.h"

static const char kUninstallerSuffix[] = " Uninstall.exe";
static const char kRecordSuffix[] = " Uninstall.lst";
static const size_t kNamesShown = 10;

String UninstallerName(const String& saverBase) {
    return saverBase + kUninstallerSuffix;
}
String RecordName(const String& saverBase) {
    return saverBase + kRecordSuffix;
}
// The base name ties all of these together: for "Fish" the program is "Fish Uninstall.exe", the
// record "Fish Uninstall.lst" and the entry "Fish (screen saver)". A change to one of them would
// cut off savers already installed.
String UninstallKey(const String& saverBase) {
    return saverBase + " (screen saver)";
}

namespace {

bool folderExists(const String& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // pass for a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Windows 95 may report a program's own path in its short form; the file's
// long name is what the saver is named after.
String longFileName(const String& path) {
    WIN32_FIND_DATAA data;
    // When the entry can't be found, the part after the last backslash serves; without a
    // backslash, npos + 1 wraps to 0 and the whole path is taken.
    return FindEntry(path, data) ? String(data.cFileName) : path.substr(path.rfind('\\') + 1);
}

// The short forms are compared as well, because one side may come as an 8.3 path and the other as
// a long one.
bool samePlace(const String& a, const String& b) {
    return LowerCase(a) == LowerCase(b) || LowerCase(ShortPath(a)) == LowerCase(ShortPath(b));
}

// What came of one recorded file.
enum class Outcome { Removed, Missing, Changed, InUse };

// Why the uninstaller can't work from the record beside it.
enum class Place { Ready, NotAnUninstaller, OutsideWindows, NoRecord };

class Uninstall {
public:
    // Only a reference to the options is kept, so they must outlive this object.
    explicit Uninstall(const SetupOptions& options) : options_(options) {}

    int Run() {
        Place place = readRecord();
        // The log is named after base_, which readRecord sets, so it can't be opened earlier. That
        // is why readRecord returns its finding and leaves the report to Run.
        OpenDefaultLog(base_, "uninstall");
        if (place == Place::NotAnUninstaller)
            return fail(ExitListMissing,
                        "This copy of setup.exe is not an uninstaller. To remove a screen saver, "
                        "use its entry in the list of installed programs.");
        if (place == Place::OutsideWindows)
            return fail(ExitListMissing, "This uninstaller must be run from the Windows directory (" + winDir_ +
                                             "), where its record is.");
        if (place == Place::NoRecord)
            return fail(ExitListMissing, "The uninstall record " + recordPath_ + " is missing or damaged.");
        if (!options_.silent && !confirmed()) {
            Log.Line("skipped uninstall: the user said No");
            return ExitUserQuit;
        }
        ClearScreenSaverIf(inWindows(base_ + ".scr"));
        for (const RecordFile& file : record_.files) removeFile(file);
        // Folders come after all files: a folder can only go once it is empty, and removeEmpty
        // needs to know whether any file was left behind.
        for (const RecordFolder& folder : FoldersDeepestFirst(record_.folders)) removeFolder(folder);
        return finish();
    }

private:
    String inWindows(const String& relative) const { return winDir_ + "\\" + relative; }

    // The record lies beside the uninstaller, and both in the Windows directory.
    Place readRecord() {
        winDir_ = WindowsDirectory();
        self_ = OwnPath();
        size_t cut = self_.rfind('\\');
        String folder = cut == String::npos ? String() : self_.substr(0, cut);
        String file = longFileName(self_);
        // The saver, its entry and the record are named after this file, not
        // after what the record says: the record is only trusted for paths.
        const String suffix = LowerCase(kUninstallerSuffix);
        // A name that is nothing but the suffix is turned down too, since it would leave an empty
        // base name. "Fish Uninstall.exe" has 18 characters, the suffix 14, so the base is "Fish".
        if (file.size() <= suffix.size() || LowerCase(file).substr(file.size() - suffix.size()) != suffix)
            return Place::NotAnUninstaller;
        base_ = file.substr(0, file.size() - suffix.size());
        // Set before the place is checked, so the path is there for the message when the record is
        // missing.
        recordPath_ = folder + "\\" + RecordName(base_);
        if (winDir_.empty() || !samePlace(folder, winDir_)) return Place::OutsideWindows;
        String text;
        return ReadWholeFile(recordPath_, text) && ParseRecord(text, record_) ? Place::Ready : Place::NoRecord;
    }

    String name() const { return record_.name.empty() ? base_ : record_.name; }

    bool confirmed() {
        return Application->MessageBox("Remove " + name() + " and all of its files?", name() + " Uninstall",
                                       MB_YESNO | MB_ICONQUESTION) == IDYES;
    }

    void problem(const String& path, const String& why) {
        Log.Line("failed " + path + ": " + why);
        problems_.push_back(path);
    }

    // A line that may not be acted on; true when it was refused.
    template <class Line>
    bool refused(const Line& line) {
        if (line.kind == LineKind::Refused) {
            problem(line.path, "the record gives no size and CRC-32 (or flags) for it, refused");
            return true;
        }
        // The path comes from a text file and is joined to the Windows directory later, so one
        // that leads out of it must stop here, before anything is looked up or deleted.
        if (!IsPathStrictlyBelow(line.path)) {
            problem(line.path, "not below the Windows directory, refused");
            return true;
        }
        // A path can lie below the Windows directory by its text and still lead elsewhere through
        // a linked folder. The last part may itself be a link: removeOne and removeEmpty deal with
        // that.
        const String link = links_.OnTheWay(line.path);
        if (link.empty()) return false;
        problem(inWindows(line.path),
                "the folder " + inWindows(link) + " on the way is a link to another place, refused");
        return true;
    }

    void removeFile(const RecordFile& file) {
        if (refused(file)) return;
        const String path = inWindows(file.path);
        if (file.kind == LineKind::Plain) {
            // A version 1 line has no size or CRC-32 to compare, so the file goes unchecked.
            removeOne(file, path, false);
        } else if (file.counted) {
            releaseFile(file, path);
        } else if (file.made) {
            removeOne(file, path, true);
        } else {
            // Reached by a line with neither flag: the file was not made by the install and we
            // hold no count on it.
            Log.Line("kept " + path + ": there before the install");
        }
    }

    // One count of ours goes; the file goes with the last one.
    void releaseFile(const RecordFile& file, const String& path) {
        const SharedCount now = counts_.Read(path);
        const UninstallCountStep step = CountForUninstall(now, file.made);
        if (step.what == CountRelease::OthersRemain) {
            if (!counts_.Write(path, step.value)) {
                leftover_.files.push_back(file);
                return problem(path, "its shared count cannot be written");
            }
            // The line does not go into leftover_: our count is given up now, and a second
            // uninstall must not take another one off. A count of 3 becomes 2, and the file stays
            // for the other two.
            return Log.Line("kept " + path + ": still used by other programs (shared count now " +
                            std::to_string(step.value) + ")");
        }
        if (step.what == CountRelease::NotOurs)
            return Log.Line("kept " + path + ": there before the install, and no longer counted");
        // A file in use keeps its count, since the record keeps its line and a later uninstall
        // will read the count again. A missing or changed file gives its count up: we are done
        // with it either way.
        if (removeOne(file, path, true) != Outcome::InUse && now.present) counts_.Remove(path);
    }

    // A link is removed itself, never what it leads to; a file only while it
    // is what the install wrote, when the record says what that was.
    Outcome removeOne(const RecordFile& file, const String& path, bool checked) {
        const DWORD a = GetFileAttributesA(path.c_str());
        if (a == INVALID_FILE_ATTRIBUTES) {
            Log.Line("skipped " + path + ": missing");
            return Outcome::Missing;
        }
        // Must come before the folder test, because a link to a folder has the directory attribute
        // too and would be reported as a folder in the file's place.
        if ((a & FILE_ATTRIBUTE_REPARSE_POINT) && IsLink(path)) return removeLink(file, path, a);
        if (a & FILE_ATTRIBUTE_DIRECTORY) return changed(path, "a folder stands in its place");
        if (checked) {
            unsigned long long size = 0;
            uint32_t crc = 0;
            if (!FileCheckOf(path, size, crc)) return inUse(file, path, "cannot be read (in use?)");
            // Someone else has written to the file since, so it is kept. UpdateOtherRecords keeps
            // this test true for files that another saver's install replaced.
            if (size != file.size || crc != file.crc) return changed(path, "changed since it was installed");
        }
        if (!DeleteFileA(path.c_str())) return inUse(file, path, "cannot be removed (in use?)");
        Log.Line("removed " + path);
        return Outcome::Removed;
    }

    Outcome removeLink(const RecordFile& file, const String& path, DWORD attributes) {
        // A link to a folder can only be removed with RemoveDirectoryA, a link to a file with
        // DeleteFileA. Both act on the link and leave its target alone.
        const bool gone =
            attributes & FILE_ATTRIBUTE_DIRECTORY ? RemoveDirectoryA(path.c_str()) : DeleteFileA(path.c_str());
        if (!gone) return inUse(file, path, "a link that cannot be removed");
        Log.Line("removed " + path + ": a link, removed itself (not what it leads to)");
        return Outcome::Removed;
    }

    // Not a problem: a changed file alone leaves the result at ExitComplete, and the record does
    // not keep its line.
    Outcome changed(const String& path, const String& why) {
        Log.Line("kept " + path + ": " + why);
        changed_.push_back(path);
        return Outcome::Changed;
    }

    // Enters the file twice on purpose: in leftover_ for the next uninstall, and through problem
    // for the message and the exit code.
    Outcome inUse(const RecordFile& file, const String& path, const String& why) {
        leftover_.files.push_back(file);
        problem(path, why);
        return Outcome::InUse;
    }

    void removeFolder(const RecordFolder& folder) {
        if (refused(folder)) return;
        const String path = inWindows(folder.path);
        if (!folder.counted) {
            if (folder.kind == LineKind::Plain || folder.made) {
                removeEmpty(folder, path);
                return;
            }
            return Log.Line("kept " + path + ": there before the install");
        }
        // The folder's count lies under its path with a final backslash. Read, Write and Remove
        // must all get this name, not `path`.
        const String name = SharedFolderName(path);
        const SharedCount now = counts_.Read(name);
        const UninstallCountStep step = CountForUninstall(now, folder.made);
        if (step.what == CountRelease::OthersRemain) {
            if (counts_.Write(name, step.value))
                return Log.Line("kept " + path + ": still used by other programs (shared count now " +
                                std::to_string(step.value) + ")");
            leftover_.folders.push_back(folder);
            return problem(path, "its shared count cannot be written");
        }
        if (step.what == CountRelease::NotOurs)
            return Log.Line("kept " + path + ": there before the install, and no longer counted");
        // True from removeEmpty means we are done with the folder, not that it is gone: one kept
        // for someone else's files gives up our count as well.
        if (removeEmpty(folder, path) && now.present) counts_.Remove(name);
    }

    // Only an empty folder goes: one holding a file of someone else stays.
    // False when it stays for a later uninstall (files of ours left in use).
    bool removeEmpty(const RecordFolder& folder, const String& path) {
        if (!folderExists(path)) {
            Log.Line("skipped " + path + ": missing");
            return true;
        }
        // Asked before the removal, as afterwards there is nothing left to ask about.
        const bool link = IsLink(path);
        if (RemoveDirectoryA(path.c_str())) {
            Log.Line(link ? "removed " + path + ": a link, removed itself (not what it leads to)" : "removed " + path);
            return true;
        }
        Log.Line("kept " + path + ": not empty");
        // With no file of ours left behind, whatever fills the folder belongs to others, and a
        // later uninstall could do no better.
        if (leftover_.files.empty()) return true;
        leftover_.folders.push_back(folder);
        return false;
    }

    // With files left behind the record keeps them and the entry stays, so a
    // later uninstall can finish the job.
    int finish() {
        if (leftover_.files.empty()) {
            removeEntryAndRecord();
        } else {
            // The version must go along: path-only lines read back as usable only under the
            // version 1 first line, and under version 2 they would be refused.
            leftover_.version = record_.version;
            leftover_.name = record_.name;
            leftover_.key = record_.key;
            leftover_.saver = record_.saver;
            // A failure here is only logged, but the result is still ExitSomeFailed: whatever put
            // a file into leftover_ also called problem.
            if (!WriteWholeFile(recordPath_, FormatRecord(leftover_)))
                Log.Line("failed " + recordPath_ + ": cannot be written");
        }
        if (!changed_.empty()) Log.Line(std::to_string(changed_.size()) + " files changed since the install are kept");
        // Tested only now, because removeEntryAndRecord may have added problems of its own.
        if (problems_.empty()) {
            Log.Line("Summary: " + name() + " removed completely");
            if (!options_.silent)
                Application->MessageBox(name() + " has been removed." + changedText(), name() + " Uninstall",
                                        MB_OK | MB_ICONINFORMATION);
            return ExitComplete;
        }
        Log.Line("Summary: " + std::to_string(problems_.size()) + " files could not be removed");
        if (!options_.silent)
            Application->MessageBox(
                namesText(std::to_string(problems_.size()) + " files could not be removed.", problems_) + changedText(),
                "Error!", MB_OK | MB_ICONSTOP);
        return ExitSomeFailed;
    }

    void removeEntryAndRecord() {
        // Built from the program's own file name and not from record_.key, so an altered record
        // can't point this at the entry of another program.
        const String key = UninstallKey(base_);
        if (RemoveUninstallEntry(key))
            Log.Line("removed the entry " + key + " from the list of installed programs");
        else
            problem(key, "the entry in the list of installed programs cannot be removed");
        if (DeleteFileA(recordPath_.c_str()))
            Log.Line("removed " + recordPath_);
        else
            problem(recordPath_, "cannot be removed");
        if (RemoveAtRestart(self_))
            Log.Line("scheduled " + self_ + " for removal at restart");
        else
            Log.Line("failed " + self_ + ": cannot be scheduled for removal");
    }

    static String namesText(const String& head, const std::vector<String>& names) {
        String text = head;
        for (size_t i = 0; i < names.size() && i < kNamesShown; ++i) text += "\n" + names[i];
        // With 12 names the first 10 are shown and "..." follows; with exactly 10 there are no
        // dots.
        if (names.size() > kNamesShown) text += "\n...";
        return text;
    }

    String changedText() const {
        if (changed_.empty()) return String();
        return "\n\n" + namesText(std::to_string(changed_.size()) +
                                      " files were changed since they were installed and are kept:",
                                  changed_);
    }

    // The log gets the text even in a silent run, where no box appears.
    int fail(int code, const String& text) {
        Log.Line("failed: " + text);
        if (!options_.silent) Application->MessageBox(text, "Error!", MB_OK | MB_ICONSTOP);
        return code;
    }

    const SetupOptions& options_;
    String winDir_, self_, base_, recordPath_;
    // record_ is what was read and does not change during the run; leftover_ collects the lines to
    // be written back.
    UninstallRecord record_, leftover_;
    std::vector<String> problems_, changed_;
    SharedCounts counts_;
    // Asks for the directory itself, since members are initialised before readRecord fills
    // winDir_.
    LinkCheck links_{WindowsDirectory()};
};

}  // namespace

int RunUninstall(const SetupOptions& options) {
    Uninstall uninstall(options);
    return uninstall.Run();
}
