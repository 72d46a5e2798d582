#include "unzdll/CentralDir.h"
#include <algorithm>
#include <cstdint>
#include "base/zip/ZipRecords.h"
#include "unzdll/include/UnicodeNames.h"

namespace unz {
namespace {

// An end record and where it starts in the source.
struct FoundEnd {
    uint64_t position = 0;
    EndRecord record;
};

// The end signatures in the final 64 KiB + 22 bytes, nearest the start first.
class EndRecords {
public:
    bool read(ByteSource& src) {
        const int64_t known = src.size();
        if (known < kEndSize) return false;
        const uint64_t size = static_cast<uint64_t>(known);
        const size_t tail = static_cast<size_t>(std::min<uint64_t>(size, kMaxEndSearch));
        buf_.resize(tail);
        base_ = size - tail;
        return src.readAt(base_, buf_.data(), tail);
    }
    // The first record at p or after it; false when there is none.
    bool next(size_t& p, FoundEnd& end) const {
        for (; p + kEndSize <= buf_.size(); ++p) {
            if (!startsWithSignature(buf_.data() + p, buf_.size() - p, kEndSig)) continue;
            RecordReader in(buf_.data() + p, buf_.size() - p);
            end.position = base_ + p;
            endRecordFields(in, end.record);
            return true;
        }
        return false;
    }

private:
    std::vector<uint8_t> buf_;
    uint64_t base_ = 0;
};

// What the end records say of the directory, and where they begin: the
// directory ends right there unless bytes were put in between.
struct DirectoryEnd {
    uint64_t position = 0;
    uint64_t entries = 0;
    uint64_t centralSize = 0;
    uint64_t centralOffset = 0;
    bool zip64 = false;  // a 64-bit count, which does not wrap
};

bool zip64EndAt(ByteSource& src, uint64_t pos, uint64_t locatorPos, Zip64EndRecord& record) {
    uint8_t bytes[kZip64EndSize];
    if (pos >= locatorPos || !src.readAt(pos, bytes, sizeof bytes)) return false;
    RecordReader in(bytes, sizeof bytes);
    zip64EndFields(in, record);
    return in.ok() && record.signature == kZip64EndSig && record.recordSize >= kZip64EndSize - kZip64EndHeadSize &&
           record.recordSize <= locatorPos - pos - kZip64EndHeadSize;
}

// The Zip64 end record the locator points to. Archives behind a prefix were
// often made with offsets that ignore it; then the record that ends right
// before the locator is taken, extensible data and all.
bool readZip64End(ByteSource& src, uint64_t locatorPos, const Zip64Locator& locator, Zip64EndRecord& record,
                  uint64_t& position) {
    if (zip64EndAt(src, locator.endOffset, locatorPos, record)) {
        position = locator.endOffset;
        return true;
    }
    if (locatorPos < kZip64EndSize) return false;
    const uint64_t last = locatorPos - kZip64EndSize;
    const size_t span = static_cast<size_t>(std::min<uint64_t>(last, 0xFFFF)) + kZip64EndSize;
    std::vector<uint8_t> buf(span);
    if (!src.readAt(locatorPos - span, buf.data(), span)) return false;
    for (size_t p = span - kZip64EndSize + 1; p-- > 0;) {
        if (!startsWithSignature(buf.data() + p, span - p, kZip64EndSig)) continue;
        RecordReader in(buf.data() + p, span - p);
        zip64EndFields(in, record);
        if (in.ok() && record.recordSize == span - p - kZip64EndHeadSize &&
            record.recordSize >= kZip64EndSize - kZip64EndHeadSize) {
            position = locatorPos - span + p;
            return true;
        }
    }
    return false;
}

// A locator right before the end record names a Zip64 end record, which
// then says where the directory is; where the end record's fields are
// saturated it must. Spanned sets are refused.
Error readDirectoryEnd(ByteSource& src, const FoundEnd& end, DirectoryEnd& out) {
    const EndRecord& r = end.record;
    const bool saturated = r.thisDisk == kZip64Marker16 || r.centralDisk == kZip64Marker16 ||
                           r.entriesThisDisk == kZip64Marker16 || r.totalEntries == kZip64Marker16 ||
                           r.centralSize == kZip64Marker || r.centralOffset == kZip64Marker;
    uint8_t bytes[kZip64LocatorSize];
    if (end.position >= kZip64LocatorSize && src.readAt(end.position - kZip64LocatorSize, bytes, sizeof bytes)) {
        RecordReader in(bytes, sizeof bytes);
        Zip64Locator locator;
        zip64LocatorFields(in, locator);
        if (in.ok() && locator.signature == kZip64LocatorSig) {
            if (locator.endDisk != 0 || locator.totalDisks > 1) return Error::Spanned;
            Zip64EndRecord z;
            if (readZip64End(src, end.position - kZip64LocatorSize, locator, z, out.position)) {
                if (z.thisDisk != 0 || z.centralDisk != 0) return Error::Spanned;
                out.entries = z.totalEntries;
                out.centralSize = z.centralSize;
                out.centralOffset = z.centralOffset;
                out.zip64 = true;
                return Error::None;
            }
            if (saturated) return Error::BadDirectory;
        }
    }
    if (r.thisDisk != 0 || r.centralDisk != 0) return Error::Spanned;
    if (r.centralSize == kZip64Marker || r.centralOffset == kZip64Marker) return Error::Zip64;
    out.position = end.position;
    out.entries = r.totalEntries;
    out.centralSize = r.centralSize;
    out.centralOffset = r.centralOffset;
    return Error::None;
}

// Mode 2 forces conversion and any other nonzero mode turns it off. Mode 0 decides by the record's
// origin: host 11 with madeBy 50 is converted, host 11 with madeBy 20 keeps its bytes.
bool convertsFromOem(const CodePage& cp, uint8_t host, uint8_t madeBy) {
    if (cp.mode == 2) return true;
    if (cp.mode != 0) return false;
    return host == 0 || host == 6 || (host == 11 && madeBy == 50);
}

// The listing stops a name at its first zero byte; so do we.
std::string convertName(const std::string& raw, bool convert, const uint8_t* table) {
    std::string name = raw.substr(0, raw.find('\0'));
    if (convert && table)
        for (char& c : name)
            if (static_cast<uint8_t>(c) >= 0x80) c = static_cast<char>(table[static_cast<uint8_t>(c)]);
    return name;
}

bool plainAscii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

// The listed name, and the host's name for the file where it differs.
void nameEntry(ZipEntry& e, const std::string& raw, const uint8_t* extra, size_t extraLen, const CodePage& cp) {
    static const Charsets none;
    const Charsets& cs = cp.charsets ? *cp.charsets : none;
    std::string utf8;
    if (zipname::unicodeName(e.flags, raw, extra, extraLen, utf8)) {
        std::vector<uint16_t> wide(utf8.size() + 1);
        const long n = zipname::utf8ToUtf16(utf8, wide.data());
        if (n >= 0) {
            const bool ascii = plainAscii(utf8);
            e.name = cs.listedName && !ascii ? cs.listedName(wide.data(), static_cast<size_t>(n)) : utf8;
            std::string path = utf8;
            if (cs.unicodePath && !ascii) e.unfitName = !cs.unicodePath(wide.data(), static_cast<size_t>(n), path);
            if (path != e.name) e.path = std::move(path);
            return;
        }
    }
    e.name = convertName(raw, convertsFromOem(cp, e.host, e.madeBy), cs.oemToAnsi);
    if (cs.ansiPath && !plainAscii(e.name)) {
        std::string path = cs.ansiPath(e.name);
        if (path != e.name) e.path = std::move(path);
    }
}

// Sizes and offset at the marker value are in the Zip64 extra field, in
// this order, each present only where its header field is saturated. A
// value that fits 32 bits is taken (an entry of exactly 4 GiB - 1 bytes);
// an uncompressed size at the marker without the field is that size, as
// old writers stored it.
void applyZip64Extra(ZipEntry& e, const uint8_t* extra, size_t extraLen) {
    uint32_t* fields[] = {&e.size, &e.compressedSize, &e.localOffset};
    bool wanted[] = {e.size == kZip64Marker, e.compressedSize == kZip64Marker, e.localOffset == kZip64Marker};
    bool tooBig = false;
    RecordReader in(extra, extraLen);
    while (in.has(4)) {
        uint16_t tag = 0, size = 0;
        in.field(tag);
        in.field(size);
        const uint8_t* data = in.bytes(size);
        if (!data || tag != 1) continue;
        RecordReader values(data, size);
        for (int i = 0; i < 3; ++i) {
            if (!wanted[i] || !values.has(8)) continue;
            uint64_t v = 0;
            values.field(v);
            wanted[i] = false;
            tooBig = tooBig || v > kZip64Marker;
            *fields[i] = static_cast<uint32_t>(std::min<uint64_t>(v, kZip64Marker));
        }
        break;
    }
    e.zip64 = tooBig || wanted[1] || wanted[2];
}

bool startsWithCentralSig(ByteSource& src, uint64_t pos) {
    uint8_t sig[kSigSize];
    return src.readAt(pos, sig, sizeof sig) && startsWithSignature(sig, sizeof sig, kCentralSig);
}

// Where the directory starts: right before the end record (tolerating bytes in
// front of the archive), else where the end record says.
bool locateDirectory(ByteSource& src, const DirectoryEnd& end, uint64_t& start) {
    if (end.centralSize > end.position) return false;
    const uint64_t found = end.position - end.centralSize;
    if (end.centralSize == 0 || startsWithCentralSig(src, found)) {
        start = found;
        return true;
    }
    if (end.centralOffset <= end.position && end.centralSize <= end.position - end.centralOffset &&
        startsWithCentralSig(src, end.centralOffset)) {
        start = end.centralOffset;
        return true;
    }
    return false;
}

bool centralHeaderNext(const RecordReader& in) {
    RecordReader look = in;
    return look.signature() == kCentralSig && look.ok();
}

// Every header the directory holds, also past a stated count that wrapped.
bool walkEntries(const std::vector<uint8_t>& buf, const DirectoryEnd& end, const CodePage& cp,
                 std::vector<ZipEntry>& out) {
    RecordReader in(buf.data(), buf.size());
    out.reserve(static_cast<size_t>(std::min<uint64_t>(end.entries, buf.size() / kCentralSize)));
    for (uint64_t i = 0; i < end.entries || centralHeaderNext(in); ++i) {
        CentralHeader h;
        centralHeaderFields(in, h);
        if (!in.ok() || h.signature != kCentralSig) return false;
        const uint8_t* name = in.bytes(h.nameLength);
        const uint8_t* extra = in.bytes(h.extraLength);
        in.skip(h.commentLength);
        if (!in.ok()) return false;
        ZipEntry e;
        e.madeBy = h.madeBy;
        e.host = h.host;
        e.flags = h.flags;
        e.method = h.method;
        e.time = h.time;
        e.date = h.date;
        e.crc = h.crc;
        e.compressedSize = h.compressedSize;
        e.size = h.size;
        e.localOffset = h.localOffset;
        e.attributes = h.externalAttributes;
        applyZip64Extra(e, extra, h.extraLength);
        nameEntry(e, std::string(reinterpret_cast<const char*>(name), h.nameLength), extra, h.extraLength, cp);
        e.key = matchKey(e.name);
        out.push_back(std::move(e));
    }
    const uint64_t walked = out.size();
    return walked == end.entries || (!end.zip64 && walked > end.entries && (walked - end.entries) % 0x10000 == 0);
}

// Where the end record's directory can be found at all.
bool usable(ByteSource& src, const FoundEnd& found) {
    DirectoryEnd end;
    uint64_t start = 0;
    return readDirectoryEnd(src, found, end) == Error::None && locateDirectory(src, end, start);
}

// Of several end records, the last whose directory is found, unless it lies
// in the comment of an earlier one whose directory is found (an archive
// carrying another in its comment). None found: the last.
bool chooseEnd(ByteSource& src, const EndRecords& all, FoundEnd& chosen) {
    FoundEnd f;
    size_t p = 0, count = 0;
    for (; all.next(p, f); ++p, ++count) chosen = f;
    if (count < 2) return count == 1;
    uint64_t coveredTo = 0;
    bool any = false;
    for (p = 0; all.next(p, f); ++p) {
        if ((any && f.position < coveredTo) || !usable(src, f)) continue;
        chosen = f;
        any = true;
        coveredTo = f.position + kEndSize + f.record.commentLength;
    }
    return true;
}

}  // namespace

std::string matchKey(const std::string& name) {
    std::string key = name;
    for (char& c : key) {
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// lower_bound lands on the first index whose key is not less than the wanted one, and the walk
// from there collects duplicates. This needs byKey sorted by the same keys.
std::vector<uint32_t> CentralDir::find(const std::string& name) const {
    const std::string key = matchKey(name);
    auto less = [this](uint32_t a, const std::string& k) { return entries[a].key < k; };
    std::vector<uint32_t> hits;
    for (auto it = std::lower_bound(byKey.begin(), byKey.end(), key, less);
         it != byKey.end() && entries[*it].key == key; ++it)
        hits.push_back(*it);
    return hits;
}

Error readCentralDir(ByteSource& src, const CodePage& codePage, CentralDir& dir) {
    dir = CentralDir();
    EndRecords all;
    FoundEnd found;
    if (!all.read(src) || !chooseEnd(src, all, found)) return Error::NotZip;
    DirectoryEnd end;
    if (Error err = readDirectoryEnd(src, found, end); err != Error::None) return err;
    uint64_t start = 0;
    if (!locateDirectory(src, end, start) || end.centralSize > SIZE_MAX) return Error::BadDirectory;
    std::vector<uint8_t> buf(static_cast<size_t>(end.centralSize));
    if (!src.readAt(start, buf.data(), buf.size())) return Error::BadDirectory;
    if (!walkEntries(buf, end, codePage, dir.entries)) {
        dir = CentralDir();
        return Error::BadDirectory;
    }
    dir.shift = static_cast<int64_t>(start) - static_cast<int64_t>(end.centralOffset);
    dir.byKey.resize(dir.entries.size());
    for (uint32_t i = 0; i < dir.byKey.size(); ++i) dir.byKey[i] = i;
    std::stable_sort(dir.byKey.begin(), dir.byKey.end(),
                     [&](uint32_t a, uint32_t b) { return dir.entries[a].key < dir.entries[b].key; });
    return Error::None;
}

}  // namespace unz
