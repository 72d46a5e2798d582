#pragma once
// The zip records the library reads: signatures, sizes and flag bits, one
// struct per record with its fields named in stored order, and one cursor
// that checks every read against the bytes it was given. No windows.h.
#include <cstddef>
#include <cstdint>

namespace unz {

constexpr uint32_t kEndSig = 0x06054B50;           // "PK" 5 6
constexpr uint32_t kCentralSig = 0x02014B50;       // "PK" 1 2
constexpr uint32_t kLocalSig = 0x04034B50;         // "PK" 3 4
constexpr uint32_t kZip64EndSig = 0x06064B50;      // "PK" 6 6
constexpr uint32_t kZip64LocatorSig = 0x07064B50;  // "PK" 6 7
constexpr size_t kSigSize = 4;
constexpr size_t kEndSize = 22;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;
constexpr size_t kZip64EndSize = 56;      // without its extensible data
constexpr size_t kZip64EndHeadSize = 12;  // signature and the size field, not counted by it
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kMaxEndSearch = kEndSize + 0xFFFF;  // the record and the largest comment

// A size or offset of this value lives in a Zip64 record instead.
constexpr uint32_t kZip64Marker = 0xFFFFFFFF;
// So does an end record's count or disk number of this value.
constexpr uint16_t kZip64Marker16 = 0xFFFF;

constexpr uint16_t kFlagEncrypted = 0x01;
constexpr uint16_t kFlagDescriptor = 0x08;  // CRC and sizes follow the data
constexpr uint16_t kFlagStrongEncryption = 0x40;

constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr uint16_t kMethodAes = 99;

// Reads little-endian fields in order from a byte span. A read that would run
// past the span yields zeros and leaves the reader failed.
class RecordReader {
public:
    RecordReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    void field(uint8_t& v) { v = static_cast<uint8_t>(take(1)); }
    void field(uint16_t& v) { v = static_cast<uint16_t>(take(2)); }
    void field(uint32_t& v) { v = take(4); }
    void field(uint64_t& v) {
        const uint64_t low = take(4);
        v = low | static_cast<uint64_t>(take(4)) << 32;
    }
    uint32_t signature() { return take(4); }

    bool has(size_t n) const { return ok_ && size_ - pos_ >= n; }
    // The next n bytes, or null (and failed) when fewer are left.
    const uint8_t* bytes(size_t n) {
        if (!has(n)) {
            ok_ = false;
            return nullptr;
        }
        const uint8_t* p = data_ + pos_;
        pos_ += n;
        return p;
    }
    void skip(size_t n) { bytes(n); }
    bool ok() const { return ok_; }

private:
    uint32_t take(size_t n) {
        const uint8_t* p = bytes(n);
        uint32_t v = 0;
        if (p)
            for (size_t i = 0; i < n; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
        return v;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// End of central directory record; the archive comment follows.
struct EndRecord {
    uint32_t signature = 0;
    uint16_t thisDisk = 0;
    uint16_t centralDisk = 0;
    uint16_t entriesThisDisk = 0;
    uint16_t totalEntries = 0;
    uint32_t centralSize = 0;
    uint32_t centralOffset = 0;
    uint16_t commentLength = 0;
};

// Zip64 end of central directory record; extensible data may follow.
struct Zip64EndRecord {
    uint32_t signature = 0;
    uint64_t recordSize = 0;  // bytes after this field
    uint16_t madeBy = 0;
    uint16_t versionNeeded = 0;
    uint32_t thisDisk = 0;
    uint32_t centralDisk = 0;
    uint64_t entriesThisDisk = 0;
    uint64_t totalEntries = 0;
    uint64_t centralSize = 0;
    uint64_t centralOffset = 0;
};

// Zip64 end of central directory locator, right before the end record.
struct Zip64Locator {
    uint32_t signature = 0;
    uint32_t endDisk = 0;
    uint64_t endOffset = 0;
    uint32_t totalDisks = 0;
};

// Central directory header; name, extra field and comment follow.
struct CentralHeader {
    uint32_t signature = 0;
    uint8_t madeBy = 0;
    uint8_t host = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;
    uint16_t commentLength = 0;
    uint16_t diskStart = 0;
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    uint32_t localOffset = 0;
};

// Local file header; name and extra field follow, then the data.
struct LocalHeader {
    uint32_t signature = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;
};

// Each read takes the record's fixed part from the reader; check ok() after.
inline EndRecord readEndRecord(RecordReader& in) {
    EndRecord r;
    in.field(r.signature);
    in.field(r.thisDisk);
    in.field(r.centralDisk);
    in.field(r.entriesThisDisk);
    in.field(r.totalEntries);
    in.field(r.centralSize);
    in.field(r.centralOffset);
    in.field(r.commentLength);
    return r;
}

inline Zip64EndRecord readZip64EndRecord(RecordReader& in) {
    Zip64EndRecord r;
    in.field(r.signature);
    in.field(r.recordSize);
    in.field(r.madeBy);
    in.field(r.versionNeeded);
    in.field(r.thisDisk);
    in.field(r.centralDisk);
    in.field(r.entriesThisDisk);
    in.field(r.totalEntries);
    in.field(r.centralSize);
    in.field(r.centralOffset);
    return r;
}

inline Zip64Locator readZip64Locator(RecordReader& in) {
    Zip64Locator l;
    in.field(l.signature);
    in.field(l.endDisk);
    in.field(l.endOffset);
    in.field(l.totalDisks);
    return l;
}

inline CentralHeader readCentralHeader(RecordReader& in) {
    CentralHeader h;
    in.field(h.signature);
    in.field(h.madeBy);
    in.field(h.host);
    in.field(h.versionNeeded);
    in.field(h.flags);
    in.field(h.method);
    in.field(h.time);
    in.field(h.date);
    in.field(h.crc);
    in.field(h.compressedSize);
    in.field(h.size);
    in.field(h.nameLength);
    in.field(h.extraLength);
    in.field(h.commentLength);
    in.field(h.diskStart);
    in.field(h.internalAttributes);
    in.field(h.externalAttributes);
    in.field(h.localOffset);
    return h;
}

inline LocalHeader readLocalHeader(RecordReader& in) {
    LocalHeader h;
    in.field(h.signature);
    in.field(h.versionNeeded);
    in.field(h.flags);
    in.field(h.method);
    in.field(h.time);
    in.field(h.date);
    in.field(h.crc);
    in.field(h.compressedSize);
    in.field(h.size);
    in.field(h.nameLength);
    in.field(h.extraLength);
    return h;
}

// True when the span starts with the signature sig.
inline bool startsWithSignature(const uint8_t* p, size_t size, uint32_t sig) {
    RecordReader in(p, size);
    return in.signature() == sig && in.ok();
}

}  // namespace unz
