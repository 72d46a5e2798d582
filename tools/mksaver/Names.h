// Names that end up as Windows file names, in the ANSI code page the setup program reads.
#pragma once

#include <string>

namespace mksaver {

// Text from the command line or the file system as the ANSI bytes Windows will see.
// Natively the input is UTF-8 and is mapped to code page 1252; on Windows it is already
// ANSI. Throws InputError for text that cannot be mapped.
std::string toAnsi(const std::string& text, const std::string& what);

// ANSI text (code page 1252 natively, the system's on Windows) in UTF-8.
std::string ansiToUtf8(const std::string& ansi);

// Why `name` (ANSI) cannot be one Windows file name component, or "" when it can.
std::string whyNotFileName(const std::string& name);

// Case folding as Windows compares file names (ASCII and the Latin-1 letters of 1252).
std::string foldCase(const std::string& ansi);

}  // namespace mksaver
