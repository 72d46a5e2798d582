// Joins a numbered set with the component, for the benchmark script.
//   join_bench make <folder>   writes set001.zip .. set003.zip (~100 MiB each)
//   join_bench join <folder>   joins them in <folder>\work, prints the seconds
#include <windows.h>

#include <cstdio>
#include <string>

#include "archive/ZipBuilder.h"
#include "tools/zipwrite/ZipWriter.h"

namespace {

class Joiner : public TZipBuilder {
public:
    Joiner() : TZipBuilder(nullptr) {}
    using TZipBuilder::ReadSpan;
};

// Stored entries of 10 MiB each: 30 of them fill three 100 MiB volumes.
int Make(const std::string& folder) {
    zipwrite::Archive a;
    std::string data(10 << 20, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 2654435761u) >> 13);
    for (int i = 0; i < 29; ++i)
        a.entries.push_back(zipwrite::file("part" + std::to_string(i) + ".bin", data, zipwrite::kStored));
    zipwrite::SpanOptions o;
    o.volumeSize = 100u << 20;
    std::vector<zipwrite::Bytes> volumes = zipwrite::buildSpanned(a, o);
    zipwrite::saveNumbered(volumes, folder + "\\set000.zip", false);
    std::printf("%zu volumes\n", volumes.size());
    return volumes.size() == 3 ? 0 : 1;
}

int Join(const std::string& folder) {
    Joiner zip;
    zip.Unattended = true;
    zip.SetFileName(folder + "\\set003.zip");
    CreateDirectoryA((folder + "\\work").c_str(), nullptr);
    String out = folder + "\\work\\";
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    int result = zip.ReadSpan(zip.ZipFileName(), out);
    QueryPerformanceCounter(&t1);
    if (result != 0) {
        std::printf("join failed: %d %s\n", zip.ErrCode(), zip.Message().c_str());
        return 1;
    }
    std::printf("%.3f\n", double(t1.QuadPart - t0.QuadPart) / f.QuadPart);
    DeleteFileA(out.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "make") return Make(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "join") return Join(argv[2]);
    std::fprintf(stderr, "usage: join_bench make|join <folder>\n");
    return 2;
}
