#pragma once
// The plain-text log of /LOG: one line per file written, renamed, replaced,
// skipped or failed, and a closing summary. Lines given before the file is
// opened are kept and written first.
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
    // Opens (replaces) the file at `path`; false when it can't be written.
    bool Open(const String& path);
    bool IsOpen() const { return static_cast<bool>(file_); }
    // Open was called, whether or not the file could be made.
    bool Placed() const { return placed_; }
    void Line(const String& text);

private:
    void write(const String& text);
    bool on_ = false;
    bool placed_ = false;
    KernelHandle file_;
    std::vector<String> pending_;
};

// The one log of the program.
extern SetupLog Log;

// %TEMP%\<name>-<what>.log ("<what>.log" when there is no usable name).
String DefaultLogPath(const String& saverName, const char* what);

// Opens the log at the default place for this name, unless it is off or
// open already (a /LOG=path opens at start).
void OpenDefaultLog(const String& saverName, const char* what);
