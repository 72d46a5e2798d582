// Feeds arbitrary bytes to the library's job as an archive. The first byte
// picks the switches; the rest (it may well hold a prefix) is the archive.
#include <cstddef>
#include <cstdint>
#include "unzdll/MemoryHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t bits = data[0];
    unz::MemoryHost host;
    host.archive.assign(data + 1, data + size);
    unz::JobOptions opt;
    opt.archive = "fuzz.zip";
    opt.password = (bits & 1) ? "secret" : "";
    opt.test = bits & 2;
    opt.dirNames = bits & 4;
    opt.overwrite = bits & 8;
    opt.freshen = bits & 16;
    opt.update = bits & 32;
    opt.codePage = (bits >> 6) % 3;
    if (bits & 0x80) opt.names = {"a.txt", "dir\\B.TXT", ""};
    unz::DirCache cache;
    unz::runJob(opt, host, cache);
    // A second pass hits the cached directory and existing files.
    unz::runJob(opt, host, cache);
    if (!host.temps.empty()) __builtin_trap();  // a temporary file was left behind
    return 0;
}
