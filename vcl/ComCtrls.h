#pragma once
#include "vcl/Controls.h"

// Progress bar with a 32-bit range, so totals above 65535 work where the
// system's control has one (comctl32 4.70 and later); ranges within 0..65535
// work with every version.
class TProgressBar : public TControl {
public:
    explicit TProgressBar(TWinControl* parent);  // Min 0, Max 100, Step 10
    int Min() const;
    int Max() const;
    void SetMin(int v);
    void SetMax(int v);
    int Position() const;
    void SetPosition(int v);
    void SetStep(int v);
    // Advances the position by Step (the control wraps past Max).
    void StepIt();

private:
    void setRange(int low, int high);
    int min_ = 0, max_ = 100;
};
