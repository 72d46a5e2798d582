/*
 * Finds and checks the files carried behind a PE image, working on byte buffers the caller has
 * already read. Control runs in a fixed order: readImage bounds the area behind the image,
 * readTrailer works back from the end of that area to a Layout, and DirectoryReader turns the
 * Layout into entries with file offsets. Later steps rely on the bounds proved by earlier ones, so
 * none can be skipped. Results reach the out pointers only on success; otherwise a Damage value
 * says what failed.
 */
#include "setup/onefile/Payload.h"

namespace onefile {
namespace {

// Four bits at a time: a table of 64 bytes instead of a kilobyte in every download.
constexpr std::uint32_t kCrcNibble[16] = {0x00000000, 0x1DB71064, 0x3B6E20C8, 0x26D930AC, 0x76DC4190, 0x6B6B51F4,
                                          0x4DB26158, 0x5005713C, 0xEDB88320, 0xF00F9344, 0xD6D6A3E8, 0xCB61B38C,
                                          0x9B64C2B0, 0x86D3D2D4, 0xA00AE278, 0xBDBDF21C};

std::uint16_t get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The casts come before the shifts because a byte of 0x80 or more shifted by 24 would not fit a
// signed int.
std::uint32_t get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Subtracts rather than adds so that nothing wraps: offset 0xFFFFFFF0 plus size 0x20 would come
// out as 0x10 and seem to fit. An empty range exactly at the limit fits.
bool fits(std::uint32_t offset, std::uint32_t size, std::uint32_t limit) {
    return offset <= limit && size <= limit - offset;
}

// Folds ASCII letters of a only, so upper must already be in capitals and terminated. Both must
// end together: neither "CO" nor "CONX" equals "CON".
bool sameText(const char* a, std::size_t size, const char* upper) {
    std::size_t i = 0;
    for (; i < size && upper[i]; ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[i]) return false;
    }
    return i == size && !upper[i];
}

// CON, NUL, COM1 ... open devices whatever the extension. One string, not a
// table of pointers: nothing to relocate in the one-file program.
bool isDeviceName(const char* part, std::size_t size) {
    // Only what precedes the first dot counts, so "nul.tar.gz" is refused just like "NUL".
    std::size_t stem = 0;
    while (stem < size && part[stem] != '.') ++stem;
    static const char kDevices[] = "CON\0PRN\0AUX\0NUL\0CLOCK$\0CONIN$\0CONOUT$\0";
    for (const char* d = kDevices; *d;) {
        if (sameText(part, stem, d)) return true;
        // Steps past the terminator to the next name. After the last name d stands on the
        // literal's own closing zero, an empty string, which ends the outer loop.
        while (*d++) {}
    }
    // Exactly four characters, so COM1 to COM9 are devices while COM10 is an ordinary name.
    if (stem == 4 && part[3] >= '1' && part[3] <= '9') return sameText(part, 3, "COM") || sameText(part, 3, "LPT");
    return false;
}

bool validPart(const char* part, std::size_t size) {
    // The size test must come first, since part[size - 1] needs a character. The trailing dot rule
    // also refuses "." and "..".
    if (size == 0 || part[size - 1] == '.' || part[size - 1] == ' ') return false;
    for (std::size_t i = 0; i < size; ++i) {
        // Unsigned, so that ANSI letters from 0x80 up do not turn negative and count as control
        // characters.
        const unsigned char c = static_cast<unsigned char>(part[i]);
        if (c < 0x20 || c == 0x7F) return false;
        for (const char* bad = "\\:*?\"<>|"; *bad; ++bad)
            if (c == static_cast<unsigned char>(*bad)) return false;
    }
    return !isDeviceName(part, size);
}

}  // namespace

std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t size) {
    const std::uint8_t* p = static_cast<const std::uint8_t*>(data);
    // Inverting on entry and again on return lets calls be chained: the result for one block,
    // passed in with the next, gives the CRC of both together. With size 0 the value comes back
    // unchanged.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= p[i];
        crc = kCrcNibble[crc & 0xF] ^ (crc >> 4);
        crc = kCrcNibble[crc & 0xF] ^ (crc >> 4);
    }
    return ~crc;
}

const char* damageText(Damage d) {
    switch (d) {
    case Damage::None: break;
    case Damage::NotProgram: return "broken program headers";
    case Damage::BadSignatureTable: return "signature table outside the file";
    case Damage::NoPayload: return "carried files missing or cut short";
    case Damage::BadTrailer: return "broken record of the carried files";
    case Damage::BadDirectory: return "broken list of the carried files";
    case Damage::BadName: return "a carried file with an unusable name";
    case Damage::BadData: return "a carried file has changed";
    }
    return "";
}

Damage readImage(const std::uint8_t* head, std::size_t headSize, std::uint64_t fileSize64, Image* out) {
    // The 4 GiB limit lets every later offset be 32 bits wide, and 0x40 bytes are the least that
    // hold the field at 0x3C read below.
    if (fileSize64 > 0xFFFFFFFFu || headSize > fileSize64 || headSize < 0x40 || headSize > kHeadSize ||
        head[0] != 'M' || head[1] != 'Z')
        return Damage::NotProgram;
    const std::uint32_t fileSize = static_cast<std::uint32_t>(fileSize64),
                        headEnd = static_cast<std::uint32_t>(headSize);
    const std::uint32_t pe = get32(head + 0x3C);
    // 24 bytes are the four of the PE signature and the 20 of the COFF header after it.
    if (!fits(pe, 24, headEnd) || get32(head + pe) != 0x00004550u) return Damage::NotProgram;
    const std::uint32_t sections = get16(head + pe + 6), optSize = get16(head + pe + 20), opt = pe + 24;
    if (!fits(opt, optSize, headEnd) || optSize < 64) return Damage::NotProgram;
    const std::uint32_t magic = get16(head + opt);
    // The data directories start 96 bytes into a PE32 optional header and 112 bytes into a PE32+
    // one; any other magic is refused.
    const std::uint32_t dirs = magic == 0x10B ? 96 : magic == 0x20B ? 112 : 0;
    if (dirs == 0 || optSize < dirs) return Damage::NotProgram;
    Image image;
    image.stampOffset = pe + 8;
    image.imageEnd = get32(head + opt + 60);  // SizeOfHeaders
    const std::uint32_t table = opt + optSize;
    // sections comes from 16 bits, so the product is at most 65535 * 40 = 2621400 and cannot
    // overflow.
    if (!fits(table, sections * 40, headEnd) || image.imageEnd > fileSize) return Damage::NotProgram;
    for (std::uint32_t i = 0; i < sections; ++i) {
        const std::uint8_t* s = head + table + i * 40;
        const std::uint32_t rawSize = get32(s + 16), rawAt = get32(s + 20);
        // A section of uninitialised data has no bytes in the file, so its file pointer is not
        // checked.
        if (rawSize == 0) continue;
        if (!fits(rawAt, rawSize, fileSize)) return Damage::NotProgram;
        // Takes the maximum because the section table need not follow the order of the data in the
        // file.
        if (rawAt + rawSize > image.imageEnd) image.imageEnd = rawAt + rawSize;
    }
    image.end = fileSize;
    // The number of directories is the u32 just before them. Index 4 is the certificate table,
    // whose address is a file offset, unlike the other directories'.
    const std::uint32_t count = get32(head + opt + dirs - 4), security = opt + dirs + 4 * 8;
    if (count > 4 && security + 8 <= opt + optSize) {
        const std::uint32_t at = get32(head + security), size = get32(head + security + 4);
        if (size != 0) {
            if (at < image.imageEnd || !fits(at, size, fileSize)) return Damage::BadSignatureTable;
            // Carried bytes must end where the certificates begin, so the trailer is looked for
            // there and not at the end of the file.
            image.end = at;
            image.signedFile = true;
        }
    }
    *out = image;
    return Damage::None;
}

Damage readTrailer(const std::uint8_t* tail, std::size_t tailSize, const Image& image, Layout* out) {
    // Tries the trailer flush with the end first, then one byte further forward per round, past at
    // most 7 zeros.
    for (std::size_t zeros = 0; zeros + kTrailerSize <= tailSize && zeros < 8; ++zeros) {
        // Looks at the byte this round newly skips; earlier rounds have checked the ones behind
        // it.
        if (zeros && tail[tailSize - zeros] != 0) break;
        const std::uint8_t* t = tail + tailSize - zeros - kTrailerSize;
        bool magic = true;
        for (std::size_t i = 0; i < sizeof kMagic; ++i) magic &= t[24 + i] == static_cast<std::uint8_t>(kMagic[i]);
        if (!magic) continue;
        if (crc32(0, t, 20) != get32(t + 20)) return Damage::BadTrailer;
        Layout l;
        l.dataSize = get32(t);
        l.dirSize = get32(t + 4);
        l.count = get32(t + 8);
        const std::uint32_t pad = get32(t + 12);
        l.dirCrc = get32(t + 16);
        // dataSize is tested before it is subtracted, and count before it is multiplied. These
        // limits also keep the sum for carried within 32 bits.
        if (pad > 7 || l.count > kMaxFiles || l.dataSize > kMaxCarried || l.dirSize > kMaxCarried - l.dataSize ||
            l.dirSize < l.count * kEntryHead)
            return Damage::BadTrailer;
        const std::uint32_t carried = l.dataSize + l.dirSize + pad + static_cast<std::uint32_t>(kTrailerSize + zeros);
        // The zeros lie before t, so they must be inside the buffer before the loop indexes
        // backwards.
        if (pad > static_cast<std::size_t>(t - tail)) return Damage::NoPayload;
        for (std::uint32_t i = 1; i <= pad; ++i)
            if (t[-static_cast<std::ptrdiff_t>(i)] != 0) return Damage::BadTrailer;
        if (image.end < image.imageEnd || carried > image.end - image.imageEnd) return Damage::NoPayload;
        // Counted back from the end, so the data need not start right at imageEnd.
        l.dataStart = image.end - carried;
        l.dirStart = l.dataStart + l.dataSize;
        *out = l;
        return Damage::None;
    }
    return Damage::NoPayload;
}

bool validName(const char* name, std::size_t size) {
    if (size == 0 || size > kMaxName) return false;
    std::size_t start = 0;
    // Runs one past the last character so that the final part is checked too. "docs/a.txt" gives
    // "docs" at i = 4 and "a.txt" at i = 10; a leading, trailing or doubled slash gives an empty
    // part, which validPart refuses.
    for (std::size_t i = 0; i <= size; ++i) {
        if (i < size && name[i] != '/') continue;
        const std::size_t n = i - start;
        if (!validPart(name + start, n) || (n == 1 && name[start] == '.')) return false;
        start = i + 1;
    }
    return true;
}

bool DirectoryReader::next(Entry* e) {
    if (damage_ != Damage::None) return false;
    if (seen_ == layout_.count) {
        // Both sums must come out exactly: directory bytes left over or data no entry claims are
        // damage as well.
        if (pos_ != layout_.dirSize || dataUsed_ != layout_.dataSize) damage_ = Damage::BadDirectory;
        return false;
    }
    if (!fits(pos_, kEntryHead, layout_.dirSize)) {
        damage_ = Damage::BadDirectory;
        return false;
    }
    const std::uint8_t* p = dir_ + pos_;
    Entry entry;
    entry.size = get32(p);
    entry.crc = get32(p + 4);
    entry.unpackedSize = get32(p + 8);
    entry.method = p[12];
    entry.nameSize = get16(p + 13);
    // Points into the directory buffer, which must therefore outlive the entry.
    entry.name = reinterpret_cast<const char*>(p + kEntryHead);
    const bool packed = entry.method == kStored ? entry.unpackedSize == entry.size
                                                : entry.method == kDeflated && entry.unpackedSize <= kMaxDeflated;
    if (!packed || !fits(pos_ + kEntryHead, entry.nameSize, layout_.dirSize) ||
        !fits(dataUsed_, entry.size, layout_.dataSize)) {
        damage_ = Damage::BadDirectory;
        return false;
    }
    if (!validName(entry.name, entry.nameSize)) {
        damage_ = Damage::BadName;
        return false;
    }
    // The directory stores no offsets; they follow from the order. With dataStart 1000 and sizes
    // 10 and 20, the files lie at 1000 and 1010.
    entry.offset = layout_.dataStart + dataUsed_;
    dataUsed_ += entry.size;
    pos_ += kEntryHead + entry.nameSize;
    ++seen_;
    *e = entry;
    return true;
}

// Reads the directory alone. The CRCs of the files' data are not compared here; the caller has
// them in Entry::crc.
Damage DirectoryReader::check(const std::uint8_t* dir, const Layout& layout) {
    if (crc32(0, dir, layout.dirSize) != layout.dirCrc) return Damage::BadDirectory;
    DirectoryReader r(dir, layout);
    Entry e;
    while (r.next(&e)) {}
    return r.damage();
}

}  // namespace onefile
