#include "ComCtrls.h"
#include <commctrl.h>

static const char* progressClass() {
    static bool registered = [] {
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_PROGRESS_CLASS};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)registered;
    return PROGRESS_CLASSA;
}

TProgressBar::TProgressBar(TWinControl* parent) : TControl(parent, progressClass(), WS_VISIBLE) {
    SendMessageA(Handle(), PBM_SETRANGE32, 0, 100);
    SendMessageA(Handle(), PBM_SETSTEP, 10, 0);
}

int TProgressBar::Min() const { return static_cast<int>(SendMessageA(Handle(), PBM_GETRANGE, TRUE, 0)); }
int TProgressBar::Max() const { return static_cast<int>(SendMessageA(Handle(), PBM_GETRANGE, FALSE, 0)); }
void TProgressBar::SetMin(int v) { SendMessageA(Handle(), PBM_SETRANGE32, v, Max()); }
void TProgressBar::SetMax(int v) { SendMessageA(Handle(), PBM_SETRANGE32, Min(), v); }
int TProgressBar::Position() const { return static_cast<int>(SendMessageA(Handle(), PBM_GETPOS, 0, 0)); }
void TProgressBar::SetPosition(int v) { SendMessageA(Handle(), PBM_SETPOS, v, 0); }
void TProgressBar::SetStep(int v) { SendMessageA(Handle(), PBM_SETSTEP, v, 0); }
void TProgressBar::StepIt() { SendMessageA(Handle(), PBM_STEPIT, 0, 0); }
