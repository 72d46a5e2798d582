// The one-file setup program: unpacks the distribution it carries into a new
// folder of its own below the user's temporary folder, runs setup.exe there
// with our own arguments, waits for it, returns its exit code and removes the
// folder. It shows nothing but its own failures; setup.exe does the rest.
#include <windows.h>
#include <shellapi.h>
#include <wincrypt.h>

#include "base/Handles.h"
#include "setup/onefile/Arguments.h"
#include "setup/onefile/Inflate.h"
#include "setup/onefile/Payload.h"

namespace {

using onefile::Damage;

// Our own exit codes; setup's pass through.
constexpr DWORD kExitNotRun = 2;    // damaged, or not unpacked or started: nothing was installed
constexpr DWORD kExitDeclined = 4;  // the user refused setup administrator rights

enum class Problem { Damaged, NoFolder, CannotUnpack, CannotStart, TooLong };
struct ProblemText {
    Problem id;
    const char* text;  // wsprintf format with one %s
};
const ProblemText kProblems[] = {
    {Problem::Damaged, "This setup program is damaged (%s).\n\nPlease download it again."},
    {Problem::NoFolder, "Setup cannot make a folder for its files in %s."},
    {Problem::CannotUnpack, "Setup cannot unpack its files into %s."},
    {Problem::CannotStart, "Setup cannot start %s."},
    {Problem::TooLong, "The command line or the temporary folder's name is too long.%s"},
};

constexpr DWORD kChunk = 64 * 1024;

// Memory from the process heap, freed with the owner.
class Buffer {
public:
    explicit Buffer(SIZE_T size)
        : p_(static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size ? size : 1))) {}
    ~Buffer() {
        if (p_) HeapFree(GetProcessHeap(), 0, p_);
    }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    BYTE* get() const { return p_; }
    bool grow(SIZE_T size) {
        void* bigger = p_ ? HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, p_, size) : nullptr;
        if (bigger) p_ = static_cast<BYTE*>(bigger);
        return bigger != nullptr;
    }

private:
    BYTE* p_;
};

KernelHandle openFile(const char* path, DWORD access, DWORD share, DWORD how) {
    HANDLE h = CreateFileA(path, access, share, nullptr, how, FILE_ATTRIBUTE_NORMAL, nullptr);
    return KernelHandle(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

bool readAt(HANDLE file, DWORD offset, void* buffer, DWORD size) {
    LONG high = 0;  // with it, offsets of 2 GiB and more are not taken as negative
    if (SetFilePointer(file, static_cast<LONG>(offset), &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
        return false;
    DWORD got = 0;
    return ReadFile(file, buffer, size, &got, nullptr) && got == size;
}

// CRC-32 of `size` bytes of `file` from `offset`; false when they cannot be read.
bool crcOf(HANDLE file, DWORD offset, DWORD size, BYTE* chunk, DWORD* crc) {
    *crc = 0;
    for (DWORD done = 0; done < size;) {
        const DWORD n = size - done < kChunk ? size - done : kChunk;
        if (!readAt(file, offset + done, chunk, n)) return false;
        *crc = onefile::crc32(*crc, chunk, n);
        done += n;
    }
    return true;
}

bool isPlainFolder(const char* path) {
    const DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Our own program file and the distribution it carries, read and checked.
class Carried {
public:
    Damage open() {
        char self[MAX_PATH];
        const DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return Damage::NotProgram;
        file_ = openFile(self, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
        DWORD high = 0;
        const DWORD low = file_ ? GetFileSize(file_.get(), &high) : INVALID_FILE_SIZE;
        if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return Damage::NotProgram;
        const ULONGLONG size = (static_cast<ULONGLONG>(high) << 32) | low;
        BYTE head[onefile::kHeadSize], tail[onefile::kTailSize];
        const DWORD headSize = size < sizeof head ? static_cast<DWORD>(size) : sizeof head;
        if (!readAt(file_.get(), 0, head, headSize)) return Damage::NotProgram;
        Damage d = onefile::readImage(head, headSize, size, &image_);
        if (d != Damage::None) return d;
        const DWORD tailSize = image_.end < sizeof tail ? static_cast<DWORD>(image_.end) : sizeof tail;
        if (!readAt(file_.get(), image_.end - tailSize, tail, tailSize)) return Damage::NoPayload;
        if ((d = onefile::readTrailer(tail, tailSize, image_, &layout_)) != Damage::None) return d;
        if (!dir_.grow(layout_.dirSize) || !readAt(file_.get(), layout_.dirStart, dir_.get(), layout_.dirSize))
            return Damage::BadDirectory;
        return onefile::DirectoryReader::check(dir_.get(), layout_);
    }

    // Every file's CRC (and a deflated one unpacked), before anything is written.
    Damage verify(BYTE* chunk) const {
        onefile::DirectoryReader files = reader();
        onefile::Entry e;
        DWORD crc = 0;
        while (files.next(&e)) {
            Buffer unpacked(1);
            const bool good = e.method == onefile::kDeflated
                                  ? inflated(e, unpacked)
                                  : crcOf(file_.get(), e.offset, e.size, chunk, &crc) && crc == e.crc;
            if (!good) return Damage::BadData;
        }
        return files.damage();
    }

    // A deflated file unpacked into `out`; false when damaged or out of memory.
    bool inflated(const onefile::Entry& e, Buffer& out) const {
        Buffer packed(e.size);
        return packed.get() && out.grow(e.unpackedSize ? e.unpackedSize : 1) &&
               readAt(file_.get(), e.offset, packed.get(), e.size) &&
               onefile::crc32(0, packed.get(), e.size) == e.crc &&
               onefile::inflateRaw(packed.get(), e.size, out.get(), e.unpackedSize);
    }

    onefile::DirectoryReader reader() const { return onefile::DirectoryReader(dir_.get(), layout_); }
    DWORD count() const { return layout_.count; }
    HANDLE file() const { return file_.get(); }

private:
    KernelHandle file_;
    onefile::Image image_;
    onefile::Layout layout_;
    Buffer dir_{1};
};

// Fills `out` with unguessable bytes: the system's random source where there is
// one (95 OSR2 and NT 4.0 on), else what differs between two starts. Only a
// name we create exclusively is used, so a guessed name costs a retry, nothing more.
void randomBytes(BYTE* out, DWORD size) {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const DWORD mix[] = {counter.LowPart,
                         static_cast<DWORD>(counter.HighPart),
                         now.dwLowDateTime,
                         GetTickCount(),
                         GetCurrentProcessId(),
                         GetCurrentThreadId(),
                         static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(&counter))};
    for (DWORD i = 0; i < size; ++i)
        out[i] = static_cast<BYTE>(onefile::crc32(i * 0x9E3779B9u, mix, sizeof mix) >> (8 * (i % 4)));
    using Acquire = BOOL(WINAPI*)(ULONG_PTR*, LPCSTR, LPCSTR, DWORD, DWORD);
    using Generate = BOOL(WINAPI*)(ULONG_PTR, DWORD, BYTE*);
    using Release = BOOL(WINAPI*)(ULONG_PTR, DWORD);
    HMODULE advapi = LoadLibraryA("advapi32.dll");
    if (!advapi) return;
    auto acquire = reinterpret_cast<Acquire>(reinterpret_cast<void*>(GetProcAddress(advapi, "CryptAcquireContextA")));
    auto generate = reinterpret_cast<Generate>(reinterpret_cast<void*>(GetProcAddress(advapi, "CryptGenRandom")));
    auto release = reinterpret_cast<Release>(reinterpret_cast<void*>(GetProcAddress(advapi, "CryptReleaseContext")));
    ULONG_PTR provider = 0;
    if (acquire && generate && release && acquire(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
        generate(provider, size, out);
        release(provider, 0);
    }
    FreeLibrary(advapi);
}

// The unpacking folder: everything in it that we created, and only that, goes
// when the object goes. While setup runs, each file stays open for reading with
// writing and deleting denied, so nobody can swap a file that setup loads.
class Folder {
public:
    explicit Folder(DWORD files) : held_(files * sizeof(HANDLE)), count_(files) {}
    ~Folder() { remove(); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    bool create(DWORD* error) {
        char temp[MAX_PATH];
        const DWORD n = GetTempPathA(MAX_PATH, temp);
        if (n == 0 || n + 32 >= MAX_PATH) return fail(error, n ? ERROR_FILENAME_EXCED_RANGE : GetLastError());
        if (temp[n - 1] != '\\') lstrcatA(temp, "\\");
        for (int attempt = 0; attempt < 16; ++attempt) {
            BYTE r[8];
            randomBytes(r, sizeof r);
            wsprintfA(root_, "%sSaverSetup-%02x%02x%02x%02x%02x%02x%02x%02x", temp, r[0], r[1], r[2], r[3], r[4], r[5],
                      r[6], r[7]);
            if (CreateDirectoryA(root_, nullptr)) {
                // Made by us just now; a link in its place was not, and stays.
                created_ = isPlainFolder(root_);
                if (created_) return true;
                SetLastError(ERROR_CANT_ACCESS_FILE);
                break;
            }
            if (GetLastError() != ERROR_ALREADY_EXISTS) break;
        }
        const DWORD why = GetLastError();
        lstrcpyA(root_, temp);
        return fail(error, why);
    }

    const char* root() const { return root_; }

    // Writes every carried file, checking its CRC as written and again through
    // the handle kept open.
    bool unpack(const Carried& c, BYTE* chunk, DWORD* error) {
        onefile::DirectoryReader files = c.reader();
        onefile::Entry e;
        for (DWORD i = 0; files.next(&e); ++i) {
            char path[MAX_PATH];
            if (!pathOf(e, lstrlenA(root_) + 1 + static_cast<int>(e.nameSize), path))
                return fail(error, ERROR_FILENAME_EXCED_RANGE);
            DWORD written = 0;
            if (!makeFolders(path, error) || !write(c, e, path, chunk, &written, error)) return false;
            HANDLE held = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (held == INVALID_HANDLE_VALUE) return fail(error, GetLastError());
            handles()[i] = held;
            DWORD crc = 0;
            if (!crcOf(held, 0, e.unpackedSize, chunk, &crc) || crc != written) return fail(error, ERROR_CRC);
        }
        return files.damage() == Damage::None || fail(error, ERROR_CRC);
    }

    // Lets go of the files and removes what we created, deepest first.
    void remove() {
        for (DWORD i = 0; i < count_; ++i)
            if (handles()[i]) CloseHandle(handles()[i]), handles()[i] = nullptr;
        for (int i = fileCount_; i-- > 0;) deleteFile(reinterpret_cast<char*>(files_.get()) + i * MAX_PATH);
        for (int i = folderCount_; i-- > 0;) RemoveDirectoryA(reinterpret_cast<char*>(folders_.get()) + i * MAX_PATH);
        fileCount_ = folderCount_ = 0;
        if (created_) RemoveDirectoryA(root_);
        created_ = false;
    }

private:
    static bool fail(DWORD* error, DWORD code) {
        *error = code;
        return false;
    }

    HANDLE* handles() const { return reinterpret_cast<HANDLE*>(held_.get()); }

    bool pathOf(const onefile::Entry& e, int length, char* path) const {
        if (length >= MAX_PATH) return false;
        wsprintfA(path, "%s\\", root_);
        char* p = path + lstrlenA(path);
        for (size_t i = 0; i < e.nameSize; ++i) p[i] = e.name[i] == '/' ? '\\' : e.name[i];
        p[e.nameSize] = '\0';
        return true;
    }

    // Records a path we created (files_ or folders_ hold MAX_PATH bytes a path).
    static bool remember(Buffer& list, int* count, const char* path) {
        if (!list.grow(static_cast<SIZE_T>(*count + 1) * MAX_PATH)) return false;
        lstrcpyA(reinterpret_cast<char*>(list.get()) + *count * MAX_PATH, path);
        ++*count;
        return true;
    }

    // The folders between the root and the file, each made by us or checked to be a folder.
    bool makeFolders(const char* path, DWORD* error) {
        char folder[MAX_PATH];
        lstrcpyA(folder, path);
        for (char* p = folder + lstrlenA(root_) + 1; *p; ++p) {
            if (*p != '\\') continue;
            *p = '\0';
            if (CreateDirectoryA(folder, nullptr)) {
                if (!remember(folders_, &folderCount_, folder)) return fail(error, ERROR_NOT_ENOUGH_MEMORY);
            } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
                return fail(error, GetLastError());
            }
            if (!isPlainFolder(folder)) return fail(error, ERROR_CANT_ACCESS_FILE);
            *p = '\\';
        }
        return true;
    }

    // Writes one file; `crc` gets the CRC-32 of what was written.
    bool write(const Carried& c, const onefile::Entry& e, const char* path, BYTE* chunk, DWORD* crc, DWORD* error) {
        KernelHandle out = openFile(path, GENERIC_WRITE, 0, CREATE_NEW);
        if (!out) return fail(error, GetLastError());
        if (!remember(files_, &fileCount_, path)) return fail(error, ERROR_NOT_ENOUGH_MEMORY);
        DWORD put = 0;
        if (e.method == onefile::kDeflated) {
            Buffer unpacked(1);
            if (!c.inflated(e, unpacked)) return fail(error, ERROR_CRC);
            *crc = onefile::crc32(0, unpacked.get(), e.unpackedSize);
            return (WriteFile(out.get(), unpacked.get(), e.unpackedSize, &put, nullptr) && put == e.unpackedSize) ||
                   fail(error, GetLastError());
        }
        *crc = 0;
        for (DWORD done = 0; done < e.size;) {
            const DWORD n = e.size - done < kChunk ? e.size - done : kChunk;
            if (!readAt(c.file(), e.offset + done, chunk, n)) return fail(error, ERROR_READ_FAULT);
            *crc = onefile::crc32(*crc, chunk, n);
            if (!WriteFile(out.get(), chunk, n, &put, nullptr) || put != n) return fail(error, GetLastError());
            done += n;
        }
        return *crc == e.crc || fail(error, ERROR_CRC);
    }

    // setup.exe's image can stay locked a moment after it has ended.
    static void deleteFile(const char* path) {
        for (int attempt = 0; !DeleteFileA(path) && attempt < 50; ++attempt) {
            const DWORD why = GetLastError();
            if (why != ERROR_ACCESS_DENIED && why != ERROR_SHARING_VIOLATION) return;
            Sleep(100);
        }
    }

    char root_[MAX_PATH] = {};
    bool created_ = false;
    Buffer held_;
    DWORD count_;
    Buffer files_{1}, folders_{1};
    int fileCount_ = 0, folderCount_ = 0;
};

// Shows a problem in a box, or with /S nothing; returns our exit code for it.
DWORD report(bool silent, Problem problem, const char* detail, DWORD error) {
    if (silent) return kExitNotRun;
    const char* format = "%s";
    for (const ProblemText& p : kProblems)
        if (p.id == problem) format = p.text;
    char text[1024], system[512] = "";
    wsprintfA(text, format, detail);
    if (error &&
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, system,
                       sizeof system, nullptr) &&
        lstrlenA(text) + lstrlenA(system) + 3 < static_cast<int>(sizeof text)) {
        lstrcatA(text, "\n\n");
        lstrcatA(text, system);
    }
    MessageBoxA(nullptr, text, "Setup", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    return kExitNotRun;
}

// DLLs that our process loads come from the system folder only, not from the
// folder the download was saved in (looked up: Windows 7 with KB2533623 on).
void limitDllSearch() {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    using SetDefault = BOOL(WINAPI*)(DWORD);
    auto setDefault =
        reinterpret_cast<SetDefault>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (setDefault) setDefault(0x800 /* LOAD_LIBRARY_SEARCH_SYSTEM32 */);
}

// Runs setup.exe in `folder` the way that lets Windows ask for administrator
// rights; its exit code, or ours when it did not run.
DWORD runSetup(const Folder& folder, const char* args, bool silent) {
    char exe[MAX_PATH];
    if (lstrlenA(folder.root()) + 11 >= MAX_PATH) return report(silent, Problem::TooLong, "", 0);
    wsprintfA(exe, "%s\\setup.exe", folder.root());
    SHELLEXECUTEINFOA run = {};
    run.cbSize = sizeof run;
    run.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    run.lpFile = exe;
    run.lpParameters = args;
    run.lpDirectory = folder.root();
    run.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&run)) {
        const DWORD error = GetLastError();
        return error == ERROR_CANCELLED ? kExitDeclined : report(silent, Problem::CannotStart, exe, error);
    }
    KernelHandle process(run.hProcess);
    DWORD code = kExitNotRun;
    if (!process || WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.get(), &code))
        return report(silent, Problem::CannotStart, exe, GetLastError());
    return code;
}

DWORD oneFile() {
    limitDllSearch();
    char current[MAX_PATH] = "";
    const DWORD n = GetCurrentDirectoryA(MAX_PATH, current);
    if (n == 0 || n >= MAX_PATH) current[0] = '\0';
    Buffer args(32 * 1024);
    const onefile::Forwarded forwarded =
        onefile::forwardArguments(GetCommandLineA(), current, reinterpret_cast<char*>(args.get()), 32 * 1024);
    const bool silent = forwarded.silent;
    if (!args.get()) return report(silent, Problem::CannotUnpack, "memory", ERROR_NOT_ENOUGH_MEMORY);
    if (!forwarded.fits) return report(silent, Problem::TooLong, "", 0);

    Carried carried;
    Buffer chunk(kChunk);
    Damage damage = carried.open();
    if (damage == Damage::None) damage = chunk.get() ? carried.verify(chunk.get()) : Damage::NoPayload;
    if (damage != Damage::None) return report(silent, Problem::Damaged, onefile::damageText(damage), 0);

    Folder folder(carried.count());
    DWORD error = 0;
    if (!folder.create(&error)) return report(silent, Problem::NoFolder, folder.root(), error);
    if (!folder.unpack(carried, chunk.get(), &error)) {
        folder.remove();
        return report(silent, Problem::CannotUnpack, folder.root(), error);
    }
    const DWORD code = runSetup(folder, reinterpret_cast<char*>(args.get()), silent);
    folder.remove();
    return code;
}

}  // namespace

// The program's entry: no C runtime start-up, nothing of it is used.
extern "C" __attribute__((force_align_arg_pointer)) void WinMainCRTStartup() {
    ExitProcess(oneFile());
}
