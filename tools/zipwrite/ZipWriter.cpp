/*
 * Turns an Archive into zip bytes, either in one buffer (build) or cut into volumes
 * (buildSpanned), and saves the result to files. Each entry first goes through prepare, which
 * compresses, encrypts and settles the header values; the local header, descriptor and central
 * record are then all made from that one Prepared. The central directory and end records come last
 * because they hold positions known only once the entries are laid out. Optional overrides replace
 * computed header fields as given, without changing the bytes they describe. Failures are thrown
 * as Error.
 */
#include "tools/zipwrite/ZipWriter.h"

#include <zlib.h>

#include "base/zip/ZipRecords.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>

namespace zipwrite {
namespace {

// The plain end record counts entries in 16 bits; more need the Zip64 end record.
constexpr std::uint64_t kMaxPlainEntries = 0xFFFF;

// Low byte first, as zip records require: 0x7075 is written as 75 70.
void put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(Bytes& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Appends a record's fixed part of `size` bytes, written by fields(writer).
template <class Fields>
void appendFields(Bytes& out, int size, Fields fields) {
    // The old size is kept as an index because resize may move the buffer. The writer points into
    // out, so fields must not append to it.
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(size));
    zipfmt::RecordWriter w(out.data() + at, static_cast<std::size_t>(size));
    fields(w);
}

void append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}
void append(Bytes& out, const std::string& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// Refuses a length that does not fit rather than cutting it: 65535 passes, 65536 throws.
std::uint16_t len16(std::size_t n, const char* what) {
    if (n > 0xFFFF) throw Error(std::string(what) + " longer than 65535 bytes");
    return static_cast<std::uint16_t>(n);
}

std::uint32_t len32(std::uint64_t n, const char* what) {
    if (n > 0xFFFFFFFFull) throw Error(std::string(what) + " beyond 4 GiB");
    return static_cast<std::uint32_t>(n);
}

std::uint32_t crcByte(std::uint32_t crc, std::uint8_t b) {
    // One table step of CRC-32 on the bare register, without the inversion before and after that a
    // whole checksum has. The key updates are defined on this form.
    return get_crc_table()[(crc ^ b) & 0xFF] ^ (crc >> 8);
}

// The three keys of traditional encryption.
struct Keys {
    // Fixed starting values of the format. The password bytes are mixed in before any data, so a
    // reader with the same password reaches the same state.
    std::uint32_t k0 = 0x12345678, k1 = 0x23456789, k2 = 0x34567890;
    explicit Keys(const std::string& password) {
        for (unsigned char c : password) update(c);
    }
    void update(std::uint8_t plain) {
        // The order matters: k1 takes the low byte of the new k0, and k2 takes the top byte of the
        // new k1. The arithmetic wraps at 32 bits on purpose.
        k0 = crcByte(k0, plain);
        k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
        k2 = crcByte(k2, static_cast<std::uint8_t>(k1 >> 24));
    }
    std::uint8_t stream() const {
        // Unsigned 32 bits: the product of two 16-bit values overflows int.
        const std::uint32_t t = (k2 | 2) & 0xFFFF;
        return static_cast<std::uint8_t>((t * (t ^ 1)) >> 8);
    }
    std::uint8_t encrypt(std::uint8_t plain) {
        // The stream byte is taken before the keys move on, and they move on with the plain byte,
        // not the encrypted one. A reader can follow because it recovers the plain byte first.
        std::uint8_t c = plain ^ stream();
        update(plain);
        return c;
    }
};

// An entry with its stored bytes and header values worked out.
struct Prepared {
    // Points into the Archive's entries, so the Archive must outlive every Prepared and its entry
    // list must not change meanwhile.
    const Entry* e = nullptr;
    Bytes stored;  // what follows the local header and extra (encrypted/compressed)
    std::uint16_t flags = 0;
    std::uint16_t versionNeeded = 20;
    std::uint32_t crc = 0, csize = 0, usize = 0;  // values written in the central header
};

// Picks the stored bytes: plain data for kStored, fresh deflate output for kDeflated with no raw
// bytes, and otherwise raw just as given. The CRC and uncompressed size are taken from data in all
// cases, so with raw the caller must supply the matching data too.
Prepared prepare(const Entry& e, std::uint32_t seed) {
    Prepared p;
    p.e = &e;
    const std::uint32_t realCrc = crc32(e.data);
    if (e.method == kStored)
        p.stored = e.data;
    else if (e.method == kDeflated && e.raw.empty())
        p.stored = deflateRaw(e.data, e.level);
    else
        p.stored = e.raw;
    p.flags = e.flags;
    if (e.dataDescriptor) p.flags |= zipfmt::kFlagDescriptor;
    if (!e.password.empty()) {
        p.flags |= zipfmt::kFlagEncrypted;
        // The reader compares this byte to detect a wrong password. With a descriptor the CRC is
        // not in the local header, so the high byte of the time is used: 12:00 is 0x6000 and gives
        // 0x60. Otherwise it is the top byte of the CRC: 0xCBF43926 gives 0xCB.
        std::uint8_t check = e.dataDescriptor ? static_cast<std::uint8_t>(e.modified.time >> 8)
                                              : static_cast<std::uint8_t>(realCrc >> 24);
        // Encryption comes after compression and adds 12 bytes, which the compressed size below
        // must include: 5 stored bytes become 17.
        p.stored = encryptTraditional(e.password, p.stored, check, seed);
    }
    const bool isFolder = !e.name.empty() && (e.name.back() == '/' || e.name.back() == '\\');
    const bool needs20 = e.method == kDeflated || !e.password.empty() || isFolder;
    // Version 2.0 is needed for deflate, encryption and folders; a plain stored file needs only
    // 1.0.
    p.versionNeeded = e.versionNeeded.value_or(needs20 ? 20 : 10);
    p.crc = e.crc.value_or(realCrc);
    // The argument of value_or is worked out even when an override is set, so data beyond 4 GiB
    // throws either way.
    p.csize = e.compressedSize.value_or(len32(p.stored.size(), "entry data"));
    p.usize = e.uncompressedSize.value_or(len32(e.data.size(), "entry data"));
    return p;
}

// Gives the fixed part and the name only. The caller must append localExtra straight after, since
// extraLength already counts it.
Bytes localHeader(const Prepared& p) {
    const Entry& e = *p.e;
    const bool dd = e.dataDescriptor;
    const std::string& name = e.localName ? *e.localName : e.name;
    zipfmt::LocalHeader h;
    h.signature = zipfmt::kLocalSig;
    h.versionNeeded = p.versionNeeded;
    h.flags = p.flags;
    h.method = e.method;
    h.time = e.modified.time;
    h.date = e.modified.date;
    // With a descriptor the CRC and both sizes are zero here and follow the data instead, unless a
    // local override is set.
    h.crc = e.localCrc.value_or(dd ? 0 : p.crc);
    h.compressedSize = e.localCompressedSize.value_or(dd ? 0 : p.csize);
    h.size = e.localUncompressedSize.value_or(dd ? 0 : p.usize);
    h.nameLength = len16(name.size(), "entry name");
    h.extraLength = len16(e.localExtra.size(), "local extra field");
    Bytes out;
    appendFields(out, zipfmt::kLocalSize, [&](zipfmt::RecordWriter& w) { zipfmt::localHeaderFields(w, h); });
    append(out, name);
    return out;
}

// Empty without a data descriptor, so callers can append it for every entry. Otherwise it is 12
// bytes, or 16 with the signature.
Bytes descriptor(const Prepared& p) {
    Bytes out;
    if (!p.e->dataDescriptor) return out;
    if (p.e->descriptorSignature) put32(out, zipfmt::kDescriptorSig);
    put32(out, p.crc);
    put32(out, p.csize);
    put32(out, p.usize);
    return out;
}

// `disk` and `offset` say where the entry's local header starts, so all local headers must be
// placed before this is called.
Bytes centralRecord(const Prepared& p, std::uint32_t disk, std::uint32_t offset) {
    const Entry& e = *p.e;
    zipfmt::CentralHeader h;
    h.signature = zipfmt::kCentralSig;
    h.madeBy = e.madeBy;
    h.host = e.host;
    h.versionNeeded = p.versionNeeded;
    h.flags = p.flags;
    h.method = e.method;
    h.time = e.modified.time;
    h.date = e.modified.date;
    h.crc = p.crc;
    h.compressedSize = p.csize;
    h.size = p.usize;
    h.nameLength = len16(e.name.size(), "entry name");
    h.extraLength = len16(e.centralExtra.size(), "central extra field");
    h.commentLength = len16(e.comment.size(), "entry comment");
    h.diskStart = len16(disk, "disk number");
    h.internalAttributes = e.internalAttributes;
    h.externalAttributes = e.externalAttributes;
    h.localOffset = offset;
    Bytes out;
    appendFields(out, zipfmt::kCentralSize, [&](zipfmt::RecordWriter& w) { zipfmt::centralHeaderFields(w, h); });
    // Name, extra field, comment: the reader splits them by the three lengths above, so this order
    // is fixed.
    append(out, e.name);
    append(out, e.centralExtra);
    append(out, e.comment);
    return out;
}

// What the end records report about the directory. Sizes and offsets are 64 bits wide here and are
// checked for 32 bits only when the plain end record is filled.
struct EndValues {
    std::uint32_t thisDisk = 0, centralDisk = 0, entriesThisDisk = 0, totalEntries = 0;
    std::uint64_t centralSize = 0, centralOffset = 0;
};

bool needsZip64(const Archive& a, const EndValues& v) {
    // An archive of 70000 entries gets Zip64 records by itself, unless wrapCounts asks for wrapped
    // counts; setting zip64 forces them at any size.
    return a.zip64 || (v.totalEntries > kMaxPlainEntries && !a.wrapCounts);
}

// Counts beyond 16 bits read 0xFFFF: the reader takes them from the Zip64 end
// record. Wrapped ones keep their low 16 bits.
std::uint16_t count16(std::uint32_t n, bool zip64, bool wrap) {
    // 70000 wraps to 70000 - 65536 = 4464.
    if (wrap) return static_cast<std::uint16_t>(n);
    return zip64 ? static_cast<std::uint16_t>(std::min<std::uint64_t>(n, kMaxPlainEntries)) : len16(n, "entry count");
}

Bytes endRecord(const Archive& a, const EndValues& v) {
    const EndOverrides& o = a.end;
    const bool zip64 = needsZip64(a, v);
    // An archive that needs Zip64 only for its entry count has no options of its own and gets the
    // defaults.
    const Zip64Options z = a.zip64.value_or(Zip64Options{});
    const bool saturateCounts = zip64 && z.saturateCounts;
    zipfmt::EndRecord r;
    r.signature = zipfmt::kEndSig;
    // For each field an explicit override wins, then the marker that sends the reader to the Zip64
    // record, then the real value.
    r.thisDisk = o.thisDisk.value_or(z.saturateDisks ? zipfmt::kZip64Marker16 : len16(v.thisDisk, "disk number"));
    r.centralDisk =
        o.centralDisk.value_or(z.saturateDisks ? zipfmt::kZip64Marker16 : len16(v.centralDisk, "disk number"));
    r.entriesThisDisk = o.entriesThisDisk.value_or(saturateCounts ? zipfmt::kZip64Marker16
                                                                  : count16(v.entriesThisDisk, zip64, a.wrapCounts));
    r.totalEntries =
        o.totalEntries.value_or(saturateCounts ? zipfmt::kZip64Marker16 : count16(v.totalEntries, zip64, a.wrapCounts));
    r.centralSize =
        o.centralSize.value_or(z.saturateSizes ? zipfmt::kZip64Marker : len32(v.centralSize, "central directory"));
    r.centralOffset = o.centralOffset.value_or(z.saturateSizes ? zipfmt::kZip64Marker
                                                               : len32(v.centralOffset, "central directory offset"));
    // An override changes only this field; the whole comment is still appended below.
    r.commentLength = o.commentLength.value_or(len16(a.comment.size(), "archive comment"));
    Bytes out;
    appendFields(out, zipfmt::kEndSize, [&](zipfmt::RecordWriter& w) { zipfmt::endRecordFields(w, r); });
    append(out, a.comment);
    return out;
}

// Zip64 end of central directory record (version 4.5) with its extensible
// data, single volume.
Bytes zip64EndRecord(const Archive& a, const EndValues& v) {
    const Zip64Options z = a.zip64.value_or(Zip64Options{});
    zipfmt::Zip64EndRecord r;
    r.signature = zipfmt::kZip64EndSig;
    // The record size leaves out the signature and the size field itself but counts the extensible
    // data: 56 - 12 = 44 bytes for a standard record without any.
    r.recordSize = zipfmt::kZip64EndSize - zipfmt::kZip64EndHeadSize + z.extensible;
    r.madeBy = 45;
    r.versionNeeded = 45;
    r.thisDisk = z.thisDisk.value_or(v.thisDisk);
    r.centralDisk = z.centralDisk.value_or(v.centralDisk);
    // One override sets both counts, so they stay equal when it is used.
    r.entriesThisDisk = z.totalEntries.value_or(v.entriesThisDisk);
    r.totalEntries = z.totalEntries.value_or(v.totalEntries);
    r.centralSize = v.centralSize;
    r.centralOffset = v.centralOffset;
    Bytes out;
    appendFields(out, zipfmt::kZip64EndSize, [&](zipfmt::RecordWriter& w) { zipfmt::zip64EndFields(w, r); });
    out.insert(out.end(), z.extensible, 'x');
    return out;
}

Bytes zip64Locator(const Archive& a, std::uint64_t zip64EndOffset) {
    const Zip64Options z = a.zip64.value_or(Zip64Options{});
    zipfmt::Zip64Locator l;
    l.signature = zipfmt::kZip64LocatorSig;
    l.endDisk = 0;  // the disk holding the Zip64 end record
    // The locator gives the start of the Zip64 end record, which the caller must have noted before
    // appending it.
    l.endOffset = z.recordOffset.value_or(zip64EndOffset);
    l.totalDisks = z.totalDisks;
    Bytes out;
    appendFields(out, zipfmt::kZip64LocatorSize, [&](zipfmt::RecordWriter& w) { zipfmt::zip64LocatorFields(w, l); });
    return out;
}

std::vector<Prepared> prepareAll(const Archive& a) {
    std::vector<Prepared> all;
    all.reserve(a.entries.size());
    // Each entry gets its own seed from its index, so entries with the same password start with
    // different header bytes while the same archive still builds identically.
    for (std::size_t i = 0; i < a.entries.size(); ++i)
        all.push_back(prepare(a.entries[i], static_cast<std::uint32_t>(i) * 2654435761u + 12345));
    return all;
}

// Lays pieces into volumes of a maximum size.
class Volumes {
public:
    Volumes(std::uint64_t size, bool keepWhole) : size_(size), keepWhole_(keepWhole) {
        if (size_ < 64) throw Error("volume size below 64 bytes");
        // There is at least one volume from here on, so vols_.back() is valid in every method.
        vols_.emplace_back();
    }

    // Position where the next byte will land.
    Layout::Pos next() {
        // A full volume is left first; otherwise the position would name its end, where no byte
        // can land.
        if (room() == 0) newVolume();
        return {static_cast<std::uint32_t>(vols_.size() - 1), vols_.back().size()};
    }

    // A record that must lie on one volume (when records are kept whole).
    Layout::Pos putWhole(const Bytes& b) {
        // With 100-byte volumes and 30 bytes left, a 46-byte record moves to offset 0 of a new
        // volume and the 30 bytes stay unused. Without keepWhole_ it is split like any other data.
        if (keepWhole_) {
            if (b.size() > size_) throw Error("a header record is larger than a volume");
            if (b.size() > room()) newVolume();
        }
        // The position has to be taken before the bytes are written.
        Layout::Pos at = next();
        putFlowing(b);
        return at;
    }

    void putFlowing(const Bytes& b) {
        std::size_t done = 0;
        while (done < b.size()) {
            if (room() == 0) newVolume();
            // Takes what fits and carries on in the next volume: with 30 bytes left of 100, 150
            // bytes are laid as 30, 100 and 20.
            std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(room(), b.size() - done));
            vols_.back().insert(vols_.back().end(), b.begin() + done, b.begin() + done + n);
            done += n;
        }
    }

    void startFreshUnlessFits(std::uint64_t n) {
        // An empty volume is kept even when n is too large for it, since a new one would offer no
        // more room.
        if (n > room() && !vols_.back().empty()) newVolume();
    }

    void newVolume() {
        // Volume names and labels have three digits, so 999 is the last number they can show.
        if (vols_.size() >= 999) throw Error("more than 999 volumes");
        vols_.emplace_back();
    }

    // Cannot go below zero, because putFlowing never adds more than the room left.
    std::uint64_t room() const { return size_ - vols_.back().size(); }
    std::vector<Bytes>& all() { return vols_; }

private:
    std::uint64_t size_;
    bool keepWhole_;
    std::vector<Bytes> vols_;
};

std::string threeDigits(unsigned n) {
    if (n < 1 || n > 999) throw Error("volume number outside 1..999");
    char buf[4];
    std::snprintf(buf, sizeof buf, "%03u", n);
    return buf;
}

}  // namespace

// Packs the fields without checking them, so the year must lie in 1980..2107. 2024-05-17 gives (44
// << 9) | (5 << 5) | 17 = 0x58B1. Seconds are kept in steps of two: 13:45:31 gives 0x6DAF, which
// reads back as 13:45:30.
DosTime dosTime(int year, int month, int day, int hour, int minute, int second) {
    DosTime t;
    t.date = static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
    t.time = static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
    return t;
}

DosTime dosTimeFromUnix(long long seconds) {
    constexpr long long kMin = 315532800;   // 1980-01-01
    constexpr long long kMax = 4354819198;  // 2107-12-31 23:59:58
    // Times outside the range DOS dates can hold move to its nearest end, so 0 becomes 1980-01-01
    // 00:00:00.
    std::time_t s = static_cast<std::time_t>(std::clamp(seconds, kMin, kMax));
    std::tm tm{};
#ifdef _WIN32
    gmtime_s(&tm, &s);
#else
    // UTC rather than local time, so the result does not depend on the machine's time zone.
    gmtime_r(&s, &tm);
#endif
    return dosTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// Only copies the data; compression waits until prepare, so the other fields can still be set on
// the returned entry.
Entry file(std::string name, std::string_view data, std::uint16_t method) {
    Entry e;
    e.name = std::move(name);
    e.data.assign(data.begin(), data.end());
    e.method = method;
    return e;
}

Entry folder(std::string name) {
    Entry e;
    // The closing slash is what marks a folder in a zip, and prepare looks for it too: "docs"
    // becomes "docs/".
    if (name.empty() || name.back() != '/') name += '/';
    e.name = std::move(name);
    e.method = kStored;
    // The MS-DOS directory attribute.
    e.externalAttributes = 0x10;
    return e;
}

Bytes unicodePathExtra(const std::string& storedName, const std::string& utf8) {
    Bytes out;
    put16(out, 0x7075);
    // The 5 counts the version byte and the four CRC bytes. A two-byte UTF-8 name gives size 7 and
    // a field of 11 bytes with its header.
    put16(out, len16(5 + utf8.size(), "Unicode path field"));
    out.push_back(1);  // version
    // Taken over the name as stored in the header, so a reader can tell when that name was changed
    // and this field no longer belongs to it.
    put32(out, crc32(Bytes(storedName.begin(), storedName.end())));
    append(out, utf8);
    return out;
}

std::uint32_t crc32(const Bytes& data) {
    return static_cast<std::uint32_t>(crc32_z(0, data.data(), data.size()));
}

Bytes deflateRaw(const Bytes& data, int level) {
    z_stream z{};
    // Negative window bits give bare deflate data without the zlib header and checksum, as zip
    // entries hold it.
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Error("zlib deflateInit2 failed");
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete.
    Bytes out(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    // Frees zlib's state before the result is tested, so the throw below does not leak it.
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw Error("zlib deflate failed");
    return out;
}

// Puts a 12-byte header before the data: 11 filler bytes and the check byte. All of them pass
// through the same keys, so the data decrypts only after the header has been read.
Bytes encryptTraditional(const std::string& password, const Bytes& data, std::uint8_t checkByte, std::uint32_t seed) {
    Keys keys(password);
    Bytes out;
    out.reserve(12 + data.size());
    // Header bytes only need to look random; a fixed sequence keeps archives reproducible.
    std::uint32_t r = seed ? seed : 1;
    for (int i = 0; i < 11; ++i) {
        r = r * 1103515245u + 12345u;
        out.push_back(keys.encrypt(static_cast<std::uint8_t>(r >> 16)));
    }
    out.push_back(keys.encrypt(checkByte));
    for (std::uint8_t b : data) out.push_back(keys.encrypt(b));
    return out;
}

// Lays out prefix, entries, central directory, end records and trailing bytes in one buffer.
// Positions in Layout count from the start of that buffer, prefix included.
Bytes build(const Archive& a, Layout* layout) {
    const std::vector<Prepared> prepared = prepareAll(a);
    Bytes out = a.prefix;
    // With a 100-byte prefix the first local header lies at 100 in the buffer; the records say 0
    // when offsets count from the archive start, and 100 otherwise.
    const std::uint64_t base = a.offsetsFromArchiveStart ? a.prefix.size() : 0;
    Layout lay;
    for (const Prepared& p : prepared) {
        lay.localHeaders.push_back({0, out.size()});
        append(out, localHeader(p));
        append(out, p.e->localExtra);
        append(out, p.stored);
        append(out, descriptor(p));
    }
    EndValues v;
    v.centralOffset = out.size() - base;
    for (std::size_t i = 0; i < prepared.size(); ++i) {
        lay.centralHeaders.push_back({0, out.size()});
        append(out, centralRecord(prepared[i], 0, len32(lay.localHeaders[i].offset - base, "local header offset")));
    }
    // Worked out before the Zip64 records are appended, as they are not part of the directory.
    v.centralSize = out.size() - base - v.centralOffset;
    v.entriesThisDisk = v.totalEntries = static_cast<std::uint32_t>(prepared.size());
    if (needsZip64(a, v)) {
        lay.zip64EndRecord = Layout::Pos{0, out.size()};
        append(out, zip64EndRecord(a, v));
        // The Zip64 record and its locator must come directly before the plain end record, where
        // readers look for the locator.
        append(out, zip64Locator(a, lay.zip64EndRecord->offset - base));
    }
    lay.endRecord = {0, out.size()};
    append(out, endRecord(a, v));
    append(out, a.trailing);
    // Rounds up to a multiple of padTo with zeros: 1000 bytes with padTo 512 become 1024, and 1024
    // stay 1024.
    if (a.padTo) out.resize((out.size() + a.padTo - 1) / a.padTo * a.padTo, 0);
    if (layout) *layout = lay;
    return out;
}

// Works in the same order as build, but a position is a volume and an offset within it. Volumes
// are numbered from 0 here and from 1 in file names.
std::vector<Bytes> buildSpanned(const Archive& a, const SpanOptions& o, Layout* layout) {
    if (a.entries.size() > kMaxPlainEntries) throw Error("a spanned set holds at most 65535 entries");
    if (a.zip64) throw Error("a spanned set has no Zip64 records");
    const std::vector<Prepared> prepared = prepareAll(a);
    Volumes vols(o.volumeSize, o.keepRecordsWhole);
    Layout lay;
    Bytes marker;
    put32(marker, zipfmt::kSpanSig);
    // The spanning signature takes the first four bytes of the first volume, so the first local
    // header starts at offset 4 unless a break moves it.
    vols.putWhole(marker);
    for (std::size_t i = 0; i < prepared.size(); ++i) {
        const Prepared& p = prepared[i];
        // ~0ull is more than any room left, so this starts a new volume unless the current one is
        // still empty.
        if (std::count(o.breakBefore.begin(), o.breakBefore.end(), i)) vols.startFreshUnlessFits(~0ull);
        // Only the header with its name is kept on one volume; the extra field, data and
        // descriptor may run across the boundary.
        lay.localHeaders.push_back(vols.putWhole(localHeader(p)));
        vols.putFlowing(p.e->localExtra);
        vols.putFlowing(p.stored);
        vols.putFlowing(descriptor(p));
    }
    // Made before any is placed, because centralOnLastVolume needs their total size to choose
    // where the directory begins.
    std::vector<Bytes> records;
    std::uint64_t centralSize = 0;
    for (std::size_t i = 0; i < prepared.size(); ++i) {
        const Layout::Pos& at = lay.localHeaders[i];
        records.push_back(centralRecord(prepared[i], at.volume, len32(at.offset, "local header offset")));
        centralSize += records.back().size();
    }
    // Only the length matters here. It depends on the archive comment and not on the values, so
    // zeros will do.
    const Bytes endProbe = endRecord(a, EndValues{});
    if (o.centralOnFreshVolume)
        vols.startFreshUnlessFits(~0ull);
    else if (o.centralOnLastVolume)
        vols.startFreshUnlessFits(centralSize + endProbe.size());
    EndValues v;
    v.totalEntries = static_cast<std::uint32_t>(prepared.size());
    v.centralSize = centralSize;
    for (std::size_t i = 0; i < records.size(); ++i) {
        lay.centralHeaders.push_back(vols.putWhole(records[i]));
        if (i == 0) {
            // The directory may itself cross volumes; the end record points to where its first
            // record landed.
            v.centralDisk = lay.centralHeaders[0].volume;
            v.centralOffset = lay.centralHeaders[0].offset;
        }
    }
    // Moves on before the position is taken, so the end record is not split and thisDisk names the
    // volume that holds it.
    if (o.keepRecordsWhole && endProbe.size() > vols.room()) vols.newVolume();
    lay.endRecord = vols.next();
    // With no entries there is no first record, so the empty directory is said to start at the end
    // record.
    if (records.empty()) {
        v.centralDisk = lay.endRecord.volume;
        v.centralOffset = lay.endRecord.offset;
    }
    v.thisDisk = lay.endRecord.volume;
    // Counts just the directory records that start on the last volume: with five records, two of
    // them there, this is 2 and totalEntries is 5.
    for (const Layout::Pos& c : lay.centralHeaders) v.entriesThisDisk += c.volume == v.thisDisk;
    vols.putFlowing(endRecord(a, v));
    if (layout) *layout = lay;
    return std::move(vols.all());
}

// Replaces the last three characters before the extension with the number: "backup.zip" with n = 2
// becomes "bac002.zip".
std::string volumeFileName(const std::string& path, unsigned n) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    // A dot in a folder name is no extension: "a.b/data" with n = 3 becomes "a.b/d003".
    if (dot == std::string::npos || dot < nameStart) dot = path.size();
    if (dot - nameStart < 3) throw Error("volume name needs three characters before the extension: " + path);
    return path.substr(0, dot - 3) + threeDigits(n) + path.substr(dot);
}

void save(const std::string& path, const Bytes& bytes) {
    std::ofstream f(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test, so an error that shows only when the last bytes are flushed is
    // reported too.
    f.close();
    if (!f) throw Error("cannot write " + path);
}

void saveNumbered(const std::vector<Bytes>& volumes, const std::string& path, bool plainLast) {
    for (std::size_t i = 0; i < volumes.size(); ++i)
        save(volumeFileName(path, static_cast<unsigned>(i + 1)), volumes[i]);
    // The last volume is also saved under the plain name, in addition to its numbered file.
    if (plainLast && !volumes.empty()) save(path, volumes.back());
}

std::string floppyFolder(const std::string& dir, unsigned n) {
    return dir + "/disk" + threeDigits(n);
}

// Gives each volume a numbered folder under the same file name, with the disk label beside it in a
// file of its own: the first reads "PKBACK# 001". Folders that already exist are used as they are.
void saveFloppies(const std::vector<Bytes>& volumes, const std::string& dir, const std::string& fileName) {
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        const unsigned n = static_cast<unsigned>(i + 1);
        const std::string folderPath = floppyFolder(dir, n);
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(folderPath), ec);
        if (ec) throw Error("cannot create " + folderPath + ": " + ec.message());
        const std::string label = "PKBACK# " + threeDigits(n);
        save(folderPath + "/.windows-label", Bytes(label.begin(), label.end()));
        save(folderPath + "/" + fileName, volumes[i]);
    }
}

}  // namespace zipwrite
