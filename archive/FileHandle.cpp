#include "archive/FileHandle.h"
#include "base/Files.h"

// GetFileSize with its high part reaches past 4 GiB on every Win32 system;
// the Ex form is missing on Windows 95 and NT 4.0.
int64_t FileSource::Size() {
    DWORD high = 0;
    SetLastError(NO_ERROR);
    const DWORD low = GetFileSize(file_.Get(), &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return -1;
    return static_cast<int64_t>(static_cast<uint64_t>(high) << 32 | low);
}

bool FileSource::Seek(int64_t pos) {
    if (pos < 0 || !SeekFile(file_.Get(), static_cast<uint64_t>(pos))) return false;
    pos_ = pos;
    return true;
}

size_t FileSource::Read(void* buf, size_t n) {
    const size_t done = ReadFileUpTo(file_.Get(), buf, n);
    pos_ += static_cast<int64_t>(done);
    return done;
}
