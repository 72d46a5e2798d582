#include "vcl/ComCtrls.h"
#include <commctrl.h>
#include "vcl/NewerApi.h"

static const char* progressClass() {
    static bool registered = [] {
        newerapi::InitCommonControlClasses(ICC_PROGRESS_CLASS);
        return true;
    }();
    (void)registered;
    return PROGRESS_CLASSA;
}

TProgressBar::TProgressBar(TWinControl* parent) : TControl(parent, progressClass(), WS_VISIBLE) {
    setRange(0, 100);
    SendMessageA(Handle(), PBM_SETSTEP, 10, 0);
}

// The range is kept here: PBM_GETRANGE and PBM_SETRANGE32 came with comctl32
// 4.70, so the 16-bit message is sent whenever the range fits it.
void TProgressBar::setRange(int low, int high) {
    min_ = low;
    max_ = high;
    if (low >= 0 && high >= 0 && low <= 0xFFFF && high <= 0xFFFF)
        SendMessageA(Handle(), PBM_SETRANGE, 0, MAKELPARAM(low, high));
    else
        SendMessageA(Handle(), PBM_SETRANGE32, low, high);
}

int TProgressBar::Min() const {
    return min_;
}
int TProgressBar::Max() const {
    return max_;
}
void TProgressBar::SetMin(int v) {
    setRange(v, max_);
}
void TProgressBar::SetMax(int v) {
    setRange(min_, v);
}
// PBM_DELTAPOS answers the old position, and exists where PBM_GETPOS does not.
int TProgressBar::Position() const {
    return static_cast<int>(SendMessageA(Handle(), PBM_DELTAPOS, 0, 0));
}
void TProgressBar::SetPosition(int v) {
    SendMessageA(Handle(), PBM_SETPOS, v, 0);
}
void TProgressBar::SetStep(int v) {
    SendMessageA(Handle(), PBM_SETSTEP, v, 0);
}
void TProgressBar::StepIt() {
    SendMessageA(Handle(), PBM_STEPIT, 0, 0);
}
