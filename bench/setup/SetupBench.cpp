// Install benchmark: builds distributions and times a full install by the
// real setup.exe, driven through its window, from "Install" to "Finished".
//   setup_bench make <folder> <setup.exe> <UNZDLL.DLL>
//   setup_bench install <distribution folder>
//   setup_bench floor <files> <bytes>
// "floor" writes that many files into one new folder of the Windows
// directory with plain Win32 calls: the least any program pays for them here.
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "tests/support/TestSupport.h"
#include "tools/zipwrite/ZipWriter.h"

namespace {

const char kDirLine[] = "h6bench";

// Text that deflates about as well as program files do.
zipwrite::Bytes content(size_t size, unsigned seed) {
    zipwrite::Bytes b(size);
    unsigned x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = static_cast<std::uint8_t>('a' + (x >> 16) % 23);
    }
    return b;
}

// Bytes that do not compress, as pictures, sound and video in a saver.
zipwrite::Bytes media(size_t size) {
    zipwrite::Bytes b(size);
    std::uint64_t x = 88172645463325252ull;
    for (size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        b[i] = static_cast<std::uint8_t>(x >> 24);
    }
    return b;
}

// Text entries are deflated; media entries are stored, as zip tools store
// what deflating does not shrink.
void makeDistribution(const std::string& dir, const std::string& setupExe, const std::string& unzDll, int files,
                      size_t fileSize, bool isMedia = false) {
    ts::MakeDir(dir);
    ts::CopyFile(setupExe, dir + "\\setup.exe");
    ts::CopyFile(unzDll, dir + "\\UNZDLL.DLL");
    ts::WriteFile(dir + "\\setup.lst", std::string("12345Bench\r\nnt\r\nfree\r\n") + kDirLine + "\r\nend\r\n");
    zipwrite::Archive a;
    for (int i = 0; i < files; ++i) {
        zipwrite::Entry e;
        e.name = "f" + std::to_string(i) + ".dat";
        e.data = isMedia ? media(fileSize) : content(fileSize, static_cast<unsigned>(i));
        e.method = isMedia ? zipwrite::kStored : zipwrite::kDeflated;
        e.level = 6;
        a.entries.push_back(std::move(e));
    }
    zipwrite::save(dir + "\\_" + kDirLine + ".dat", zipwrite::build(a));
    // Every list names _data.dat; setup reports a missing one as not installed.
    zipwrite::save(dir + "\\_data.dat", zipwrite::build(zipwrite::Archive{}));
}

int countFiles(const std::string& dir) {
    int n = 0;
    WIN32_FIND_DATAA d;
    HANDLE f = FindFirstFileA((dir + "\\*").c_str(), &d);
    if (f == INVALID_HANDLE_VALUE) return 0;
    do {
        if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++n;
    } while (FindNextFileA(f, &d));
    FindClose(f);
    return n;
}

double seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    return double(to.QuadPart - from.QuadPart) / double(freq.QuadPart);
}

bool finished(HWND quit) {
    char caption[16] = "";
    GetWindowTextA(quit, caption, sizeof caption);
    return IsWindowVisible(quit) && std::string(caption) == "Finished";
}

int install(const std::string& dist) {
    const std::string target = ts::InWindows(kDirLine);
    ts::RemoveTree(target);
    // The line of Windows most people install on (the library keeps its
    // archive open between calls only there).
    ts::SetWineVersion("setup.exe", "win10");
    ts::Process setup = ts::Process::Start(dist + "\\setup.exe", "", dist);
    HWND form = ts::WaitForTopLevel(setup.Id(), "TfrmMain", "Bench Setup", 30000);
    HWND install = form ? ts::FindChild(form, "Button", "Install") : nullptr;
    HWND quit = form ? ts::FindChild(form, "Button", "Quit") : nullptr;
    if (!install || !quit) {
        fprintf(stderr, "no setup window\n");
        return 1;
    }
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    PostMessageA(install, BM_CLICK, 0, 0);
    // "Quit" hides while the install runs and comes back as "Finished"; for a
    // moment after the click "Install" is hidden and "Quit" not yet, so only the
    // caption tells the end. Only cheap looks: GetWindowTextA reads another
    // program's caption without a message to the busy program.
    bool done = ts::WaitUntil([&] { return finished(quit) || !ts::MessageBoxes(setup.Id()).empty(); }, 1800000, 10);
    QueryPerformanceCounter(&end);
    if (!done || ts::WindowText(quit) != "Finished") {
        fprintf(stderr, "the install did not finish cleanly\n");
        return 1;
    }
    PostMessageA(quit, BM_CLICK, 0, 0);
    setup.Wait(30000);
    int files = countFiles(target);
    ts::RemoveTree(target);
    printf("%.3f %d\n", seconds(start, end), files);
    return 0;
}

int writeFloor(int files, size_t size) {
    const std::string target = ts::InWindows(kDirLine);
    ts::RemoveTree(target);
    const std::string data(size, 'x');
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    ts::MakeDir(target);
    for (int i = 0; i < files; ++i) ts::WriteFile(target + "\\f" + std::to_string(i) + ".dat", data);
    QueryPerformanceCounter(&end);
    ts::RemoveTree(target);
    printf("%.3f %d\n", seconds(start, end), files);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "make" && argc == 5) {
            const std::string dir = ts::WindowsPath(argv[2]), exe = ts::WindowsPath(argv[3]),
                              dll = ts::WindowsPath(argv[4]);
            makeDistribution(dir + "\\small5000", exe, dll, 5000, 4096);
            makeDistribution(dir + "\\small10000", exe, dll, 10000, 4096);
            makeDistribution(dir + "\\large", exe, dll, 1, 100u << 20);
            makeDistribution(dir + "\\media", exe, dll, 1, 100u << 20, true);
            return 0;
        }
        if (mode == "install" && argc == 3) return install(ts::WindowsPath(argv[2]));
        if (mode == "floor" && argc == 4) return writeFloor(atoi(argv[2]), strtoul(argv[3], nullptr, 10));
    } catch (const std::exception& e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    fprintf(stderr,
            "usage: setup_bench make <folder> <setup.exe> <UNZDLL.DLL> | install <distribution> | "
            "floor <files> <bytes>\n");
    return 2;
}
