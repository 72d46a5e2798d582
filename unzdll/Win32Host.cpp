#include "unzdll/Win32Host.h"
#include <cstring>
#include "base/FileSource.h"
#include "base/Files.h"
#include "base/Handles.h"
#include "base/LateCalls.h"
#include "unzdll/HostPaths.h"
#include "unzdll/NewerApi.h"

namespace unz {
namespace {

// Windows 95, 98 and Me know no shared deletion.
DWORD archiveSharing() {
    return IsWindowsNT() ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : FILE_SHARE_READ | FILE_SHARE_WRITE;
}

// The archive, open for one call only: a handle kept between calls may
// read a file that no longer is the one the path names.
class ArchiveFile : public FileSource {
public:
    ArchiveFile(KernelHandle file, uint64_t size) : FileSource(file_, static_cast<int64_t>(size)) {
        file_.Reset(file.release());
    }

private:
    FileHandle file_;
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

// The archive is opened for every call, so what is read is the file the
// path names now; size and time come from that open file. The directory
// cache keys on them and the job checks the entries it uses against the
// file's own bytes (a file of the same size and time may have taken the
// path's place). Asking the file for its volume and index as well would
// cost a trip to the mount manager on every call under Wine.
std::unique_ptr<ByteSource> Win32Host::openArchive(const std::string& path, ArchiveStamp& stamp) {
    KernelHandle h = OpenFileForReading(path, archiveSharing());
    if (!h) return nullptr;
    uint64_t size = 0;
    FILETIME written;
    if (!SizeOfFile(h.get(), size) || !GetFileTime(h.get(), nullptr, nullptr, &written)) return nullptr;
    stamp.path = path;  // as given: the entries' check covers a relative path read from elsewhere
    stamp.size = size;
    stamp.modified = static_cast<uint64_t>(written.dwHighDateTime) << 32 | written.dwLowDateTime;
    return std::make_unique<ArchiveFile>(std::move(h), stamp.size);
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
#ifdef _WIN64
    // A C++ exception from the caller's callback must not unwind our
    // frames: it stops the job, which ends the entry in its own way. (On
    // i686 each module's unwinder knows only its own frames: a C++
    // exception of another module cannot reach ours.)
    try {
        return callback_(&rec) != 0;
    } catch (...) {
        callbackThrew_ = true;
        return true;
    }
#else
    return callback_(&rec) != 0;
#endif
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
