#pragma once
// The zip records the component reads and writes: signatures and sizes, one
// struct per record with its fields named in stored order, and one cursor
// that checks every field against the bytes it was given. No windows.h: the
// bytes come from outside and this also builds natively for the fuzzer.
#include <cstddef>
#include <cstdint>

constexpr uint32_t ZipEndSig = 0x06054B50;      // "PK" 5 6
constexpr uint32_t ZipCentralSig = 0x02014B50;  // "PK" 1 2
constexpr uint32_t ZipLocalSig = 0x04034B50;    // "PK" 3 4
constexpr uint32_t ZipSpanSig = 0x08074B50;     // "PK" 7 8, first volume of a set
constexpr int ZipEndSize = 22;
constexpr int ZipCentralSize = 46;
constexpr int ZipLocalSize = 30;
constexpr int ZipDescriptorSize = 16;  // signature, CRC, both sizes
constexpr int ZipSpanMarkerSize = 4;
constexpr uint16_t ZipFlagDescriptor = 8;  // sizes and CRC follow the data

// Little-endian values at p, for code that checks the bounds itself.
inline uint16_t GetLE16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t GetLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Reads little-endian fields in order from a byte span. A field that would
// run past the span reads as 0 and leaves the cursor failed.
class RecordCursor {
public:
    RecordCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    void Field(uint8_t& v) { v = static_cast<uint8_t>(Take(1)); }
    void Field(uint16_t& v) { v = static_cast<uint16_t>(Take(2)); }
    void Field(uint32_t& v) { v = Take(4); }
    uint32_t Signature() { return Take(4); }
    bool Ok() const { return ok_; }

private:
    uint32_t Take(size_t n) {
        if (!ok_ || size_ - pos_ < n) {
            ok_ = false;
            return 0;
        }
        uint32_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= static_cast<uint32_t>(data_[pos_ + i]) << (8 * i);
        pos_ += n;
        return v;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Writes little-endian fields in order into a byte span, never past its end.
class RecordWriter {
public:
    RecordWriter(uint8_t* data, size_t size) : data_(data), size_(size) {}
    void Field(uint8_t v) { Put(v, 1); }
    void Field(uint16_t v) { Put(v, 2); }
    void Field(uint32_t v) { Put(v, 4); }
    bool Ok() const { return ok_; }

private:
    void Put(uint32_t v, size_t n) {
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

// End-of-central-directory record (22 bytes; the comment follows).
struct ZipEndOfCentral {
    uint32_t Signature = 0;
    uint16_t ThisDiskNr = 0;
    uint16_t CentralDiskNr = 0;
    uint16_t EntriesThisDisk = 0;
    uint16_t TotalEntries = 0;
    uint32_t CentralSize = 0;
    uint32_t CentralOffset = 0;
    uint16_t CommentLength = 0;
};

// Central directory header (46 bytes; name, extra field and comment follow).
struct ZipCentralHeader {
    uint32_t Signature = 0;
    uint8_t VersionMadeBy = 0;
    uint8_t HostSystem = 0;
    uint16_t VersionNeeded = 0;
    uint16_t Flags = 0;
    uint16_t Method = 0;
    uint16_t ModTime = 0;
    uint16_t ModDate = 0;
    uint32_t Crc32 = 0;
    uint32_t CompressedSize = 0;
    uint32_t UncompressedSize = 0;
    uint16_t FileNameLength = 0;
    uint16_t ExtraFieldLength = 0;
    uint16_t FileCommentLength = 0;
    uint16_t DiskNumberStart = 0;
    uint16_t InternalAttributes = 0;
    uint32_t ExternalAttributes = 0;
    uint32_t LocalHeaderOffset = 0;
};

// Local file header (30 bytes; name and extra field follow).
struct ZipLocalHeader {
    uint32_t Signature = 0;
    uint16_t VersionNeeded = 0;
    uint16_t Flags = 0;
    uint16_t Method = 0;
    uint16_t ModTime = 0;
    uint16_t ModDate = 0;
    uint32_t Crc32 = 0;
    uint32_t CompressedSize = 0;
    uint32_t UncompressedSize = 0;
    uint16_t FileNameLength = 0;
    uint16_t ExtraFieldLength = 0;
};

// The stored layout of each record, once, for reading and for writing.
template <class Io, class Record>
void EndRecordFields(Io& io, Record& r) {
    io.Field(r.Signature);
    io.Field(r.ThisDiskNr);
    io.Field(r.CentralDiskNr);
    io.Field(r.EntriesThisDisk);
    io.Field(r.TotalEntries);
    io.Field(r.CentralSize);
    io.Field(r.CentralOffset);
    io.Field(r.CommentLength);
}

template <class Io, class Record>
void CentralHeaderFields(Io& io, Record& h) {
    io.Field(h.Signature);
    io.Field(h.VersionMadeBy);
    io.Field(h.HostSystem);
    io.Field(h.VersionNeeded);
    io.Field(h.Flags);
    io.Field(h.Method);
    io.Field(h.ModTime);
    io.Field(h.ModDate);
    io.Field(h.Crc32);
    io.Field(h.CompressedSize);
    io.Field(h.UncompressedSize);
    io.Field(h.FileNameLength);
    io.Field(h.ExtraFieldLength);
    io.Field(h.FileCommentLength);
    io.Field(h.DiskNumberStart);
    io.Field(h.InternalAttributes);
    io.Field(h.ExternalAttributes);
    io.Field(h.LocalHeaderOffset);
}

template <class Io, class Record>
void LocalHeaderFields(Io& io, Record& h) {
    io.Field(h.Signature);
    io.Field(h.VersionNeeded);
    io.Field(h.Flags);
    io.Field(h.Method);
    io.Field(h.ModTime);
    io.Field(h.ModDate);
    io.Field(h.Crc32);
    io.Field(h.CompressedSize);
    io.Field(h.UncompressedSize);
    io.Field(h.FileNameLength);
    io.Field(h.ExtraFieldLength);
}

// Each parse reads the record from the start of [p, p + size) and is false
// when the span is too short for it; the signature is the caller's to check.
inline bool ParseEndRecord(const uint8_t* p, size_t size, ZipEndOfCentral& r) {
    RecordCursor c(p, size);
    EndRecordFields(c, r);
    return c.Ok();
}

inline bool ParseCentralHeader(const uint8_t* p, size_t size, ZipCentralHeader& h) {
    RecordCursor c(p, size);
    CentralHeaderFields(c, h);
    return c.Ok();
}

inline bool ParseLocalHeader(const uint8_t* p, size_t size, ZipLocalHeader& h) {
    RecordCursor c(p, size);
    LocalHeaderFields(c, h);
    return c.Ok();
}

// True when the span starts with the signature sig.
inline bool StartsWithSignature(const uint8_t* p, size_t size, uint32_t sig) {
    RecordCursor c(p, size);
    return c.Signature() == sig && c.Ok();
}

inline bool WriteEndRecord(const ZipEndOfCentral& r, uint8_t* p, size_t size) {
    RecordWriter w(p, size);
    EndRecordFields(w, r);
    return w.Ok();
}

inline bool WriteCentralHeader(const ZipCentralHeader& h, uint8_t* p, size_t size) {
    RecordWriter w(p, size);
    CentralHeaderFields(w, h);
    return w.Ok();
}
