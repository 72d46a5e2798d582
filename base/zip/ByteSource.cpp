#include "base/zip/ByteSource.h"

namespace zipfmt {

bool ByteSource::readAt(uint64_t offset, void* buffer, size_t n) {
    // Inside the source the offset fits a signed file position.
    return holds(offset, n) && seek(static_cast<int64_t>(offset)) && read(buffer, n) == n;
}

}  // namespace zipfmt
