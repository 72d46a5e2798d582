// libFuzzer target over what the one-file program reads from its own file:
// the headers, the trailer, the list, the deflated files; and its command line.
#include "setup/onefile/Arguments.h"
#include "setup/onefile/Inflate.h"
#include "setup/onefile/Payload.h"

#include <algorithm>
#include <string>
#include <vector>

// The first byte picks the target and is not part of its input: remainder 1 inflates, 2 parses a
// command line, 0 reads a whole program.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    ++data;
    --size;
    if (mode % 3 == 1) {  // a deflate stream
        // The selector also varies the room for output, from 64 bytes for 1 to 16192 for 253.
        std::vector<std::uint8_t> out(mode * 64u);
        onefile::inflateRaw(data, size, out.data(), out.size());
        return 0;
    }
    if (mode % 3 == 2) {  // a command line
        // Copied to gain the terminator that the fuzzer's buffer lacks.
        const std::string line(reinterpret_cast<const char*>(data), size);
        char out[512];
        onefile::forwardArguments(line.c_str(), "C:\\Some Folder", out, sizeof out);
        return 0;
    }
    onefile::Image image;
    if (onefile::readImage(data, std::min(size, onefile::kHeadSize), size, &image) != onefile::Damage::None) return 0;
    const std::size_t tail = std::min<std::size_t>(onefile::kTailSize, image.end);
    onefile::Layout layout;
    if (onefile::readTrailer(data + image.end - tail, tail, image, &layout) != onefile::Damage::None) return 0;
    if (onefile::DirectoryReader::check(data + layout.dirStart, layout) != onefile::Damage::None) return 0;
    // check() walked a reader of its own, so a fresh one starts again at the first entry.
    onefile::DirectoryReader files(data + layout.dirStart, layout);
    onefile::Entry e;
    while (files.next(&e)) {
        // Entries may claim up to kMaxDeflated; the lower limit here keeps a tiny input from
        // allocating that much.
        if (e.method != onefile::kDeflated || e.unpackedSize > (1u << 20)) continue;
        std::vector<std::uint8_t> out(e.unpackedSize);
        onefile::inflateRaw(data + e.offset, e.size, out.data(), out.size());
    }
    return 0;
}
