// Checks that a Wine prefix serves what the Wine tests rely on before they
// start: the volume information of C:\ (Wine's device service, which crashes
// now and then at a cold start under QEMU) and a shown window (the desktop).
// Prints one line; exit 0 ready, 1 not.
#include <windows.h>

#include <cstdio>

int main() {
    char label[MAX_PATH + 1];
    char fs[MAX_PATH + 1];
    DWORD serial = 0, maxName = 0, flags = 0;
    if (!GetVolumeInformationA("C:\\", label, sizeof label, &serial, &maxName, &flags, fs, sizeof fs)) {
        std::printf("prefix_probe: GetVolumeInformationA(\"C:\\\") failed (error %lu)\n", GetLastError());
        return 1;
    }
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "prefix probe", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (!window) {
        std::printf("prefix_probe: CreateWindowExA failed (error %lu)\n", GetLastError());
        return 1;
    }
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    DestroyWindow(window);
    // Says whether a 32-bit probe runs in a 64-bit prefix (IsWow64Process is
    // looked up: it is newer than the oldest Windows the kit supports).
    BOOL wow64 = FALSE;
    using IsWow64Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
    auto isWow64 = reinterpret_cast<IsWow64Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process")));
    if (isWow64) isWow64(GetCurrentProcess(), &wow64);
    std::printf("prefix_probe: ready (%u-bit%s; C: is %s)\n", static_cast<unsigned>(sizeof(void*) * 8),
                wow64 ? ", WoW64" : "", fs);
    return 0;
}
