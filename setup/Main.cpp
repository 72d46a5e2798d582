#include "Main.h"
#include "SetupNames.h"

TfrmMain* frmMain = nullptr;

// Directory lines: from the 4th line up to, not including, the last one.
static const int kFirstDirLine = 3;

TfrmMain::TfrmMain(TComponent* owner) : TForm(owner, "TfrmMain") {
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

static String windowsDirectory() {
    char buffer[256] = {};
    UINT n = GetWindowsDirectoryA(buffer, sizeof buffer);
    return n < sizeof buffer ? String(buffer, n) : String();
}

void TfrmMain::FormCreate(TObject*) {
    ZipBuilder1->Load_Unz_Dll();
    SetupDir = currentDirectory();
    if (SetupDir.empty() || SetupDir.back() != '\\') SetupDir += '\\';

    String listPath = SetupDir + "setup.lst";
    if (!FileExists(listPath)) {
        Application->MessageBox("Installer setup file not found.", "Error!", 0);
        Application->Terminate();
        return;
    }
    TStrings* lines = lbTemp->Items();
    lines->LoadFromFile(listPath);
    SaverName = LineTail(lines->Strings(0), 5);

    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        IsNT = false;
    } else if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        IsNT = true;
        NTSaverName = LineTail(lines->Strings(1), 7);
    }

    SetCaption(SaverName + " Setup");
    lbWelcome->SetCaption("Welcome to the " + SaverName + " setup program. This program will install " +
                          (IsNT ? NTSaverName : SaverName) + " on your computer.");
}

void TfrmMain::FormDestroy(TObject*) { ZipBuilder1->Unload_Unz_Dll(); }

void TfrmMain::btQuitClick(TObject*) { Application->Terminate(); }

String TfrmMain::ArchivePath(const String& dirLine) const { return SetupDir + "_" + dirLine + ".dat"; }

int TfrmMain::LastLineIndex() const { return lbTemp->Items()->Count() - 1; }

// Moving the bar repaints it at once, which takes longer than unpacking a
// small file: steps are counted and shown a few times a second.
static const DWORD kStepsShownEveryMs = 50;

void TfrmMain::StepBar() {
    ++pendingSteps_;
    if (GetTickCount() - stepsShownAt_ >= kStepsShownEveryMs) ShowSteps();
}

void TfrmMain::ShowSteps() {
    if (pendingSteps_) pbInstallProgress->SetPosition(pbInstallProgress->Position() + pendingSteps_);
    pendingSteps_ = 0;
    stepsShownAt_ = GetTickCount();
}

// One Extract per entry, so the bar moves once per file.
void TfrmMain::ExtractAll() {
    for (int e = 0; e < ZipBuilder1->Count(); ++e) {
        ZipBuilder1->FSpecArgs()->Add(ZipBuilder1->ZipContents()[e]->FileName);
        ZipBuilder1->Extract();
        StepBar();
    }
}

// Keeps the bar's count right for an archive that is not unpacked.
void TfrmMain::SkipAll() {
    pendingSteps_ += ZipBuilder1->Count();
    ShowSteps();
}

// Makes every missing level. A folder that can't be made, or that would lie
// outside the Windows directory, is reported once; its archive is skipped
// rather than unpacked into whatever folder is current.
bool TfrmMain::MakeTargetDir(const String& dirLine, const String& dir) {
    if (IsFolderBelow(dirLine)) {
        for (const String& level : FolderLevels(dirLine)) CreateDirectoryA((WinDir + "\\" + level).c_str(), nullptr);
        if (DirectoryExists(dir)) return true;
    }
    Application->MessageBox("Cannot create the folder " + dir + ". Its files are not installed.", "Error!",
                            MB_OK | MB_ICONSTOP);
    return false;
}

// On Windows NT the set takes its NT name. The configurator is renamed only
// when there is no preview bitmap, as the launcher uses one or the other.
void TfrmMain::RenameForNT() {
    // An empty or path-like NT name would move the set to bare endings or
    // out of the Windows directory: the files keep their list name then.
    if (NTSaverName.empty() || !IsBareName(NTSaverName) || !IsBareName(SaverName)) return;
    String from = WinDir + "\\" + SaverName, to = WinDir + "\\" + NTSaverName;
    MoveFileA((from + ".scr").c_str(), (to + ".scr").c_str());
    MoveFileA((from + ".exe").c_str(), (to + ".exe").c_str());
    if (FileExists(from + ".bmp"))
        MoveFileA((from + ".bmp").c_str(), (to + ".bmp").c_str());
    else
        MoveFileA((from + "c.exe").c_str(), (to + "c.exe").c_str());
}

void TfrmMain::btInstallClick(TObject*) {
    // Disabled as well as hidden: Enter presses a hidden default button.
    btInstall->SetEnabled(false);
    btInstall->SetVisible(false);
    btQuit->SetVisible(false);
    lbWelcome->SetVisible(false);
    pbInstallProgress->SetBounds(8, 32, 281, pbInstallProgress->Height());
    pbInstallProgress->SetVisible(true);
    pbInstallProgress->SetMin(0);
    pbInstallProgress->SetStep(1);
    WinDir = windowsDirectory();

    TStrings* lines = lbTemp->Items();
    int total = 0;
    for (int i = kFirstDirLine; i < LastLineIndex(); ++i) {
        ZipBuilder1->SetFileName(ArchivePath(lines->Strings(i)));
        total += ZipBuilder1->Count();
    }
    ZipBuilder1->SetFileName(SetupDir + "_data.dat");
    ZipBuilder1->ExtrBaseDir = WinDir;
    total += ZipBuilder1->Count();
    pbInstallProgress->SetMax(total + 1);
    pbInstallProgress->StepIt();
    stepsShownAt_ = GetTickCount();
    ExtractAll();

    if (IsNT) RenameForNT();

    for (int j = kFirstDirLine; j < LastLineIndex(); ++j) {
        String dirLine = lines->Strings(j);
        ZipBuilder1->SetFileName(ArchivePath(dirLine));
        String dir = WinDir + "\\" + dirLine;
        if (!MakeTargetDir(dirLine, dir)) {
            SkipAll();
            continue;
        }
        ZipBuilder1->ExtrBaseDir = dir;
        ExtractAll();
    }

    ShowSteps();
    btQuit->SetCaption("Finished");
    btQuit->SetBounds(btInstall->Left(), btInstall->Top(), btQuit->Width(), btQuit->Height());
    btQuit->SetVisible(true);
}
