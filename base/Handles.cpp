#include "base/Handles.h"

KernelHandle OpenFileForReading(const std::string& path, DWORD share) {
    return OpenedFile(
        CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool FileHandle::OpenRead(const std::string& name) {
    Close();  // before the open: the same file may be opened again
    file_ = OpenFileForReading(name);
    return IsOpen();
}
