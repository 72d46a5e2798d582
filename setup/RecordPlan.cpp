#include "setup/RecordPlan.h"
#include "setup/FileFacts.h"
#include "setup/SetupNames.h"
#include "setup/SetupSystem.h"

// Lines of an older record name paths alone: each file still there that
// this install did not write again gets its size and CRC-32 as it is now
// (the uninstall then removes it only while it stays so); one that can't be
// read is left out, as no longer provably ours.
static void upgradePlainLines(UninstallRecord& record, const String& winDir, const std::vector<String>& rewritten) {
    PathMap again;
    for (const String& rel : rewritten) PutPath(again, rel);
    std::vector<RecordFile> files;
    for (RecordFile f : record.files) {
        if (f.kind == LineKind::Plain && !HasPath(again, f.path)) {
            if (!IsPathStrictlyBelow(f.path) || !FileCheckOf(winDir + "\\" + f.path, f.size, f.crc)) continue;
            f.kind = LineKind::Checked;
            f.made = true;
        }
        files.push_back(f);
    }
    record.files.swap(files);
    for (RecordFolder& d : record.folders)
        if (d.kind == LineKind::Plain) {
            d.kind = LineKind::Checked;
            d.made = true;
        }
    record.version = 2;
}

RecordPlan PlanRecord(const InstallLedger& ledger, const String& winDir, const String& recordPath,
                      const UninstallRecord& names, SharedCounts& counts) {
    UninstallRecord earlier;
    String old;
    if (ReadWholeFile(recordPath, old) && ParseRecord(old, earlier)) upgradePlainLines(earlier, winDir, ledger.Files());
    RecordPlan plan;
    plan.made = ledger.Lines(earlier);
    plan.made.name = names.name;
    plan.made.key = names.key;
    plan.made.saver = names.saver;
    plan.shared = TakeCounts(plan.made, earlier, winDir, counts);
    plan.record = std::move(earlier);
    MergeRecord(plan.record, plan.made);
    return plan;
}
