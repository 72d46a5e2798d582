// UNZDLL.DLL: the two exported entry points.
#include <windows.h>
#include <cstdint>
#include "unzdll/include/UnzRecords.h"
#include "unzdll/Crc32.h"
#include "unzdll/ExtractJob.h"
#include "unzdll/NewerApi.h"
#include "unzdll/Win32Host.h"
#include "base/SehGuard.h"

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

// One UnzDllExec call. Everything it must release after a fault lives
// here, outside the guarded frames.
struct ExecCall {
    UnzExecStruct* rec;
    unz::Win32Host* host;
    unz::JobOptions opt;
    unz::JobHoldings held;
};

int32_t __stdcall runGuarded(void* arg) {
    ExecCall& call = *static_cast<ExecCall*>(arg);
    try {
        if (!readOptions(*call.rec, call.opt)) {
            if (!call.host->report(ActMessage, static_cast<int32_t>(unz::Error::BadRecord), 0,
                                   unz::describe(unz::Error::BadRecord, "")))
                call.host->report(ActBatchEnd, 0, 0, "");
            return 0;
        }
    } catch (const std::bad_alloc&) {
        // A failure has its code too; the short text needs no memory of its own.
        if (!call.host->report(ActMessage, static_cast<int32_t>(unz::Error::OutOfMemory), 0,
                               unz::errorText(unz::Error::OutOfMemory)))
            call.host->report(ActBatchEnd, 0, 0, "");
        return 0;
    }
    return unz::runJob(call.opt, *call.host, cache(), call.held);
}

// After an overflow the guard page is gone: put one back, or the next
// overflow ends the process.
void afterFault(const GuardedCallResult& r) {
    if (!r.returned && r.code == EXCEPTION_STACK_OVERFLOW) RestoreStackGuard();
}

// Told under a guard too: the callback may be what faulted. The code of
// the exception goes with the message as its size.
void tellFault(unz::Win32Host& host, uint32_t code) {
    struct Told {
        unz::Win32Host* host;
        uint32_t code;
        static int32_t __stdcall run(void* arg) {
            const Told& t = *static_cast<Told*>(arg);
            t.host->report(ActMessage, static_cast<int32_t>(unz::Error::Fault), t.code,
                           unz::errorText(unz::Error::Fault));
            return 0;
        }
    } told{&host, code};
    afterFault(CallWithFrameHandler(&Told::run, &told));
}

}  // namespace

extern "C" int32_t __stdcall GetUnzDllVersion() {
    return kVersion;
}

// Extracts or tests the named entries of one archive into the current
// folder; returns how many succeeded. Keeps nothing of the record. A fault
// anywhere in the call (ours, or the caller's callback) ends it here: the
// entry in work is undone, the archive closed, the fault reported.
extern "C" int32_t __stdcall UnzDllExec(UnzExecStruct* rec) {
    if (!rec) return 0;
    unz::allowVectorCrc(unz::systemSavesVectors());
    unz::Win32Host host(rec->Head.Callback, rec->Head.Caller);
    ExecCall call{rec, &host, {}, {}};
    const GuardedCallResult run = CallWithFrameHandler(&runGuarded, &call);
    if (run.returned) {
        if (host.callbackThrew()) tellFault(host, 0);
        return run.value;
    }
    afterFault(run);
    call.held.release(host);
    tellFault(host, run.code);
    return call.held.done;
}
