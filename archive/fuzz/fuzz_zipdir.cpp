// Arbitrary bytes through the end-record search and the central directory
// loop, as a listing runs them. Every failure must be one of the listing's
// message ids; anything else (crash, overflow, hang) is a finding.
#include <cstdlib>

#include "archive/Zip64End.h"
#include "archive/ZipDir.h"
#include "archive/ZipMsg.h"

namespace {

class OneVolume : public CentralDirHooks {
public:
    void ShortHeader() override { throw ZipFormatError(ZM_CentralReadError); }
    void HostBytes(uint8_t, uint8_t) override {}
    void Convert(String&) override {}
};

bool IsListingId(int id) {
    switch (id) {
    case ZM_SeekError:
    case ZM_EndReadError:
    case ZM_CentralReadError:
    case ZM_CentralSigError:
    case ZM_CentralNameError:
    case ZM_ListSeekError:
    case ZM_FileCommentError:
    case ZM_CountMismatch: return true;
    default: return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemorySource raw(data, size);
    try {
        ZipEndSearch s = FindEndRecord(raw);
        if (!s.found) return 0;
        const int64_t endRecordPos = s.zipEndOffset - s.record.commentLength - zipfmt::kEndSize;
        const CentralExtent dir = LocateCentralDirectory(raw, endRecordPos, s.record);
        BufferedSource src(raw, 4096);
        if (!src.seek(dir.foundStart)) return 0;
        ZipDirList entries;
        OneVolume hooks;
        ReadCentralDirectory(src, DirectoryCount{dir.totalEntries, dir.centralSize, dir.zip64}, entries, hooks);
    } catch (const ZipFormatError& e) {
        if (!IsListingId(e.Id)) std::abort();
    }
    return 0;
}
