#pragma once
// Joining a spanned zip set into one ordinary archive: the three passes over
// the volumes, byte for byte, with offsets and disk numbers rewritten.
// No windows.h: the volumes come from outside, so this also builds natively
// for tests and the fuzzer. Volumes, the joined file and the events are the
// owner's, reached through JoinIO.
#include <cstdint>
#include <vector>

#include "archive/ZipDir.h"

// One central-directory entry as the joining tracks it.
struct MDZipData {
    uint32_t JoinedOffset = 0;  // local header position in the joined file
    uint16_t NameLen = 0;       // stored name length
    String Name;                // stored name bytes
    uint32_t ComprSize = 0;     // compressed size from the central header
    bool LocalMatched = false;  // a local header was matched to this entry
    bool CentralWritten = false;
};
using SpanTable = std::vector<MDZipData>;

constexpr size_t JoinBufferSize = 8192;

// What the joining needs from its owner.
class JoinIO {
public:
    virtual ~JoinIO() = default;
    // The volume being read, positioned where reading goes on.
    virtual ByteSource& In() = 0;
    // Number (0-based) of the volume open in In().
    virtual int DiskNr() const = 0;
    // Switches In() to volume n, positioned at its start; throws when it can't.
    virtual void GetNewDisk(int n) = 0;
    // Appends to the joined file; false when fewer bytes were written. id is
    // the message a failure of these bytes is reported under: an owner that
    // buffers throws ZipFormatError(id of the bytes that failed) from a later
    // call instead.
    virtual bool Write(const void* data, size_t len, int id) = 0;
    virtual uint64_t OutPosition() = 0;
    // Events. Writes made while reporting is on are announced by Advance.
    virtual void SetReportWrites(bool on) = 0;
    virtual void TotalFiles(long count) = 0;
    virtual void TotalBytes(long count) = 0;
    virtual void Copying(const String& name) = 0;  // slashes already replaced
    virtual void FileBegin(const String& name, long size) = 0;
};

// Copies the whole set into the joined file. `end` is the last volume's end
// record; In() holds the last volume. Throws ZipFormatError with the message
// id of what failed (and whatever the owner's routines throw).
void JoinSpannedSet(JoinIO& io, ZipEndOfCentral end);

// Lowest index whose name equals name (A-Z without regard to case) and for
// which `taken` is false; -1 when there is none.
int FindZipEntry(const SpanTable& table, const uint8_t* name, size_t len, bool MDZipData::*taken);
