// The unzip library's callback, and the guard around the library call.
#include "CallBack.h"

#include <cstring>

#include "Forms.h"
#include "ZipBuilder.h"
#include "ZipMsg.h"

namespace {

// Taken just before a library call; a fault during the call jumps back to it.
struct Checkpoint {
    void* jump[5];
    Checkpoint* outer;
    void* frameHandlers;  // i686: the thread's frame-handler chain at the call
    bool handlerFailed;
};

thread_local Checkpoint* innermost = nullptr;

bool IsFault(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_IN_PAGE_ERROR:
        return true;
    default:
        return false;
    }
}

// Runs before any frame handler: C++ exceptions and other codes go on as usual.
LONG CALLBACK OnFault(EXCEPTION_POINTERS* info) {
    Checkpoint* cp = innermost;
    if (cp == nullptr || !IsFault(info->ExceptionRecord->ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
    __builtin_longjmp(cp->jump, 1);
}

#ifndef _WIN64
// The chain of frame handlers starts at fs:0 on 32-bit Windows.
void* FrameHandlers() {
    void* chain;
    __asm__ volatile("movl %%fs:0, %0" : "=r"(chain));
    return chain;
}
void SetFrameHandlers(void* chain) { __asm__ volatile("movl %0, %%fs:0" : : "r"(chain) : "memory"); }
#endif

// Installed once and never removed: a handler left by a jump is still
// counted as in use by the system, so removing it would not work anyway.
void InstallFaultHandler() {
    static const bool installed = AddVectoredExceptionHandler(1, OnFault) != nullptr;
    (void)installed;
}

}  // namespace

__attribute__((noinline)) int32_t CallUnzGuarded(UnzDllExecFunc exec, void* params, UnzCallOutcome& outcome) {
    InstallFaultHandler();
    Checkpoint cp{};
    cp.outer = innermost;
#ifndef _WIN64
    cp.frameHandlers = FrameHandlers();
#endif
    if (__builtin_setjmp(cp.jump)) {
#ifndef _WIN64
        // The abandoned frames' handlers are still chained: drop them.
        SetFrameHandlers(cp.frameHandlers);
#endif
        innermost = cp.outer;
        outcome = UnzCallOutcome::Faulted;
        return 0;
    }
    innermost = &cp;
    int32_t result = exec(params);
    innermost = cp.outer;
    outcome = cp.handlerFailed ? UnzCallOutcome::HandlerFailed : UnzCallOutcome::Returned;
    return result;
}

bool FailGuardedUnzCall() {
    if (innermost == nullptr) return false;
    innermost->handlerFailed = true;
    return true;
}

bool GuardedUnzCallFailed() { return innermost != nullptr && innermost->handlerFailed; }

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
    try {
        report();
        if (Application) Application->ProcessMessages();
    } catch (...) {
        // Never unwind through the library: stop it, and let the guarded
        // call report the failure once the library has returned.
        if (!FailGuardedUnzCall()) throw;
        return 1;
    }
    return zip->Cancel ? 1 : 0;
}
