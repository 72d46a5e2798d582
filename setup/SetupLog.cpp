#include "setup/SetupLog.h"
#include "setup/SetupNames.h"

SetupLog Log;

bool SetupLog::Open(const String& path) {
    placed_ = true;
    file_ = OpenedFile(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) return false;
    for (const String& line : pending_) write(line);
    pending_.clear();
    return true;
}

void SetupLog::Line(const String& text) {
    if (!on_) return;
    if (file_)
        write(text);
    else
        pending_.push_back(text);
}

void SetupLog::write(const String& text) {
    String line = text + "\r\n";
    DWORD written = 0;
    WriteFile(file_.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

String DefaultLogPath(const String& saverName, const char* what) {
    char temp[MAX_PATH + 1] = {};
    DWORD n = GetTempPathA(sizeof temp, temp);
    String dir = n && n < sizeof temp ? String(temp, n) : String();
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    // The name comes from setup.lst: one that is no plain file name is not used.
    bool usable = !saverName.empty() && IsBareName(saverName);
    return dir + (usable ? saverName + "-" : String()) + what + ".log";
}

void OpenDefaultLog(const String& saverName, const char* what) {
    if (Log.On() && !Log.Placed()) Log.Open(DefaultLogPath(saverName, what));
}
