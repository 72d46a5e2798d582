#include "tests/unzdll/UnzTestKit.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include "tests/support/Faults.h"

namespace unztest {
namespace {

void failAs(Call::Fault fault) {
    switch (fault) {
    case Call::Fault::None: return;
    case Call::Fault::Throw: throw std::runtime_error("from the callback");
    case Call::Fault::NullWrite: faults::WriteThroughNull(); return;
    case Call::Fault::Raise: RaiseException(0xE0000002, 0, 0, nullptr); return;
    case Call::Fault::Overflow: faults::OverflowTheStack(); return;
    }
}

int32_t __stdcall record(ZCallBackStruct* rec) {
    Call& call = *static_cast<Call*>(rec->Caller);
    call.seen.push_back(Callback{rec->ActionCode, rec->ErrorCode, rec->Size, rec->Text});
    const int n = static_cast<int>(call.seen.size()) - 1;
    if (n == call.stopAt) return 1;
    if (rec->ActionCode == call.stopOnAction) return 1;
    if (call.fault != Call::Fault::None && rec->ActionCode == call.faultOnAction) {
        const auto same = [&](const Callback& c) { return c.action == call.faultOnAction; };
        if (std::count_if(call.seen.begin(), call.seen.end(), same) == call.faultAt) failAs(call.fault);
    }
    return 0;
}

// The records come from calloc, so they must go back through free rather than delete.
struct Free {
    void operator()(void* p) const { free(p); }
};

// The head holds bare pointers into the strings of keep, so keep must outlive the library call and
// must not reallocate while the record is in use.
void fillHead(UnzExecHead& h, Call& call, std::vector<std::string>& keep) {
    h.Caller = &call;
    // Both layouts get this same value, longLayout or not.
    h.Version = UnzShortLayoutVersion;
    h.Callback = record;
    h.CodePageMode = call.codePage;
    h.PasswordText = const_cast<char*>(keep.emplace_back(call.password).c_str());
    h.TestFlag = call.test;
    h.FixedOne = 1;
    h.UpdateFlag = call.update;
    h.FreshenFlag = call.freshen;
    h.DirNamesFlag = call.dirNames;
    h.OverWriteFlag = call.overwrite;
    h.FileCount = static_cast<int32_t>(call.names.size());
    h.ArchiveName = const_cast<char*>(keep.emplace_back(call.archive).c_str());
}

// dir must end in "\", since "*" and the names are appended to it directly. A folder is listed
// before its content, and a folder that can't be searched adds nothing.
void listTree(const std::string& dir, const std::string& prefix, std::vector<std::string>& out) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = fd.cFileName;
        if (name == "." || name == "..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.push_back(prefix + name + "\\");
            listTree(dir + name + "\\", prefix + name + "\\", out);
        } else {
            out.push_back(prefix + name);
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

}  // namespace

// The library built beside the tests, or the one named by --unzdll=PATH.
std::string libraryPath() {
    const std::string option = "--unzdll=";
    // Argument 0 is the program itself. The first match wins, and adding the option's length to
    // the pointer leaves just the path.
    for (int i = 1; i < __argc; ++i)
        if (std::string(__argv[i]).compare(0, option.size(), option) == 0) return __argv[i] + option.size();
    return UNZDLL_PATH;
}

const Library& library() {
    // Filled on the first call and then shared. When loading throws, the static stays
    // uninitialised and the next call tries again.
    static Library lib = [] {
        Library l;
        const std::string path = libraryPath();
        l.module = LoadLibraryA(ts::WindowsPath(path).c_str());
        if (!l.module) throw std::runtime_error("cannot load " + path);
        l.exec = reinterpret_cast<decltype(l.exec)>(reinterpret_cast<void*>(GetProcAddress(l.module, "UnzDllExec")));
        l.version = reinterpret_cast<decltype(l.version)>(
            reinterpret_cast<void*>(GetProcAddress(l.module, "GetUnzDllVersion")));
        return l;
    }();
    return lib;
}

int32_t Call::run() {
    seen.clear();
    std::vector<std::string> keep;
    keep.reserve(names.size() + 2);
    if (longLayout) {
        std::unique_ptr<UnzExecStructLong, Free> owner(
            static_cast<UnzExecStructLong*>(calloc(1, sizeof(UnzExecStructLong))));
        UnzExecStructLong* rec = owner.get();
        fillHead(rec->Head, *this, keep);
        rec->FixedSeven = 7;
        for (size_t i = 0; i < names.size(); ++i)
            rec->FileNames[i] = const_cast<char*>(keep.emplace_back(names[i]).c_str());
        result = library().exec(reinterpret_cast<UnzExecStruct*>(rec));
        std::memset(rec, 0xCC, sizeof *rec);  // the library must keep nothing
        return result;
    }
    std::unique_ptr<UnzExecStruct, Free> owner(static_cast<UnzExecStruct*>(calloc(1, sizeof(UnzExecStruct))));
    UnzExecStruct* rec = owner.get();
    fillHead(rec->Head, *this, keep);
    std::vector<UnzFileEntry> list(names.size() ? names.size() : 1);
    std::memset(list.data(), 0, list.size() * sizeof(UnzFileEntry));
    for (size_t i = 0; i < names.size(); ++i)
        list[i].EntryName = const_cast<char*>(keep.emplace_back(names[i]).c_str());
    rec->FileList = list.data();
    rec->FixedSeven = 7;
    result = library().exec(rec);
    std::memset(rec, 0xCC, sizeof *rec);
    return result;
}

std::vector<Callback> Call::messages() const {
    std::vector<Callback> m;
    for (const Callback& c : seen)
        if (c.action == ActMessage) m.push_back(c);
    return m;
}

std::vector<int32_t> Call::codes() const {
    std::vector<int32_t> c;
    for (const Callback& m : messages()) c.push_back(m.code);
    return c;
}

// The old folder is noted before the change so the destructor can return to it, and "out" must
// exist before it can become current.
Scratch::Scratch() : dir_("unzt"), root_(dir_.Path() + "\\") {
    GetCurrentDirectoryA(MAX_PATH, previous_);
    CreateDirectoryA(out().c_str(), nullptr);
    SetCurrentDirectoryA(out().c_str());
}

// The folder goes with dir_, once it is no longer the current folder.
Scratch::~Scratch() {
    SetCurrentDirectoryA(previous_);
}

std::string Scratch::save(const std::string& name, const zipwrite::Archive& a) const {
    // Archives go beside "out", not into it, so listOut doesn't see them.
    const std::string path = root_ + name;
    zipwrite::save(path, zipwrite::build(a));
    return path;
}

std::vector<std::string> Scratch::listOut() const {
    std::vector<std::string> names;
    listTree(out(), "", names);
    // The order of a folder search depends on the file system; sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}

void writeFile(const std::string& path, const std::string& data, uint32_t stamp) {
    ts::WriteFile(path, data);
    if (!stamp) return;
    FILETIME local, utc;
    // The date is in the high word and the time in the low one. DOS stamps are local time, while
    // SetFileTime takes UTC, hence the second conversion.
    DosDateTimeToFileTime(static_cast<WORD>(stamp >> 16), static_cast<WORD>(stamp), &local);
    LocalFileTimeToFileTime(&local, &utc);
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFileTime(h, nullptr, nullptr, &utc);
    CloseHandle(h);
}

// Takes a UTC time in 100 ns units as it is, so a test can set times finer than the two seconds of
// a DOS stamp.
void setFileTicks(const std::string& path, uint64_t ticks) {
    FILETIME utc;
    utc.dwLowDateTime = static_cast<DWORD>(ticks);
    utc.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE || !SetFileTime(h, nullptr, nullptr, &utc))
        throw std::runtime_error("cannot set the time of " + path);
    CloseHandle(h);
}

uint32_t fileDosStamp(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &d)) return 0;
    FILETIME local;
    WORD date = 0, time = 0;
    FileTimeToLocalFileTime(&d.ftLastWriteTime, &local);
    FileTimeToDosDateTime(&local, &date, &time);
    return static_cast<uint32_t>(date) << 16 | time;
}

uint32_t dosStamp(const zipwrite::DosTime& t) {
    return static_cast<uint32_t>(t.date) << 16 | t.time;
}

}  // namespace unztest
