#pragma once
// The command line the one-file program hands on to setup.exe. No windows.h, no
// allocation.
#include <cstddef>

namespace onefile {

struct Forwarded {
    bool silent = false;  // "/S" is among the arguments
    bool fits = true;     // false: `out` was too small (it then holds nothing)
};

// `commandLine` is ours as the system passes it (program name first, quoted or
// not). Writes the arguments after the program name to `out`, split and quoted
// as setup.exe reads them. setup runs in the unpacking folder, so a "/LOG=path"
// with a relative path is made absolute against `currentDir` (ours; no
// trailing backslash needed).
Forwarded forwardArguments(const char* commandLine, const char* currentDir, char* out, std::size_t outSize);

}  // namespace onefile
