#pragma once
// Faults raised on purpose, for tests of what a guarded call survives.
// Header only: the stand-in libraries raise them too and link no test support.
#include <cstdint>

namespace faults {

// Read from a variable so that the compiler cannot see the null write.
inline volatile uintptr_t nowhere = 0;

inline void WriteThroughNull() {
    *reinterpret_cast<volatile int*>(nowhere) = 1;
}

// Each level keeps a page of stack alive until the level below returns,
// which it never does: runaway recursion on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
__attribute__((noinline)) inline int Recurse(volatile char* above) {
    volatile char page[4096];
    page[0] = above[0];
    return Recurse(page) + page[1];
}
#pragma GCC diagnostic pop

// Never returns: ends in a stack overflow.
inline int OverflowTheStack() {
    volatile char top = 0;
    return Recurse(&top);
}

}  // namespace faults
