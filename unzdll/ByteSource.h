#pragma once
// Random access to the bytes of an archive.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace unz {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Reads exactly n bytes at offset; false on a short read or an error.
    virtual bool read(uint64_t offset, void* buffer, size_t n) = 0;

    // True when [offset, offset + n) lies inside the source.
    bool holds(uint64_t offset, uint64_t n) const { return offset <= size() && n <= size() - offset; }
};

class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t n) : data_(data), size_(n) {}
    explicit MemorySource(const std::vector<uint8_t>& bytes) : MemorySource(bytes.data(), bytes.size()) {}
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void* buffer, size_t n) override {
        if (!holds(offset, n)) return false;
        if (n) std::memcpy(buffer, data_ + offset, n);
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace unz
