/*
 * Passes the zip readers' calls on to the Win32 file helpers and counts the position itself.
 */
#include "base/FileSource.h"
#include "base/Files.h"

int64_t FileSource::size() const {
    if (knownSize_ >= 0) return knownSize_;
    uint64_t n = 0;
    return SizeOfFile(file_.Get(), n) ? static_cast<int64_t>(n) : -1;
}

bool FileSource::seek(int64_t pos) {
    if (pos < 0 || !SeekFile(file_.Get(), static_cast<uint64_t>(pos))) return false;
    // A failed seek leaves the counted position as it was.
    pos_ = pos;
    return true;
}

size_t FileSource::read(void* buffer, size_t n) {
    const size_t done = ReadFileUpTo(file_.Get(), buffer, n);
    pos_ += static_cast<int64_t>(done);
    return done;
}
