#pragma once
// The zip records as stored: signatures, sizes and flag bits, one struct per
// record with its fields named in stored order, the layout of each record
// once for reading and writing, and cursors that check every field against
// the bytes they were given. No windows.h: the bytes come from outside, and
// the native tree builds this for tests and fuzzers.
#include <cstddef>
#include <cstdint>

namespace zipfmt {

constexpr uint32_t kEndSig = 0x06054B50;           // "PK" 5 6
constexpr uint32_t kCentralSig = 0x02014B50;       // "PK" 1 2
constexpr uint32_t kLocalSig = 0x04034B50;         // "PK" 3 4
constexpr uint32_t kDescriptorSig = 0x08074B50;    // "PK" 7 8
constexpr uint32_t kSpanSig = kDescriptorSig;      // starts the first volume of a set
constexpr uint32_t kZip64EndSig = 0x06064B50;      // "PK" 6 6
constexpr uint32_t kZip64LocatorSig = 0x07064B50;  // "PK" 6 7

// Sizes as int: the library's unsigned offsets and the component's signed
// file positions both take them without a cast.
constexpr int kSigSize = 4;
constexpr int kEndSize = 22;
constexpr int kCentralSize = 46;
constexpr int kLocalSize = 30;
constexpr int kDescriptorSize = 16;  // signature, CRC, both sizes
constexpr int kSpanMarkerSize = 4;
constexpr int kZip64EndSize = 56;      // without its extensible data
constexpr int kZip64EndHeadSize = 12;  // signature and the size field, not counted by it
constexpr int kZip64LocatorSize = 20;
constexpr int kMaxEndSearch = kEndSize + 0xFFFF;  // the record and the largest comment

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

// Little-endian values at p, for code that checks the bounds itself.
inline uint16_t getLE16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t getLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline uint64_t getLE64(const uint8_t* p) {
    return static_cast<uint64_t>(getLE32(p)) | static_cast<uint64_t>(getLE32(p + 4)) << 32;
}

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

// Writes little-endian fields in order into a byte span, never past its end;
// a field that does not fit leaves the writer failed.
class RecordWriter {
public:
    RecordWriter(uint8_t* data, size_t size) : data_(data), size_(size) {}

    void field(uint8_t v) { put(v, 1); }
    void field(uint16_t v) { put(v, 2); }
    void field(uint32_t v) { put(v, 4); }
    void field(uint64_t v) {
        put(static_cast<uint32_t>(v), 4);
        put(static_cast<uint32_t>(v >> 32), 4);
    }
    size_t written() const { return pos_; }
    bool ok() const { return ok_; }

private:
    void put(uint32_t v, size_t n) {
        if (!ok_ || size_ - pos_ < n) {
            ok_ = false;
            return;
        }
        for (size_t i = 0; i < n; ++i) data_[pos_ + i] = static_cast<uint8_t>(v >> (8 * i));
        pos_ += n;
    }

    uint8_t* data_;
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

// The stored layout of each record, once: with a RecordReader they read the
// record's fixed part (check ok() after; the signature is the caller's to
// check), with a RecordWriter they write it.
template <class Io, class Record>
void endRecordFields(Io& io, Record& r) {
    io.field(r.signature);
    io.field(r.thisDisk);
    io.field(r.centralDisk);
    io.field(r.entriesThisDisk);
    io.field(r.totalEntries);
    io.field(r.centralSize);
    io.field(r.centralOffset);
    io.field(r.commentLength);
}

template <class Io, class Record>
void zip64EndFields(Io& io, Record& r) {
    io.field(r.signature);
    io.field(r.recordSize);
    io.field(r.madeBy);
    io.field(r.versionNeeded);
    io.field(r.thisDisk);
    io.field(r.centralDisk);
    io.field(r.entriesThisDisk);
    io.field(r.totalEntries);
    io.field(r.centralSize);
    io.field(r.centralOffset);
}

template <class Io, class Record>
void zip64LocatorFields(Io& io, Record& l) {
    io.field(l.signature);
    io.field(l.endDisk);
    io.field(l.endOffset);
    io.field(l.totalDisks);
}

template <class Io, class Record>
void centralHeaderFields(Io& io, Record& h) {
    io.field(h.signature);
    io.field(h.madeBy);
    io.field(h.host);
    io.field(h.versionNeeded);
    io.field(h.flags);
    io.field(h.method);
    io.field(h.time);
    io.field(h.date);
    io.field(h.crc);
    io.field(h.compressedSize);
    io.field(h.size);
    io.field(h.nameLength);
    io.field(h.extraLength);
    io.field(h.commentLength);
    io.field(h.diskStart);
    io.field(h.internalAttributes);
    io.field(h.externalAttributes);
    io.field(h.localOffset);
}

template <class Io, class Record>
void localHeaderFields(Io& io, Record& h) {
    io.field(h.signature);
    io.field(h.versionNeeded);
    io.field(h.flags);
    io.field(h.method);
    io.field(h.time);
    io.field(h.date);
    io.field(h.crc);
    io.field(h.compressedSize);
    io.field(h.size);
    io.field(h.nameLength);
    io.field(h.extraLength);
}

// The record at the start of [p, p + size); false when the span is too short
// for it. The signature is the caller's to check.
inline bool parseRecord(const uint8_t* p, size_t size, EndRecord& r) {
    RecordReader in(p, size);
    endRecordFields(in, r);
    return in.ok();
}

inline bool parseRecord(const uint8_t* p, size_t size, CentralHeader& h) {
    RecordReader in(p, size);
    centralHeaderFields(in, h);
    return in.ok();
}

inline bool parseRecord(const uint8_t* p, size_t size, LocalHeader& h) {
    RecordReader in(p, size);
    localHeaderFields(in, h);
    return in.ok();
}

// Writes the record at the start of [p, p + size); false when it does not fit.
inline bool writeRecord(const EndRecord& r, uint8_t* p, size_t size) {
    RecordWriter out(p, size);
    endRecordFields(out, r);
    return out.ok();
}

inline bool writeRecord(const CentralHeader& h, uint8_t* p, size_t size) {
    RecordWriter out(p, size);
    centralHeaderFields(out, h);
    return out.ok();
}

// True when the span starts with the signature sig.
inline bool startsWithSignature(const uint8_t* p, size_t size, uint32_t sig) {
    RecordReader in(p, size);
    return in.signature() == sig && in.ok();
}

}  // namespace zipfmt
