#pragma once
// The plain-text log of /LOG: one line per file written, renamed, replaced,
// skipped or failed, and a closing summary. Lines given before the file is
// opened are kept and written first. The file is never opened through a
// link (see OpenLogFile).
#include <vector>
#include "base/Handles.h"
#include "vcl/System.h"

class SetupLog {
public:
    SetupLog() = default;
    SetupLog(const SetupLog&) = delete;
    SetupLog& operator=(const SetupLog&) = delete;

    // Lines are dropped unless the log is on.
    void TurnOn() { on_ = true; }
    bool On() const { return on_; }
    // The file at `path`, made or an existing plain file replaced; false
    // when it can't be, and nothing there is changed then.
    bool Open(const String& path);
    // A new file at `path`; false when the name is taken or can't be made.
    bool Create(const String& path);
    bool IsOpen() const { return static_cast<bool>(file_); }
    // Open or Create was called, whether or not the file could be made.
    bool Placed() const { return placed_; }
    // A line that starts with kSummary is held back: the summary is always
    // the log's last line.
    void Line(const String& text);
    // Ends the log with the summary held back, or with kSummary + `fallback`
    // when there is none, and closes the file.
    void Close(const String& fallback);

private:
    bool take(KernelHandle file);
    void write(const String& text);
    bool on_ = false;
    bool placed_ = false;
    KernelHandle file_;
    std::vector<String> pending_;
    String summary_;
};

extern const char kSummary[];

// The one log of the program.
extern SetupLog Log;

// %TEMP%\<name>-<what>.log ("<what>.log" when there is no usable name);
// from the second on, the number before ".log": <name>-<what>-2.log.
String DefaultLogPath(const String& saverName, const char* what, int number = 1);

// Opens the log at the default place for this name, unless it is off or
// placed already (a /LOG=path opens at start). The file is always a new one:
// when the name is taken, the next free number is used.
void OpenDefaultLog(const String& saverName, const char* what);
