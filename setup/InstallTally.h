#pragma once
// Counts what an install meant to put on disk and what it could not, and
// words the failure report. No windows.h.
#include <vector>
#include "vcl/System.h"

class InstallTally {
public:
    // Items the install means to write (archive entries).
    void Expect(int count) { total_ += count; }
    // An item that was counted and not installed.
    void Failed(const String& name);
    // An item that was not counted before (an archive that could not be
    // read, a piece of the uninstall entry) and did not get installed.
    void FailedUncounted(const String& name);
    int Total() const { return total_; }
    int FailedCount() const { return failed_; }
    bool Complete() const { return failed_ == 0; }
    // "<n> of <total> files were not installed." and up to ten names, one a line.
    String ReportText() const;

private:
    int total_ = 0;
    int failed_ = 0;
    std::vector<String> names_;
};
