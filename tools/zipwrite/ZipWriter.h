// Small, reproducible zip writer for test fixtures and the packaging tool.
// No Windows headers: builds natively and with MinGW.
//
// Typical use:
//   zipwrite::Archive a;
//   a.entries.push_back(zipwrite::file("docs/readme.txt", "hello"));      // deflated
//   a.entries.push_back(zipwrite::file("raw.bin", "abc", zipwrite::kStored));
//   a.entries.push_back(zipwrite::folder("docs/"));
//   zipwrite::save("x.zip", zipwrite::build(a));
//
// Spanned sets (first volume starts with the marker "PK\7\8"):
//   auto vols = zipwrite::buildSpanned(a, {/*volumeSize*/ 4096});
//   zipwrite::saveNumbered(vols, "out/_data.dat", true);   // _d001.dat ... + _data.dat
//   zipwrite::saveFloppies(vols, "out/disks", "_data.dat"); // disk001/.windows-label ...
//
// Every function throws zipwrite::Error on bad input (sizes beyond 32 bits, a record
// larger than a volume, more than 999 volumes, a file that cannot be written).
// A single archive of more than 65535 entries gets a Zip64 end record and locator
// before the end record, whose entry counts then read 0xFFFF (Archive::zip64 asks
// for them at any count); spanned sets stay within 65535 entries.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zipwrite {

using Bytes = std::vector<std::uint8_t>;

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;

// Host byte of "version made by".
constexpr std::uint8_t kHostDos = 0;
constexpr std::uint8_t kHostUnix = 3;
constexpr std::uint8_t kHostNtfs = 11;

// DOS time/date words as stored in headers.
struct DosTime {
    std::uint16_t time = 0;
    std::uint16_t date = (20 << 9) | (1 << 5) | 1;  // 2000-01-01 00:00:00
};
DosTime dosTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// Seconds since 1970 (UTC) to DOS time; clamped to 1980..2107.
DosTime dosTimeFromUnix(long long seconds);

struct Entry {
    std::string name;                  // stored as given: any bytes, "/" or "\" untouched
    Bytes data;                        // uncompressed content
    std::uint16_t method = kDeflated;  // 0 stored, 8 deflated (raw zlib), else `raw` is stored
    Bytes raw;                         // compressed bytes for methods other than 0, and for 8 when given
    int level = 9;                     // zlib level for method 8
    DosTime modified;
    std::uint8_t host = kHostDos;
    std::uint8_t madeBy = 20;                    // version made by, low byte (20 = 2.0)
    std::optional<std::uint16_t> versionNeeded;  // default: 20 for deflate/encrypted/folder, else 10
    std::uint16_t flags = 0;                     // extra general-purpose bits, ORed with bits 0 and 3 set below
    std::uint16_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;
    bool dataDescriptor = false;      // bit 3: sizes/CRC 0 in the local header, 16-byte record after data
    bool descriptorSignature = true;  // false: 12-byte descriptor without "PK\7\8"
    std::string password;             // non-empty: traditional PKWARE encryption (bit 0)
    Bytes localExtra, centralExtra;
    std::string comment;  // entry comment (central header)

    // Corrupt-fixture overrides. These apply to local header, descriptor and central header;
    // the local* ones to the local header only (and win over the others there).
    std::optional<std::uint32_t> crc, compressedSize, uncompressedSize;
    std::optional<std::uint32_t> localCrc, localCompressedSize, localUncompressedSize;
    std::optional<std::string> localName;  // name in the local header, if it should differ
};

// A file entry; data given as text bytes.
Entry file(std::string name, std::string_view data, std::uint16_t method = kDeflated);
// A folder entry: name gets a trailing "/" if missing, no data, stored, attribute 0x10.
Entry folder(std::string name);
// Bit 11 of the flags: names and comments in UTF-8.
constexpr std::uint16_t kFlagUtf8 = 0x0800;
// An Info-ZIP Unicode path extra field (0x7075) giving utf8 as the name of
// an entry whose stored name is storedName (its CRC is taken from it).
Bytes unicodePathExtra(const std::string& storedName, const std::string& utf8);

// End-record fields to force (for corrupt fixtures); unset fields are computed.
struct EndOverrides {
    std::optional<std::uint16_t> thisDisk, centralDisk, entriesThisDisk, totalEntries, commentLength;
    std::optional<std::uint32_t> centralSize, centralOffset;
};

// Zip64 end record and locator on request, and what the saturated end record
// after them leaves to them; the rest is for corrupt fixtures.
struct Zip64Options {
    bool saturateCounts = true;                          // false: the end record holds the real counts
    bool saturateSizes = false;                          // the end record's directory size and offset read 0xFFFFFFFF
    bool saturateDisks = false;                          // its disk numbers read 0xFFFF
    std::size_t extensible = 0;                          // bytes of extensible data in the Zip64 end record
    std::optional<std::uint32_t> thisDisk, centralDisk;  // of the Zip64 end record
    std::optional<std::uint64_t> totalEntries;           // both of its counts
    std::optional<std::uint64_t> recordOffset;           // where the locator says the record is
    std::uint32_t totalDisks = 1;                        // of the locator
};

struct Archive {
    std::vector<Entry> entries;
    std::string comment;                   // archive comment after the end record
    Bytes prefix;                          // bytes before the zip data (self-extractor stub)
    bool offsetsFromArchiveStart = false;  // true: offsets ignore the prefix (old-style stubs)
    Bytes trailing;                        // bytes after the end record and comment
    std::uint32_t padTo = 0;               // nonzero: append zeros up to a multiple of this size
    bool wrapCounts = false;               // no Zip64 records past 65535 entries: counts keep their low 16 bits
    std::optional<Zip64Options> zip64;     // Zip64 records whatever the count (single archives only)
    EndOverrides end;
};

// Where the records landed in the output (file offsets; for spanned sets, volume-relative).
struct Layout {
    struct Pos {
        std::uint32_t volume = 0;
        std::uint64_t offset = 0;
    };
    std::vector<Pos> localHeaders;    // per entry
    std::vector<Pos> centralHeaders;  // per entry
    Pos endRecord;
    std::optional<Pos> zip64EndRecord;  // written before the locator and the end record
};

Bytes build(const Archive& archive, Layout* layout = nullptr);

struct SpanOptions {
    std::uint64_t volumeSize = 1457664;  // a 1.44 MB floppy
    // true: a local header with its name, a whole central record (header, name, extra,
    // comment) and the end record with the comment never cross a volume end; they start on
    // the next volume instead. Entry data, local extra fields and descriptors may cross.
    // false: cut every volume at exactly volumeSize bytes (for broken-set fixtures).
    bool keepRecordsWhole = true;
    // true: the central directory and the end record start a fresh volume unless they fit
    // in the current one, so the whole directory lies on the last volume.
    bool centralOnLastVolume = false;
    // Entry indexes whose local header must start a new volume.
    std::vector<std::size_t> breakBefore;
    // true: the central directory always starts a fresh volume (keeps the last one small).
    bool centralOnFreshVolume = false;
};

// Volumes in order; the first starts with 0x08074B50. Local header offsets in the central
// directory and the end record's central offset are relative to their own volume.
// prefix, trailing and padTo of the archive are not used here.
std::vector<Bytes> buildSpanned(const Archive& archive, const SpanOptions& options, Layout* layout = nullptr);

// Name of volume n (1-based) of a numbered set: the last three characters before the
// extension replaced by n as three digits ("x/_data.dat", 2 -> "x/_d002.dat").
std::string volumeFileName(const std::string& path, unsigned n);

void save(const std::string& path, const Bytes& bytes);
// Writes volume i as volumeFileName(path, i + 1); with plainLast, the last one also as path.
void saveNumbered(const std::vector<Bytes>& volumes, const std::string& path, bool plainLast);
// Writes volume i as <dir>/diskNNN/<fileName> with a label file
// <dir>/diskNNN/.windows-label holding "PKBACK# NNN" (no line break).
void saveFloppies(const std::vector<Bytes>& volumes, const std::string& dir, const std::string& fileName);
std::string floppyFolder(const std::string& dir, unsigned n);  // <dir>/diskNNN

// CRC-32 as zip uses it.
std::uint32_t crc32(const Bytes& data);
// Raw deflate (no zlib header) of data.
Bytes deflateRaw(const Bytes& data, int level = 9);
// Traditional PKWARE encryption: the 12-byte header followed by the encrypted data.
// `checkByte` is the last header byte (high byte of CRC, or of the DOS time with bit 3).
Bytes encryptTraditional(const std::string& password, const Bytes& data, std::uint8_t checkByte, std::uint32_t seed);

}  // namespace zipwrite
