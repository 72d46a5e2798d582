#include "ZipDir.h"
#include "ZipMsg.h"

#include <algorithm>
#include <cstring>

uint16_t GetLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t GetLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

ZipEndOfCentral DecodeEndRecord(const uint8_t* p) {
    ZipEndOfCentral r;
    r.Signature = GetLE32(p);
    r.ThisDiskNr = GetLE16(p + 4);
    r.CentralDiskNr = GetLE16(p + 6);
    r.EntriesThisDisk = GetLE16(p + 8);
    r.TotalEntries = GetLE16(p + 10);
    r.CentralSize = GetLE32(p + 12);
    r.CentralOffset = GetLE32(p + 16);
    r.CommentLength = GetLE16(p + 20);
    return r;
}

uint32_t DecodeCentralHeader(const uint8_t* p, ZipDirEntry& e) {
    e.VersionMadeBy = p[4];
    e.HostSystem = p[5];
    e.VersionNeeded = GetLE16(p + 6);
    e.Flags = GetLE16(p + 8);
    e.Method = GetLE16(p + 10);
    e.ModTime = GetLE16(p + 12);
    e.ModDate = GetLE16(p + 14);
    e.Crc32 = GetLE32(p + 16);
    e.CompressedSize = GetLE32(p + 20);
    e.UncompressedSize = GetLE32(p + 24);
    e.FileNameLength = GetLE16(p + 28);
    e.ExtraFieldLength = GetLE16(p + 30);
    e.FileCommentLength = GetLE16(p + 32);
    e.DiskNumberStart = GetLE16(p + 34);
    e.InternalAttributes = GetLE16(p + 36);
    e.ExternalAttributes = GetLE32(p + 38);
    e.LocalHeaderOffset = GetLE32(p + 42);
    return GetLE32(p);
}

bool MemorySource::Seek(int64_t pos) {
    if (pos < 0) return false;
    pos_ = pos;
    return true;
}

size_t MemorySource::Read(void* buf, size_t n) {
    if (pos_ >= static_cast<int64_t>(size_)) return 0;
    size_t avail = size_ - static_cast<size_t>(pos_);
    n = std::min(n, avail);
    std::memcpy(buf, data_ + pos_, n);
    pos_ += static_cast<int64_t>(n);
    return n;
}

bool BufferedSource::Seek(int64_t pos) {
    if (pos < 0) return false;
    pos_ = pos;
    return true;
}

size_t BufferedSource::Read(void* buf, size_t n) {
    auto* out = static_cast<uint8_t*>(buf);
    size_t done = 0;
    while (done < n) {
        if (pos_ >= bufStart_ && pos_ < bufStart_ + static_cast<int64_t>(bufLen_)) {
            size_t at = static_cast<size_t>(pos_ - bufStart_);
            size_t take = std::min(n - done, bufLen_ - at);
            std::memcpy(out + done, buf_.data() + at, take);
            done += take;
            pos_ += static_cast<int64_t>(take);
            continue;
        }
        if (!raw_.Seek(pos_)) break;
        if (n - done >= buf_.size()) {  // large reads go straight through
            size_t got = raw_.Read(out + done, n - done);
            done += got;
            pos_ += static_cast<int64_t>(got);
            break;
        }
        bufStart_ = pos_;
        bufLen_ = raw_.Read(buf_.data(), buf_.size());
        if (bufLen_ == 0) break;
    }
    return done;
}

void BufferedSource::Reset() {
    bufStart_ = 0;
    bufLen_ = 0;
    pos_ = 0;
}

namespace {

bool IsEndSignatureAt(const uint8_t* p) { return p[0] == 'P' && p[1] == 'K' && p[2] == 5 && p[3] == 6; }

// Zero-terminated text semantics: a stored zero byte ends the text.
void CutAtZero(String& text) {
    size_t z = text.find('\0');
    if (z != String::npos) text.resize(z);
}

bool IsFirstVolume(ByteSource& src) {
    uint8_t head[8];
    return src.Seek(0) && src.Read(head, 8) == 8 && GetLE32(head) == ZipSpanSig &&
           GetLE32(head + 4) == ZipLocalSig;
}

// Bytes after the stated end are tolerated as padding to a 512-byte block.
bool IsBlockPadding(const uint8_t* tail, int64_t count, int64_t fileSize) {
    if (count >= 512 || fileSize % 512 != 0) return false;
    return std::all_of(tail, tail + count, [](uint8_t b) { return b == 0; });
}

}  // namespace

ZipEndSearch FindEndRecord(ByteSource& src) {
    ZipEndSearch s;
    int64_t size = src.Size();
    if (size < 0) throw ZipFormatError(ZM_SeekError);
    s.fileSize = size;
    s.zipEndOffset = size;
    s.firstVolume = IsFirstVolume(src);

    uint8_t rec[ZipEndSize];
    if (size >= ZipEndSize && src.Seek(size - ZipEndSize) && src.Read(rec, ZipEndSize) == ZipEndSize &&
        GetLE32(rec) == ZipEndSig) {
        s.record = DecodeEndRecord(rec);
        s.found = true;
        return s;
    }

    int64_t n = std::min<int64_t>(size, ZipEndSearchSize);
    std::vector<uint8_t> buf(static_cast<size_t>(n));
    if (!src.Seek(size - n)) throw ZipFormatError(ZM_SeekError);
    if (static_cast<int64_t>(src.Read(buf.data(), buf.size())) != n) throw ZipFormatError(ZM_EndReadError);

    // The record 22 bytes from the end was the fast path's; the nearest hit to the end wins.
    for (int64_t p = n - ZipEndSize - 1; p >= 0; --p) {
        if (!IsEndSignatureAt(&buf[p])) continue;
        s.record = DecodeEndRecord(&buf[p]);
        s.found = true;
        int64_t commentAt = p + ZipEndSize;
        int64_t statedEnd = commentAt + s.record.CommentLength;
        if (statedEnd != n) {
            s.zipEndOffset = size + (statedEnd - n);
            // Only bytes that really follow the comment can be garbage; a
            // comment cut short by the end of the file has none after it.
            if (statedEnd < n)
                s.garbage = !IsBlockPadding(&buf[statedEnd], n - statedEnd, size);
        }
        int64_t commentLen = std::min(statedEnd, n) - commentAt;
        s.commentRaw.assign(reinterpret_cast<const char*>(&buf[commentAt]), static_cast<size_t>(commentLen));
        CutAtZero(s.commentRaw);
        return s;
    }
    return s;
}

int64_t CentralStartBefore(int64_t zipEndOffset, const ZipEndOfCentral& record) {
    return zipEndOffset - static_cast<int64_t>(record.CentralSize) - ZipEndSize - record.CommentLength;
}

namespace {

// Reads len bytes of stored text; throws id when they do not all arrive.
String ReadText(ByteSource& src, uint16_t len, int id) {
    String text(len, '\0');
    if (src.Read(&text[0], len) != len) throw ZipFormatError(id);
    CutAtZero(text);
    return text;
}

}  // namespace

void ReadCentralDirectory(ByteSource& src, unsigned totalEntries, ZipDirList& out, CentralDirHooks& hooks) {
    uint8_t h[ZipCentralSize];
    for (unsigned i = 0; i < totalEntries; ++i) {
        while (src.Read(h, ZipCentralSize) != ZipCentralSize) hooks.ShortHeader();
        ZipDirEntry fields;
        if (DecodeCentralHeader(h, fields) != ZipCentralSig) throw ZipFormatError(ZM_CentralSigError);
        String name = ReadText(src, fields.FileNameLength, ZM_CentralNameError);
        hooks.HostBytes(fields.HostSystem, fields.VersionMadeBy);
        hooks.Convert(name);
        out.push_back(std::make_unique<ZipDirEntry>(fields));
        ZipDirEntry& e = *out.back();
        e.FileName = ReplaceForwardSlash(name);
        if (!src.Seek(src.Position() + fields.ExtraFieldLength)) throw ZipFormatError(ZM_ListSeekError);
        if (fields.FileCommentLength != 0) {
            String comment = ReadText(src, fields.FileCommentLength, ZM_FileCommentError);
            hooks.Convert(comment);
            e.FileComment = comment;
        }
    }
}

String ReplaceForwardSlash(const String& text) {
    String s = text;
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}
