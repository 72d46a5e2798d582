/*
 * Wraps the Windows calls that setup and uninstall share: whole-file reads and writes, folder
 * listings, log files, removal at restart, registry entries and the screen saver setting. File
 * contents go through WriteWholeFile, which writes beside the target and lets MoveReplacing swap
 * it in. Whatever the swap leaves behind is handed to RemoveAtRestart, which on systems without
 * MoveFileEx comes back to WriteWholeFile to edit wininit.ini. The screen saver is kept in the
 * registry on Windows NT and in system.ini otherwise. Failures are reported as false, an empty
 * handle, an empty string or 0, not thrown here.
 */
#include "setup/SetupSystem.h"
#include "base/Handles.h"
#include "setup/IniText.h"
#include "setup/SetupNames.h"
#include "base/Files.h"
#include "base/LateCalls.h"

// Ends in a backslash because the entry's key name is appended directly.
static const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
static const char kDesktopKey[] = "Control Panel\\Desktop";
static const char kSaverValue[] = "SCRNSAVE.EXE";

String WindowsDirectory() {
    char buffer[256] = {};
    UINT n = GetWindowsDirectoryA(buffer, sizeof buffer);
    // When the buffer is too small, the call returns the size it needs, so n reaches 256 and the
    // result is "". A failed call returns 0 and gives "" as well.
    return n < sizeof buffer ? String(buffer, n) : String();
}

// True means the new file is in place under `to`. A left-over that can't be scheduled for removal
// doesn't change that result.
bool MoveReplacing(const String& from, const String& to) {
    String leftOver;
    if (!MoveFileReplacing(from, to, &leftOver)) return false;
    if (!leftOver.empty()) RemoveAtRestart(leftOver);
    return true;
}

static bool writeNew(const String& path, const String& bytes) {
    KernelHandle file =
        OpenedFile(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

bool WriteWholeFile(const String& path, const String& bytes) {
    // In the target's own folder, so the swap stays on one volume. The target keeps its old
    // contents until every byte of the new ones has been written.
    String aside = path + ".new~";
    if (writeNew(aside, bytes) && MoveReplacing(aside, path)) return true;
    DeleteFileA(aside.c_str());
    return false;
}

bool ReadWholeFile(const String& path, String& bytes) {
    KernelHandle file =
        OpenedFile(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return false;
    uint64_t size = 0;
    // The limit is 64 * 1048576 = 67108864 bytes. It also keeps the cast to size_t below from
    // cutting off a 64-bit size.
    if (!SizeOfFile(file.get(), size) || size > (64u << 20)) return false;  // a record is small
    bytes.assign(static_cast<size_t>(size), '\0');
    // An empty file succeeds without a read. A read that comes up short returns false with `bytes`
    // already resized, so callers must not use the text then.
    return size == 0 || ReadFileUpTo(file.get(), &bytes[0], bytes.size()) == bytes.size();
}

unsigned long long FileSizeOf(const String& path) {
    WIN32_FIND_DATAA data;
    if (!FindEntry(path, data)) return 0;
    // Widened before the shift, as shifting a 32-bit value by 32 is undefined. High 1 and low 5
    // give 4294967301. A missing file gives 0, the same as an empty one.
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Falls back to the path as given when there is no short form to be had, for example because the
// file doesn't exist.
String ShortPath(const String& path) {
    char buffer[MAX_PATH] = {};
    DWORD n = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
    return n && n < sizeof buffer ? String(buffer, n) : path;
}

// Uses the system's own case rules, so accented letters match too; LowerCase changes A-Z alone.
static String folded(String name) {
    if (!name.empty()) CharUpperBuffA(&name[0], static_cast<DWORD>(name.size()));
    return name;
}

// A snapshot of the folder taken once, so later lookups need no disk access; files written
// afterwards must be given to Add. Subfolders are listed as well as files. A folder that can't be
// listed reads as empty.
FolderNames::FolderNames(const String& dir) {
    WIN32_FIND_DATAA data;
    FindHandle find = StartedFind(FindFirstFileA((dir + "\\*").c_str(), &data));
    if (!find) return;
    do {
        const unsigned long long size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        Add(data.cFileName, size);
        // A file can be addressed by its 8.3 name too, so both names lead to the same size.
        if (data.cAlternateFileName[0]) Add(data.cAlternateFileName, size);
    } while (FindNextFileA(find.get(), &data));
}

bool FolderNames::Has(const String& name) const {
    return sizes_.count(folded(name)) != 0;
}

void FolderNames::Add(const String& name, unsigned long long size) {
    sizes_[folded(name)] = size;
}

unsigned long long FolderNames::SizeOf(const String& name) const {
    auto at = sizes_.find(folded(name));
    return at == sizes_.end() ? 0 : at->second;
}

// Reparse points (links, junctions) came with Windows 2000; NT 4.0 refuses
// the flag that opens one instead of following it.
static DWORD notFollowingLinks() {
    OSVERSIONINFOA version = {};
    // GetVersionExA fails unless the size is filled in first.
    version.dwOSVersionInfoSize = sizeof version;
    bool nt5 = GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 5;
    return nt5 ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
}

// The handle names one plain file that has this one name. Opened without
// following a reparse point, a link shows as one here.
static bool isPlainFile(HANDLE file) {
    // Asked of the open handle, not the path, so the answer holds for the very file that will be
    // written. A device or pipe fails the first test. A link count of 2 means the same bytes
    // appear under another name.
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
           !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) &&
           info.nNumberOfLinks == 1;
}

KernelHandle OpenLogFile(const String& path, bool onlyNew) {
    // OPEN_ALWAYS leaves an existing file's contents alone, where CREATE_ALWAYS would empty it
    // before the check below could refuse it.
    KernelHandle file = OpenedFile(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                               onlyNew ? CREATE_NEW : OPEN_ALWAYS,
                                               FILE_ATTRIBUTE_NORMAL | notFollowingLinks(), nullptr));
    if (!file || !isPlainFile(file.get())) return KernelHandle();
    // Emptied only now that it is known to be a plain file of its own.
    if (SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER || !SetEndOfFile(file.get()))
        return KernelHandle();
    return file;
}

String OwnPath() {
    char buffer[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // A path cut off to fit returns the full buffer size, so it gives "" rather than a wrong path.
    return n < sizeof buffer ? String(buffer, n) : String();
}

// A settings file of the system as text; a missing one reads as empty. False
// when it is there but can't be read (held open by another program): it is
// then never written, as a write would lose what it holds.
static bool readSettingsFile(const String& path, String& text) {
    text.clear();
    if (ReadWholeFile(path, text)) return true;
    text.clear();
    // ReadWholeFile doesn't say why it failed, so the path is asked again. Only "file not found"
    // counts as missing; any other error returns false.
    return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
}

// WritePrivateProfileString would replace the "NUL=" lines other programs
// left; each removal needs a line of its own.
static bool addWininitRemoval(const String& path) {
    String ini = WindowsDirectory() + "\\wininit.ini", text;
    if (!readSettingsFile(ini, text)) return false;
    // Windows 95/98 work through wininit.ini before long file names are available, hence the short
    // path.
    SetIniLine(text, "rename", nullptr, "NUL=" + ShortPath(path));
    return WriteWholeFile(ini, text);
}

bool RemoveAtRestart(const String& path) {
    // With no new name, the delayed move is a deletion at the next restart.
    if (const auto move = late::MoveFileExA()) return move(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
    return addWininitRemoval(path);
}

struct CloseRegKey {
    void operator()(HKEY k) const { RegCloseKey(k); }
};
using RegKey = UniqueHandle<HKEY, CloseRegKey>;

// Opens the key, or makes it with any missing parents. The result is empty on failure, so callers
// test it before use.
static RegKey createKey(HKEY root, const String& path) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_WRITE | KEY_READ, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return RegKey();
    return RegKey(key);
}

static bool setText(HKEY key, const char* name, const String& value) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

static bool setNumber(HKEY key, const char* name, DWORD value) {
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

static bool readText(HKEY root, const String& path, const char* name, String& value) {
    HKEY raw = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return false;
    RegKey key(raw);
    char buffer[1024] = {};
    // One byte is held back so that a value stored without a closing null still ends in the zeroed
    // buffer. Text that doesn't fit in 1023 bytes makes the query fail, and the function returns
    // false.
    DWORD type = 0, size = sizeof buffer - 1;
    if (RegQueryValueExA(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    value = buffer;
    return true;
}

bool WriteUninstallEntry(const UninstallEntry& e) {
    RegKey key = createKey(HKEY_LOCAL_MACHINE, kUninstallKey + e.key);
    if (!key) return false;
    bool ok = setText(key.get(), "DisplayName", e.displayName);
    // `&=` doesn't short-circuit: the remaining values are still written after one fails, and
    // false can mean a partly filled entry.
    ok &= setText(key.get(), "UninstallString", e.uninstallString);
    ok &= setText(key.get(), "QuietUninstallString", e.quietUninstallString);
    ok &= setText(key.get(), "InstallLocation", e.installLocation);
    ok &= setNumber(key.get(), "EstimatedSize", e.estimatedSizeKb);
    ok &= setNumber(key.get(), "NoModify", 1);
    ok &= setNumber(key.get(), "NoRepair", 1);
    return ok;
}

bool RemoveUninstallEntry(const String& key) {
    LONG r = RegDeleteKeyA(HKEY_LOCAL_MACHINE, (kUninstallKey + key).c_str());
    // An entry that is already gone counts as removed.
    return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
}

// system.ini of Windows 95/98, edited as text (see IniText.h). The system
// keeps a copy of the file it last read; it is written out first, so the
// text read here is current.
static String systemIni() {
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, "system.ini");
    return WindowsDirectory() + "\\system.ini";
}

bool ActivateScreenSaver(const String& scrPath) {
    String saver = ShortPath(scrPath);
    RegKey desktop = createKey(HKEY_CURRENT_USER, kDesktopKey);
    bool active = desktop && setText(desktop.get(), "ScreenSaveActive", "1");
    if (IsWindowsNT()) return active && setText(desktop.get(), kSaverValue, saver);
    String ini = systemIni(), text;
    if (!readSettingsFile(ini, text)) return false;
    SetIniLine(text, "boot", kSaverValue, String(kSaverValue) + "=" + saver);
    return WriteWholeFile(ini, text);
}

// Call this while the .scr file still exists: once it is gone, ShortPath returns the long path,
// and a setting stored in short form is no longer recognised. A setting that names another saver
// is left alone.
void ClearScreenSaverIf(const String& scrPath) {
    String longForm = LowerCase(scrPath), shortForm = LowerCase(ShortPath(scrPath));
    auto isThis = [&](const String& value) {
        String v = LowerCase(value);
        // An empty setting never matches, even if `scrPath` is empty.
        return !v.empty() && (v == longForm || v == shortForm);
    };
    if (IsWindowsNT()) {
        String current;
        if (!readText(HKEY_CURRENT_USER, kDesktopKey, kSaverValue, current) || !isThis(current)) return;
        RegKey desktop = createKey(HKEY_CURRENT_USER, kDesktopKey);
        if (desktop) RegDeleteValueA(desktop.get(), kSaverValue);
        return;
    }
    String ini = systemIni(), text, current;
    // Each test guards the next, so system.ini is rewritten only when it was read and its [boot]
    // section names this saver.
    if (!readSettingsFile(ini, text) || !FindIniValue(text, "boot", kSaverValue, current) || !isThis(current)) return;
    SetIniLine(text, "boot", kSaverValue, String());
    WriteWholeFile(ini, text);
}
