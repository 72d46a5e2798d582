#include "archive/ZipDir.h"
#include "archive/Zip64End.h"
#include "archive/ZipMsg.h"
#include "unzdll/include/UnicodeNames.h"

#include <algorithm>
#include <cstring>

bool BufferedSource::seek(int64_t pos) {
    if (pos < 0) return false;
    pos_ = pos;
    return true;
}

size_t BufferedSource::read(void* buf, size_t n) {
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
        if (!raw_.seek(pos_)) break;
        if (n - done >= buf_.size()) {  // large reads go straight through
            size_t got = raw_.read(out + done, n - done);
            done += got;
            pos_ += static_cast<int64_t>(got);
            break;
        }
        bufStart_ = pos_;
        bufLen_ = raw_.read(buf_.data(), buf_.size());
        if (bufLen_ == 0) break;
    }
    return done;
}

// The buffer is matched by position alone, so without this the old volume's bytes would be served
// for the new one.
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
    uint8_t head[zipfmt::kSpanMarkerSize + 4];
    return src.readAt(0, head, sizeof head) && zipfmt::startsWithSignature(head, sizeof head, zipfmt::kSpanSig) &&
           zipfmt::startsWithSignature(head + zipfmt::kSpanMarkerSize, sizeof head - zipfmt::kSpanMarkerSize,
                                       zipfmt::kLocalSig);
}

// Bytes after the stated end are tolerated as padding to a 512-byte block.
bool IsBlockPadding(const uint8_t* tail, int64_t count, int64_t fileSize) {
    if (count >= 512 || fileSize % 512 != 0) return false;
    return std::all_of(tail, tail + count, [](uint8_t b) { return b == 0; });
}

}  // namespace

namespace {

// Where the record's directory is found: right before it, starting with a
// central header. A spanned set's cannot be checked from here.
bool DirectoryFound(ByteSource& src, int64_t recordPos, const ZipEndOfCentral& r, bool& exact) {
    exact = false;
    if (r.thisDisk != 0 || r.centralDisk != 0) return true;
    try {
        const CentralExtent dir = LocateCentralDirectory(src, recordPos, r);
        uint8_t sig[4];
        exact = dir.foundStart >= 0 && dir.statedOffset == static_cast<uint64_t>(dir.foundStart);
        return dir.foundStart >= 0 && src.seek(dir.foundStart) &&
               (dir.totalEntries == 0 || (src.read(sig, sizeof sig) == sizeof sig &&
                                          zipfmt::startsWithSignature(sig, sizeof sig, zipfmt::kCentralSig)));
    } catch (const ZipFormatError&) {
        return false;
    }
}

// The next end signature in buf at p or after it; false when there is none.
bool NextRecord(const std::vector<uint8_t>& buf, size_t& p) {
    for (; p + zipfmt::kEndSize <= buf.size(); ++p)
        if (zipfmt::startsWithSignature(&buf[p], buf.size() - p, zipfmt::kEndSig)) return true;
    return false;
}

// Of several records in buf (which starts at bufPos), the last whose
// directory is found, unless another such record's comment holds it; none
// found: the last. False when there is no record.
bool ChooseRecord(ByteSource& src, const std::vector<uint8_t>& buf, int64_t bufPos, size_t& chosen) {
    size_t p = 0, count = 0;
    for (; NextRecord(buf, p); ++p, ++count) chosen = p;
    if (count < 2) return count == 1;
    bool any = false, exact = false;
    size_t coveredTo = 0;
    for (p = 0; NextRecord(buf, p); ++p) {
        ZipEndOfCentral r;
        if ((any && p < coveredTo) || !zipfmt::parseRecord(&buf[p], buf.size() - p, r) ||
            !DirectoryFound(src, bufPos + static_cast<int64_t>(p), r, exact))
            continue;
        chosen = p;
        any = true;
        coveredTo = p + zipfmt::kEndSize + r.commentLength;
    }
    return true;
}

}  // namespace

ZipEndSearch FindEndRecord(ByteSource& src) {
    ZipEndSearch s;
    int64_t size = src.size();
    if (size < 0) throw ZipFormatError(ZM_SeekError);
    s.fileSize = size;
    s.zipEndOffset = size;
    s.firstVolume = IsFirstVolume(src);

    uint8_t rec[zipfmt::kEndSize];
    bool exact = false;
    if (size >= zipfmt::kEndSize && src.seek(size - zipfmt::kEndSize) &&
        src.read(rec, zipfmt::kEndSize) == zipfmt::kEndSize &&
        zipfmt::startsWithSignature(rec, sizeof rec, zipfmt::kEndSig) &&
        zipfmt::parseRecord(rec, sizeof rec, s.record) &&
        DirectoryFound(src, size - zipfmt::kEndSize, s.record, exact) && exact) {
        s.found = true;
        return s;
    }

    int64_t n = std::min<int64_t>(size, zipfmt::kMaxEndSearch);
    std::vector<uint8_t> buf(static_cast<size_t>(n));
    if (!src.seek(size - n)) throw ZipFormatError(ZM_SeekError);
    if (static_cast<int64_t>(src.read(buf.data(), buf.size())) != n) throw ZipFormatError(ZM_EndReadError);

    size_t chosen = 0;
    if (!ChooseRecord(src, buf, size - n, chosen)) return s;
    const int64_t p = static_cast<int64_t>(chosen);
    const size_t rest = static_cast<size_t>(n - p);
    s.found = zipfmt::parseRecord(&buf[p], rest, s.record);
    int64_t commentAt = p + zipfmt::kEndSize;
    int64_t statedEnd = commentAt + s.record.commentLength;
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

int64_t CentralStartBefore(int64_t zipEndOffset, const ZipEndOfCentral& record) {
    return zipEndOffset - static_cast<int64_t>(record.centralSize) - zipfmt::kEndSize - record.commentLength;
}

namespace {

// Reads len bytes of stored text; throws id when they do not all arrive.
String ReadText(ByteSource& src, uint16_t len, int id) {
    String text(len, '\0');
    if (src.read(&text[0], len) != len) throw ZipFormatError(id);
    CutAtZero(text);
    return text;
}

}  // namespace

namespace {

bool CentralHeaderNext(ByteSource& src) {
    uint8_t sig[4];
    const int64_t at = src.position();
    const bool next =
        src.read(sig, sizeof sig) == sizeof sig && zipfmt::startsWithSignature(sig, sizeof sig, zipfmt::kCentralSig);
    if (!src.seek(at)) throw ZipFormatError(ZM_ListSeekError);
    return next;
}

// The extra field, as far as the source holds it; the source is left after it.
String ReadExtra(ByteSource& src, uint16_t len) {
    const int64_t at = src.position();
    String extra(len, '\0');
    extra.resize(src.read(&extra[0], len));
    if (!src.seek(at + len)) throw ZipFormatError(ZM_ListSeekError);
    return extra;
}

// A name or comment given in UTF-8 takes the Unicode conversion, any other
// the code page's.
void ConvertText(String& text, bool utf8, CentralDirHooks& hooks) {
    std::vector<uint16_t> wide(utf8 ? text.size() + 1 : 0);
    const long n = utf8 ? zipname::utf8ToUtf16(text, wide.data()) : -1;
    if (n >= 0)
        hooks.ConvertUnicode(wide.data(), static_cast<size_t>(n), text);
    else
        hooks.Convert(text);
}

}  // namespace

void ReadCentralDirectory(ByteSource& src, const DirectoryCount& count, ZipDirList& out, CentralDirHooks& hooks) {
    uint8_t h[zipfmt::kCentralSize];
    uint64_t read = 0, walked = 0;
    for (; walked < count.entries || (read < count.size && CentralHeaderNext(src)); ++walked) {
        while (src.read(h, zipfmt::kCentralSize) != zipfmt::kCentralSize) hooks.ShortHeader();
        ZipDirEntry fields;
        if (!zipfmt::parseRecord(h, sizeof h, fields) || fields.signature != zipfmt::kCentralSig)
            throw ZipFormatError(ZM_CentralSigError);
        String raw(fields.nameLength, '\0');
        if (src.read(&raw[0], raw.size()) != raw.size()) throw ZipFormatError(ZM_CentralNameError);
        const String extra = ReadExtra(src, fields.extraLength);
        String name;
        const bool unicode =
            zipname::unicodeName(fields.flags, raw, reinterpret_cast<const uint8_t*>(extra.data()), extra.size(), name);
        if (!unicode) name = raw.substr(0, raw.find('\0'));
        hooks.HostBytes(fields.host, fields.madeBy);
        ConvertText(name, unicode, hooks);
        out.push_back(std::make_unique<ZipDirEntry>(fields));
        ZipDirEntry& e = *out.back();
        e.FileName = ReplaceForwardSlash(name);
        if (fields.commentLength != 0) {
            String comment = ReadText(src, fields.commentLength, ZM_FileCommentError);
            ConvertText(comment, fields.flags & zipname::kFlagUtf8, hooks);
            e.FileComment = comment;
        }
        read += zipfmt::kCentralSize + uint64_t{fields.nameLength} + fields.extraLength + fields.commentLength;
    }
    if (walked != count.entries && (count.zip64 || (walked - count.entries) % 0x10000 != 0))
        throw ZipFormatError(ZM_CountMismatch);
}

String ReplaceForwardSlash(const String& text) {
    String s = text;
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}
