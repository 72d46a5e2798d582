#pragma once
#include <windows.h>
#include "base/Handles.h"
#include "archive/ZipDir.h"

// Unbuffered bytes of whatever file the handle holds at the time of each call
// (it may be reopened on another volume in between).
class FileSource : public ByteSource {
public:
    explicit FileSource(const FileHandle& file) : file_(file) {}
    int64_t Size() override;
    bool Seek(int64_t pos) override;
    int64_t Position() const override { return pos_; }
    size_t Read(void* buf, size_t n) override;

private:
    const FileHandle& file_;
    int64_t pos_ = 0;
};
