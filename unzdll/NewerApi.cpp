/*
 * Chooses at run time between a newer system call and a fallback for systems that lack it.
 */
#include "unzdll/NewerApi.h"
#include "base/Handles.h"
#include "base/LateCalls.h"

namespace unz {
namespace {

bool attributesByFind(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    // A find call takes these as a pattern and could answer with the data of some other file that
    // matches.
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

}  // namespace

bool systemSavesVectors() {
#if defined(_WIN64)
    return true;
#else
    // The query itself may be missing; that counts as no support.
    const auto present = late::IsProcessorFeaturePresent();
    return present && present(PF_XMMI_INSTRUCTIONS_AVAILABLE);
#endif
}

bool fileAttributes(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    if (const auto ex = late::GetFileAttributesExA()) return ex(path.c_str(), GetFileExInfoStandard, &data) != 0;
    return attributesByFind(path, data);
}

bool moveFile(const std::string& from, const std::string& to, bool replace) {
    // MoveFileA fails when the target exists, which protects a file that must not be replaced.
    return replace ? MoveFileReplacing(from, to) : MoveFileA(from.c_str(), to.c_str()) != 0;
}

}  // namespace unz
