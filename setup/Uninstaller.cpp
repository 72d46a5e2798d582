#include "setup/Uninstaller.h"
#include "vcl/Forms.h"
#include "base/Handles.h"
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
String UninstallKey(const String& saverBase) {
    return saverBase + " (screen saver)";
}

namespace {

bool folderExists(const String& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Windows 95 may report a program's own path in its short form; the file's
// long name is what the saver is named after.
String longFileName(const String& path) {
    WIN32_FIND_DATAA data;
    return FindEntry(path, data) ? String(data.cFileName) : path.substr(path.rfind('\\') + 1);
}

bool samePlace(const String& a, const String& b) {
    return LowerCase(a) == LowerCase(b) || LowerCase(ShortPath(a)) == LowerCase(ShortPath(b));
}

class Uninstall {
public:
    explicit Uninstall(const SetupOptions& options) : options_(options) {}

    int Run() {
        bool read = readRecord();
        OpenDefaultLog(base_, "uninstall");
        if (!read) return fail(ExitListMissing, "The uninstall record " + recordPath_ + " is missing or damaged.");
        if (!options_.silent && !confirmed()) {
            Log.Line("skipped uninstall: the user said No");
            return ExitUserQuit;
        }
        ClearScreenSaverIf(inWindows(base_ + ".scr"));
        for (const String& file : record_.files) removeFile(file);
        for (const String& folder : FoldersDeepestFirst(record_.folders)) removeFolder(folder);
        return finish();
    }

private:
    String inWindows(const String& relative) const { return winDir_ + "\\" + relative; }

    // The record lies beside the uninstaller, and both in the Windows directory.
    bool readRecord() {
        winDir_ = WindowsDirectory();
        self_ = OwnPath();
        size_t cut = self_.rfind('\\');
        String folder = cut == String::npos ? String() : self_.substr(0, cut);
        String file = longFileName(self_);
        // The saver, its entry and the record are named after this file, not
        // after what the record says: the record is only trusted for paths.
        const String suffix = LowerCase(kUninstallerSuffix);
        if (file.size() <= suffix.size() || LowerCase(file).substr(file.size() - suffix.size()) != suffix) return false;
        base_ = file.substr(0, file.size() - suffix.size());
        recordPath_ = folder + "\\" + RecordName(base_);
        if (winDir_.empty() || !samePlace(folder, winDir_)) return false;
        String text;
        return ReadWholeFile(recordPath_, text) && ParseRecord(text, record_);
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

    void removeFile(const String& relative) {
        if (!IsPathStrictlyBelow(relative)) return problem(relative, "not below the Windows directory, refused");
        String path = inWindows(relative);
        if (!FileExists(path)) return Log.Line("skipped " + path + ": missing");
        if (!DeleteFileA(path.c_str())) {
            AddPath(leftover_.files, relative);
            return problem(path, "cannot be removed (in use?)");
        }
        Log.Line("removed " + path);
    }

    // Only an empty folder goes: one holding a file of someone else stays.
    void removeFolder(const String& relative) {
        if (!IsPathStrictlyBelow(relative)) return problem(relative, "not below the Windows directory, refused");
        String path = inWindows(relative);
        if (!folderExists(path)) return Log.Line("skipped " + path + ": missing");
        if (RemoveDirectoryA(path.c_str())) return Log.Line("removed " + path);
        Log.Line("kept " + path + ": not empty");
        if (!leftover_.files.empty()) AddPath(leftover_.folders, relative);
    }

    // With files left behind the record keeps them and the entry stays, so a
    // later uninstall can finish the job.
    int finish() {
        if (leftover_.files.empty()) {
            removeEntryAndRecord();
        } else {
            leftover_.name = record_.name;
            leftover_.key = record_.key;
            leftover_.saver = record_.saver;
            if (!WriteWholeFile(recordPath_, FormatRecord(leftover_)))
                Log.Line("failed " + recordPath_ + ": cannot be written");
        }
        if (problems_.empty()) {
            Log.Line("Summary: " + name() + " removed completely");
            if (!options_.silent)
                Application->MessageBox(name() + " has been removed.", name() + " Uninstall",
                                        MB_OK | MB_ICONINFORMATION);
            return ExitComplete;
        }
        Log.Line("Summary: " + std::to_string(problems_.size()) + " files could not be removed");
        if (!options_.silent) Application->MessageBox(problemText(), "Error!", MB_OK | MB_ICONSTOP);
        return ExitSomeFailed;
    }

    void removeEntryAndRecord() {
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

    String problemText() const {
        String text = std::to_string(problems_.size()) + " files could not be removed.";
        for (size_t i = 0; i < problems_.size() && i < kNamesShown; ++i) text += "\n" + problems_[i];
        if (problems_.size() > kNamesShown) text += "\n...";
        return text;
    }

    int fail(int code, const String& text) {
        Log.Line("failed: " + text);
        if (!options_.silent) Application->MessageBox(text, "Error!", MB_OK | MB_ICONSTOP);
        return code;
    }

    const SetupOptions& options_;
    String winDir_, self_, base_, recordPath_;
    UninstallRecord record_, leftover_;
    std::vector<String> problems_;
};

}  // namespace

int RunUninstall(const SetupOptions& options) {
    Uninstall uninstall(options);
    return uninstall.Run();
}
