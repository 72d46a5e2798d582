#include "unzdll/NewerApi.h"
#include <atomic>
#include "base/Handles.h"
#include "base/SystemProc.h"

namespace unz {
namespace {

NewerApi resolve() {
    NewerApi api;
#ifndef UNZDLL_OLDEST_API
    api.moveFileEx = SystemProc<NewerApi::MoveFileExFn>("kernel32.dll", "MoveFileExA");
    api.getFileAttributesEx = SystemProc<NewerApi::GetFileAttributesExFn>("kernel32.dll", "GetFileAttributesExA");
#endif
    return api;
}

bool attributesByFind(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    if (path.find_first_of("*?") != std::string::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    WIN32_FIND_DATAA found;
    if (!FindEntry(path, found)) return false;
    data.dwFileAttributes = found.dwFileAttributes;
    data.ftCreationTime = found.ftCreationTime;
    data.ftLastAccessTime = found.ftLastAccessTime;
    data.ftLastWriteTime = found.ftLastWriteTime;
    data.nFileSizeHigh = found.nFileSizeHigh;
    data.nFileSizeLow = found.nFileSizeLow;
    return true;
}

// Windows 95/98 export MoveFileExA but fail it: the old file is renamed
// aside, the new one moved in, and the old one put back if that fails.
bool replaceByRenames(const std::string& from, const std::string& to) {
    const DWORD attributes = GetFileAttributesA(to.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return MoveFileA(from.c_str(), to.c_str()) != 0;
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    const std::string aside = to.substr(0, to.rfind('\\') + 1) + sideFileName(".old");
    if (!MoveFileA(to.c_str(), aside.c_str())) return false;
    if (!MoveFileA(from.c_str(), to.c_str())) {
        const DWORD why = GetLastError();
        MoveFileA(aside.c_str(), to.c_str());
        SetLastError(why);
        return false;
    }
    DeleteFileA(aside.c_str());
    return true;
}

}  // namespace

bool systemSavesVectors() {
#if defined(_WIN64)
    return true;
#elif defined(UNZDLL_OLDEST_API)
    return false;
#else
    using IsProcessorFeaturePresentFn = BOOL(WINAPI*)(DWORD);
    static const bool saves = [] {
        const auto present = SystemProc<IsProcessorFeaturePresentFn>("kernel32.dll", "IsProcessorFeaturePresent");
        return present && present(PF_XMMI_INSTRUCTIONS_AVAILABLE);
    }();
    return saves;
#endif
}

std::string sideFileName(const char* ending) {
    static std::atomic<unsigned> serial{0};
    char name[32];
    // wsprintfA, not snprintf: the C99 printf engine would add 25 KiB for this name.
    wsprintfA(name, "~unz%lx_%x", GetCurrentProcessId(), serial.fetch_add(1));
    return name + std::string(ending);
}

const NewerApi& NewerApi::get() {
    static const NewerApi api = resolve();
    return api;
}

bool fileAttributes(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    if (const auto ex = NewerApi::get().getFileAttributesEx) return ex(path.c_str(), GetFileExInfoStandard, &data) != 0;
    return attributesByFind(path, data);
}

bool moveFile(const std::string& from, const std::string& to, bool replace) {
    if (const auto ex = NewerApi::get().moveFileEx) {
        if (ex(from.c_str(), to.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) return true;
        if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return false;
    }
    return replace ? replaceByRenames(from, to) : MoveFileA(from.c_str(), to.c_str()) != 0;
}

}  // namespace unz
