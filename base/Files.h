#pragma once
// File operations every part does the same way on every Win32 system.
#include <windows.h>
#include <cstdint>
#include <string>

// Moves the file pointer to `offset`. SetFilePointer with its high part
// reaches past 4 GiB everywhere; the Ex form is missing on Windows 95 and NT 4.0.
bool SeekFile(HANDLE file, uint64_t offset);
// Up to `n` bytes from the file pointer on; fewer at the end of the file or
// on an error.
size_t ReadFileUpTo(HANDLE file, void* buffer, size_t n);
// The size of an open file; false on an error. GetFileSize with its high
// part reaches past 4 GiB everywhere; the Ex form is missing on Windows 95
// and NT 4.0.
bool SizeOfFile(HANDLE file, uint64_t& size);

// A name for a file of ours beside the ones we write: "~<process>_<n>" and
// the ending (up to 15 characters), new with every call in this module.
std::string SideFileName(const char* ending);

// Renames `from` to `to`, replacing a file there, with the rules of
// MoveFileExA: a folder or a read-only file at `to` is refused. Where that
// call is missing (Windows 95/98/Me) the old file is renamed aside and put
// back should the new one fail to move in; when the aside copy cannot be
// deleted afterwards, its path is left in `leftOver` (else it is emptied).
// False with the system's error code, and `to` as it was.
bool MoveFileReplacing(const std::string& from, const std::string& to, std::string* leftOver = nullptr);
