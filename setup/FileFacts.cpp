#include "setup/FileFacts.h"
#include <vector>
#include "base/Handles.h"
#include "setup/Crc32.h"
#include "setup/SetupNames.h"
#include "setup/SetupSystem.h"

// Reparse points of Microsoft's that are no links: files compressed by the
// system (WOF, CompactOS), deduplicated, in the cloud, in storage. Their
// tags have the high bit and lack the "name surrogate" bit that junctions
// and symbolic links carry. Any other tag counts as a link.
static bool linkTag(DWORD tag) {
    return !(tag & 0x80000000u) || (tag & 0x20000000u);
}

bool IsLink(const String& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    WIN32_FIND_DATAA data;
    if (path.find_first_of("*?") != String::npos || !FindEntry(path, data)) return true;
    return linkTag(data.dwReserved0);
}

bool HasOtherNames(const String& path) {
    if (!IsWindowsNT()) return false;  // FAT only, one name per file
    KernelHandle file = OpenedFile(CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                               nullptr, OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    return file && GetFileInformationByHandle(file.get(), &info) && info.nNumberOfLinks > 1;
}

String LinkCheck::OnTheWay(const String& relative) {
    for (size_t i = 0; i < relative.size(); ++i) {
        if (relative[i] != '\\' && relative[i] != '/') continue;
        const String folder = relative.substr(0, i), key = LowerCase(folder);
        auto at = seen_.find(key);
        if (at == seen_.end()) {
            PutPath(seen_, folder, IsLink(base_ + "\\" + folder) ? 1 : 0);
            at = seen_.find(key);
        }
        if (at->second) return folder;
    }
    return String();
}

bool FileCheckOf(const String& path, unsigned long long& size, uint32_t& crc) {
    KernelHandle file = OpenFileForReading(path);
    if (!file) return false;
    std::vector<char> buffer(64 * 1024);
    size = 0;
    crc = 0;
    DWORD got = 0;
    do {
        if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return false;
        crc = Crc32Update(crc, buffer.data(), got);
        size += got;
    } while (got > 0);
    return true;
}

String LongPathOf(const String& path) {
    if (path.size() < 3 || path[1] != ':' || path[2] != '\\' || path.find_first_of("*?") != String::npos) return path;
    String out = path.substr(0, 2);
    size_t from = 3;
    while (from <= path.size()) {
        size_t end = path.find('\\', from);
        if (end == String::npos) end = path.size();
        if (end == from) return path;
        WIN32_FIND_DATAA data;
        if (!FindEntry(out + "\\" + path.substr(from, end - from), data)) return path;
        out += String("\\") + data.cFileName;
        from = end + 1;
    }
    return out;
}
