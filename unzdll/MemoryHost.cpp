#include "MemoryHost.h"

namespace unz {
namespace {

class MemoryOut : public OutFile {
public:
    MemoryOut(MemoryHost& host, std::string path, std::string temp)
        : host_(host), path_(std::move(path)), temp_(std::move(temp)) {
        host_.temps.insert(temp_);
    }
    ~MemoryOut() override { host_.temps.erase(temp_); }
    bool write(const uint8_t* data, size_t n) override {
        data_.insert(data_.end(), data, data + n);
        return true;
    }
    Error commit(bool replace, uint32_t dosStamp) override {
        if (host_.folders.count(path_)) return Error::Write;
        if (!replace && host_.files.count(path_)) return Error::Exists;
        host_.files[path_] = MemoryFile{std::move(data_), dosStamp};
        return Error::None;
    }

private:
    MemoryHost& host_;
    std::string path_, temp_;
    std::vector<uint8_t> data_;
};

}  // namespace

std::unique_ptr<ByteSource> MemoryHost::openArchive(const std::string& path, ArchiveStamp& stamp) {
    stamp.path = path;
    stamp.size = archive.size();
    stamp.modified = modified;
    return std::make_unique<MemorySource>(archive);
}

bool MemoryHost::report(int32_t action, int32_t code, int64_t size, const std::string& text) {
    reports.push_back(Report{action, code, size, text});
    return stopAfter >= 0 && static_cast<int>(reports.size()) > stopAfter;
}

TargetInfo MemoryHost::probe(const std::string& path) {
    TargetInfo t;
    auto it = files.find(path);
    if (it != files.end()) {
        t.exists = true;
        t.dosStamp = it->second.dosStamp;
    } else if (folders.count(path)) {
        t.exists = t.folder = true;
    }
    return t;
}

bool MemoryHost::makeFolders(const std::string& path) {
    for (size_t at = 0; at != std::string::npos;) {
        at = path.find('/', at + 1);
        const std::string part = path.substr(0, at);
        if (files.count(part)) return false;
        folders.insert(part);
    }
    return true;
}

std::unique_ptr<OutFile> MemoryHost::createTemp(const std::string& path) {
    return std::make_unique<MemoryOut>(*this, path, path + ".tmp" + std::to_string(nextTemp_++));
}

}  // namespace unz
