#pragma once
// The uninstall record an install leaves: what earlier installs of the
// saver recorded, with what this one wrote, each line holding its shared
// count. Plain functions the install calls once it has unpacked.
#include "setup/InstallLedger.h"
#include "setup/SharedCounts.h"

struct RecordPlan {
    UninstallRecord record;  // the whole record to write
    UninstallRecord made;    // this install's lines
    PathMap shared;          // files other installs count too (lower case)
};

// Reads the saver's record at `recordPath` (an older or damaged one as far
// as it goes), adds this install's lines named `name`, `key` and `saver`,
// and takes their counts in `counts` (undo them if the record can't be
// written).
RecordPlan PlanRecord(const InstallLedger& ledger, const String& winDir, const String& recordPath,
                      const UninstallRecord& names, SharedCounts& counts);
