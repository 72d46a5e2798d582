#pragma once
// Where a listing finds the central directory: from the end record, or from
// the Zip64 end record that a Zip64 locator before it names (which must be
// there where the end record's counts or offsets are saturated, 0xFFFF,
// 0xFFFFFFFF). One volume only:
// spanned sets keep the plain record. No windows.h: built natively for tests
// and the fuzzer.
#include <cstdint>

#include "archive/ZipDir.h"

struct CentralExtent {
    uint64_t totalEntries = 0;
    uint64_t centralSize = 0;
    uint64_t statedOffset = 0;  // as recorded, relative to the archive's start
    int64_t foundStart = 0;     // file position: the directory ends where the next record begins
    bool zip64 = false;
};

bool IsSaturated(const ZipEndOfCentral& record);

// endRecordPos: file position of the 22-byte end record. Throws
// ZipFormatError 11011 when the record is saturated and a locator is there
// but the Zip64 end record it names cannot be read, or when a Zip64 end
// record holds impossible values.
CentralExtent LocateCentralDirectory(ByteSource& src, int64_t endRecordPos, const ZipEndOfCentral& record);
