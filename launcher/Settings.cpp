#include "Settings.h"
#include "Companion.h"

TfrmSettings* frmSettings = nullptr;

TfrmSettings::TfrmSettings(TComponent* owner) : TForm(owner, "TfrmSettings") {
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu);
    SetBounds(437, 113, Width(), Height());
    SetClientWidth(546);
    SetClientHeight(336);
    SetCaption("Screen Saver Settings");
    SetFont("MS Sans Serif", -11);
    Image1 = new TImage(this);
    Image1->SetBounds(0, 0, 26, 21);
    Image1->AutoSize = true;
    OnCreate = [this](TObject* sender) { FormCreate(sender); };
}

void TfrmSettings::FormCreate(TObject*) {
    String base = BasePath(Application->ExeName());
    String bitmap = base + ".bmp";
    String configurator = base + "c.exe";
    if (FileExists(bitmap)) {
        Image1->LoadFromFile(bitmap);
        SetWidth(Image1->Width() + 6);
        SetHeight(Image1->Height() + 28);
        frmSettings->SetVisible(true);
        return;
    }
    if (FileExists(configurator))
        StartProgram(configurator);
    else
        Application->MessageBox("Screen Saver Settings", "Screen Saver Settings", MB_OK);
    Application->Terminate();
}
