#pragma once
// The stand-in library hands every call to the test program, which exports
// these hooks; an exec hook that answers one of the codes below makes the
// library itself fail right there, in its own frames.
#include <cstdint>

constexpr int32_t DoubleFault = -999;     // writes through a null pointer
constexpr int32_t DoubleRaise = -998;     // raises the software exception DoubleRaiseCode
constexpr int32_t DoubleOverflow = -997;  // recurses until the stack runs out
constexpr int32_t DoubleProbe = -996;     // probes past the stack under its own handler, then returns 7
constexpr uint32_t DoubleRaiseCode = 0xE0000001;

extern "C" {
using DoubleVersionHook = int32_t (*)();
using DoubleExecHook = int32_t (*)(void* params);
}
