#pragma once
// One call of the library: pick entries by name, then test or extract each.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "unzdll/CentralDir.h"
#include "unzdll/DosTime.h"
#include "unzdll/EntryDecoder.h"

namespace unz {

struct JobOptions {
    std::string archive;
    std::string password;
    std::vector<std::string> names;  // empty: every entry
    bool test = false;
    bool dirNames = false;
    bool overwrite = false;
    bool freshen = false;
    bool update = false;
    uint16_t codePage = 0;
};

// What identifies an archive's content for the directory cache.
struct ArchiveStamp {
    std::string path;
    uint64_t size = 0;
    uint64_t modified = 0;
    uint16_t codePage = 0;
    // The same file, unchanged as far as the path tells.
    bool sameFile(const ArchiveStamp& o) const { return path == o.path && size == o.size && modified == o.modified; }
    bool operator==(const ArchiveStamp& o) const { return sameFile(o) && codePage == o.codePage; }
};

struct TargetInfo {
    bool exists = false;
    bool folder = false;
    WallTicks modified = 0;  // local modification time
};

// A file being written: either a temporary file beside the target, or a new
// target written under its own name. Removed unless committed.
class OutFile : public Sink {
public:
    // Gives the file its time and puts it under the target's name; a
    // temporary file replaces an existing one only when asked.
    // Error::None, Exists or Write.
    virtual Error commit(bool replace, uint32_t dosStamp) = 0;
};

// Everything outside the bytes: files, folders and the caller's callback.
// Paths are relative to the target folder with "/" between parts.
class JobHost {
public:
    virtual ~JobHost() = default;
    virtual std::unique_ptr<ByteSource> openArchive(const std::string& path, ArchiveStamp& stamp) = 0;
    // Conversions of names, or null to leave names alone.
    virtual const Charsets* charsets() const { return nullptr; }
    // One callback; true when the caller asks to stop.
    virtual bool report(int32_t action, int32_t code, int64_t size, const std::string& text) = 0;
    virtual TargetInfo probe(const std::string& path) = 0;
    // Creates the folder and its parents; true when it exists afterwards.
    // Appends each folder it created, parents first, also when it fails.
    virtual bool makeFolders(const std::string& path, std::vector<std::string>& created) = 0;
    // Removes the folder when it is empty.
    virtual void removeEmptyFolder(const std::string& path) = 0;
    // The target itself, created only when no file or folder has its name
    // (exists tells that case apart from other failures).
    virtual std::unique_ptr<OutFile> createNew(const std::string& path, bool& exists) = 0;
    // A temporary file to be moved over the target on commit.
    virtual std::unique_ptr<OutFile> createTemp(const std::string& path) = 0;
};

// Keeps the directory of the archive read last, while its stamp holds.
// Safe for calls from several threads without a mutex of its own, so the
// library needs no thread library beyond what Windows 95 offers.
class DirCache {
public:
    std::shared_ptr<const CentralDir> get(const ArchiveStamp& stamp, ByteSource& src, const Charsets* charsets,
                                          Error& err);

private:
    struct Kept {
        ArchiveStamp stamp;
        std::shared_ptr<const CentralDir> dir;
    };
    std::shared_ptr<const Kept> kept_;  // read and replaced atomically
};

// Returns the number of entries extracted (or tested) without error.
int runJob(const JobOptions& options, JobHost& host, DirCache& cache);

}  // namespace unz
