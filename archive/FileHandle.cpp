#include "archive/FileHandle.h"

#include <algorithm>

// GetFileSize and SetFilePointer with their high parts reach past 4 GiB on
// every Win32 system; the Ex forms are missing on Windows 95 and NT 4.0.
int64_t FileSource::Size() {
    DWORD high = 0;
    SetLastError(NO_ERROR);
    const DWORD low = GetFileSize(file_.Get(), &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return -1;
    return static_cast<int64_t>(static_cast<uint64_t>(high) << 32 | low);
}

bool FileSource::Seek(int64_t pos) {
    if (pos < 0) return false;
    LONG high = static_cast<LONG>(pos >> 32);
    SetLastError(NO_ERROR);
    const DWORD low = SetFilePointer(file_.Get(), static_cast<LONG>(pos & 0xFFFFFFFF), &high, FILE_BEGIN);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return false;
    pos_ = pos;
    return true;
}

size_t FileSource::Read(void* buf, size_t n) {
    auto* out = static_cast<char*>(buf);
    size_t done = 0;
    while (done < n) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(file_.Get(), out + done, chunk, &got, nullptr) || got == 0) break;
        done += got;
    }
    pos_ += static_cast<int64_t>(done);
    return done;
}
