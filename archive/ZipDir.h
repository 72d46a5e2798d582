#pragma once
// Byte-level reading of a zip archive's end record and central directory.
// No windows.h here: this code meets files from the outside world and is also
// built natively for the fuzzer. Every offset and length is checked against
// the source size before use.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "base/zip/ByteSource.h"
#include "base/zip/ZipRecords.h"

using String = std::string;

// The component's names for the end record and the byte sources.
using ZipEndOfCentral = zipfmt::EndRecord;
using zipfmt::ByteSource;
using zipfmt::MemorySource;

// A central header as stored, then the converted name and comment.
struct ZipDirEntry : zipfmt::CentralHeader {
    String FileName;
    String FileComment;
};
using ZipDirList = std::vector<std::unique_ptr<ZipDirEntry>>;

// A failure that ends reading; Id is the component message id.
class ZipFormatError : public std::exception {
public:
    explicit ZipFormatError(int id) : Id(id) {}
    const char* what() const noexcept override { return "zip format error"; }
    int Id;
};

// Reads ahead in large blocks so small field reads cost no system call.
class BufferedSource : public ByteSource {
public:
    explicit BufferedSource(ByteSource& raw, size_t block = 64 * 1024) : raw_(raw), buf_(block) {}
    int64_t size() const override { return raw_.size(); }
    bool seek(int64_t pos) override;
    int64_t position() const override { return pos_; }
    size_t read(void* buf, size_t n) override;
    // The underlying file changed (another volume): drop what was read ahead.
    void Reset();

private:
    ByteSource& raw_;
    std::vector<uint8_t> buf_;
    int64_t bufStart_ = 0;  // file position of buf_[0]
    size_t bufLen_ = 0;
    int64_t pos_ = 0;
};

// What the end-record search found.
struct ZipEndSearch {
    bool found = false;
    bool firstVolume = false;  // starts with the spanning marker and a local header
    bool garbage = false;      // non-padding bytes follow the comment
    ZipEndOfCentral record;
    String commentRaw;  // up to its first zero byte
    int64_t fileSize = 0;
    int64_t zipEndOffset = 0;  // file position just past the comment as stated
};

// First-volume test, fast path, then a backward scan over the last 65557
// bytes. The fast path stands when the directory lies where the record says;
// of several records found by the scan, the last whose directory is found
// wins, unless it lies in the comment of an earlier such record (an archive
// carried in another's comment). Throws ZipFormatError 11008/11011 when the
// search cannot seek or read.
ZipEndSearch FindEndRecord(ByteSource& src);

// Where the directory actually starts: it ends where the end record begins.
int64_t CentralStartBefore(int64_t zipEndOffset, const ZipEndOfCentral& record);
inline int64_t FoundCentralStart(const ZipEndSearch& s) {
    return CentralStartBefore(s.zipEndOffset, s.record);
}

// Hooks of the central directory loop into its owner.
class CentralDirHooks {
public:
    virtual ~CentralDirHooks() = default;
    // A header came short. Throw, or switch the source to the next volume
    // (positioned at its start) and return.
    virtual void ShortHeader() = 0;
    // The header whose name is about to be converted.
    virtual void HostBytes(uint8_t host, uint8_t madeBy) = 0;
    // OEM-to-ANSI conversion of a name or comment, in place.
    virtual void Convert(String& text) = 0;
    // A name or comment stored in Unicode (UTF-16 here): text holds it in
    // UTF-8 and gets its form in the ANSI code page. The default keeps the UTF-8.
    virtual void ConvertUnicode(const uint16_t*, size_t, String&) {}
};

// What the end records say of the directory.
struct DirectoryCount {
    uint64_t entries = 0;
    uint64_t size = 0;
    bool zip64 = false;  // a 64-bit count, which does not wrap
};

// Reads the central headers from the source's position, appending each
// entry as soon as its name is read (so entries read before a failure stay):
// the stated count, and more while the stated size holds further headers. A
// 16-bit count that wrapped (a multiple of 65,536 short) gives way to the
// headers found; any other difference throws 11047. Also throws
// ZipFormatError 11015, 11017, 10201, 11022.
void ReadCentralDirectory(ByteSource& src, const DirectoryCount& count, ZipDirList& out, CentralDirHooks& hooks);

// Text with every "/" replaced by "\".
String ReplaceForwardSlash(const String& text);
