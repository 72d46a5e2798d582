/*
 * Counts failures against the expected total and keeps the failed names in order for the report.
 */
#include "setup/InstallTally.h"

static const size_t kNamesShown = 10;

void InstallTally::Failed(const String& name) {
    ++failed_;
    names_.push_back(name);
}

void InstallTally::FailedUncounted(const String& name) {
    ++total_;
    Failed(name);
}

String InstallTally::ReportText() const {
    String text = std::to_string(failed_) + " of " + std::to_string(total_) + " files were not installed.";
    for (size_t i = 0; i < names_.size() && i < kNamesShown; ++i) text += "\n" + names_[i];
    // With 11 names, ten are listed and "..." stands for the last.
    if (names_.size() > kNamesShown) text += "\n...";
    return text;
}
