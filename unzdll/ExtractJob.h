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

// Keeps the directory of the archive read last, while its stamp holds. A
// rewrite that keeps size and time slips past any stamp: the job checks the
// local headers of the entries it uses against a kept directory and has it
// read again when they disagree.
// Safe for calls from several threads without a mutex of its own, so the
// library needs no thread library beyond what Windows 95 offers.
class DirCache {
public:
    // reused: whether the directory came from an earlier read.
    std::shared_ptr<const CentralDir> get(const ArchiveStamp& stamp, ByteSource& src, const Charsets* charsets,
                                          Error& err, bool* reused = nullptr);
    // Reads the directory again and keeps the new one.
    std::shared_ptr<const CentralDir> reread(const ArchiveStamp& stamp, ByteSource& src, const Charsets* charsets,
                                             Error& err);

private:
    struct Kept {
        ArchiveStamp stamp;
        std::shared_ptr<const CentralDir> dir;
    };
    std::shared_ptr<const Kept> kept_;  // read and replaced atomically
};

// What a job holds between its steps: the archive, the file being written
// and the folders made for it. Kept outside the job's own frames, so that
// after a fault that skipped their cleanup (a structured exception unwinds
// no frame of ours) the library's export can still release it.
struct JobHoldings {
    std::unique_ptr<ByteSource> archive;
    std::unique_ptr<OutFile> out;
    std::vector<std::string> folders;  // made for the entry in work, parents first
    int done = 0;                      // entries extracted (or tested) without error

    // Removes the unfinished file, then the folders made for it that are
    // empty, deepest first, and closes the archive.
    void release(JobHost& host);
    // The folders made for an entry that failed, deepest first, if empty.
    void dropFolders(JobHost& host);
};

// Returns the number of entries extracted (or tested) without error.
int runJob(const JobOptions& options, JobHost& host, DirCache& cache);
int runJob(const JobOptions& options, JobHost& host, DirCache& cache, JobHoldings& held);

}  // namespace unz
