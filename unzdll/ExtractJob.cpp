#include "unzdll/ExtractJob.h"
#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include "unzdll/EntryNames.h"
#include "unzdll/include/UnzRecords.h"

namespace unz {

std::shared_ptr<const CentralDir> DirCache::get(const ArchiveStamp& stamp, ByteSource& src, const Charsets* charsets,
                                                Error& err) {
    const std::shared_ptr<const Kept> kept = std::atomic_load(&kept_);
    if (kept && kept->stamp == stamp) {
        err = Error::None;
        return kept->dir;
    }
    auto dir = std::make_shared<CentralDir>();
    err = readCentralDir(src, CodePage{stamp.codePage, charsets}, *dir);
    if (err != Error::None) return nullptr;
    std::atomic_store(&kept_, std::shared_ptr<const Kept>(std::make_shared<Kept>(Kept{stamp, dir})));
    return dir;
}

namespace {

enum class Flow { Go, Stop };

// Folders created for one entry; removed, deepest first and only when
// empty, unless the entry succeeded.
class FoldersMade {
public:
    explicit FoldersMade(JobHost& host) : host_(host) {}
    ~FoldersMade() {
        if (kept_) return;
        for (auto it = paths.rbegin(); it != paths.rend(); ++it) host_.removeEmptyFolder(*it);
    }
    FoldersMade(const FoldersMade&) = delete;
    FoldersMade& operator=(const FoldersMade&) = delete;
    void keep() { kept_ = true; }

    std::vector<std::string> paths;

private:
    JobHost& host_;
    bool kept_ = false;
};

class Job {
public:
    Job(const JobOptions& o, JobHost& h) : opt_(o), host_(h) {}

    int run(DirCache& cache) {
        if (load(cache) == Flow::Go && announce() == Flow::Go) {
            for (uint32_t i : selected_)
                if (extract(dir_->entries[i]) == Flow::Stop) return done_;
        } else if (stopped_) {
            return done_;
        }
        endBatch();
        return done_;
    }

    // The temporary file went with the unwinding; tell and end the batch.
    int outOfMemory() {
        if (!stopped_ && fail(Error::OutOfMemory, "") == Flow::Go) endBatch();
        return done_;
    }

private:
    Flow say(int32_t action, int32_t code, int64_t size, const std::string& text) {
        stopped_ = host_.report(action, code, size, text);
        return stopped_ ? Flow::Stop : Flow::Go;
    }
    Flow fail(Error e, const std::string& subject) {
        return say(ActMessage, static_cast<int32_t>(e), 0, describe(e, subject));
    }
    Flow note(Note n, const std::string& subject) { return say(ActMessage, 0, 0, describe(n, subject)); }

    // Stop: nothing to extract (reported unless the caller asked to stop).
    Flow load(DirCache& cache) {
        ArchiveStamp stamp;
        src_ = host_.openArchive(opt_.archive, stamp);
        if (!src_) {
            fail(Error::ArchiveOpen, opt_.archive);
            return Flow::Stop;
        }
        stamp.codePage = opt_.codePage;
        Error err = Error::None;
        dir_ = cache.get(stamp, *src_, host_.charsets(), err);
        if (!dir_) {
            fail(err, opt_.archive);
            return Flow::Stop;
        }
        select();
        return Flow::Go;
    }

    // In archive order, each entry once. Named entries are looked up, not
    // found by a pass over the whole directory: callers ask for one entry
    // per call, thousands of times.
    void select() {
        if (opt_.names.empty()) {
            for (uint32_t i = 0; i < dir_->entries.size(); ++i) selected_.push_back(i);
            return;
        }
        for (const std::string& name : opt_.names) {
            const std::vector<uint32_t> hits = dir_->find(name);
            if (hits.empty()) unmatched_.push_back(name);
            selected_.insert(selected_.end(), hits.begin(), hits.end());
        }
        std::sort(selected_.begin(), selected_.end());
        selected_.erase(std::unique(selected_.begin(), selected_.end()), selected_.end());
    }

    static int32_t clamp(uint64_t n) {
        return static_cast<int32_t>(std::min<uint64_t>(n, std::numeric_limits<int32_t>::max()));
    }

    // A call for one entry gets no totals and no batch end: its begin report
    // and its return say the same. Callers that extract one entry per call
    // pay for every callback, as each lets their window work.
    bool oneEntry() const { return selected_.size() == 1; }

    void endBatch() {
        if (!oneEntry()) host_.report(ActBatchEnd, 0, 0, "");
    }

    Flow announce() {
        if (!oneEntry()) {
            uint64_t bytes = 0;
            for (uint32_t i : selected_) bytes += dir_->entries[i].size;
            if (say(ActTotalFiles, 0, clamp(selected_.size()), "") == Flow::Stop ||
                say(ActTotalBytes, 0, clamp(bytes), "") == Flow::Stop)
                return Flow::Stop;
        }
        for (const std::string& name : unmatched_)
            if (fail(Error::NoMatch, name) == Flow::Stop) return Flow::Stop;
        return Flow::Go;
    }

    // Counts the entry when it succeeded, reports it otherwise.
    Flow finish(Error e, const ZipEntry& entry) {
        if (stopped_) return Flow::Stop;
        if (e == Error::None) {
            ++done_;
            return Flow::Go;
        }
        return fail(e, entry.name);
    }

    Flow extract(const ZipEntry& e) {
        if (say(ActFileBegin, 0, clamp(e.size), e.name) == Flow::Stop) return Flow::Stop;
        if (opt_.test) return finish(e.folder() ? Error::None : decode(e, nullptr), e);
        if (e.unfitName) return fail(Error::NameCodePage, e.name);
        TargetPath target;
        if (!targetPath(e.target(), opt_.dirNames, target)) return fail(Error::UnsafeName, e.name);
        if (target.path.empty()) return finish(Error::None, e);
        if (target.folder) {
            FoldersMade made(host_);
            if (!host_.makeFolders(target.path, made.paths)) return fail(Error::Folder, e.name);
            made.keep();
            return finish(Error::None, e);
        }
        if (Error err = checkSupported(e); err != Error::None) return fail(err, e.name);
        return write(e, target.path);
    }

    Error decode(const ZipEntry& e, Sink* sink) {
        ProgressFn progress = [this](size_t n) { return say(ActProgress, 0, static_cast<int64_t>(n), "") == Flow::Go; };
        DecodeResult r = decodeEntry(*src_, *dir_, e, opt_.password, sink, progress);
        return r.error;
    }

    enum class Target { Unknown, Missing, Present };

    // Whether to write the entry. Without freshen or update nothing is
    // looked up: creating the file tells whether its name is taken.
    Flow plan(const ZipEntry& e, const std::string& path, bool& go, Target& target) {
        go = false;
        target = Target::Unknown;
        if (!opt_.update && !opt_.freshen) {
            go = true;
            return Flow::Go;
        }
        const TargetInfo t = host_.probe(path);
        target = t.exists ? Target::Present : Target::Missing;
        if (t.exists && t.folder) return fail(Error::Write, e.name);
        if (!t.exists && !opt_.update) return note(Note::NothingToFreshen, e.name);
        if (t.exists && t.modified >= wallTicksOfDosStamp(e.dosStamp())) return note(Note::NotNewer, e.name);
        go = true;
        return Flow::Go;
    }

    // A new name is written in place (one lookup of a missing name, not
    // two); an existing file is replaced only by a complete, checked copy.
    std::unique_ptr<OutFile> open(const std::string& path, Target target, bool& replace, Error& err) {
        replace = false;
        err = Error::Write;
        if (target != Target::Present) {
            bool exists = false;
            if (std::unique_ptr<OutFile> out = host_.createNew(path, exists)) return out;
            if (!exists) return nullptr;
            if (!opt_.overwrite) {
                err = Error::Exists;
                return nullptr;
            }
        }
        replace = true;
        return host_.createTemp(path);
    }

    Flow write(const ZipEntry& e, const std::string& path) {
        bool go = false;
        Target target = Target::Unknown;
        if (plan(e, path, go, target) == Flow::Stop) return Flow::Stop;
        if (!go) return Flow::Go;
        FoldersMade made(host_);
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos && !host_.makeFolders(path.substr(0, slash), made.paths))
            return fail(Error::Folder, e.name);
        bool replace = false;
        Error err = Error::None;
        std::unique_ptr<OutFile> out = open(path, target, replace, err);
        if (!out) return fail(err, e.name);
        err = decode(e, out.get());
        if (err == Error::None && !stopped_) err = out->commit(replace, e.dosStamp());
        out.reset();  // an uncommitted file goes before its folders
        if (err == Error::None && !stopped_) made.keep();
        return finish(err, e);
    }

    const JobOptions& opt_;
    JobHost& host_;
    std::unique_ptr<ByteSource> src_;
    std::shared_ptr<const CentralDir> dir_;
    std::vector<uint32_t> selected_;
    std::vector<std::string> unmatched_;
    int done_ = 0;
    bool stopped_ = false;
};

}  // namespace

int runJob(const JobOptions& options, JobHost& host, DirCache& cache) {
    Job job(options, host);
    try {
        return job.run(cache);
    } catch (const std::bad_alloc&) {
        return job.outOfMemory();
    } catch (const std::length_error&) {  // a size beyond what a 32-bit process can hold
        return job.outOfMemory();
    }
}

}  // namespace unz
