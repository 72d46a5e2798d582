#include "Win32Host.h"
#include <atomic>
#include <cstdio>
#include <cstring>
#include "Handles.h"

namespace unz {
namespace {

class FileSource : public ByteSource {
public:
    FileSource(KernelHandle file, uint64_t size) : file_(std::move(file)), size_(size) {}
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void* buffer, size_t n) override {
        if (!holds(offset, n)) return false;
        auto* p = static_cast<char*>(buffer);
        while (n > 0) {
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(offset);
            at.OffsetHigh = static_cast<DWORD>(offset >> 32);
            const DWORD want = static_cast<DWORD>(n < (1u << 30) ? n : (1u << 30));
            DWORD got = 0;
            if (!ReadFile(file_.get(), p, want, &got, &at) || got == 0) return false;
            p += got;
            offset += got;
            n -= got;
        }
        return true;
    }

private:
    KernelHandle file_;
    uint64_t size_;
};

uint32_t toDos(const FILETIME& utc) {
    FILETIME local;
    WORD date = 0, time = 0;
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToDosDateTime(&local, &date, &time)) return 0;
    return static_cast<uint32_t>(date) << 16 | time;
}

bool fromDos(uint32_t stamp, FILETIME& utc) {
    FILETIME local;
    return DosDateTimeToFileTime(static_cast<WORD>(stamp >> 16), static_cast<WORD>(stamp), &local) &&
           LocalFileTimeToFileTime(&local, &utc);
}

bool isFolder(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// A temporary file in the target's folder, moved to the target when done.
class TempFile : public OutFile {
public:
    TempFile(std::string temp, std::string target, HANDLE h)
        : temp_(std::move(temp)), target_(std::move(target)), file_(h) {}
    ~TempFile() override {
        file_.reset();
        if (!committed_) DeleteFileA(temp_.c_str());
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
    Error commit(bool replace, uint32_t dosStamp) override {
        FILETIME utc;
        if (fromDos(dosStamp, utc)) SetFileTime(file_.get(), nullptr, nullptr, &utc);
        file_.reset();
        if (!MoveFileExA(temp_.c_str(), target_.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) {
            const DWORD why = GetLastError();
            return why == ERROR_ALREADY_EXISTS || why == ERROR_FILE_EXISTS ? Error::Exists : Error::Write;
        }
        committed_ = true;
        return Error::None;
    }

private:
    std::string temp_, target_;
    KernelHandle file_;
    bool committed_ = false;
};

struct OemTable {
    uint8_t map[256];
    OemTable() {
        for (int i = 0; i < 256; ++i) {
            char in = static_cast<char>(i), out = in;
            if (i >= 0x80) OemToCharBuffA(&in, &out, 1);
            map[i] = static_cast<uint8_t>(out);
        }
    }
};

}  // namespace

Win32Host::Win32Host(ZCallbackFunc callback, void* caller) : callback_(callback), caller_(caller) {
    char buf[MAX_PATH + 1];
    const DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
    base_.assign(buf, n > 0 && n < sizeof buf ? n : 0);
    if (!base_.empty() && base_.back() != '\\') base_ += '\\';
}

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
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return nullptr;
    KernelHandle h = OpenFileForReading(path);
    if (!h) return nullptr;
    char full[MAX_PATH * 2];
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    stamp.path.assign(full, n > 0 && n < sizeof full ? n : 0);
    for (char& c : stamp.path)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    stamp.size = static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    stamp.modified = static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
    return std::make_unique<FileSource>(std::move(h), stamp.size);
}

const uint8_t* Win32Host::oemToAnsi() const {
    static const OemTable table;
    return table.map;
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
    if (!GetFileAttributesExA(absolute(path).c_str(), GetFileExInfoStandard, &data)) return t;
    t.exists = true;
    t.folder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    t.dosStamp = toDos(data.ftLastWriteTime);
    return t;
}

bool Win32Host::makeFolders(const std::string& path) {
    const std::string full = absolute(path);
    // Most files land in a folder that is already there: one look, not one per level.
    if (isFolder(full)) return true;
    for (size_t at = base_.size(); at != std::string::npos;) {
        at = full.find('\\', at + 1);
        const std::string part = full.substr(0, at);
        if (!CreateDirectoryA(part.c_str(), nullptr) && !isFolder(part)) return false;
    }
    return true;
}

// Our own unique names: every lookup of a missing name costs a scan of the
// folder on some systems, and a system-made temporary name takes two.
std::unique_ptr<OutFile> Win32Host::createTemp(const std::string& path) {
    static std::atomic<unsigned> serial{0};
    const std::string target = absolute(path);
    const std::string folder = target.substr(0, target.rfind('\\') + 1);
    char name[40];
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::snprintf(name, sizeof name, "~unz%lx_%x.tmp", GetCurrentProcessId(), serial++);
        const std::string temp = folder + name;
        HANDLE h = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) return std::make_unique<TempFile>(temp, target, h);
        const DWORD why = GetLastError();
        if (why != ERROR_FILE_EXISTS && why != ERROR_ALREADY_EXISTS) break;
    }
    return nullptr;
}

}  // namespace unz
