#include "unzdll/Win32Host.h"
#include <atomic>
#include <cstring>
#include "base/Handles.h"
#include "unzdll/HostPaths.h"
#include "unzdll/NewerApi.h"

namespace unz {
namespace {

// The archive read last, kept open between calls: callers extract one entry
// per call, thousands of times, and every open walks the path and costs
// several system calls. Others may still write, rename or delete it; each
// call compares the stamp of the path with the kept one and opens the path
// again when they differ, as the directory cache does.
struct KeptArchive {
    KernelHandle file;
    ArchiveStamp stamp;
};

// One archive on the shelf; a call takes it off while it reads, so calls on
// other threads never share its file position.
class ArchiveShelf {
public:
    ~ArchiveShelf() { delete slot_.exchange(nullptr); }
    std::unique_ptr<KeptArchive> take() { return std::unique_ptr<KeptArchive>(slot_.exchange(nullptr)); }
    void put(std::unique_ptr<KeptArchive> archive) { delete slot_.exchange(archive.release()); }

private:
    std::atomic<KeptArchive*> slot_{nullptr};
};

ArchiveShelf shelf;  // closed when the library is unloaded

// Windows 95, 98 and Me refuse to share deletion: an archive kept open there
// would keep others from deleting it, so none is kept.
bool keepsArchives() {
    static const bool keeps = (GetVersion() & 0x80000000) == 0;
    return keeps;
}

class FileSource : public ByteSource {
public:
    explicit FileSource(std::unique_ptr<KeptArchive> archive) : archive_(std::move(archive)) {}
    ~FileSource() override {
        if (keepsArchives()) shelf.put(std::move(archive_));
    }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    uint64_t size() const override { return archive_->stamp.size; }
    // Seek and read: Windows 95/98 refuse an OVERLAPPED position on files,
    // and Wine answers one with an extra call to its server.
    bool read(uint64_t offset, void* buffer, size_t n) override {
        if (!holds(offset, n) || !seek(offset)) return false;
        auto* p = static_cast<char*>(buffer);
        while (n > 0) {
            const DWORD want = static_cast<DWORD>(n < (1u << 30) ? n : (1u << 30));
            DWORD got = 0;
            if (!ReadFile(archive_->file.get(), p, want, &got, nullptr) || got == 0) return false;
            p += got;
            n -= got;
        }
        return true;
    }

private:
    bool seek(uint64_t offset) {
        LONG high = static_cast<LONG>(offset >> 32);
        SetLastError(NO_ERROR);
        const DWORD low = SetFilePointer(archive_->file.get(), static_cast<LONG>(offset), &high, FILE_BEGIN);
        return low != INVALID_SET_FILE_POINTER || GetLastError() == NO_ERROR;
    }

    std::unique_ptr<KeptArchive> archive_;
};

WallTicks localTicks(const FILETIME& utc) {
    FILETIME local;
    if (!FileTimeToLocalFileTime(&utc, &local)) local = utc;
    return static_cast<WallTicks>(local.dwHighDateTime) << 32 | local.dwLowDateTime;
}

bool fromDos(uint32_t stamp, FILETIME& utc) {
    FILETIME local;
    return DosDateTimeToFileTime(static_cast<WORD>(stamp >> 16), static_cast<WORD>(stamp), &local) &&
           LocalFileTimeToFileTime(&local, &utc);
}

bool isFolder(const std::string& path) {
    const DWORD a = attributesOf(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool alreadyExists(DWORD why) {
    return why == ERROR_ALREADY_EXISTS || why == ERROR_FILE_EXISTS;
}

// A file open for writing, deleted unless committed.
class WrittenFile : public OutFile {
public:
    WrittenFile(std::string path, HANDLE h) : path_(std::move(path)), file_(h) {}
    ~WrittenFile() override {
        file_.reset();
        if (!committed_) deleteFile(path_);
    }
    bool write(const uint8_t* data, size_t n) override {
        while (n > 0) {
            DWORD done = 0;
            const DWORD want = static_cast<DWORD>(n < (1u << 30) ? n : (1u << 30));
            if (!WriteFile(file_.get(), data, want, &done, nullptr) || done == 0) return false;
            data += done;
            n -= done;
        }
        return true;
    }

protected:
    // Stamps and closes the file.
    bool close(uint32_t dosStamp) {
        FILETIME utc;
        if (fromDos(dosStamp, utc)) SetFileTime(file_.get(), nullptr, nullptr, &utc);
        return CloseHandle(file_.release()) != 0;
    }
    const std::string& path() const { return path_; }
    void committed() { committed_ = true; }

private:
    std::string path_;
    KernelHandle file_;
    bool committed_ = false;
};

// A new target, written under its own name.
class NewFile : public WrittenFile {
public:
    using WrittenFile::WrittenFile;
    Error commit(bool, uint32_t dosStamp) override {
        if (!close(dosStamp)) return Error::Write;
        committed();
        return Error::None;
    }
};

// A temporary file in the target's folder, moved to the target when done.
class TempFile : public WrittenFile {
public:
    TempFile(std::string temp, std::string target, HANDLE h)
        : WrittenFile(std::move(temp), h), target_(std::move(target)) {}
    Error commit(bool replace, uint32_t dosStamp) override {
        if (!close(dosStamp)) return Error::Write;
        if (!moveTo(path(), target_, replace)) return alreadyExists(GetLastError()) ? Error::Exists : Error::Write;
        committed();
        return Error::None;
    }

private:
    std::string target_;
};

}  // namespace

// Target paths are in the host's encoding (HostPaths.h), the folder too.
Win32Host::Win32Host(ZCallbackFunc callback, void* caller)
    : callback_(callback), caller_(caller), base_(currentFolder()) {}

std::string Win32Host::absolute(const std::string& path) const {
    std::string p = base_ + path;
    for (size_t i = base_.size(); i < p.size(); ++i)
        if (p[i] == '/') p[i] = '\\';
    return p;
}

// The stamp comes from the path's attributes: one look at the file system,
// where querying the open handle costs several calls to the system each time.
std::unique_ptr<ByteSource> Win32Host::openArchive(const std::string& path, ArchiveStamp& stamp) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!fileAttributes(path, data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
    char full[MAX_PATH * 2];
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    stamp.path.assign(full, n > 0 && n < sizeof full ? n : 0);
    for (char& c : stamp.path)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    stamp.size = static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    stamp.modified =
        static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
    std::unique_ptr<KeptArchive> kept = shelf.take();
    if (!kept || stamp.path.empty() || !kept->stamp.sameFile(stamp)) {
        kept.reset();  // before the open: it may be the same file, changed
        const DWORD share = keepsArchives() ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : FILE_SHARE_READ;
        KernelHandle h = OpenFileForReading(path, share);
        if (!h) return nullptr;
        kept.reset(new KeptArchive{std::move(h), stamp});
    }
    return std::make_unique<FileSource>(std::move(kept));
}

const Charsets* Win32Host::charsets() const {
    return hostCharsets();
}

bool Win32Host::report(int32_t action, int32_t code, int64_t size, const std::string& text) {
    if (!callback_) return false;
    ZCallBackStruct rec{};
    rec.Caller = caller_;
    rec.ActionCode = action;
    rec.ErrorCode = code;
    rec.Size = static_cast<int32_t>(size);
    const size_t n = text.size() < sizeof rec.Text ? text.size() : sizeof rec.Text - 1;
    std::memcpy(rec.Text, text.data(), n);
    return callback_(&rec) != 0;
}

TargetInfo Win32Host::probe(const std::string& path) {
    TargetInfo t;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!attributesEx(absolute(path), data)) return t;
    t.exists = true;
    t.folder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    t.modified = localTicks(data.ftLastWriteTime);
    return t;
}

bool Win32Host::makeFolders(const std::string& path, std::vector<std::string>& created) {
    const std::string full = absolute(path);
    // Most files land in a folder that is already there: one look, not one per level.
    if (isFolder(full)) return true;
    for (size_t at = base_.size(); at != std::string::npos;) {
        at = full.find('\\', at + 1);
        const std::string part = full.substr(0, at);
        if (createFolder(part))
            created.push_back(part.substr(base_.size()));
        else if (!isFolder(part))
            return false;
    }
    return true;
}

void Win32Host::removeEmptyFolder(const std::string& path) {
    removeFolder(absolute(path));
}

std::unique_ptr<OutFile> Win32Host::createNew(const std::string& path, bool& exists) {
    const std::string target = absolute(path);
    HANDLE h = createFile(target, CREATE_NEW);
    if (h != INVALID_HANDLE_VALUE) {
        exists = false;
        return std::make_unique<NewFile>(target, h);
    }
    const DWORD why = GetLastError();
    exists = alreadyExists(why) || (why == ERROR_ACCESS_DENIED && isFolder(target));
    return nullptr;
}

// Our own unique names: every lookup of a missing name costs a scan of the
// folder on some systems, and a system-made temporary name takes two.
std::unique_ptr<OutFile> Win32Host::createTemp(const std::string& path) {
    const std::string target = absolute(path);
    const std::string folder = target.substr(0, target.rfind('\\') + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = folder + sideFileName(".tmp");
        HANDLE h = createFile(temp, CREATE_NEW);
        if (h != INVALID_HANDLE_VALUE) return std::make_unique<TempFile>(temp, target, h);
        const DWORD why = GetLastError();
        if (!alreadyExists(why)) break;
    }
    return nullptr;
}

}  // namespace unz
