#pragma once
// A job host on plain memory: the archive is a byte vector, the target
// folder a map. Used by the fuzz target and the native tests.
#include <cstdint>
#include <map>
#include <set>
#include "unzdll/ExtractJob.h"

namespace unz {

struct MemoryFile {
    std::vector<uint8_t> data;
    WallTicks modified = 0;
};

struct Report {
    int32_t action;
    int32_t code;
    int64_t size;
    std::string text;
};

class MemoryHost : public JobHost {
public:
    std::vector<uint8_t> archive;
    uint64_t modified = 0;                    // change it with the archive
    std::map<std::string, MemoryFile> files;  // finished files by path
    std::set<std::string> folders;
    std::set<std::string> temps;  // files being written (temporary or new)
    std::vector<Report> reports;
    int stopAfter = -1;         // answer "stop" to report number n (0-based)
    size_t maxPath = SIZE_MAX;  // longer paths cannot be created
    const Charsets* names = nullptr;

    const Charsets* charsets() const override { return names; }

    std::unique_ptr<ByteSource> openArchive(const std::string& path, ArchiveStamp& stamp) override;
    bool report(int32_t action, int32_t code, int64_t size, const std::string& text) override;
    TargetInfo probe(const std::string& path) override;
    bool makeFolders(const std::string& path, std::vector<std::string>& created) override;
    void removeEmptyFolder(const std::string& path) override;
    std::unique_ptr<OutFile> createNew(const std::string& path, bool& exists) override;
    std::unique_ptr<OutFile> createTemp(const std::string& path) override;

private:
    int nextTemp_ = 0;
};

}  // namespace unz
