#pragma once
// The stand-in library hands every call to the test program, which exports
// these hooks; an exec hook that answers DoubleFault makes the library
// itself fault right there.
#include <cstdint>

constexpr int32_t DoubleFault = -999;

extern "C" {
using DoubleVersionHook = int32_t (*)();
using DoubleExecHook = int32_t (*)(void* params);
}
