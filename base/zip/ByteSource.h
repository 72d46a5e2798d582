#pragma once
// Random access to the bytes of an archive, for every zip reader here. No
// windows.h: the sources over Win32 files live in base/.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zipfmt {

// Seeking past the end is allowed (reads there return 0 bytes), seeking
// before the start fails, as with Win32 files.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual int64_t size() const = 0;  // -1 when unknown
    virtual bool seek(int64_t pos) = 0;
    virtual int64_t position() const = 0;
    virtual size_t read(void* buffer, size_t n) = 0;  // fewer at the end or on an error

    // True when [offset, offset + n) lies inside the source (false while its size is unknown).
    bool holds(uint64_t offset, uint64_t n) const {
        const int64_t known = size();
        return known >= 0 && offset <= static_cast<uint64_t>(known) && n <= static_cast<uint64_t>(known) - offset;
    }
    // Exactly n bytes at offset; false when they do not lie inside or do not all arrive.
    bool readAt(uint64_t offset, void* buffer, size_t n);
};

// Inline, so that a program that never reads from memory carries none of it.
class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t n) : data_(data), size_(n) {}
    explicit MemorySource(const std::vector<uint8_t>& bytes) : MemorySource(bytes.data(), bytes.size()) {}
    int64_t size() const override { return static_cast<int64_t>(size_); }
    bool seek(int64_t pos) override {
        if (pos < 0) return false;
        pos_ = pos;
        return true;
    }
    int64_t position() const override { return pos_; }
    size_t read(void* buffer, size_t n) override {
        if (pos_ >= static_cast<int64_t>(size_)) return 0;
        const size_t avail = size_ - static_cast<size_t>(pos_);
        if (n > avail) n = avail;
        if (n) std::memcpy(buffer, data_ + pos_, n);
        pos_ += static_cast<int64_t>(n);
        return n;
    }

private:
    const uint8_t* data_;
    size_t size_;
    int64_t pos_ = 0;
};

}  // namespace zipfmt
