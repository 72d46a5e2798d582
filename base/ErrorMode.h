#pragma once
// The process error mode, set while the guard lives: a drive that is not ready
// or a library that cannot load fails the call instead of showing a system box.
#include <windows.h>

class ErrorModeScope {
public:
    explicit ErrorModeScope(UINT mode) : old_(SetErrorMode(mode)) {}
    ~ErrorModeScope() { SetErrorMode(old_); }
    ErrorModeScope(const ErrorModeScope&) = delete;
    ErrorModeScope& operator=(const ErrorModeScope&) = delete;

private:
    UINT old_;
};
