// The unzip library's callback, and the guard around the library call.
#include "archive/CallBack.h"

#include <cstring>

#include "vcl/Forms.h"
#include "base/SehGuard.h"
#include "archive/ZipBuilder.h"
#include "archive/ZipMsg.h"

namespace {

// The guarded call in progress on this thread; the callback marks it failed.
struct Checkpoint {
    Checkpoint* outer;
    bool handlerFailed;
};

thread_local Checkpoint* innermost = nullptr;

}  // namespace

int32_t CallUnzGuarded(UnzDllExecFunc exec, void* params, UnzCallOutcome& outcome) {
    Checkpoint cp{innermost, false};
    innermost = &cp;
    const GuardedCallResult call = CallWithFrameHandler(exec, params);
    innermost = cp.outer;
    if (!call.returned) {
        // Else the next overflow on this thread would end the program.
        if (call.code == EXCEPTION_STACK_OVERFLOW) RestoreStackGuard();
        outcome = UnzCallOutcome::Faulted;
        return 0;
    }
    outcome = cp.handlerFailed ? UnzCallOutcome::HandlerFailed : UnzCallOutcome::Returned;
    return call.value;
}

bool FailGuardedUnzCall() {
    if (innermost == nullptr) return false;
    innermost->handlerFailed = true;
    return true;
}

bool GuardedUnzCallFailed() {
    return innermost != nullptr && innermost->handlerFailed;
}

namespace {

ProgressType ProgressKind(uint32_t action, bool& report) {
    report = true;
    switch (action) {
    case ActFileBegin: return ProgFileBegin;
    case ActProgress: return ProgAdvance;
    case ActBatchEnd: return ProgBatchEnd;
    case ActTotalFiles: return ProgTotalFiles;
    case ActTotalBytes: return ProgTotalBytes;
    default: report = false; return ProgAdvance;
    }
}

// The record's text, read only up to its terminating zero and never past the record.
String RecordText(const ZCallBackStruct& record) {
    return String(record.Text, strnlen(record.Text, sizeof record.Text));
}

template <class F>
int32_t __stdcall RunHandlers(void* handlers) {
    (*static_cast<F*>(handlers))();
    return 0;
}

}  // namespace

int32_t UNZ_STDCALL TZipBuilder::ZCallback(ZCallBackStruct* record) {
    auto* zip = static_cast<TZipBuilder*>(record->Caller);
    if (GuardedUnzCallFailed()) return 1;
    auto report = [zip, record] {
        uint32_t action = static_cast<uint32_t>(record->ActionCode);
        bool progress;
        ProgressType kind = ProgressKind(action, progress);
        if (zip->OnProgress && progress) {
            String name = kind == ProgFileBegin ? ReplaceForwardSlash(RecordText(*record)) : String();
            zip->OnProgress(zip, kind, name, kind == ProgBatchEnd ? 0 : record->Size);
        }
        if (action != ActMessage) return;
        String text = ReplaceForwardSlash(RecordText(*record));
        while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
        if (record->ErrorCode != 0) zip->FErrCode = static_cast<int8_t>(record->ErrorCode & 0xFF);
        zip->FMessage = text;
        if (zip->OnMessage) zip->OnMessage(zip, record->ErrorCode, text);
    };
    // Outside a library call nothing needs shielding: exceptions go to the caller.
    if (innermost == nullptr) {
        report();
        if (Application) Application->ProcessMessages();
        return zip->Cancel ? 1 : 0;
    }
    // Never let anything unwind through the library: neither a C++
    // exception nor a structured one, which catch (...) does not stop with
    // this compiler. The handlers run under a guard of our own; an escape
    // stops the library, and the guarded call reports the failure once the
    // library has returned.
    bool threw = false;
    auto handlers = [&report, &threw] {
        try {
            report();
            if (Application) Application->ProcessMessages();
        } catch (...) {
            threw = true;
        }
    };
    const GuardedCallResult run = CallWithFrameHandler(&RunHandlers<decltype(handlers)>, &handlers);
    if (!run.returned && run.code == EXCEPTION_STACK_OVERFLOW) RestoreStackGuard();
    if (!run.returned || threw) {
        FailGuardedUnzCall();
        return 1;
    }
    return zip->Cancel ? 1 : 0;
}
