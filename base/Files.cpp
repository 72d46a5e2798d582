/*
 * Wraps Win32 file calls for 64-bit offsets, reads of any length and replacing moves. A move tries
 * MoveFileExA first and falls back to plain renames, which take their temporary name from
 * SideFileName. Failures leave their reason in the thread's last error.
 */
#include "base/Files.h"
#include <atomic>
#include "base/LateCalls.h"

bool SeekFile(HANDLE file, uint64_t offset) {
    LONG high = static_cast<LONG>(offset >> 32);
    // Offset 0x1FFFFFFFF has the low half 0xFFFFFFFF, which is also the failure value; only the
    // last error, cleared beforehand, tells the two apart.
    SetLastError(NO_ERROR);
    const DWORD low = SetFilePointer(file, static_cast<LONG>(offset & 0xFFFFFFFF), &high, FILE_BEGIN);
    return low != INVALID_SET_FILE_POINTER || GetLastError() == NO_ERROR;
}

size_t ReadFileUpTo(HANDLE file, void* buffer, size_t n) {
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < n) {
        // ReadFile takes a 32-bit count, so a 5 GiB request goes out as five 1 GiB chunks.
        const DWORD chunk = static_cast<DWORD>(n - done < (1u << 30) ? n - done : (1u << 30));
        DWORD got = 0;
        if (!ReadFile(file, out + done, chunk, &got, nullptr) || got == 0) break;
        done += got;
    }
    return done;
}

bool SizeOfFile(HANDLE file, uint64_t& size) {
    DWORD high = 0;
    SetLastError(NO_ERROR);
    const DWORD low = GetFileSize(file, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
    size = static_cast<uint64_t>(high) << 32 | low;
    return true;
}

std::string SideFileName(const char* ending) {
    static std::atomic<unsigned> serial{0};
    char name[48];
    // wsprintfA, not snprintf: the C99 printf engine would add 25 KiB for this name.
    wsprintfA(name, "~%lx_%x%.15s", GetCurrentProcessId(), serial.fetch_add(1), ending);
    return name;
}

namespace {

// The aside name is new, so nothing of anyone else's is ever moved over or
// deleted.
bool replaceByRenames(const std::string& from, const std::string& to, std::string* leftOver) {
    const DWORD attributes = GetFileAttributesA(to.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return MoveFileA(from.c_str(), to.c_str()) != 0;
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    std::string aside = to;
    // Keeps the folder with its backslash, so the rename stays in it; without a backslash npos + 1
    // wraps to 0 and leaves a bare name.
    aside.resize(to.rfind('\\') + 1);
    aside += SideFileName(".old");
    if (!MoveFileA(to.c_str(), aside.c_str())) return false;
    if (!MoveFileA(from.c_str(), to.c_str())) {
        // Moving the old file back may change the last error, so the first failure's code is kept
        // for the caller.
        const DWORD why = GetLastError();
        MoveFileA(aside.c_str(), to.c_str());
        SetLastError(why);
        return false;
    }
    if (!DeleteFileA(aside.c_str()) && leftOver) *leftOver = aside;
    return true;
}

}  // namespace

bool MoveFileReplacing(const std::string& from, const std::string& to, std::string* leftOver) {
    if (leftOver) leftOver->clear();
    if (const auto moveEx = late::MoveFileExA()) {
        if (moveEx(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
        // Other errors are real refusals and must not be retried by renames.
        if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return false;
    }
    return replaceByRenames(from, to, leftOver);
}
