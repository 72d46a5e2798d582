// Joining the volumes of a spanned set. Headers and names are read whole from
// one volume (a header cut by a volume end is read again from the start of
// the next); entry data, extra fields and comments may run over any number of
// volume ends.
#include "SpanJoin.h"

#include <algorithm>

#include "ZipMsg.h"

namespace {

void PutLE16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool SameNameIgnoringCase(const String& a, const uint8_t* b, size_t len) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    for (size_t i = 0; i < len; ++i)
        if (lower(static_cast<unsigned char>(a[i])) != lower(b[i])) return false;
    return true;
}

class Joiner {
public:
    Joiner(JoinIO& io, const ZipEndOfCentral& end) : io_(io), end_(end), buf_(JoinBufferSize) {}

    void Run() {
        if (end_.CentralDiskNr != end_.ThisDiskNr) io_.GetNewDisk(end_.CentralDiskNr);
        if (!io_.In().Seek(end_.CentralOffset)) throw ZipFormatError(ZM_SeekError);
        ReadCentralNames();
        CopyLocalEntries();
        CopyCentralDirectory();
        CopyEnd();
    }

private:
    size_t Read(void* p, size_t n) { return io_.In().Read(p, n); }

    bool AtVolumeEnd() {
        ByteSource& in = io_.In();
        int64_t size = in.Size();
        return size >= 0 && in.Position() >= size;
    }

    // The set ends with the volume of the end record: asking for more could
    // only prompt for disks that do not exist, or go round numbered names.
    void NextVolume(int id) {
        if (io_.DiskNr() >= end_.ThisDiskNr) throw ZipFormatError(id);
        io_.GetNewDisk(io_.DiskNr() + 1);
    }

    // A header that came short at a volume end is read whole from the next.
    void ReadHeader(uint8_t* h, size_t size, int id, bool needVolumeEnd) {
        while (Read(h, size) < size) {
            if (needVolumeEnd && !AtVolumeEnd()) throw ZipFormatError(id);
            NextVolume(id);
        }
    }

    // Stored names can be up to 65535 bytes: the buffer grows for them.
    uint8_t* ReadName(size_t len, int id) {
        if (buf_.size() < len) buf_.resize(len);
        if (Read(buf_.data(), len) < len) throw ZipFormatError(id);
        return buf_.data();
    }

    void Skip(uint64_t n, int id) {
        ByteSource& in = io_.In();
        if (!in.Seek(in.Position() + static_cast<int64_t>(n))) throw ZipFormatError(id);
    }

    void WriteJoin(const void* p, size_t len, int id) {
        if (!io_.Write(p, len, id)) throw ZipFormatError(id);
    }

    // Copies size bytes from the volumes to the joined file, over volume ends.
    void RWJoinData(uint64_t size, int id) {
        while (size > 0) {
            size_t chunk = static_cast<size_t>(std::min<uint64_t>(size, JoinBufferSize));
            size_t n = Read(buf_.data(), chunk);
            if (n < chunk) {
                if (!AtVolumeEnd()) throw ZipFormatError(id);
                NextVolume(id);
            }
            WriteJoin(buf_.data(), n, id);
            size -= n;
        }
    }

    int Find(const uint8_t* name, size_t len, bool MDZipData::*taken) {
        int k = FindZipEntry(table_, name, len, taken);
        if (k < 0) throw ZipFormatError(ZM_LocalNotFound);
        table_[k].*taken = true;
        return k;
    }

    // First pass: names and sizes from the central directory.
    void ReadCentralNames() {
        table_.resize(end_.TotalEntries);
        for (MDZipData& entry : table_) {
            uint8_t h[ZipCentralSize];
            ReadHeader(h, sizeof h, ZM_CentralReadError, false);
            if (GetLE32(h) != ZipCentralSig) throw ZipFormatError(ZM_CentralSigError);
            uint16_t nameLen = GetLE16(h + 28), extraLen = GetLE16(h + 30), commentLen = GetLE16(h + 32);
            const uint8_t* name = ReadName(nameLen, ZM_CentralNameError);
            entry.NameLen = nameLen;
            entry.Name.assign(reinterpret_cast<const char*>(name), nameLen);
            entry.ComprSize = GetLE32(h + 20);
            totalBytes_ += uint64_t{nameLen} + entry.ComprSize + extraLen + commentLen;
            Skip(uint64_t{extraLen} + commentLen, ZM_SeekError);
        }
    }

    // Second pass: every local entry, in the order the volumes hold them.
    void CopyLocalEntries() {
        io_.GetNewDisk(0);
        io_.SetReportWrites(true);
        io_.TotalFiles(end_.TotalEntries);
        io_.TotalBytes(static_cast<long>(totalBytes_));
        uint8_t marker[4];
        if (Read(marker, 4) < 4 || GetLE32(marker) != ZipSpanSig) throw ZipFormatError(ZM_SpanMarkerError);
        for (unsigned j = 0; j < end_.TotalEntries; ++j) CopyLocalEntry();
        io_.SetReportWrites(false);
    }

    void CopyLocalEntry() {
        uint8_t h[ZipLocalSize];
        ReadHeader(h, sizeof h, ZM_LocalReadError, true);
        if (GetLE32(h) != ZipLocalSig) throw ZipFormatError(ZM_LocalSigError);
        uint16_t flags = GetLE16(h + 6), nameLen = GetLE16(h + 26), extraLen = GetLE16(h + 28);
        uint32_t compressed = GetLE32(h + 18);
        bool descriptor = (flags & 8) != 0;
        const uint8_t* name = ReadName(nameLen, ZM_LocalNameError);
        MDZipData& entry = table_[Find(name, nameLen, &MDZipData::LocalMatched)];
        entry.JoinedOffset = static_cast<uint32_t>(io_.OutPosition());
        String shown = ReplaceForwardSlash(entry.Name);
        io_.Copying(shown);
        uint64_t size = ZipLocalSize + uint64_t{nameLen} + extraLen + compressed + (descriptor ? ZipDescriptorSize : 0);
        io_.FileBegin(shown, static_cast<long>(size));
        WriteJoin(h, sizeof h, ZM_LocalWriteError);
        WriteJoin(name, nameLen, ZM_LocalWriteError);
        RWJoinData(extraLen, ZM_LocalExtraError);
        if (compressed == 0) compressed = entry.ComprSize;  // sizes follow in the descriptor
        RWJoinData(compressed, ZM_DataReadError);
        if (descriptor) RWJoinData(ZipDescriptorSize, ZM_DescriptorError);
    }

    // Third pass: the central directory again, pointed at the joined file.
    void CopyCentralDirectory() {
        end_.CentralOffset = static_cast<uint32_t>(io_.OutPosition());
        for (unsigned i = 0; i < end_.TotalEntries; ++i) {
            uint8_t h[ZipCentralSize];
            ReadHeader(h, sizeof h, ZM_CentralReadError, true);
            if (GetLE32(h) != ZipCentralSig) throw ZipFormatError(ZM_CentralSigError);
            uint16_t nameLen = GetLE16(h + 28), extraLen = GetLE16(h + 30), commentLen = GetLE16(h + 32);
            const uint8_t* name = ReadName(nameLen, ZM_CentralNameError);
            const MDZipData& entry = table_[Find(name, nameLen, &MDZipData::CentralWritten)];
            PutLE32(h + 42, entry.JoinedOffset);
            PutLE16(h + 34, 0);  // DiskNumberStart
            WriteJoin(h, sizeof h, ZM_CentralWriteError);
            WriteJoin(name, nameLen, ZM_CentralWriteError);
            RWJoinData(extraLen, ZM_CentralExtraError);
            RWJoinData(commentLen, ZM_FileCommentError);
        }
    }

    // The end record as one volume, then the archive comment.
    void CopyEnd() {
        uint8_t e[ZipEndSize];
        PutLE32(e, ZipEndSig);
        PutLE16(e + 4, 0);
        PutLE16(e + 6, 0);
        PutLE16(e + 8, end_.EntriesThisDisk);
        PutLE16(e + 10, end_.TotalEntries);
        PutLE32(e + 12, end_.CentralSize);
        PutLE32(e + 16, end_.CentralOffset);
        PutLE16(e + 20, end_.CommentLength);
        WriteJoin(e, sizeof e, ZM_EndWriteError);
        // The end record may start the next volume when the directory filled this one.
        while (AtVolumeEnd() && io_.DiskNr() < end_.ThisDiskNr) io_.GetNewDisk(io_.DiskNr() + 1);
        Skip(ZipEndSize, ZM_EocSkipError);
        RWJoinData(end_.CommentLength, ZM_ZipCommentError);
    }

    JoinIO& io_;
    ZipEndOfCentral end_;
    std::vector<uint8_t> buf_;  // one name at a time, and the copy buffer
    SpanTable table_;
    uint64_t totalBytes_ = 0;
};

}  // namespace

int FindZipEntry(const SpanTable& table, const uint8_t* name, size_t len, bool MDZipData::*taken) {
    for (size_t i = 0; i < table.size(); ++i) {
        const MDZipData& e = table[i];
        if (!(e.*taken) && e.NameLen == len && SameNameIgnoringCase(e.Name, name, len)) return static_cast<int>(i);
    }
    return -1;
}

void JoinSpannedSet(JoinIO& io, ZipEndOfCentral end) { Joiner(io, end).Run(); }
