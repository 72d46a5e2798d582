#include "archive/Zip64End.h"

#include "archive/ZipMsg.h"

#include <algorithm>
#include <vector>

namespace {

uint64_t GetLE64(const uint8_t* p) {
    return static_cast<uint64_t>(GetLE32(p)) | static_cast<uint64_t>(GetLE32(p + 4)) << 32;
}

bool ReadAt(ByteSource& src, int64_t pos, uint8_t* into, size_t n) {
    return pos >= 0 && src.Seek(pos) && src.Read(into, n) == n;
}

CentralExtent Plain(int64_t endRecordPos, const ZipEndOfCentral& r) {
    CentralExtent e;
    e.totalEntries = r.TotalEntries;
    e.centralSize = r.CentralSize;
    e.statedOffset = r.CentralOffset;
    e.foundStart = endRecordPos - static_cast<int64_t>(r.CentralSize);
    return e;
}

// The Zip64 end record normally sits where the locator says; bytes in front
// of the archive move it, but it always ends where the locator begins.
bool FindZip64End(ByteSource& src, uint64_t stated, int64_t locatorPos, uint8_t* rec, int64_t& at) {
    if (stated < static_cast<uint64_t>(locatorPos) && ReadAt(src, static_cast<int64_t>(stated), rec, Zip64EndSize) &&
        GetLE32(rec) == Zip64EndSig && GetLE64(rec + 4) == static_cast<uint64_t>(locatorPos) - stated - 12) {
        at = static_cast<int64_t>(stated);
        return true;
    }
    const int64_t span = std::min<int64_t>(locatorPos, 0xFFFF + Zip64EndSize);
    std::vector<uint8_t> buf(static_cast<size_t>(span > 0 ? span : 0));
    if (buf.size() < static_cast<size_t>(Zip64EndSize) || !ReadAt(src, locatorPos - span, buf.data(), buf.size()))
        return false;
    for (int64_t p = span - Zip64EndSize; p >= 0; --p) {
        if (GetLE32(&buf[p]) != Zip64EndSig || GetLE64(&buf[p + 4]) != static_cast<uint64_t>(span - p - 12)) continue;
        std::copy(&buf[p], &buf[p] + Zip64EndSize, rec);
        at = locatorPos - span + p;
        return true;
    }
    return false;
}

}  // namespace

bool IsSaturated(const ZipEndOfCentral& r) {
    return r.TotalEntries == 0xFFFF || r.EntriesThisDisk == 0xFFFF || r.CentralSize == 0xFFFFFFFFu ||
           r.CentralOffset == 0xFFFFFFFFu;
}

CentralExtent LocateCentralDirectory(ByteSource& src, int64_t endRecordPos, const ZipEndOfCentral& r) {
    const CentralExtent plain = Plain(endRecordPos, r);
    if (r.ThisDiskNr != 0 || r.CentralDiskNr != 0) return plain;
    const int64_t locatorPos = endRecordPos - Zip64LocatorSize;
    uint8_t loc[Zip64LocatorSize];
    // Exactly 65535 entries need no Zip64 record: then there is no locator.
    if (!ReadAt(src, locatorPos, loc, sizeof loc) || GetLE32(loc) != Zip64LocatorSig) return plain;
    if (GetLE32(loc + 4) != 0 || GetLE32(loc + 16) > 1) return plain;  // a spanned set: as it is

    // Some writers add the Zip64 records to archives that do not need them;
    // then the directory ends where they begin.
    uint8_t rec[Zip64EndSize];
    int64_t at = 0;
    if (!FindZip64End(src, GetLE64(loc + 8), locatorPos, rec, at)) {
        if (IsSaturated(r)) throw ZipFormatError(ZM_EndReadError);
        return plain;
    }
    CentralExtent e;
    e.zip64 = true;
    e.totalEntries = GetLE64(rec + 32);
    const uint64_t size = GetLE64(rec + 40);
    e.centralSize = size;
    e.statedOffset = GetLE64(rec + 48);
    // Every central header takes at least 46 bytes, and the directory lies before the record.
    if (size > static_cast<uint64_t>(at) || e.totalEntries > size / ZipCentralSize)
        throw ZipFormatError(ZM_EndReadError);
    e.foundStart = at - static_cast<int64_t>(size);
    return e;
}
