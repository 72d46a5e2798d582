#pragma once
// Streams one entry's data out of the archive: decrypts, inflates, checks.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include "unzdll/CentralDir.h"

namespace unz {

// Large enough that a big entry takes few reads, writes and progress calls
// (each call lets the caller's window work); buffers shrink to small entries.
constexpr size_t kChunkSize = 1024 * 1024;

class Sink {
public:
    virtual ~Sink() = default;
    // False when the bytes could not be stored.
    virtual bool write(const uint8_t* data, size_t n) = 0;
};

// Told the size of every chunk written (at most kChunkSize); false stops the work.
using ProgressFn = std::function<bool(size_t)>;

struct DecodeResult {
    Error error = Error::None;
    bool stopped = false;  // progress asked to stop
};

// Why an entry cannot be decoded at all, before its data is touched.
Error checkSupported(const ZipEntry& entry);

// Whether the entry's local header says what its directory record says
// (where the header carries it): a directory read earlier still describes
// the archive's bytes.
bool localHeaderAgrees(ByteSource& src, const CentralDir& dir, const ZipEntry& entry);

// Decodes the entry into sink (null: only check it), in chunks. Memory use
// does not depend on the entry's size.
DecodeResult decodeEntry(ByteSource& src, const CentralDir& dir, const ZipEntry& entry, const std::string& password,
                         Sink* sink, const ProgressFn& progress);

}  // namespace unz
