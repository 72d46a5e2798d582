#include "unzdll/CentralDir.h"
#include <algorithm>
#include <cstdint>
#include "unzdll/ZipFormat.h"

namespace unz {
namespace {

// An end record and where it starts in the source.
struct FoundEnd {
    uint64_t position = 0;
    EndRecord record;
};

// The last end signature in the final 64 KiB + 22 bytes wins.
bool findEndRecord(ByteSource& src, FoundEnd& end) {
    const uint64_t size = src.size();
    if (size < kEndSize) return false;
    const size_t tail = static_cast<size_t>(std::min<uint64_t>(size, kMaxEndSearch));
    std::vector<uint8_t> buf(tail);
    if (!src.read(size - tail, buf.data(), tail)) return false;
    for (size_t p = tail - kEndSize + 1; p-- > 0;) {
        if (!startsWithSignature(buf.data() + p, tail - p, kEndSig)) continue;
        RecordReader in(buf.data() + p, tail - p);
        end.record = readEndRecord(in);
        end.position = size - tail + p;
        return in.ok();
    }
    return false;
}

// What the end records say of the directory, and where they begin: the
// directory ends right there unless bytes were put in between.
struct DirectoryEnd {
    uint64_t position = 0;
    uint64_t entries = 0;
    uint64_t centralSize = 0;
    uint64_t centralOffset = 0;
};

bool readAt(ByteSource& src, uint64_t pos, uint8_t* buf, size_t n) {
    return src.holds(pos, n) && src.read(pos, buf, n);
}

// The Zip64 end record the locator points to. Archives behind a prefix were
// often made with offsets that ignore it; then the record that ends right
// before the locator is taken.
Error readZip64End(ByteSource& src, uint64_t locatorPos, const Zip64Locator& locator, Zip64EndRecord& record,
                   uint64_t& position) {
    const uint64_t candidates[] = {locator.endOffset,
                                   locatorPos >= kZip64EndSize ? locatorPos - kZip64EndSize : locatorPos};
    for (uint64_t pos : candidates) {
        uint8_t bytes[kZip64EndSize];
        if (pos >= locatorPos || !readAt(src, pos, bytes, sizeof bytes)) continue;
        RecordReader in(bytes, sizeof bytes);
        record = readZip64EndRecord(in);
        if (!in.ok() || record.signature != kZip64EndSig) continue;
        if (record.recordSize < kZip64EndSize - kZip64EndHeadSize ||
            record.recordSize > locatorPos - pos - kZip64EndHeadSize)
            return Error::BadDirectory;
        position = pos;
        return Error::None;
    }
    return Error::BadDirectory;
}

// A saturated field of the end record means its value lives in the Zip64
// end record; so does every field when a locator says so.
Error readDirectoryEnd(ByteSource& src, const FoundEnd& end, DirectoryEnd& out) {
    const EndRecord& r = end.record;
    const bool saturated = r.thisDisk == kZip64Marker16 || r.centralDisk == kZip64Marker16 ||
                           r.entriesThisDisk == kZip64Marker16 || r.totalEntries == kZip64Marker16 ||
                           r.centralSize == kZip64Marker || r.centralOffset == kZip64Marker;
    uint8_t bytes[kZip64LocatorSize];
    if (saturated && end.position >= kZip64LocatorSize &&
        readAt(src, end.position - kZip64LocatorSize, bytes, sizeof bytes)) {
        RecordReader in(bytes, sizeof bytes);
        const Zip64Locator locator = readZip64Locator(in);
        if (in.ok() && locator.signature == kZip64LocatorSig) {
            if (locator.endDisk != 0 || locator.totalDisks > 1) return Error::Spanned;
            Zip64EndRecord z;
            const uint64_t locatorPos = end.position - kZip64LocatorSize;
            if (Error err = readZip64End(src, locatorPos, locator, z, out.position); err != Error::None) return err;
            if (z.thisDisk != 0 || z.centralDisk != 0) return Error::Spanned;
            out.entries = z.totalEntries;
            out.centralSize = z.centralSize;
            out.centralOffset = z.centralOffset;
            return Error::None;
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

bool convertsFromOem(const CodePage& cp, uint8_t host, uint8_t madeBy) {
    if (cp.mode == 2) return true;
    if (cp.mode != 0) return false;
    return host == 0 || host == 6 || (host == 11 && madeBy == 50);
}

// The listing stops a name at its first zero byte; so do we.
std::string convertName(const uint8_t* p, size_t n, bool convert, const uint8_t* table) {
    std::string name(reinterpret_cast<const char*>(p), n);
    name.resize(std::find(name.begin(), name.end(), '\0') - name.begin());
    if (convert && table)
        for (char& c : name)
            if (static_cast<uint8_t>(c) >= 0x80) c = static_cast<char>(table[static_cast<uint8_t>(c)]);
    return name;
}

bool startsWithCentralSig(ByteSource& src, uint64_t pos) {
    uint8_t sig[kSigSize];
    return src.holds(pos, sizeof sig) && src.read(pos, sig, sizeof sig) &&
           startsWithSignature(sig, sizeof sig, kCentralSig);
}

// Where the directory starts: right before the end record (tolerating bytes in
// front of the archive), else where the end record says.
bool locateDirectory(ByteSource& src, const DirectoryEnd& end, uint64_t& start) {
    if (end.centralSize > end.position) return false;
    const uint64_t found = end.position - end.centralSize;
    if (end.entries == 0 || startsWithCentralSig(src, found)) {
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

bool parseEntries(const std::vector<uint8_t>& buf, uint64_t count, const CodePage& cp, std::vector<ZipEntry>& out) {
    if (count > buf.size() / kCentralSize) return false;
    RecordReader in(buf.data(), buf.size());
    out.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        const CentralHeader h = readCentralHeader(in);
        if (!in.ok() || h.signature != kCentralSig) return false;
        const uint8_t* name = in.bytes(h.nameLength);
        in.skip(size_t{h.extraLength} + h.commentLength);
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
        e.zip64 = e.compressedSize == kZip64Marker || e.size == kZip64Marker || e.localOffset == kZip64Marker;
        e.name = convertName(name, h.nameLength, convertsFromOem(cp, e.host, e.madeBy), cp.oemToAnsi);
        e.key = matchKey(e.name);
        out.push_back(std::move(e));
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
    FoundEnd found;
    if (!findEndRecord(src, found)) return Error::NotZip;
    DirectoryEnd end;
    if (Error err = readDirectoryEnd(src, found, end); err != Error::None) return err;
    uint64_t start = 0;
    if (!locateDirectory(src, end, start) || end.centralSize > SIZE_MAX) return Error::BadDirectory;
    std::vector<uint8_t> buf(static_cast<size_t>(end.centralSize));
    if (!src.read(start, buf.data(), buf.size())) return Error::BadDirectory;
    if (!parseEntries(buf, end.entries, codePage, dir.entries)) {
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
