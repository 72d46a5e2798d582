/*
 * Collects the lines of a run and puts them in a log file once one is open. Earlier lines wait in
 * memory and are written first, which keeps their order. The summary is held back until Close so
 * that it ends the log. When no log has been placed, OpenDefaultLog tries numbered names in turn.
 */
#include "setup/SetupLog.h"
#include <string.h>
#include "setup/SetupNames.h"
#include "setup/SetupSystem.h"

SetupLog Log;

const char kSummary[] = "Summary: ";

// Names tried for the default log before it is given up; a name someone
// made in advance is never opened, only skipped.
static const int kDefaultLogNames = 99;

bool SetupLog::Open(const String& path) {
    // Set before the attempt, so a failed Open counts as placed too.
    placed_ = true;
    return take(OpenLogFile(path, false));
}

bool SetupLog::Create(const String& path) {
    placed_ = true;
    return take(OpenLogFile(path, true));
}

bool SetupLog::take(KernelHandle file) {
    // On failure the waiting lines stay in memory for the next name tried.
    if (!file) return false;
    file_ = std::move(file);
    for (const String& line : pending_) write(line);
    pending_.clear();
    return true;
}

void SetupLog::Line(const String& text) {
    if (!on_) return;
    // A later summary replaces an earlier one. sizeof includes the closing NUL, hence the - 1.
    if (text.size() >= sizeof kSummary - 1 && memcmp(text.data(), kSummary, sizeof kSummary - 1) == 0)
        summary_ = text;
    else if (file_)
        write(text);
    else
        pending_.push_back(text);
}

void SetupLog::Close(const String& fallback) {
    if (!on_ || !file_) return;
    write(summary_.empty() ? kSummary + fallback : summary_);
    file_.reset();
}

void SetupLog::write(const String& text) {
    String line = text + "\r\n";
    DWORD written = 0;
    WriteFile(file_.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

String DefaultLogPath(const String& saverName, const char* what, int number) {
    char temp[MAX_PATH + 1] = {};
    DWORD n = GetTempPathA(sizeof temp, temp);
    String path = n && n < sizeof temp ? String(temp, n) : String();
    if (!path.empty() && path.back() != '\\') path += '\\';
    // The name comes from setup.lst: one that is no plain file name is not used.
    if (!saverName.empty() && IsBareName(saverName)) path += saverName + "-";
    path += what;
    // Number 1 gets no suffix, 2 gives "-2" and 12 gives "-12". This writes two digits at most, so
    // kDefaultLogNames must stay below 100.
    if (number > 1) {
        path += '-';
        if (number >= 10) path += static_cast<char>('0' + number / 10);
        path += static_cast<char>('0' + number % 10);
    }
    return path + ".log";
}

void OpenDefaultLog(const String& saverName, const char* what) {
    if (!Log.On() || Log.Placed()) return;
    for (int number = 1; number <= kDefaultLogNames; ++number)
        if (Log.Create(DefaultLogPath(saverName, what, number))) return;
}
