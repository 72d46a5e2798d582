// Frame-based exception handling around one call. On i686 our registration
// record heads the thread's handler chain (fs:0) during the call; on x86_64 a
// small assembler thunk carries our handler in its unwind data.
#include "base/SehGuard.h"

#include <windows.h>

#include "base/LateCalls.h"

namespace {

// One guarded call: where to resume, and what the handler found.
struct GuardState {
    void* frame = nullptr;    // x86_64: the thunk's stack pointer after its prologue
    void** resume = nullptr;  // i686: the __builtin_setjmp buffer of the call
    bool escaped = false;
    uint32_t code = 0;
    GuardState* outer = nullptr;
};

// The innermost guarded call on this thread.
thread_local GuardState* activeGuard = nullptr;

void ResumeAfterOverflow(CONTEXT& ctx, GuardState& state);

uintptr_t StackPointer(const CONTEXT& ctx) {
#ifdef _WIN64
    return static_cast<uintptr_t>(ctx.Rsp);
#else
    return ctx.Esp;
#endif
}

// Stack a frame handler search needs at least (Wine's dispatch takes a few
// pages; Windows keeps less in reserve).
constexpr uintptr_t kFrameSearchRoom = 64 * 1024;

// Whether an overflow left the faulting code too little stack for the frame
// handlers to run: a probe (the alloca pattern) touches the guard far below
// a stack pointer with room to spare, runaway recursion sits right above it.
bool StackExhausted(const CONTEXT& ctx) {
    const uintptr_t sp = StackPointer(ctx);
    MEMORY_BASIC_INFORMATION mbi;
    if (VirtualQuery(reinterpret_cast<void*>(sp), &mbi, sizeof mbi) == 0) return true;
    const uintptr_t base = reinterpret_cast<uintptr_t>(mbi.AllocationBase);
    return sp < base || sp - base < kFrameSearchRoom;
}

// A stack overflow needs more stack to reach a frame handler than some
// systems leave (Wine dispatches it into its last page and ends the
// process): where vectored handlers exist, one is registered for each
// guarded call and takes overflows that leave no room for the frame search.
// The one registered last, the innermost guarded call's (also across
// modules that each carry this code), is asked first. An overflow with room
// left goes to the frame handlers, the callee's own first.
LONG CALLBACK OnStackOverflow(EXCEPTION_POINTERS* info) {
    GuardState* state = activeGuard;
    if (state == nullptr || info->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW)
        return EXCEPTION_CONTINUE_SEARCH;
    if (!StackExhausted(*info->ContextRecord)) return EXCEPTION_CONTINUE_SEARCH;
    state->escaped = true;
    state->code = EXCEPTION_STACK_OVERFLOW;
    ResumeAfterOverflow(*info->ContextRecord, *state);
    return EXCEPTION_CONTINUE_EXECUTION;
}

// Makes the guarded call of `state` the innermost one while it lives, with
// its overflow watch registered ahead of every earlier one.
class ActiveGuard {
public:
    explicit ActiveGuard(GuardState& state) : state_(state) {
        state_.outer = activeGuard;
        activeGuard = &state_;
        const auto add = late::AddVectoredExceptionHandler();
        const auto remove = late::RemoveVectoredExceptionHandler();
        if (add && remove) {
            watch_ = add(1, OnStackOverflow);
            remove_ = remove;
        }
    }
    ~ActiveGuard() {
        if (watch_) remove_(watch_);
        activeGuard = state_.outer;
    }
    ActiveGuard(const ActiveGuard&) = delete;
    ActiveGuard& operator=(const ActiveGuard&) = delete;

private:
    GuardState& state_;
    void* watch_ = nullptr;
    ULONG(WINAPI* remove_)(PVOID) = nullptr;
};

bool IsUnwinding(const EXCEPTION_RECORD* rec) {
    return (rec->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0;
}

}  // namespace

#ifdef _WIN64

extern "C" {
// rcx = fn, rdx = arg, r8 = GuardState*. Returns fn's result, or 0 when the
// handler unwound to the resume point.
int32_t SehGuardThunk(GuardedFunc fn, void* arg, GuardState* state);
void SehGuardResume();
EXCEPTION_DISPOSITION SehGuardHandler(EXCEPTION_RECORD* rec, void* frame, CONTEXT* ctx, DISPATCHER_CONTEXT* dc);
}

// The thunk saves every register its caller keeps across a call, so that it
// can resume from any context the callee left, and keeps the state pointer
// at 32(%rsp) after its prologue, where the handler finds it from the
// establisher frame. The nop keeps the return address off the epilogue.
asm(R"(
    .text
    .p2align 4
    .globl SehGuardThunk
    .def SehGuardThunk; .scl 2; .type 32; .endef
    .seh_proc SehGuardThunk
SehGuardThunk:
    pushq %rbp
    .seh_pushreg %rbp
    pushq %rbx
    .seh_pushreg %rbx
    pushq %rdi
    .seh_pushreg %rdi
    pushq %rsi
    .seh_pushreg %rsi
    pushq %r12
    .seh_pushreg %r12
    pushq %r13
    .seh_pushreg %r13
    pushq %r14
    .seh_pushreg %r14
    pushq %r15
    .seh_pushreg %r15
    subq $216, %rsp
    .seh_stackalloc 216
    movdqa %xmm6, 48(%rsp)
    .seh_savexmm %xmm6, 48
    movdqa %xmm7, 64(%rsp)
    .seh_savexmm %xmm7, 64
    movdqa %xmm8, 80(%rsp)
    .seh_savexmm %xmm8, 80
    movdqa %xmm9, 96(%rsp)
    .seh_savexmm %xmm9, 96
    movdqa %xmm10, 112(%rsp)
    .seh_savexmm %xmm10, 112
    movdqa %xmm11, 128(%rsp)
    .seh_savexmm %xmm11, 128
    movdqa %xmm12, 144(%rsp)
    .seh_savexmm %xmm12, 144
    movdqa %xmm13, 160(%rsp)
    .seh_savexmm %xmm13, 160
    movdqa %xmm14, 176(%rsp)
    .seh_savexmm %xmm14, 176
    movdqa %xmm15, 192(%rsp)
    .seh_savexmm %xmm15, 192
    .seh_endprologue
    .seh_handler SehGuardHandler, @except
    movq %r8, 32(%rsp)
    movq %rsp, (%r8)
    movq %rcx, %rax
    movq %rdx, %rcx
    callq *%rax
    nop
    .globl SehGuardResume
SehGuardResume:
    movdqa 48(%rsp), %xmm6
    movdqa 64(%rsp), %xmm7
    movdqa 80(%rsp), %xmm8
    movdqa 96(%rsp), %xmm9
    movdqa 112(%rsp), %xmm10
    movdqa 128(%rsp), %xmm11
    movdqa 144(%rsp), %xmm12
    movdqa 160(%rsp), %xmm13
    movdqa 176(%rsp), %xmm14
    movdqa 192(%rsp), %xmm15
    addq $216, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rsi
    popq %rdi
    popq %rbx
    popq %rbp
    retq
    .seh_endproc
)");

extern "C" EXCEPTION_DISPOSITION SehGuardHandler(EXCEPTION_RECORD* rec, void* frame, CONTEXT* ctx,
                                                 DISPATCHER_CONTEXT* dc) {
    if (IsUnwinding(rec)) return ExceptionContinueSearch;
    GuardState* state = *reinterpret_cast<GuardState**>(static_cast<char*>(frame) + 32);
    state->escaped = true;
    state->code = rec->ExceptionCode;
    if (rec->ExceptionCode == EXCEPTION_STACK_OVERFLOW && !(rec->ExceptionFlags & EXCEPTION_NONCONTINUABLE) &&
        StackExhausted(*ctx)) {
        // Too little stack is left for an unwind: resume in the thunk
        // straight away, leaving the callee's frames as they are.
        ResumeAfterOverflow(*ctx, *state);
        return ExceptionContinueExecution;
    }
    // Runs the callee's own unwind handlers, then resumes in the thunk with rax = 0.
    RtlUnwindEx(frame, reinterpret_cast<void*>(&SehGuardResume), rec, nullptr, dc->ContextRecord, dc->HistoryTable);
    return ExceptionContinueSearch;  // not reached
}

namespace {

void ResumeAfterOverflow(CONTEXT& ctx, GuardState& state) {
    ctx.Rsp = reinterpret_cast<DWORD64>(state.frame);
    ctx.Rip = reinterpret_cast<DWORD64>(&SehGuardResume);
    ctx.Rax = 0;
}

}  // namespace

GuardedCallResult CallWithFrameHandler(GuardedFunc fn, void* arg) {
    GuardState state;
    ActiveGuard active(state);
    GuardedCallResult r;
    const int32_t value = SehGuardThunk(fn, arg, &state);
    r.returned = !state.escaped;
    if (r.returned)
        r.value = value;
    else
        r.code = state.code;
    return r;
}

#else  // i686

namespace {

// Our registration record: the two words the system reads, then ours.
struct Registration {
    Registration* next;
    void* handler;
    GuardState* state;
    void* resume[5];  // __builtin_setjmp buffer
};

Registration* HandlerChain() {
    Registration* head;
    asm volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}

void SetHandlerChain(Registration* head) {
    asm volatile("movl %0, %%fs:0" : : "r"(head) : "memory");
}

// RtlUnwind does not keep ebx, esi, edi and ebp on every system.
void UnwindTo(void* frame, EXCEPTION_RECORD* rec) {
    void* unwind = reinterpret_cast<void*>(&RtlUnwind);
    asm volatile(
        "pushl %%ebp\n\t"
        "pushl %%ebx\n\t"
        "pushl %%esi\n\t"
        "pushl %%edi\n\t"
        "pushl $0\n\t"
        "pushl %1\n\t"
        "pushl $0\n\t"
        "pushl %0\n\t"
        "call *%2\n\t"
        "popl %%edi\n\t"
        "popl %%esi\n\t"
        "popl %%ebx\n\t"
        "popl %%ebp"
        :
        : "a"(frame), "c"(rec), "d"(unwind)
        : "memory", "cc");
}

extern "C" EXCEPTION_DISPOSITION __cdecl SehGuardHandler(EXCEPTION_RECORD* rec, void* frame, CONTEXT* ctx, void*) {
    if (IsUnwinding(rec)) return ExceptionContinueSearch;
    auto* reg = static_cast<Registration*>(frame);
    reg->state->escaped = true;
    reg->state->code = rec->ExceptionCode;
    // Calls the unwind handlers of the callee's records and unlinks them; ours
    // stays. After an overflow that left no stack for that, the resume point
    // drops the callee's records from the chain all the same.
    if (rec->ExceptionCode != EXCEPTION_STACK_OVERFLOW || !StackExhausted(*ctx)) UnwindTo(frame, rec);
    __builtin_longjmp(reg->resume, 1);
}

// What __builtin_longjmp does with the buffer: frame pointer, resume
// address, stack pointer.
void ResumeAfterOverflow(CONTEXT& ctx, GuardState& state) {
    ctx.Ebp = reinterpret_cast<DWORD>(state.resume[0]);
    ctx.Eip = reinterpret_cast<DWORD>(state.resume[1]);
    ctx.Esp = reinterpret_cast<DWORD>(state.resume[2]);
}

}  // namespace

__attribute__((noinline)) GuardedCallResult CallWithFrameHandler(GuardedFunc fn, void* arg) {
    GuardState state;
    ActiveGuard active(state);
    GuardedCallResult r;
    Registration reg;
    reg.next = HandlerChain();
    reg.handler = reinterpret_cast<void*>(&SehGuardHandler);
    reg.state = &state;
    state.resume = reg.resume;
    if (__builtin_setjmp(reg.resume)) {
        SetHandlerChain(reg.next);
        r.code = state.code;
        return r;
    }
    SetHandlerChain(&reg);
    r.value = fn(arg);
    SetHandlerChain(reg.next);
    r.returned = true;
    return r;
}

#endif

bool RestoreStackGuard() {
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    const uintptr_t page = si.dwPageSize;
    MEMORY_BASIC_INFORMATION mbi;
    volatile char here = 0;
    if (VirtualQuery(const_cast<char*>(&here), &mbi, sizeof mbi) == 0) return false;
    const uintptr_t base = reinterpret_cast<uintptr_t>(mbi.AllocationBase);
    // Room for the system's own reserve below the guard, as the C runtime keeps.
    const uintptr_t lowest = base + 16 * page;
    const uintptr_t highest = (reinterpret_cast<uintptr_t>(&here) & ~(page - 1)) - page;
    if (highest < lowest) return false;
    // The lowest committed page of the stack, where the guard sat before.
    uintptr_t at = base;
    while (at < highest) {
        if (VirtualQuery(reinterpret_cast<void*>(at), &mbi, sizeof mbi) == 0) return false;
        if (mbi.State == MEM_COMMIT) break;
        at = reinterpret_cast<uintptr_t>(mbi.BaseAddress) + mbi.RegionSize;
    }
    if (at < lowest) at = lowest;
    if (at > highest) at = highest;
    if (VirtualQuery(reinterpret_cast<void*>(at), &mbi, sizeof mbi) != 0 && (mbi.Protect & PAGE_GUARD)) return true;
    void* guard = reinterpret_cast<void*>(at);
    if (!VirtualAlloc(guard, page, MEM_COMMIT, PAGE_READWRITE)) return false;
    DWORD old;
    // Windows 9x knows no PAGE_GUARD; a page without access stops a runaway there.
    return VirtualProtect(guard, page, PAGE_READWRITE | PAGE_GUARD, &old) ||
           VirtualProtect(guard, page, PAGE_NOACCESS, &old);
}
