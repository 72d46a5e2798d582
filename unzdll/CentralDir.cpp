#include "CentralDir.h"
#include <algorithm>

namespace unz {
namespace {

constexpr uint32_t kEndSig = 0x06054B50;
constexpr uint32_t kCentralSig = 0x02014B50;
constexpr size_t kEndSize = 22;
constexpr size_t kCentralSize = 46;
constexpr size_t kMaxEndSearch = kEndSize + 0xFFFF;

struct EndRecord {
    uint64_t position = 0;
    uint16_t thisDisk = 0, centralDisk = 0, totalEntries = 0;
    uint32_t centralSize = 0, centralOffset = 0;
};

// The last end signature in the final 64 KiB + 22 bytes wins.
bool findEndRecord(ByteSource& src, EndRecord& end) {
    const uint64_t size = src.size();
    if (size < kEndSize) return false;
    const size_t tail = static_cast<size_t>(std::min<uint64_t>(size, kMaxEndSearch));
    std::vector<uint8_t> buf(tail);
    if (!src.read(size - tail, buf.data(), tail)) return false;
    for (size_t p = tail - kEndSize + 1; p-- > 0;) {
        const uint8_t* r = buf.data() + p;
        if (le32(r) != kEndSig) continue;
        end.position = size - tail + p;
        end.thisDisk = le16(r + 4);
        end.centralDisk = le16(r + 6);
        end.totalEntries = le16(r + 10);
        end.centralSize = le32(r + 12);
        end.centralOffset = le32(r + 16);
        return true;
    }
    return false;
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
    uint8_t sig[4];
    return src.holds(pos, 4) && src.read(pos, sig, 4) && le32(sig) == kCentralSig;
}

// Where the directory starts: right before the end record (tolerating bytes in
// front of the archive), else where the end record says.
bool locateDirectory(ByteSource& src, const EndRecord& end, uint64_t& start) {
    if (end.centralSize > end.position) return false;
    const uint64_t found = end.position - end.centralSize;
    if (end.totalEntries == 0 || startsWithCentralSig(src, found)) {
        start = found;
        return true;
    }
    if (end.centralOffset + uint64_t{end.centralSize} <= end.position &&
        startsWithCentralSig(src, end.centralOffset)) {
        start = end.centralOffset;
        return true;
    }
    return false;
}

bool parseEntries(const std::vector<uint8_t>& buf, unsigned count, const CodePage& cp,
                  std::vector<ZipEntry>& out) {
    size_t pos = 0;
    out.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        if (buf.size() - pos < kCentralSize) return false;
        const uint8_t* h = buf.data() + pos;
        if (le32(h) != kCentralSig) return false;
        const size_t nameLen = le16(h + 28), extraLen = le16(h + 30), commentLen = le16(h + 32);
        const size_t total = kCentralSize + nameLen + extraLen + commentLen;
        if (buf.size() - pos < total) return false;
        ZipEntry e;
        e.madeBy = h[4];
        e.host = h[5];
        e.flags = le16(h + 8);
        e.method = le16(h + 10);
        e.time = le16(h + 12);
        e.date = le16(h + 14);
        e.crc = le32(h + 16);
        e.compressedSize = le32(h + 20);
        e.size = le32(h + 24);
        e.localOffset = le32(h + 42);
        e.zip64 = e.compressedSize == 0xFFFFFFFF || e.size == 0xFFFFFFFF || e.localOffset == 0xFFFFFFFF;
        e.name = convertName(h + kCentralSize, nameLen, convertsFromOem(cp, e.host, e.madeBy), cp.oemToAnsi);
        e.key = matchKey(e.name);
        out.push_back(std::move(e));
        pos += total;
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
    EndRecord end;
    if (!findEndRecord(src, end)) return Error::NotZip;
    if (end.thisDisk != 0 || end.centralDisk != 0) return Error::Spanned;
    if (end.centralSize == 0xFFFFFFFF || end.centralOffset == 0xFFFFFFFF)
        return Error::Zip64;
    uint64_t start = 0;
    if (!locateDirectory(src, end, start)) return Error::BadDirectory;
    std::vector<uint8_t> buf(end.centralSize);
    if (!src.read(start, buf.data(), buf.size())) return Error::BadDirectory;
    if (!parseEntries(buf, end.totalEntries, codePage, dir.entries)) {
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
