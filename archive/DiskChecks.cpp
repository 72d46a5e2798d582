// Drive and volume checks before an archive is read, and the prompts for the
// volumes of a spanned set.
#include "archive/ZipBuilder.h"
#include "archive/PathParts.h"
#include "base/LateCalls.h"

#include <cctype>

#include "base/ErrorMode.h"
#include "vcl/Forms.h"
#include "archive/ZipMsg.h"

UINT DiskSystem::DriveType(const std::string& root) {
    return GetDriveTypeA(root.c_str());
}

bool DiskSystem::VolumeLabel(const std::string& root, std::string& label) {
    char name[MAX_PATH + 1] = {};
    DWORD serial = 0, maxLen = 0, flags = 0;
    // On failure the caller's label is left as it was, since it is assigned only after a
    // successful read.
    if (!GetVolumeInformationA(root.c_str(), name, sizeof name, &serial, &maxLen, &flags, nullptr, 0)) return false;
    label = name;
    return true;
}

int DiskSystem::Prompt(HWND owner, const std::string& text, const std::string& caption, UINT style) {
    return MessageBoxA(owner, text.c_str(), caption.c_str(), style);
}

bool DiskSystem::Write(HANDLE file, const void* data, DWORD len, DWORD& written) {
    written = 0;
    return WriteFile(file, data, len, &written, nullptr) != 0;
}

DiskSystem& DiskSystem::Real() {
    static DiskSystem real;
    return real;
}

// Refreshes the free space, size and label fields as a side effect. A drive letter that is invalid
// or not defined throws, while a drive without a readable volume only gives false.
bool TZipBuilder::IsDiskPresent() {
    char c = DriveRoot.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(DriveRoot[0])));
    if (c != '\\') {
        if (c < 'A' || c > 'Z') throw EZipBuilder(ZM_InvalidDrive, DriveRoot);
        // Bit 0 stands for A, so C tests 1 << 2, which is 4.
        if (!(GetLogicalDrives() & (1u << (c - 'A')))) throw EZipBuilder(ZM_DriveNotDefined, DriveRoot);
    }
    String label;
    bool ok;
    {
        // Without this mode an empty drive would make Windows show its own error box before our
        // prompt.
        ErrorModeScope quiet(SEM_FAILCRITICALERRORS);
        DiskFreeAndSize(3);
        ok = Disks->VolumeLabel(DriveRoot, label);
    }
    if (!ok) return false;
    VolumeLabel = label;
    // A network share counts as present once its label is read, even if its size stayed unknown.
    return c == '\\' || DiskSize != -1;
}

void TZipBuilder::DiskFreeAndSize(int which) {
    int64_t freeBytes = -1, size = -1;
    auto ex = late::GetDiskFreeSpaceExA();
    ULARGE_INTEGER avail, total, totalFree;
    if (ex && ex(DriveRoot.c_str(), &avail, &total, &totalFree)) {
        freeBytes = static_cast<int64_t>(avail.QuadPart);
        size = static_cast<int64_t>(total.QuadPart);
    }
    DWORD sectors, bytes, freeClusters, clusters;
    // Reached only when the Ex call is missing or failed. The product is widened to 64 bits first:
    // 8 sectors of 512 bytes make a 4096-byte cluster, and a large cluster count would overflow 32
    // bits.
    if (freeBytes == -1 && GetDiskFreeSpaceA(DriveRoot.c_str(), &sectors, &bytes, &freeClusters, &clusters)) {
        int64_t cluster = static_cast<int64_t>(sectors) * bytes;
        freeBytes = cluster * freeClusters;
        size = cluster * clusters;
    }
    if (which & 1) DiskFree = freeBytes;
    if (which & 2) DiskSize = size;
}

int TZipBuilder::CheckForDisk() {
    UINT driveType = Disks->DriveType(DriveRoot);
    int answer = IDOK;
    UINT style = MB_OKCANCEL;
    if (Application) Application->ProcessMessages();
    // A forced prompt comes before the presence check, so it is shown even with a readable disk in
    // the drive. After OK the disk is checked again, which also refreshes VolumeLabel for
    // IsRightDisk.
    while (ForceDiskPrompt || (answer == IDOK && !IsDiskPresent())) {
        if (IsFixedOrRemote(driveType)) {  // files, not disks: nothing to insert
            ForceDiskPrompt = false;
            break;
        }
        if (Unattended) throw EZipBuilder(ZM_NoUnattendedSpan, true);
        String prompt;
        if (DiskNr < 0) {
            prompt = LoadZipStr(ZM_InsertLastDisk, "Please insert last disk in set");
            style |= MB_ICONSTOP;
        } else {
            // Volume numbers count from 0 inside but from 1 for the user: DiskNr 1 with LastDiskNr
            // 4 asks for volume 2 of 5.
            prompt = ZipFormatMsg(LoadZipStr(ZM_InsertVolume, "Please insert disk volume %.1d of %.1d"), DiskNr + 1,
                                  LastDiskNr + 1);
        }
        prompt += ZipFormatMsg(LoadZipStr(ZM_InDrive, "\nin drive: %s"), DriveRoot.substr(0, 1));
        answer = Disks->Prompt(ParentWindow, prompt, Application ? Application->Title : String(), style);
        ForceDiskPrompt = false;
    }
    if (answer == 0) throw EZipBuilder(ZM_NoMemoryForBox, true);
    if (answer == IDCANCEL) throw EZipBuilder(ZM_UserCancel, false);
    return static_cast<int>(driveType);
}

// Returns only with InFile open on volume n. On fixed or remote drives IsRightDisk has put the
// number into WorkFileName, so a file that does not open ends the attempt; on other drives the
// user is asked again.
void TZipBuilder::GetNewDisk(int n) {
    InFile.Close();
    DiskNr = n;
    for (;;) {
        unsigned driveType;
        do {
            ForceDiskPrompt = true;
            driveType = static_cast<unsigned>(CheckForDisk());
        } while (!IsRightDisk(driveType));
        if (InFile.OpenRead(WorkFileName)) return;
        if (IsFixedOrRemote(driveType)) throw EZipBuilder(ZM_NoInFile, true);
        ShowZipMessage(ZM_NoInFile, "");
    }
}

bool TZipBuilder::IsRightDisk(unsigned driveType) {
    // Adding 1001 and dropping the first digit pads to three digits: DiskNr 0 gives 001, DiskNr 11
    // gives 012.
    String number = std::to_string(DiskNr + 1001).substr(1);
    if (IsFixedOrRemote(driveType)) {
        // The volume number replaces the last three characters of the name
        // before its extension; never more than the name has, so the result
        // stays in the archive's folder.
        size_t ext = ExtensionStart(WorkFileName);
        size_t sep = WorkFileName.find_last_of("\\:");
        size_t stemStart = sep == String::npos ? 0 : sep + 1;
        size_t cut = std::min<size_t>(3, ext - stemStart);
        // For DiskNr 0, span003.zip keeps span and becomes span001.zip; ab.zip has only two
        // characters to give and becomes 001.zip.
        WorkFileName = WorkFileName.substr(0, ext - cut) + number + WorkFileName.substr(ext);
        return true;
    }
    return VolumeLabel == "PKBACK# " + number;
}
