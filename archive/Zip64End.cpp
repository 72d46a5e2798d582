#include "archive/Zip64End.h"

#include "archive/ZipMsg.h"

#include <algorithm>
#include <vector>

namespace {

CentralExtent Plain(int64_t endRecordPos, const ZipEndOfCentral& r) {
    CentralExtent e;
    e.totalEntries = r.totalEntries;
    e.centralSize = r.centralSize;
    e.statedOffset = r.centralOffset;
    e.foundStart = endRecordPos - static_cast<int64_t>(r.centralSize);
    return e;
}

// A Zip64 end record at p whose stated size makes it end `ends` bytes on.
bool Zip64EndEnding(const uint8_t* p, uint64_t ends, zipfmt::Zip64EndRecord& rec) {
    zipfmt::RecordReader in(p, zipfmt::kZip64EndSize);
    zipfmt::zip64EndFields(in, rec);
    return in.ok() && rec.signature == zipfmt::kZip64EndSig && rec.recordSize == ends - zipfmt::kZip64EndHeadSize;
}

// The Zip64 end record normally sits where the locator says; bytes in front
// of the archive move it, but it always ends where the locator begins.
bool FindZip64End(ByteSource& src, uint64_t stated, int64_t locatorPos, zipfmt::Zip64EndRecord& rec, int64_t& at) {
    uint8_t bytes[zipfmt::kZip64EndSize];
    if (stated < static_cast<uint64_t>(locatorPos) && src.readAt(stated, bytes, sizeof bytes) &&
        Zip64EndEnding(bytes, static_cast<uint64_t>(locatorPos) - stated, rec)) {
        at = static_cast<int64_t>(stated);
        return true;
    }
    const int64_t span = std::min<int64_t>(locatorPos, 0xFFFF + zipfmt::kZip64EndSize);
    std::vector<uint8_t> buf(static_cast<size_t>(span > 0 ? span : 0));
    if (buf.size() < static_cast<size_t>(zipfmt::kZip64EndSize) ||
        !src.readAt(static_cast<uint64_t>(locatorPos - span), buf.data(), buf.size()))
        return false;
    for (int64_t p = span - zipfmt::kZip64EndSize; p >= 0; --p) {
        if (!Zip64EndEnding(&buf[p], static_cast<uint64_t>(span - p), rec)) continue;
        at = locatorPos - span + p;
        return true;
    }
    return false;
}

}  // namespace

bool IsSaturated(const ZipEndOfCentral& r) {
    return r.totalEntries == 0xFFFF || r.entriesThisDisk == 0xFFFF || r.centralSize == 0xFFFFFFFFu ||
           r.centralOffset == 0xFFFFFFFFu;
}

CentralExtent LocateCentralDirectory(ByteSource& src, int64_t endRecordPos, const ZipEndOfCentral& r) {
    const CentralExtent plain = Plain(endRecordPos, r);
    if (r.thisDisk != 0 || r.centralDisk != 0) return plain;
    const int64_t locatorPos = endRecordPos - zipfmt::kZip64LocatorSize;
    uint8_t bytes[zipfmt::kZip64LocatorSize];
    // Exactly 65535 entries need no Zip64 record: then there is no locator.
    if (locatorPos < 0 || !src.readAt(static_cast<uint64_t>(locatorPos), bytes, sizeof bytes)) return plain;
    zipfmt::RecordReader in(bytes, sizeof bytes);
    zipfmt::Zip64Locator loc;
    zipfmt::zip64LocatorFields(in, loc);
    if (loc.signature != zipfmt::kZip64LocatorSig) return plain;
    if (loc.endDisk != 0 || loc.totalDisks > 1) return plain;  // a spanned set: as it is

    // Some writers add the Zip64 records to archives that do not need them;
    // then the directory ends where they begin.
    zipfmt::Zip64EndRecord rec;
    int64_t at = 0;
    if (!FindZip64End(src, loc.endOffset, locatorPos, rec, at)) {
        if (IsSaturated(r)) throw ZipFormatError(ZM_EndReadError);
        return plain;
    }
    CentralExtent e;
    e.zip64 = true;
    e.totalEntries = rec.totalEntries;
    const uint64_t size = rec.centralSize;
    e.centralSize = size;
    e.statedOffset = rec.centralOffset;
    // Every central header takes at least 46 bytes, and the directory lies before the record.
    if (size > static_cast<uint64_t>(at) || e.totalEntries > size / zipfmt::kCentralSize)
        throw ZipFormatError(ZM_EndReadError);
    e.foundStart = at - static_cast<int64_t>(size);
    return e;
}
