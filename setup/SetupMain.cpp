#include "setup/SetupMain.h"
#include "setup/DistributionList.h"
#include "setup/SetupLog.h"
#include "setup/SetupNames.h"
#include "setup/SetupSystem.h"

TfrmMain* frmMain = nullptr;

TfrmMain::TfrmMain(TComponent* owner, Install& install) : TForm(owner, "TfrmMain"), install_(install) {
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetPosition(poScreenCenter);
    SetClientWidth(296);
    SetClientHeight(175);
    SetFont("MS Sans Serif", -11);
    SetCaption("frmMain");

    ZipBuilder1 = new TZipBuilder(this);

    lbTemp = new TListBox(this);
    lbTemp->SetBounds(304, 8, 193, 177);
    lbTemp->SetItemHeight(13);

    lbWelcome = new TLabel(this);
    lbWelcome->SetBounds(8, 8, 281, 129);
    lbWelcome->SetAutoSize(false);
    lbWelcome->SetWordWrap(true);
    lbWelcome->SetTransparent(true);
    lbWelcome->SetCaption("lbWelcome");

    btInstall = new TButton(this);
    btInstall->SetBounds(200, 144, 89, 25);
    btInstall->SetCaption("Install");
    btInstall->OnClick = [this](TObject* sender) { btInstallClick(sender); };
    SetDefaultButton(btInstall);

    btQuit = new TButton(this);
    btQuit->SetBounds(104, 144, 89, 25);
    btQuit->SetCaption("Quit");
    btQuit->OnClick = [this](TObject* sender) { btQuitClick(sender); };

    pbInstallProgress = new TProgressBar(this);
    pbInstallProgress->SetBounds(8, 32, 281, 25);
    pbInstallProgress->SetMin(0);
    pbInstallProgress->SetMax(100);
    pbInstallProgress->SetVisible(false);

    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
}

static String currentDirectory() {
    char buffer[MAX_PATH] = {};
    DWORD n = GetCurrentDirectoryA(MAX_PATH, buffer);
    return n < MAX_PATH ? String(buffer, n) : String();
}

void TfrmMain::FormCreate(TObject*) {
    ZipBuilder1->Unattended = Silent();
    // An install also updates an earlier one.
    ZipBuilder1->ExtrOptions.Include(ExtrOverWrite);
    ZipBuilder1->Load_Unz_Dll();
    if (ZipBuilder1->ErrCode() != 0) install_.LibraryUnusable(ZipBuilder1->Message());
    SetupDir = currentDirectory();
    if (SetupDir.empty() || SetupDir.back() != '\\') SetupDir += '\\';

    String listPath = SetupDir + kListFileName;
    if (!FileExists(listPath)) {
        install_.ListUnreadable(listPath, "missing");
        if (!Silent()) Application->MessageBox("Installer setup file not found.", "Error!", 0);
        Application->Terminate();
        return;
    }
    TStrings* lines = lbTemp->Items();
    try {
        lines->LoadFromFile(listPath);
        SaverName = LineTail(lines->Strings(kNameLine), kNameSkip);

        IsNT = IsWindowsNT();
        if (IsNT) NTSaverName = LineTail(lines->Strings(kNTNameLine), kNTNameSkip);
    } catch (const Exception& e) {
        install_.ListUnreadable(listPath, e.Message);
        if (!Silent()) throw;
        return;
    }
    listRead_ = true;
    OpenDefaultLog(SaverName, "setup");

    SetCaption(SaverName + " Setup");
    lbWelcome->SetCaption("Welcome to the " + SaverName + " setup program. This program will install " + WelcomeName() +
                          " on your computer.");
}

void TfrmMain::FormDestroy(TObject*) {
    ZipBuilder1->Unload_Unz_Dll();
}

void TfrmMain::btQuitClick(TObject*) {
    Application->Terminate();
}

void TfrmMain::InstallSilently() {
    if (!listRead_ || !install_.LibraryUsable()) return;  // the exit code says why
    SilentInstallView silent;
    RunInstall(silent);
}

namespace {

// The window's side of the install: the bar, and its errors in boxes.
class BarAndBoxes final : public InstallView {
public:
    explicit BarAndBoxes(TProgressBar* bar) : bar_(bar) {}

    void StepsPlanned(int entries) override {
        bar_->SetMax(entries + 1);
        bar_->StepIt();
        shownAt_ = GetTickCount();
    }

    // Moving the bar repaints it at once, which takes longer than unpacking
    // a small file: steps are counted and shown a few times a second.
    void Stepped(int entries) override {
        pending_ += entries;
        if (GetTickCount() - shownAt_ >= kShownEveryMs) ShowSteps();
    }

    void ShowSteps() override {
        if (pending_) bar_->SetPosition(bar_->Position() + pending_);
        pending_ = 0;
        shownAt_ = GetTickCount();
    }

    void ErrorBox(const String& text) override { Application->MessageBox(text, "Error!", MB_OK | MB_ICONSTOP); }

private:
    static const DWORD kShownEveryMs = 50;
    TProgressBar* bar_;
    int pending_ = 0;
    DWORD shownAt_ = 0;
};

}  // namespace

String TfrmMain::WelcomeName() const {
    return IsNT ? NTSaverName : SaverName;
}

void TfrmMain::btInstallClick(TObject*) {
    // Disabled as well as hidden: Enter presses a hidden default button.
    btInstall->SetEnabled(false);
    btInstall->SetVisible(false);
    btQuit->SetVisible(false);
    lbWelcome->SetVisible(false);
    pbInstallProgress->SetVisible(true);
    pbInstallProgress->SetMin(0);
    pbInstallProgress->SetStep(1);
    BarAndBoxes view(pbInstallProgress);
    RunInstall(view);
    btQuit->SetCaption("Finished");
    btQuit->SetBounds(btInstall->Left(), btInstall->Top(), btQuit->Width(), btQuit->Height());
    btQuit->SetVisible(true);
}

void TfrmMain::RunInstall(InstallView& view) {
    WinDir = WindowsDirectory();
    install_.Run({*ZipBuilder1, *lbTemp->Items(), SetupDir, WinDir, SaverName, NTSaverName, IsNT}, view);
}
