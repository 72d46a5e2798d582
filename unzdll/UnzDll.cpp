// UNZDLL.DLL: the two exported entry points.
#include <windows.h>
#include <cstdint>
#include "unzdll/include/UnzRecords.h"
#include "unzdll/Crc32.h"
#include "unzdll/ExtractJob.h"
#include "unzdll/NewerApi.h"
#include "unzdll/Win32Host.h"

namespace {

constexpr int32_t kVersion = 160;

unz::DirCache& cache() {
    static unz::DirCache c;
    return c;
}

// Names of either layout: a long layout has 7 where the short one keeps its
// list pointer, and no list can live at address 7.
bool readNames(const UnzExecStruct& rec, std::vector<std::string>& names) {
    const int32_t count = rec.Head.FileCount;
    if (count < 0) return false;
    const bool longLayout = reinterpret_cast<uintptr_t>(rec.FileList) == 7;
    if (longLayout && count > UnzLongLayoutNames) return false;
    if (!longLayout && count > 0 && !rec.FileList) return false;
    for (int32_t i = 0; i < count; ++i) {
        const char* name =
            longLayout ? reinterpret_cast<const UnzExecStructLong&>(rec).FileNames[i] : rec.FileList[i].EntryName;
        if (!name) return false;
        names.emplace_back(name);
    }
    return true;
}

bool readOptions(const UnzExecStruct& rec, unz::JobOptions& opt) {
    const UnzExecHead& h = rec.Head;
    if (!h.ArchiveName || !readNames(rec, opt.names)) return false;
    opt.archive = h.ArchiveName;
    opt.password = h.PasswordText ? h.PasswordText : "";
    opt.test = h.TestFlag != 0;
    opt.dirNames = h.DirNamesFlag != 0;
    opt.overwrite = h.OverWriteFlag != 0;
    opt.freshen = h.FreshenFlag != 0;
    opt.update = h.UpdateFlag != 0;
    opt.codePage = h.CodePageMode <= UnzCodePageOem ? h.CodePageMode : uint16_t{UnzCodePageAuto};
    return true;
}

}  // namespace

extern "C" int32_t __stdcall GetUnzDllVersion() {
    return kVersion;
}

// Extracts or tests the named entries of one archive into the current
// folder; returns how many succeeded. Keeps nothing of the record.
extern "C" int32_t __stdcall UnzDllExec(UnzExecStruct* rec) {
    if (!rec) return 0;
    unz::allowVectorCrc(unz::systemSavesVectors());
    unz::Win32Host host(rec->Head.Callback, rec->Head.Caller);
    unz::JobOptions opt;
    try {
        if (!readOptions(*rec, opt)) {
            if (!host.report(ActMessage, static_cast<int32_t>(unz::Error::BadRecord), 0,
                             unz::describe(unz::Error::BadRecord, "")))
                host.report(ActBatchEnd, 0, 0, "");
            return 0;
        }
    } catch (const std::bad_alloc&) {
        // A failure has its code too; the short text needs no memory of its own.
        if (!host.report(ActMessage, static_cast<int32_t>(unz::Error::OutOfMemory), 0,
                         unz::errorText(unz::Error::OutOfMemory)))
            host.report(ActBatchEnd, 0, 0, "");
        return 0;
    }
    return unz::runJob(opt, host, cache());
}
