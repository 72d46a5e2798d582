// Stand-in for a screen saver's companion program or configurator. Copied
// under the name the launcher looks for. It appends what it was given to
// "<own path>.log" (a block of lines: "started", its process id, its raw
// command line, its current directory), then waits and exits as
// "<own path>.cfg" says: "<milliseconds> <exit code>" (default "0 0").
#include <windows.h>
#include <cstdio>
#include <string>

static std::string ownPath() {
    char buffer[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    return std::string(buffer, n);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    std::string self = ownPath();
    unsigned long delay = 0, code = 0;
    if (FILE* cfg = std::fopen((self + ".cfg").c_str(), "r")) {
        if (std::fscanf(cfg, "%lu %lu", &delay, &code) != 2) delay = code = 0;
        std::fclose(cfg);
    }
    char cwd[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(MAX_PATH, cwd);
    std::string record = "started\n" + std::to_string(GetCurrentProcessId()) + "\n" + GetCommandLineA() + "\n" +
                         std::string(cwd, n) + "\n";
    // Written in one go, so a reader never sees half a block.
    HANDLE log = CreateFileA((self + ".log").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log != INVALID_HANDLE_VALUE) {
        DWORD written;
        WriteFile(log, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
        CloseHandle(log);
    }
    Sleep(delay);
    return static_cast<int>(code);
}
