#include "archive/ZipDir.h"
#include "archive/ZipMsg.h"

#include <algorithm>
#include <cstring>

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

// Zero-terminated text semantics: a stored zero byte ends the text.
void CutAtZero(String& text) {
    size_t z = text.find('\0');
    if (z != String::npos) text.resize(z);
}

bool IsFirstVolume(ByteSource& src) {
    uint8_t head[ZipSpanMarkerSize + 4];
    return src.Seek(0) && src.Read(head, sizeof head) == sizeof head &&
           StartsWithSignature(head, sizeof head, ZipSpanSig) &&
           StartsWithSignature(head + ZipSpanMarkerSize, sizeof head - ZipSpanMarkerSize, ZipLocalSig);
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
        StartsWithSignature(rec, sizeof rec, ZipEndSig)) {
        s.found = ParseEndRecord(rec, sizeof rec, s.record);
        return s;
    }

    int64_t n = std::min<int64_t>(size, ZipEndSearchSize);
    std::vector<uint8_t> buf(static_cast<size_t>(n));
    if (!src.Seek(size - n)) throw ZipFormatError(ZM_SeekError);
    if (static_cast<int64_t>(src.Read(buf.data(), buf.size())) != n) throw ZipFormatError(ZM_EndReadError);

    // The record 22 bytes from the end was the fast path's; the nearest hit to the end wins.
    for (int64_t p = n - ZipEndSize - 1; p >= 0; --p) {
        const size_t rest = static_cast<size_t>(n - p);
        if (!StartsWithSignature(&buf[p], rest, ZipEndSig)) continue;
        s.found = ParseEndRecord(&buf[p], rest, s.record);
        int64_t commentAt = p + ZipEndSize;
        int64_t statedEnd = commentAt + s.record.CommentLength;
        if (statedEnd != n) {
            s.zipEndOffset = size + (statedEnd - n);
            // Only bytes that really follow the comment can be garbage; a
            // comment cut short by the end of the file has none after it.
            if (statedEnd < n) s.garbage = !IsBlockPadding(&buf[statedEnd], n - statedEnd, size);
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
        if (!ParseCentralHeader(h, sizeof h, fields) || fields.Signature != ZipCentralSig)
            throw ZipFormatError(ZM_CentralSigError);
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
