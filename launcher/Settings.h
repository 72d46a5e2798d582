#pragma once
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

// Configure mode: shows the preview bitmap, else starts the companion
// configurator, else says there is nothing to set.
class TfrmSettings : public TForm {
public:
    explicit TfrmSettings(TComponent* owner);

    TImage* Image1;
    void FormCreate(TObject* Sender);
};

extern TfrmSettings* frmSettings;
