#include "FileHandle.h"

#include <algorithm>

int64_t FileSource::Size() {
    LARGE_INTEGER size;
    return GetFileSizeEx(file_.Get(), &size) ? size.QuadPart : -1;
}

bool FileSource::Seek(int64_t pos) {
    LARGE_INTEGER to;
    to.QuadPart = pos;
    if (pos < 0 || !SetFilePointerEx(file_.Get(), to, nullptr, FILE_BEGIN)) return false;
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
