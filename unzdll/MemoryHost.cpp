/*
 * Does a job's file work on maps and vectors in memory. createNew and createTemp hand out a
 * MemoryOut, which gathers the written bytes in its own buffer and puts them into the host's files
 * only at commit. It keeps a reference to its host, so the host must outlive it.
 */
#include "unzdll/MemoryHost.h"

namespace unz {
namespace {

// A new file holds its name from the start, as on a disk; a temporary one
// only when committed.
class MemoryOut : public OutFile {
public:
    MemoryOut(MemoryHost& host, std::string path, std::string temp, bool isNew)
        : host_(host), path_(std::move(path)), temp_(std::move(temp)), new_(isNew) {
        host_.temps.insert(temp_);
        if (new_) host_.files[path_] = MemoryFile{};
    }
    ~MemoryOut() override {
        host_.temps.erase(temp_);
        // Only a new file put its own entry at path_; for a temporary one that entry is an older
        // file, which must survive an abandoned write.
        if (new_ && !committed_) host_.files.erase(path_);
    }
    bool write(const uint8_t* data, size_t n) override {
        data_.insert(data_.end(), data, data + n);
        return true;
    }
    Error commit(bool replace, uint32_t dosStamp) override {
        if (host_.folders.count(path_)) return Error::Write;
        // A new file skips this test because it would find its own placeholder and answer Exists.
        if (!new_ && !replace && host_.files.count(path_)) return Error::Exists;
        host_.files[path_] = MemoryFile{std::move(data_), wallTicksOfDosStamp(dosStamp)};
        committed_ = true;
        return Error::None;
    }

private:
    MemoryHost& host_;
    std::string path_, temp_;
    bool new_;
    bool committed_ = false;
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
    // The report just stored counts: with stopAfter 0 the first makes 1 > 0 and stops the job, and
    // so does each later one.
    return stopAfter >= 0 && static_cast<int>(reports.size()) > stopAfter;
}

TargetInfo MemoryHost::probe(const std::string& path) {
    TargetInfo t;
    auto it = files.find(path);
    if (it != files.end()) {
        t.exists = true;
        t.modified = it->second.modified;
    } else if (folders.count(path)) {
        t.exists = t.folder = true;
    }
    return t;
}

bool MemoryHost::makeFolders(const std::string& path, std::vector<std::string>& created) {
    // For "a/b" the parts are "a" and "a/b": the last search gives npos, so substr takes the whole
    // path and the loop ends. After a failure, created still lists the folders made before it.
    for (size_t at = 0; at != std::string::npos;) {
        at = path.find('/', at + 1);
        const std::string part = path.substr(0, at);
        if (files.count(part) || part.size() > maxPath) return false;
        if (folders.insert(part).second) created.push_back(part);
    }
    return true;
}

void MemoryHost::removeEmptyFolder(const std::string& path) {
    const std::string inside = path + "/";
    auto below = [&](const std::string& p) { return p.compare(0, inside.size(), inside) == 0; };
    // Names sharing a prefix sort together, so if the first one not before "a/" lies outside the
    // folder, nothing is inside it.
    const auto file = files.lower_bound(inside);
    const auto folder = folders.lower_bound(inside);
    if ((file != files.end() && below(file->first)) || (folder != folders.end() && below(*folder))) return;
    folders.erase(path);
}

std::unique_ptr<OutFile> MemoryHost::createNew(const std::string& path, bool& exists) {
    exists = files.count(path) || folders.count(path);
    if (exists || path.size() > maxPath) return nullptr;
    return std::make_unique<MemoryOut>(*this, path, path + ".new", true);
}

std::unique_ptr<OutFile> MemoryHost::createTemp(const std::string& path) {
    if (path.size() > maxPath) return nullptr;
    // The counter keeps two temporary files for the same path apart in temps.
    return std::make_unique<MemoryOut>(*this, path, path + ".tmp" + std::to_string(nextTemp_++), false);
}

}  // namespace unz
