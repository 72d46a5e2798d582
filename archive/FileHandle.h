#pragma once
#include <windows.h>
#include "ZipDir.h"

// An open Win32 file; closed when it goes. "Not open" is INVALID_HANDLE_VALUE
// (the component's -1).
class FileHandle {
public:
    FileHandle() = default;
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // Opens for reading, denying writes to others.
    bool OpenRead(const String& name);
    void Reset(HANDLE h) { Close(); h_ = h; }
    void Close();
    bool IsOpen() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return h_; }

private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
};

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
