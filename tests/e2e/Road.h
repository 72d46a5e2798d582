#pragma once
// The road of one screen saver as a user walks it: run setup.exe in a
// distribution folder, then the installed .scr with "/s" and with "/c".
// Each step either presses the buttons itself (Drive) or waits while a person
// does (Watch), and reports what it saw. Shared by the whole-road test and
// the demo's driver.
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

namespace road {

enum class Mode { Drive, Watch };

// Called at the moments worth a picture: the step's name and the window to
// show (null: the whole screen). The program being pictured is held still
// while it runs.
using Snap = std::function<void(const std::string& step, HWND window)>;

struct SetupSeen {
    std::string caption, welcome;
    std::vector<std::string> boxes;  // texts of the message boxes met
    int barMax = 0, barPos = 0;      // when "Finished" showed
    bool sawMidway = false;          // the bar was seen between its ends
    bool finished = false;           // "Finished" showed
    bool ended = false;              // and ended the program
    std::string error;               // why the road stopped; "" if it didn't
};

// Starts `distDir`\setup.exe there, presses "Install" and then "Finished".
SetupSeen RunSetup(const std::string& distDir, Mode mode, const Snap& snap);

struct ShowSeen {
    std::string companionImage;  // file of the process that showed the saver
    RECT companionRect = {};
    bool launcherWaited = false;  // still running while the saver showed
    bool launcherEnded = false;   // ended after the companion did
    DWORD launcherExit = 0;
    DWORD lagMs = 0;  // from the companion's end to the launcher's
    std::string error;
};

// Starts `scr` with "/s", waits for the companion's window, ends it with a
// mouse move, and waits for the launcher to end.
ShowSeen RunShow(const std::string& scr, Mode mode, const Snap& snap);

struct ConfigureSeen {
    bool bitmapWindow = false;
    RECT windowRect = {};
    SIZE clientSize = {};
    COLORREF probed = CLR_INVALID;    // screen colour at the probe point
    std::string configuratorImage;    // when a configurator was started
    bool launcherEndedAlone = false;  // ended without being closed
    bool launcherEnded = false;
    std::string error;
};

// Starts `scr` with "/c"; closes the bitmap window, or ends a started
// configurator once the launcher has gone. `probe` is a point of the bitmap
// window's client area whose colour is read.
ConfigureSeen RunConfigure(const std::string& scr, Mode mode, const Snap& snap, POINT probe = {0, 0});

}  // namespace road
