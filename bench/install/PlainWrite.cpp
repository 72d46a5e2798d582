// The reference for the install benchmark: writes <files> files of <bytes>
// bytes each into a new folder with plain Win32 calls (create, write, close),
// as a program that already has the bytes would. Prints its own time.
//   plainwrite <folder> <files> <bytes>
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool writeOne(const std::string& path, const std::vector<char>& data) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    size_t done = 0;
    while (done < data.size()) {
        const DWORD want = static_cast<DWORD>(data.size() - done < (1u << 20) ? data.size() - done : (1u << 20));
        DWORD wrote = 0;
        if (!WriteFile(h, data.data() + done, want, &wrote, nullptr) || wrote == 0) break;
        done += wrote;
    }
    return CloseHandle(h) && done == data.size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: plainwrite <folder> <files> <bytes>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int files = std::atoi(argv[2]);
    const std::vector<char> data(std::strtoul(argv[3], nullptr, 10), 'x');
    LARGE_INTEGER freq, start, end;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&start);
    if (!CreateDirectoryA(folder.c_str(), nullptr)) {
        std::fprintf(stderr, "cannot create %s\n", folder.c_str());
        return 1;
    }
    for (int i = 0; i < files; ++i) {
        if (!writeOne(folder + "\\f" + std::to_string(i) + ".dat", data)) {
            std::fprintf(stderr, "cannot write file %d\n", i);
            return 1;
        }
    }
    QueryPerformanceCounter(&end);
    std::printf("%.3f %d\n", double(end.QuadPart - start.QuadPart) / double(freq.QuadPart), files);
    return 0;
}
