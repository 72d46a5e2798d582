/*
 * Decides in FormCreate, by which files lie beside the launcher, what configuring means. With a
 * bitmap the form is sized to it and shown, and the program runs on; otherwise the application is
 * terminated.
 */
#include "launcher/Settings.h"
#include "launcher/Companion.h"
#include "launcher/LongPath.h"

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
    // Lets the control take the bitmap's size on loading; FormCreate then sizes the form from it.
    Image1->AutoSize = true;
    OnCreate = [this](TObject* sender) { FormCreate(sender); };
}

void TfrmSettings::FormCreate(TObject*) {
    // For C:\WINDOWS\Ocean.scr the two names become Ocean.bmp and Oceanc.exe in the same folder.
    String base = BasePath(OwnLongPath());
    String bitmap = base + ".bmp";
    String configurator = base + "c.exe";
    if (FileExists(bitmap)) {
        Image1->LoadFromFile(bitmap);
        // The picture fills the client area exactly. The classic frame makes
        // that 6 by 28 pixels more outside; newer frames and finer screens
        // have wider ones.
        SetClientWidth(Image1->Width());
        SetClientHeight(Image1->Height());
        frmSettings->SetVisible(true);
        // Skips the Terminate below, which would end the preview.
        return;
    }
    if (FileExists(configurator))
        StartProgram(configurator);
    else
        Application->MessageBox("Screen Saver Settings", "Screen Saver Settings", MB_OK);
    Application->Terminate();
}
