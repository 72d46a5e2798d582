// Lists an archive with the component, as the setup program does, and
// prints the entry count. "--make <file> <entries>" writes the test archive.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "archive/ZipBuilder.h"
#include "tools/zipwrite/ZipWriter.h"

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--make") {
        zipwrite::Archive a;
        int entries = std::atoi(argv[3]);
        for (int i = 0; i < entries; ++i) {
            std::string name = "folder" + std::to_string(i / 1000) + "/file" + std::to_string(i) + ".txt";
            a.entries.push_back(zipwrite::file(name, "x", zipwrite::kStored));
        }
        zipwrite::save(argv[2], zipwrite::build(a));
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_list <archive> | --make <archive> <entries>\n");
        return 2;
    }
    TZipBuilder zip(nullptr);
    zip.Unattended = true;
    zip.SetFileName(argv[1]);
    std::printf("%d\n", zip.Count());
    return zip.Count() > 0 ? 0 : 1;
}
