#pragma once
#include "Controls.h"

// Progress bar with a 32-bit range, so totals above 65535 work.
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
};
