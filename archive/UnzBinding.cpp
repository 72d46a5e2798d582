// Loading UNZDLL.DLL and finding its entry points. The module handle and the
// entry addresses are one state for the whole process.
#include "archive/ZipBuilder.h"
#include "base/LateCalls.h"
#include "archive/PathParts.h"

#include "base/ErrorMode.h"
#include "archive/ZipMsg.h"

namespace {

HMODULE UnzModule = nullptr;
UnzDllExecFunc UnzExec = nullptr;
GetUnzDllVersionFunc UnzVersion = nullptr;

template <class F>
F Entry(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

String ProgramFolder() {
    char exe[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    String folder = n > 0 && n < sizeof exe ? String(exe, n) : String();
    const size_t slash = folder.find_last_of('\\');
    folder.resize(slash == String::npos ? 0 : slash);
    return folder;
}

// The DLLDirectory file, as a full path so that the file found is the file
// loaded; else the plain name for the system's search where the current
// folder can be taken out of it, and the program's own copy by full path
// where it cannot (the search of older systems tries the current folder
// second).
String LibraryName(const String& dllDirectory) {
    const String candidate = dllDirectory + "\\UNZDLL.DLL";
    if (!dllDirectory.empty() && FileExists(candidate)) return FullPath(candidate);
    if (late::SetDllDirectoryA()) return "UNZDLL.DLL";
    const String folder = ProgramFolder();
    return folder.empty() ? String() : folder + "\\UNZDLL.DLL";  // no folder: nothing to load
}

// Takes the current folder out of the search for a plain library name. The
// program's own folder stands in its place (it is searched first anyway);
// some systems read an empty folder as "restore the default search".
void KeepCurrentFolderOutOfSearch() {
    if (auto setDllDirectory = late::SetDllDirectoryA()) setDllDirectory(ProgramFolder().c_str());
}

// The entry addresses of the loaded library; none when nothing is loaded.
void FindEntries() {
    UnzExec = UnzModule ? Entry<UnzDllExecFunc>(UnzModule, "UnzDllExec") : nullptr;
    UnzVersion = UnzModule ? Entry<GetUnzDllVersionFunc>(UnzModule, "GetUnzDllVersion") : nullptr;
}

}  // namespace

bool TZipBuilder::UnzDllLoaded() {
    return UnzModule != nullptr;
}

UnzDllExecFunc TZipBuilder::UnzDllExecEntry() {
    return UnzModule ? UnzExec : nullptr;
}

void TZipBuilder::Load_Unz_Dll() {
    const String name = LibraryName(FDLLDirectory);
    // No "no disk in drive" boxes while the library is looked for.
    ErrorModeScope quiet(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    // A plain name must not find a planted copy in the current folder.
    KeepCurrentFolderOutOfSearch();
    // An earlier library's addresses must not outlive a report that raises
    // before the new ones are found: they point into a module already freed.
    UnzExec = nullptr;
    UnzVersion = nullptr;
    // An OnMessage handler's exception stops at its own report, so the
    // reports after it are still made.
    auto report = [this](int id) {
        try {
            ShowZipMessage(id, "");
        } catch (...) {}
    };
    HMODULE module = LoadLibraryA(name.c_str());
    if (!module) {
        report(ZM_UnzNotFound);
        return;
    }
    UnzModule = module;
    // Before any report: a handler that raises must not leave a loaded
    // module without its entry points.
    FindEntries();
    if (Trace) report(ZM_UnzLoaded);
    if (!UnzExec) report(ZM_UnzNoExec);
    if (!UnzVersion) report(ZM_UnzNoVersion);
}

void TZipBuilder::Unload_Unz_Dll() {
    if (UnzModule) FreeLibrary(UnzModule);
    UnzModule = nullptr;
}

// A library may keep the archive it read last open until it reads another
// or is unloaded (ours no longer does). Loading the same file again lets go
// of it and leaves the owner's library loaded.
void TZipBuilder::ReleaseUnzArchive() {
    if (!UnzModule) return;
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(UnzModule, path, sizeof path);
    FreeLibrary(UnzModule);
    ErrorModeScope quiet(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    UnzModule = n > 0 && n < sizeof path ? LoadLibraryA(path) : nullptr;
    FindEntries();
}

int TZipBuilder::GetUnzVers() {
    bool loadedHere = false;
    if (!UnzDllLoaded()) {
        Load_Unz_Dll();
        loadedHere = UnzDllLoaded();
    }
    if (!UnzDllLoaded()) return 0;
    const int version = UnzVersion ? UnzVersion() : 0;  // never call a missing entry
    if (loadedHere) Unload_Unz_Dll();
    return version;
}
