#include "unzdll/ExtractJob.h"
#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include "unzdll/EntryNames.h"
#include "unzdll/include/UnzRecords.h"

namespace unz {

std::shared_ptr<const CentralDir> DirCache::get(const ArchiveStamp& stamp, ByteSource& src, const Charsets* charsets,
                                                Error& err, bool* reused) {
    const std::shared_ptr<const Kept> kept = std::atomic_load(&kept_);
    const bool hit = kept && kept->stamp == stamp;
    if (reused) *reused = hit;
    if (!hit) return reread(stamp, src, charsets, err);
    err = Error::None;
    return kept->dir;
}

std::shared_ptr<const CentralDir> DirCache::reread(const ArchiveStamp& stamp, ByteSource& src, const Charsets* charsets,
                                                   Error& err) {
    auto dir = std::make_shared<CentralDir>();
    err = readCentralDir(src, CodePage{stamp.codePage, charsets}, *dir);
    if (err != Error::None) return nullptr;
    std::atomic_store(&kept_, std::shared_ptr<const Kept>(std::make_shared<Kept>(Kept{stamp, dir})));
    return dir;
}

namespace {

enum class Flow { Go, Stop };

class Job {
public:
    Job(const JobOptions& o, JobHost& h, JobHoldings& held) : opt_(o), host_(h), held_(held) {}

    int run(DirCache& cache) {
        if (load(cache) == Flow::Go && announce() == Flow::Go) {
            for (uint32_t i : selected_)
                if (extract(dir_->entries[i]) == Flow::Stop) return held_.done;
        } else if (stopped_) {
            return held_.done;
        }
        endBatch();
        return held_.done;
    }

    // After the holdings were released; tell and end the batch.
    int outOfMemory() {
        if (!stopped_ && fail(Error::OutOfMemory, "") == Flow::Go) endBatch();
        return held_.done;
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
        held_.archive = host_.openArchive(opt_.archive, stamp);
        if (!held_.archive) {
            fail(Error::ArchiveOpen, opt_.archive);
            return Flow::Stop;
        }
        stamp.codePage = opt_.codePage;
        Error err = Error::None;
        bool reused = false;
        dir_ = cache.get(stamp, *held_.archive, host_.charsets(), err, &reused);
        if (dir_) select();
        if (dir_ && reused && !headersAgree()) {
            selected_.clear();
            unmatched_.clear();
            dir_ = cache.reread(stamp, *held_.archive, host_.charsets(), err);
            if (dir_) select();
        }
        if (!dir_) {
            fail(err, opt_.archive);
            return Flow::Stop;
        }
        return Flow::Go;
    }

    // A kept directory is used only where the archive's bytes still agree with it.
    bool headersAgree() {
        for (uint32_t i : selected_)
            if (!localHeaderAgrees(*held_.archive, *dir_, dir_->entries[i])) return false;
        return true;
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
            ++held_.done;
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
            if (!host_.makeFolders(target.path, held_.folders)) {
                dropFolders();
                return fail(Error::Folder, e.name);
            }
            held_.folders.clear();  // kept
            return finish(Error::None, e);
        }
        if (Error err = checkSupported(e); err != Error::None) return fail(err, e.name);
        return write(e, target.path);
    }

    Error decode(const ZipEntry& e, Sink* sink) {
        ProgressFn progress = [this](size_t n) { return say(ActProgress, 0, static_cast<int64_t>(n), "") == Flow::Go; };
        DecodeResult r = decodeEntry(*held_.archive, *dir_, e, opt_.password, sink, progress);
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
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos && !host_.makeFolders(path.substr(0, slash), held_.folders)) {
            dropFolders();
            return fail(Error::Folder, e.name);
        }
        bool replace = false;
        Error err = Error::None;
        held_.out = open(path, target, replace, err);
        if (!held_.out) {
            dropFolders();
            return fail(err, e.name);
        }
        err = decode(e, held_.out.get());
        if (err == Error::None && !stopped_) err = held_.out->commit(replace, e.dosStamp());
        held_.out.reset();  // an uncommitted file goes before its folders
        if (err == Error::None && !stopped_)
            held_.folders.clear();  // kept
        else
            dropFolders();
        return finish(err, e);
    }

    void dropFolders() { held_.dropFolders(host_); }

    const JobOptions& opt_;
    JobHost& host_;
    JobHoldings& held_;
    std::shared_ptr<const CentralDir> dir_;
    std::vector<uint32_t> selected_;
    std::vector<std::string> unmatched_;
    bool stopped_ = false;
};

}  // namespace

void JobHoldings::dropFolders(JobHost& host) {
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) host.removeEmptyFolder(*it);
    folders.clear();
}

void JobHoldings::release(JobHost& host) {
    out.reset();
    dropFolders(host);
    archive.reset();
}

int runJob(const JobOptions& options, JobHost& host, DirCache& cache, JobHoldings& held) {
    Job job(options, host, held);
    bool outOfMemory = false;
    try {
        job.run(cache);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    } catch (const std::length_error&) {  // a size beyond what a 32-bit process can hold
        outOfMemory = true;
    }
    held.release(host);
    return outOfMemory ? job.outOfMemory() : held.done;
}

int runJob(const JobOptions& options, JobHost& host, DirCache& cache) {
    JobHoldings held;
    return runJob(options, host, cache, held);
}

}  // namespace unz
