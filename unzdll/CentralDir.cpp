/*
 * Finds the end record in the tail of an archive, settles where the central directory starts, and
 * turns its records into entries with an index sorted by matching key. readCentralDir runs these
 * steps in order, since each needs what the one before it found. The gap between the real and the
 * recorded start is kept as a shift, which the entry decoder adds to local header offsets. Name
 * lookups use the same key function as the index, so ASCII case and slash direction make no
 * difference.
 */
#include "CentralDir.h"
#include <algorithm>
#include "ZipFormat.h"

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
    // The test happens before the decrement, so the unsigned index can reach 0 without wrapping. A
    // source of exactly kEndSize bytes gets one pass, with p = 0.
    for (size_t p = tail - kEndSize + 1; p-- > 0;) {
        if (!startsWithSignature(buf.data() + p, tail - p, kEndSig)) continue;
        RecordReader in(buf.data() + p, tail - p);
        end.record = readEndRecord(in);
        end.position = size - tail + p;
        return in.ok();
    }
    return false;
}

// Mode 2 forces conversion and any other nonzero mode turns it off. Mode 0 decides by the record's
// origin: host 11 with madeBy 50 is converted, host 11 with madeBy 20 keeps its bytes.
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
bool locateDirectory(ByteSource& src, const FoundEnd& end, uint64_t& start) {
    const EndRecord& r = end.record;
    // Keeps the unsigned subtraction below from wrapping, and bounds the buffer that
    // readCentralDir later allocates by the size of the source.
    if (r.centralSize > end.position) return false;
    const uint64_t found = end.position - r.centralSize;
    // An empty directory has no header whose signature could confirm the position, so it is
    // accepted as computed.
    if (r.totalEntries == 0 || startsWithCentralSig(src, found)) {
        start = found;
        return true;
    }
    // Reached when something lies between the directory and the end record. The sum is made in 64
    // bits, so two large 32-bit fields cannot wrap past the check.
    if (r.centralOffset + uint64_t{r.centralSize} <= end.position &&
        startsWithCentralSig(src, r.centralOffset)) {
        start = r.centralOffset;
        return true;
    }
    return false;
}

bool parseEntries(const std::vector<uint8_t>& buf, unsigned count, const CodePage& cp,
                  std::vector<ZipEntry>& out) {
    RecordReader in(buf.data(), buf.size());
    out.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        const CentralHeader h = readCentralHeader(in);
        if (!in.ok() || h.signature != kCentralSig) return false;
        // The pointer may be used only after the second ok() test, which rejects a name, extra
        // field or comment that runs past the buffer.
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
        // The marker in any of the three fields means its value is elsewhere. The entry is still
        // listed; checkSupported refuses it when it is to be decoded.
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
        if (c == '\\') c = '/';
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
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
    FoundEnd end;
    if (!findEndRecord(src, end)) return Error::NotZip;
    const EndRecord& r = end.record;
    if (r.thisDisk != 0 || r.centralDisk != 0) return Error::Spanned;
    if (r.centralSize == kZip64Marker || r.centralOffset == kZip64Marker)
        return Error::Zip64;
    uint64_t start = 0;
    if (!locateDirectory(src, end, start)) return Error::BadDirectory;
    std::vector<uint8_t> buf(r.centralSize);
    if (!src.read(start, buf.data(), buf.size())) return Error::BadDirectory;
    if (!parseEntries(buf, r.totalEntries, codePage, dir.entries)) {
        // Drops the entries parsed before the failure, so the caller gets an empty directory
        // rather than half of one.
        dir = CentralDir();
        return Error::BadDirectory;
    }
    // With 100 bytes in front of the archive, a directory recorded at 900 is found at 1000, and
    // the shift is 100.
    dir.shift = static_cast<int64_t>(start) - static_cast<int64_t>(r.centralOffset);
    dir.byKey.resize(dir.entries.size());
    for (uint32_t i = 0; i < dir.byKey.size(); ++i) dir.byKey[i] = i;
    // Stability keeps entries with equal keys in directory order, which find promises its callers.
    std::stable_sort(dir.byKey.begin(), dir.byKey.end(),
                     [&](uint32_t a, uint32_t b) { return dir.entries[a].key < dir.entries[b].key; });
    return Error::None;
}

}  // namespace unz
