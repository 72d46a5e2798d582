// Joining the volumes of a spanned set. Headers and names are read whole from
// one volume (a header cut by a volume end is read again from the start of
// the next); entry data, extra fields and comments may run over any number of
// volume ends.
#include "archive/SpanJoin.h"

#include <algorithm>

#include "archive/ZipMsg.h"

namespace {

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
        if (end_.centralDisk != end_.thisDisk) io_.GetNewDisk(end_.centralDisk);
        if (!io_.In().seek(end_.centralOffset)) throw ZipFormatError(ZM_SeekError);
        ReadCentralNames();
        CopyLocalEntries();
        CopyCentralDirectory();
        CopyEnd();
    }

private:
    size_t Read(void* p, size_t n) { return io_.In().read(p, n); }

    bool AtVolumeEnd() {
        ByteSource& in = io_.In();
        int64_t size = in.size();
        return size >= 0 && in.position() >= size;
    }

    // The set ends with the volume of the end record: asking for more could
    // only prompt for disks that do not exist, or go round numbered names.
    void NextVolume(int id) {
        if (io_.DiskNr() >= end_.thisDisk) throw ZipFormatError(id);
        io_.GetNewDisk(io_.DiskNr() + 1);
    }

    // A header that came short at a volume end is read whole from the next.
    void ReadHeader(uint8_t* h, size_t size, int id, bool needVolumeEnd) {
        while (Read(h, size) < size) {
            if (needVolumeEnd && !AtVolumeEnd()) throw ZipFormatError(id);
            NextVolume(id);
        }
    }

    // A central header, read whole into h and checked for its signature.
    zipfmt::CentralHeader ReadCentralHeader(uint8_t (&h)[zipfmt::kCentralSize], bool needVolumeEnd) {
        ReadHeader(h, sizeof h, ZM_CentralReadError, needVolumeEnd);
        zipfmt::CentralHeader header;
        if (!zipfmt::parseRecord(h, sizeof h, header) || header.signature != zipfmt::kCentralSig)
            throw ZipFormatError(ZM_CentralSigError);
        return header;
    }

    // Stored names can be up to 65535 bytes: the buffer grows for them.
    uint8_t* ReadName(size_t len, int id) {
        if (buf_.size() < len) buf_.resize(len);
        if (Read(buf_.data(), len) < len) throw ZipFormatError(id);
        return buf_.data();
    }

    void Skip(uint64_t n, int id) {
        ByteSource& in = io_.In();
        if (!in.seek(in.position() + static_cast<int64_t>(n))) throw ZipFormatError(id);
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
        table_.resize(end_.totalEntries);
        for (MDZipData& entry : table_) {
            uint8_t h[zipfmt::kCentralSize];
            zipfmt::CentralHeader header = ReadCentralHeader(h, false);
            uint16_t nameLen = header.nameLength;
            uint64_t extraAndComment = uint64_t{header.extraLength} + header.commentLength;
            const uint8_t* name = ReadName(nameLen, ZM_CentralNameError);
            entry.NameLen = nameLen;
            entry.Name.assign(reinterpret_cast<const char*>(name), nameLen);
            entry.ComprSize = header.compressedSize;
            totalBytes_ += uint64_t{nameLen} + entry.ComprSize + extraAndComment;
            Skip(extraAndComment, ZM_SeekError);
        }
    }

    // Second pass: every local entry, in the order the volumes hold them.
    void CopyLocalEntries() {
        io_.GetNewDisk(0);
        io_.SetReportWrites(true);
        io_.TotalFiles(end_.totalEntries);
        io_.TotalBytes(static_cast<long>(totalBytes_));
        uint8_t marker[zipfmt::kSpanMarkerSize];
        if (Read(marker, sizeof marker) < sizeof marker ||
            !zipfmt::startsWithSignature(marker, sizeof marker, zipfmt::kSpanSig))
            throw ZipFormatError(ZM_SpanMarkerError);
        for (unsigned j = 0; j < end_.totalEntries; ++j) CopyLocalEntry();
        io_.SetReportWrites(false);
    }

    void CopyLocalEntry() {
        uint8_t h[zipfmt::kLocalSize];
        ReadHeader(h, sizeof h, ZM_LocalReadError, true);
        zipfmt::LocalHeader header;
        if (!zipfmt::parseRecord(h, sizeof h, header) || header.signature != zipfmt::kLocalSig)
            throw ZipFormatError(ZM_LocalSigError);
        uint16_t nameLen = header.nameLength, extraLen = header.extraLength;
        uint32_t compressed = header.compressedSize;
        bool descriptor = (header.flags & zipfmt::kFlagDescriptor) != 0;
        const uint8_t* name = ReadName(nameLen, ZM_LocalNameError);
        MDZipData& entry = table_[Find(name, nameLen, &MDZipData::LocalMatched)];
        entry.JoinedOffset = static_cast<uint32_t>(io_.OutPosition());
        String shown = ReplaceForwardSlash(entry.Name);
        io_.Copying(shown);
        uint64_t size =
            zipfmt::kLocalSize + uint64_t{nameLen} + extraLen + compressed + (descriptor ? zipfmt::kDescriptorSize : 0);
        io_.FileBegin(shown, static_cast<long>(size));
        WriteJoin(h, sizeof h, ZM_LocalWriteError);
        WriteJoin(name, nameLen, ZM_LocalWriteError);
        RWJoinData(extraLen, ZM_LocalExtraError);
        if (compressed == 0) compressed = entry.ComprSize;  // sizes follow in the descriptor
        RWJoinData(compressed, ZM_DataReadError);
        if (descriptor) RWJoinData(zipfmt::kDescriptorSize, ZM_DescriptorError);
    }

    // Third pass: the central directory again, pointed at the joined file.
    void CopyCentralDirectory() {
        end_.centralOffset = static_cast<uint32_t>(io_.OutPosition());
        for (unsigned i = 0; i < end_.totalEntries; ++i) {
            uint8_t h[zipfmt::kCentralSize];
            zipfmt::CentralHeader header = ReadCentralHeader(h, true);
            uint16_t nameLen = header.nameLength;
            const uint8_t* name = ReadName(nameLen, ZM_CentralNameError);
            const MDZipData& entry = table_[Find(name, nameLen, &MDZipData::CentralWritten)];
            header.localOffset = entry.JoinedOffset;
            header.diskStart = 0;
            zipfmt::writeRecord(header, h, sizeof h);
            WriteJoin(h, sizeof h, ZM_CentralWriteError);
            WriteJoin(name, nameLen, ZM_CentralWriteError);
            RWJoinData(header.extraLength, ZM_CentralExtraError);
            RWJoinData(header.commentLength, ZM_FileCommentError);
        }
    }

    // The end record as one volume, then the archive comment.
    void CopyEnd() {
        ZipEndOfCentral joined = end_;
        joined.signature = zipfmt::kEndSig;
        joined.thisDisk = 0;
        joined.centralDisk = 0;
        uint8_t e[zipfmt::kEndSize];
        zipfmt::writeRecord(joined, e, sizeof e);
        WriteJoin(e, sizeof e, ZM_EndWriteError);
        // The end record may start the next volume when the directory filled this one.
        while (AtVolumeEnd() && io_.DiskNr() < end_.thisDisk) io_.GetNewDisk(io_.DiskNr() + 1);
        Skip(zipfmt::kEndSize, ZM_EocSkipError);
        RWJoinData(end_.commentLength, ZM_ZipCommentError);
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

void JoinSpannedSet(JoinIO& io, ZipEndOfCentral end) {
    Joiner(io, end).Run();
}
