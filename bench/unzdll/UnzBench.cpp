// Figures for UNZDLL.DLL: one big entry against a plain zlib loop, and one
// call per entry against one call for all. Driven by run.sh; prints
// "<seconds> <peak MiB>" for each timed mode.
#include <windows.h>
#include <psapi.h>
#include <zlib.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "unzdll/CentralDir.h"
#include "tests/support/TestSupport.h"
#include "unzdll/include/UnzRecords.h"
#include "tools/zipwrite/ZipWriter.h"

namespace {

using ExecFn = int32_t(__stdcall*)(UnzExecStruct*);

// Seconds on the performance counter, whose zero point is arbitrary: only the difference of two
// calls means anything.
double now() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

// The peaks cover the whole process since its start and never fall, so whatever ran before the
// timed part counts too.
double peakMiB() {
    PROCESS_MEMORY_COUNTERS pmc{};
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    const size_t peak = pmc.PeakWorkingSetSize > pmc.PeakPagefileUsage ? pmc.PeakWorkingSetSize : pmc.PeakPagefileUsage;
    return static_cast<double>(peak) / (1024.0 * 1024.0);
}

int32_t __stdcall quiet(ZCallBackStruct*) {
    return 0;
}

// The module is never freed, so the returned pointer stays valid until the process ends. A failed
// load ends the program with code 2.
ExecFn loadExec() {
    HMODULE m = LoadLibraryA(ts::WindowsPath(UNZDLL_PATH).c_str());
    if (!m) {
        std::fprintf(stderr, "cannot load %s\n", UNZDLL_PATH);
        std::exit(2);
    }
    return reinterpret_cast<ExecFn>(reinterpret_cast<void*>(GetProcAddress(m, "UnzDllExec")));
}

// One call, as the component makes it: FileCount names (0: every entry).
int32_t callOnce(ExecFn exec, const std::string& zip, const std::vector<const char*>& names, bool dirNames) {
    UnzExecStruct rec{};
    // One element more than there are names, so data() points at a zeroed entry even when names is
    // empty.
    std::vector<UnzFileEntry> list(names.size() + 1);
    std::memset(list.data(), 0, list.size() * sizeof(UnzFileEntry));
    for (size_t i = 0; i < names.size(); ++i) list[i].EntryName = const_cast<char*>(names[i]);
    char empty[1] = "";
    rec.Head.Version = UnzShortLayoutVersion;
    rec.Head.Callback = quiet;
    rec.Head.PasswordText = empty;
    rec.Head.FixedOne = 1;
    rec.Head.OverWriteFlag = 1;
    rec.Head.DirNamesFlag = dirNames;
    rec.Head.FileCount = static_cast<int32_t>(names.size());
    // The record only borrows its pointers: zip, names, list and empty must all outlive the exec
    // call below.
    rec.Head.ArchiveName = const_cast<char*>(zip.c_str());
    rec.FileList = list.data();
    rec.FixedSeven = 7;
    return exec(&rec);
}

std::vector<std::string> entryNames(const std::string& zip) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(zip.c_str(), "rb");
    // A file that did not open ends the loop at once and leaves bytes empty.
    for (int c; f && (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    if (f) std::fclose(f);
    unz::MemorySource src(bytes);
    unz::CentralDir dir;
    unz::readCentralDir(src, unz::CodePage{}, dir);
    std::vector<std::string> names;
    for (const unz::ZipEntry& e : dir.entries) names.push_back(e.name);
    return names;
}

// The fixed seed gives the same text on each run, so archives made at different times hold the
// same data.
std::string lorem(size_t n) {
    static const char* words[] = {"screen ", "saver ", "install ", "archive ", "volume ", "entry ", "window\n"};
    std::string s;
    s.reserve(n);
    unsigned x = 7;
    while (s.size() < n) {
        x = x * 1103515245 + 12345;
        s += words[(x >> 16) % 7];
    }
    // The last word may overshoot: for n = 4096 the loop can end with up to 4103 characters, cut
    // back here.
    s.resize(n);
    return s;
}

int makeBig(const std::string& zip) {
    zipwrite::Archive a;
    a.entries.push_back(zipwrite::file("big.txt", lorem(100u << 20)));
    a.entries.back().level = 6;
    zipwrite::save(zip, zipwrite::build(a));
    return 0;
}

// n entries of 4 KiB, perFolder of them in each stored folder.
int makeMany(const std::string& zip, int n, int perFolder) {
    zipwrite::Archive a;
    const std::string body = lorem(4096);
    char name[32];
    for (int i = 0; i < n; ++i) {
        // Integer division groups the entries: with perFolder 100, i = 250 becomes
        // "d002/f00250.txt". perFolder must not be 0.
        std::snprintf(name, sizeof name, "d%03d/f%05d.txt", i / perFolder, i);
        a.entries.push_back(zipwrite::file(name, body));
    }
    zipwrite::save(zip, zipwrite::build(a));
    return 0;
}

int dllAll(const std::string& zip, bool dirNames) {
    ExecFn exec = loadExec();
    const double t0 = now();
    // The empty list makes FileCount 0, which asks for every entry. The library was loaded before
    // t0, so loading is not timed.
    const int32_t n = callOnce(exec, zip, {}, dirNames);
    std::printf("%.3f %.1f %d\n", now() - t0, peakMiB(), n);
    return 0;
}

int dllEach(const std::string& zip, bool dirNames) {
    ExecFn exec = loadExec();
    // Its memory still counts, though: entryNames holds the whole archive, which can raise the
    // printed peak.
    const std::vector<std::string> names = entryNames(zip);  // the listing is not timed
    int32_t n = 0;
    const double t0 = now();
    // Each pass sends a list of one name, so FileCount is 1; n sums the results of the calls.
    for (const std::string& name : names) n += callOnce(exec, zip, {name.c_str()}, dirNames);
    std::printf("%.3f %.1f %d\n", now() - t0, peakMiB(), n);
    return 0;
}

// The reference: read, inflate and write in 64 KiB steps, nothing else.
int plainZlib(const std::string& zip) {
    const double t0 = now();
    HANDLE in = CreateFileA(zip.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE out = CreateFileA("big.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    unsigned char head[30];
    DWORD got = 0;
    ReadFile(in, head, sizeof head, &got, nullptr);
    // Name and extra field lengths, little-endian at 26 and 28 of the local header. Bytes 7 0 and
    // 0 0 give 7, so the data starts at 30 + 7 = 37.
    const LONG skip = (head[26] | head[27] << 8) + (head[28] | head[29] << 8);
    SetFilePointer(in, skip, nullptr, FILE_CURRENT);
    z_stream z{};
    // Negative window bits select raw deflate, as zip entries carry no zlib header or checksum.
    inflateInit2(&z, -MAX_WBITS);
    std::vector<unsigned char> ibuf(65536), obuf(65536);
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // Refill only when all input is used up, since inflate also returns when the output buffer
        // is full. Bytes read beyond the entry do no harm: inflate stops at the end of its stream.
        if (z.avail_in == 0) {
            // Leaving here keeps rc at Z_OK, so a truncated archive prints 0 in the last column.
            if (!ReadFile(in, ibuf.data(), static_cast<DWORD>(ibuf.size()), &got, nullptr) || got == 0) break;
            z.next_in = ibuf.data();
            z.avail_in = got;
        }
        z.next_out = obuf.data();
        z.avail_out = static_cast<uInt>(obuf.size());
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        DWORD put = 0;
        // Only the filled part is written: with avail_out at 65000, 536 bytes.
        WriteFile(out, obuf.data(), static_cast<DWORD>(obuf.size() - z.avail_out), &put, nullptr);
    }
    inflateEnd(&z);
    CloseHandle(out);
    CloseHandle(in);
    std::printf("%.3f %.1f %d\n", now() - t0, peakMiB(), rc == Z_STREAM_END ? 1 : 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const std::string zip = argc > 2 ? argv[2] : "";
    if (mode == "make-big") return makeBig(zip);
    // Only the dll modes use this; for make-many the same argument is the entry count.
    const bool dirNames = argc > 3 && std::string(argv[3]) == "dirnames";
    if (mode == "make-many" && argc > 4) return makeMany(zip, std::atoi(argv[3]), std::atoi(argv[4]));
    if (mode == "dll-all") return dllAll(zip, dirNames);
    if (mode == "dll-each") return dllEach(zip, dirNames);
    if (mode == "zlib") return plainZlib(zip);
    std::fprintf(stderr,
                 "usage: unzbench make-big ZIP | make-many ZIP N PER-FOLDER |\n"
                 "       dll-all ZIP [dirnames] | dll-each ZIP [dirnames] | zlib ZIP\n");
    return 2;
}
