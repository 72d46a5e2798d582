// Walks the demo's road under Wine: setup.exe in the distribution folder,
// then the installed screen saver with "/s" and "/c". At each moment worth a
// picture it asks the script outside Wine for a screenshot through two files
// in the shots folder (<step>.req with the area, <step>.done when taken),
// holding the pictured program still meanwhile.
// Usage: demo_driver DIST SCR SHOTS [--watch]
#include <cstdio>
#include <string>
#include "tests/e2e/Road.h"
#include "tests/support/TestSupport.h"

namespace {

std::string shots;

void AskForPicture(const std::string& step, HWND window) {
    std::string area = "screen";
    if (window) {
        RECT r = ts::WindowRect(window);
        area = std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
               std::to_string(r.bottom - r.top);
    }
    const std::string done = shots + "\\" + step + ".done";
    DeleteFileA(done.c_str());
    // Written aside and renamed, so the script never reads half of it.
    const std::string part = shots + "\\" + step + ".part";
    ts::WriteFile(part, area + "\n");
    MoveFileA(part.c_str(), (shots + "\\" + step + ".req").c_str());
    std::printf("picture %s (%s)\n", step.c_str(), area.c_str());
    std::fflush(stdout);
    if (!ts::WaitUntil([&] { return ts::FileExists(done); }, 60000, 50)) std::printf("  no picture was taken\n");
}

bool Check(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok:    " : "FAILED:", what.c_str());
    std::fflush(stdout);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || (argc == 5 && std::string(argv[4]) != "--watch") || argc > 5) {
        std::fprintf(stderr, "usage: demo_driver DIST SCR SHOTS [--watch]\n");
        return 2;
    }
    const std::string dist = argv[1], scr = argv[2];
    shots = argv[3];
    const road::Mode mode = argc == 5 ? road::Mode::Watch : road::Mode::Drive;
    if (mode == road::Mode::Watch)
        std::printf(
            "Press \"Install\", then \"Finished\"; end the screen saver with the mouse, then close its "
            "settings window.\n");
    bool ok = true;

    road::SetupSeen setup = road::RunSetup(dist, mode, AskForPicture);
    ok &=
        Check(setup.error.empty(), "setup.exe ran: " + (setup.error.empty() ? "window, install, finish" : setup.error));
    std::printf("        caption \"%s\"\n        welcome \"%s\"\n", setup.caption.c_str(), setup.welcome.c_str());
    for (const std::string& box : setup.boxes) std::printf("        message box \"%s\"\n", box.c_str());
    ok &= Check(setup.boxes.empty(), "no message boxes during the install");
    ok &= Check(setup.finished && setup.barPos == setup.barMax,
                "progress bar full: " + std::to_string(setup.barPos) + " of " + std::to_string(setup.barMax));
    std::printf("        bar seen midway: %s\n", setup.sawMidway ? "yes" : "no");
    if (!setup.error.empty()) return 1;

    road::ShowSeen show = road::RunShow(scr, mode, AskForPicture);
    const RECT& r = show.companionRect;
    ok &= Check(show.error.empty(), "\"/s\" showed " + show.companionImage + " over " +
                                        std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) +
                                        (show.error.empty() ? "" : ": " + show.error));
    ok &= Check(show.launcherWaited && show.launcherEnded && show.launcherExit == 0,
                "the launcher ran while the saver showed and ended " + std::to_string(show.lagMs) +
                    " ms after it, exit code " + std::to_string(show.launcherExit));

    road::ConfigureSeen conf = road::RunConfigure(scr, mode, AskForPicture);
    const RECT& w = conf.windowRect;
    ok &= Check(conf.error.empty() && conf.bitmapWindow,
                "\"/c\" showed the preview in a window of " + std::to_string(w.right - w.left) + "x" +
                    std::to_string(w.bottom - w.top) + " at " + std::to_string(w.left) + "," + std::to_string(w.top) +
                    (conf.error.empty() ? "" : ": " + conf.error));
    return ok ? 0 : 1;
}
