#pragma once
// The zip readers' bytes of a Win32 file.
#include <windows.h>
#include "base/Handles.h"
#include "base/zip/ByteSource.h"

// Unbuffered bytes of whatever file the handle holds at the time of each call
// (it may be reopened on another volume in between). A size known when the
// file was opened saves a system call on every bounds check.
class FileSource : public zipfmt::ByteSource {
public:
    explicit FileSource(const FileHandle& file, int64_t knownSize = -1) : file_(file), knownSize_(knownSize) {}
    int64_t size() const override;
    bool seek(int64_t pos) override;
    int64_t position() const override { return pos_; }
    size_t read(void* buffer, size_t n) override;

private:
    const FileHandle& file_;
    int64_t knownSize_;
    int64_t pos_ = 0;
};
