// The class layer in-process. Modal boxes are answered from a second thread
// the way a user would: find the box, read it, press its button.
#include <gtest/gtest.h>
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "base/LateCalls.h"
#include "vcl/StdCtrls.h"
#include "tests/support/TestSupport.h"

namespace {

// Our own windows go without Wine waiting for a window manager; effective
// from the next run of this program.
class UnmanagedWindows : public ::testing::Environment {
public:
    void SetUp() override { ts::UseUnmanagedWindows({ts::ThisExeName()}); }
};
::testing::Environment* const kUnmanaged = ::testing::AddGlobalTestEnvironment(new UnmanagedWindows);

// Runs `show`, which puts up a modal box, while a second thread reads the
// box and presses `button`.
ts::MessageBoxInfo AnswerWhile(const std::function<void()>& show, const std::string& button = "OK") {
    ts::MessageBoxInfo info;
    bool answered = false;
    ts::Thread user([&] { answered = ts::AnswerMessageBox(GetCurrentProcessId(), button, 10000, &info); });
    show();
    user.Join();
    EXPECT_TRUE(answered) << "no box came up";
    return info;
}

std::vector<String> Lines(const TStringList& list) {
    std::vector<String> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
    return lines;
}

struct TextCase {
    String text;
    std::vector<String> lines;
};

class SplitLines : public ::testing::TestWithParam<TextCase> {};

TEST_P(SplitLines, SetTextAndLoadFromFileAgree) {
    TStringList fromText;
    fromText.SetText(GetParam().text);
    EXPECT_EQ(Lines(fromText), GetParam().lines);

    ts::TempDir dir("vcl");
    ts::WriteFile(dir / "list.txt", GetParam().text);
    TStringList fromFile;
    fromFile.Add("stale");
    fromFile.LoadFromFile(dir / "list.txt");
    EXPECT_EQ(Lines(fromFile), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(StringList, SplitLines,
                         ::testing::Values(TextCase{"", {}}, TextCase{"a\r\nb\r\n", {"a", "b"}},
                                           TextCase{"a\nb\n", {"a", "b"}}, TextCase{"a\rb\r", {"a", "b"}},
                                           TextCase{"a\nb", {"a", "b"}},
                                           TextCase{"a\r\n\r\nb", {"a", "", "b"}},  // an empty line counts
                                           TextCase{"a\n\n", {"a", ""}},            // two breaks at the end
                                           TextCase{"a\n\rb", {"a", "", "b"}},      // LF CR is two breaks
                                           TextCase{"\r\n", {""}},
                                           TextCase{String("a\nb\0c\nd", 7), {"a", "b"}},   // NUL ends the text
                                           TextCase{" x\t \r\n\tY ", {" x\t ", "\tY "}}));  // nothing trimmed

TEST(StringList, IndexErrorsNameTheIndex) {
    TStringList list;
    list.Add("only");
    for (int bad : {1, -1, 7}) {
        try {
            list.Strings(bad);
            ADD_FAILURE() << bad;
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message, "List index out of bounds (" + std::to_string(bad) + ")");
        }
    }
}

TEST(StringList, FileThatCannotBeOpenedRaisesFileOpenError) {
    ts::TempDir dir("vcl");
    TStringList list;
    list.Add("kept");
    EXPECT_THROW(list.LoadFromFile(dir / "missing.lst"), EFOpenError);
    EXPECT_THROW(list.LoadFromFile(dir.Path()), EFOpenError);
    EXPECT_EQ(Lines(list), std::vector<String>{"kept"});
}

TEST(SysUtils, FileAndDirectoryExistence) {
    ts::TempDir dir("vcl");
    ts::WriteFile(dir / "a.txt", "x");
    ts::MakeDir(dir / "sub.bmp");
    EXPECT_TRUE(FileExists(dir / "a.txt"));
    EXPECT_FALSE(DirectoryExists(dir / "a.txt"));
    EXPECT_FALSE(FileExists(dir / "sub.bmp"));
    EXPECT_TRUE(DirectoryExists(dir / "sub.bmp"));
    EXPECT_FALSE(FileExists(dir / "none.txt"));
    EXPECT_FALSE(DirectoryExists(dir / "none"));
    EXPECT_FALSE(FileExists(dir / "*.txt")) << "a pattern is not a file";
}

TEST(Application, TitleFromTheFileName) {
    const std::pair<String, String> cases[] = {{"C:\\WINDOWS\\OCEAN.SCR", "Ocean"},
                                               {"C:\\a.b\\my.saver.scr", "my"},
                                               {"X:\\NOEXT", "Noext"},
                                               {"C:\\x\\AB\xc9.scr", "Ab\xe9"},  // lower-cased in the ANSI code page
                                               {"C:\\x\\.scr", ""},
                                               {"Q.EXE", "Q"}};
    for (const auto& c : cases) EXPECT_EQ(TitleFromPath(c.first), c.second) << c.first;
    EXPECT_EQ(Application->Title, TitleFromPath(Application->ExeName()));
}

TEST(Application, ExceptionBoxAppendsADotAfterCharactersAbove) {
    const std::pair<String, String> cases[] = {{"Error", "Error."}, {"Done.", "Done."}, {"Why?", "Why?."},
                                               {"Oops!", "Oops!"},  {"(x)", "(x)"},     {"x-", "x-"},
                                               {"path/", "path/."}, {"\xe9", "\xe9."}};
    for (const auto& c : cases) {
        ts::MessageBoxInfo box = AnswerWhile([&] { Application->ShowException(Exception(c.first)); });
        EXPECT_EQ(box.Text(), c.second);
        EXPECT_EQ(box.caption, Application->Title);
        EXPECT_TRUE(box.hasIcon);
        EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
    }
}

TEST(Application, ShowMessageHasNoIconAndTheTitle) {
    ts::MessageBoxInfo box = AnswerWhile([] { ShowMessage("Hello there"); });
    EXPECT_EQ(box.Text(), "Hello there");
    EXPECT_EQ(box.caption, Application->Title);
    EXPECT_FALSE(box.hasIcon);
    EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
}

TEST(Application, TerminateOnlyPostsTheQuitRequest) {
    Application->Terminate();
    EXPECT_FALSE(Application->Terminated());
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// A form whose constructor checks that its variable is already set.
class TProbeForm;
TProbeForm* probeForm = nullptr;
bool failCreate = false;

class TProbeForm : public TForm {
public:
    explicit TProbeForm(TComponent* owner) : TForm(owner, "TProbeForm") {
        sawItself = probeForm == this;
        SetBorderStyle(bsSingle);
        SetBorderIcons(biSystemMenu);
        SetClientWidth(300);
        SetClientHeight(200);
        SetCaption("Probe");
        OnCreate = [this](TObject*) {
            created = true;
            if (failCreate) throw Exception("Bad start");
        };
    }
    bool sawItself = false;
    bool created = false;
};

TEST(Forms, CreateFormFillsTheVariableFirstAndShowsOnCreateErrors) {
    failCreate = true;
    ts::MessageBoxInfo box = AnswerWhile([] { Application->CreateForm(probeForm); });
    failCreate = false;
    ASSERT_NE(probeForm, nullptr);
    EXPECT_TRUE(probeForm->sawItself);
    EXPECT_TRUE(probeForm->created);
    EXPECT_EQ(box.Text(), "Bad start.");
    EXPECT_TRUE(box.hasIcon);
    EXPECT_EQ(Application->MainForm(), probeForm);

    HWND w = probeForm->Handle();
    EXPECT_EQ(ts::ClassName(w), "TProbeForm");
    EXPECT_EQ(ts::WindowText(w), "Probe");
    EXPECT_FALSE(ts::Visible(w)) << "created hidden";
    EXPECT_EQ(GetWindow(w, GW_OWNER), Application->Handle());
    LONG style = GetWindowLongA(w, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_EQ(ts::ClientRect(w).right, 300);
    EXPECT_EQ(ts::ClientRect(w).bottom, 200);

    // The client size survives a change of frame.
    probeForm->SetBorderStyle(bsNone);
    EXPECT_FALSE(GetWindowLongA(w, GWL_STYLE) & WS_CAPTION);
    EXPECT_EQ(ts::ClientRect(w).right, 300);
    EXPECT_EQ(probeForm->Width(), 300);

    delete probeForm;
    EXPECT_EQ(Application->MainForm(), nullptr);
    EXPECT_FALSE(IsWindow(w));
}

TEST(Forms, ScreenCentreAndMinimizedState) {
    Application->CreateForm(probeForm);
    probeForm->SetPosition(poScreenCenter);
    probeForm->Show();
    RECT r = ts::WindowRect(probeForm->Handle());
    EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
    probeForm->SetWindowState(wsMinimized);
    EXPECT_TRUE(IsIconic(probeForm->Handle()));
    delete probeForm;
}

TEST(Forms, MessageBoxDisablesTheOtherWindowsWhileUp) {
    Application->CreateForm(probeForm);
    probeForm->Show();
    HWND w = probeForm->Handle();
    bool disabledMeanwhile = false;
    ts::Thread user([&] {
        ts::MessageBoxInfo info;
        if (ts::WaitForMessageBox(GetCurrentProcessId(), 10000, &info)) {
            disabledMeanwhile = !IsWindowEnabled(w);
            ts::PressButton(info.handle, "OK");
        }
    });
    EXPECT_EQ(Application->MessageBox("text", "caption", MB_OK), IDOK);
    user.Join();
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(IsWindowEnabled(w));
    delete probeForm;
}

// Handles messages until `done` or a generous bound.
bool PumpUntil(const std::function<bool()>& done) {
    return ts::WaitUntil(
        [&] {
            Application->ProcessMessages();
            return done();
        },
        10000, 10);
}

TEST(Timer, TicksAndShowsErrorsOfItsHandler) {
    TComponent owner(nullptr);
    TTimer* timer = new TTimer(&owner);
    int ticks = 0;
    timer->SetInterval(20);
    timer->SetOnTimer([&](TObject* sender) {
        EXPECT_EQ(sender, timer);
        ++ticks;
    });
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 2; }));

    timer->SetOnTimer([&](TObject*) {
        timer->SetEnabled(false);
        throw Exception("Tick failed");
    });
    ts::MessageBoxInfo box = AnswerWhile([&] { PumpUntil([&] { return !timer->Enabled(); }); });
    EXPECT_EQ(box.Text(), "Tick failed.");
}

UINT_PTR WINAPI RefuseTimer(HWND, UINT_PTR, UINT, TIMERPROC) {
    return 0;
}

TEST(Timer, RefusedTimerRaises) {
    TComponent owner(nullptr);
    TTimer* timer = new TTimer(&owner);
    timer->SetEnabled(false);
    timer->SetOnTimer([](TObject*) {});
    TTimer::SetTimerCall = RefuseTimer;
    try {
        timer->SetEnabled(true);
        ADD_FAILURE() << "no exception";
    } catch (const EOutOfResources& e) {
        EXPECT_EQ(e.Message, "Not enough timers available");
    }
    TTimer::SetTimerCall = ::SetTimer;
    EXPECT_FALSE(timer->Enabled());
}

struct PictureCase {
    const char* name;
    std::string bytes;
    const char* error;  // null: loads
};

class LoadPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(LoadPicture, BitmapsOnly) {
    ts::TempDir dir("vcl");
    ts::WriteFile(dir / GetParam().name, GetParam().bytes);
    Application->CreateForm(probeForm);
    TImage* image = new TImage(probeForm);
    image->SetBounds(0, 0, 26, 21);
    image->AutoSize = true;
    if (!GetParam().error) {
        image->LoadFromFile(dir / GetParam().name);
        EXPECT_EQ(image->Width(), 20);
        EXPECT_EQ(image->Height(), 10);
        EXPECT_EQ(image->Left(), 0);
    } else {
        try {
            image->LoadFromFile(dir / GetParam().name);
            ADD_FAILURE() << "loaded";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, GetParam().error);
        }
        EXPECT_EQ(image->Width(), 26);
        EXPECT_TRUE(image->Picture().Bitmap().Empty());
    }
    delete probeForm;
}

const std::string kGood = ts::BitmapBytes(20, 10, RGB(0, 0, 255));
INSTANTIATE_TEST_SUITE_P(Image, LoadPicture,
                         ::testing::Values(PictureCase{"good.bmp", kGood, nullptr},
                                           PictureCase{"GOOD.BMP", kGood, nullptr},
                                           PictureCase{"text.bmp", "this is no bitmap", "Bitmap image is not valid"},
                                           PictureCase{"short.bmp", "BM", "Bitmap image is not valid"},
                                           PictureCase{"cut.bmp", kGood.substr(0, 60), "Bitmap image is not valid"},
                                           PictureCase{"bad-header.bmp", kGood.substr(0, 14) + std::string(40, '\xff'),
                                                       "Bitmap image is not valid"},
                                           PictureCase{"good.png", kGood, "Unknown picture file extension (.png)"}));

// A small window of the kind the setup program has.
class TControlsForm;
TControlsForm* controlsForm = nullptr;

class TControlsForm : public TForm {
public:
    explicit TControlsForm(TComponent* owner) : TForm(owner, "TControlsForm") {
        SetBorderStyle(bsSingle);
        SetClientWidth(296);
        SetClientHeight(175);
        SetFont("MS Sans Serif", -11);
        list = new TListBox(this);
        list->SetBounds(304, 8, 193, 177);
        label = new TLabel(this);
        label->SetBounds(8, 8, 281, 129);
        label->SetAutoSize(false);
        label->SetWordWrap(true);
        label->SetTransparent(true);
        ok = new TButton(this);
        ok->SetBounds(200, 144, 89, 25);
        ok->SetCaption("Install");
        ok->OnClick = [this](TObject* sender) { clicked.push_back(sender); };
        SetDefaultButton(ok);
        quit = new TButton(this);
        quit->SetBounds(104, 144, 89, 25);
        quit->SetCaption("Quit");
        quit->OnClick = [this](TObject* sender) { clicked.push_back(sender); };
        bar = new TProgressBar(this);
        bar->SetBounds(8, 32, 281, 25);
    }
    TListBox* list;
    TLabel* label;
    TButton* ok;
    TButton* quit;
    TProgressBar* bar;
    std::vector<TObject*> clicked;
};

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        Application->CreateForm(controlsForm);
        controlsForm->Show();
    }
    void TearDown() override { delete controlsForm; }
    // Presses a key on the form as a user at the keyboard would.
    void PressKey(WPARAM key) {
        SetForegroundWindow(controlsForm->Handle());
        SetFocus(controlsForm->Handle());
        PostMessageA(controlsForm->Handle(), WM_KEYDOWN, key, 1);
        PostMessageA(controlsForm->Handle(), WM_KEYUP, key, 0xC0000001);
        Application->ProcessMessages();
    }
};

RECT BoundsInParent(const TWinControl& c) {
    return {c.Left(), c.Top(), c.Left() + c.Width(), c.Top() + c.Height()};
}

HFONT WindowFont(const TWinControl& c) {
    return reinterpret_cast<HFONT>(SendMessageA(c.Handle(), WM_GETFONT, 0, 0));
}

LONG FontHeight(HFONT font) {
    LOGFONTA lf = {};
    return GetObjectA(font, sizeof lf, &lf) ? lf.lfHeight : 0;
}

// 150%: what a form designed at 96 DPI does on a 144 DPI screen.
TEST_F(Controls, ScaleByScalesClientBoundsAndFontButNotThePlace) {
    controlsForm->SetBounds(40, 50, controlsForm->Width(), controlsForm->Height());
    controlsForm->ScaleBy(144, 96);
    EXPECT_EQ(controlsForm->ClientWidth(), 444);
    EXPECT_EQ(controlsForm->ClientHeight(), 263);  // 262.5, rounded
    EXPECT_EQ(controlsForm->Left(), 40);
    EXPECT_EQ(controlsForm->Top(), 50);
    const std::pair<TWinControl*, RECT> cases[] = {
        {controlsForm->label, {12, 12, 12 + 422, 12 + 194}},
        {controlsForm->ok, {300, 216, 300 + 134, 216 + 38}},
        {controlsForm->quit, {156, 216, 156 + 134, 216 + 38}},
        {controlsForm->bar, {12, 48, 12 + 422, 48 + 38}},
    };
    for (const auto& c : cases) {
        RECT r = BoundsInParent(*c.first);
        EXPECT_EQ(r.left, c.second.left) << c.first->Caption();
        EXPECT_EQ(r.top, c.second.top) << c.first->Caption();
        EXPECT_EQ(r.right, c.second.right) << c.first->Caption();
        EXPECT_EQ(r.bottom, c.second.bottom) << c.first->Caption();
    }
    EXPECT_EQ(controlsForm->Font().Height, -17);
    EXPECT_EQ(FontHeight(WindowFont(*controlsForm->ok)), -17);
    EXPECT_EQ(FontHeight(WindowFont(*controlsForm->label)), -17);

    controlsForm->ScaleBy(96, 144);
    EXPECT_EQ(BoundsInParent(*controlsForm->ok).left, 200) << "and back";
    EXPECT_EQ(controlsForm->ClientWidth(), 296);
}

// Only the main form stands on the taskbar; it shows the program's icon.
TEST_F(Controls, MainFormHasATaskbarButtonAndTheIcon) {
    EXPECT_TRUE(GetWindowLongA(controlsForm->Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    controlsForm->SetBorderStyle(bsDialog);
    EXPECT_TRUE(GetWindowLongA(controlsForm->Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW) << "kept across frames";
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(controlsForm->Handle(), WM_GETICON, ICON_BIG, 0)),
              ProgramIcon(GetSystemMetrics(SM_CXICON)));
    EXPECT_NE(ProgramIcon(GetSystemMetrics(SM_CXICON)), nullptr);

    TProbeForm* second = nullptr;
    Application->CreateForm(second);
    EXPECT_FALSE(GetWindowLongA(second->Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    delete second;
}

TEST_F(Controls, EnterPressesTheEnabledDefaultButton) {
    PressKey(VK_RETURN);
    EXPECT_EQ(controlsForm->clicked, std::vector<TObject*>{controlsForm->ok});
    EXPECT_TRUE(GetWindowLongA(controlsForm->ok->Handle(), GWL_STYLE) & BS_DEFPUSHBUTTON);
    controlsForm->ok->SetEnabled(false);
    PressKey(VK_RETURN);
    EXPECT_EQ(controlsForm->clicked.size(), 1u);
}

// The message loop finds the form of a control's message without GetAncestor.
TEST_F(Controls, EnterPressesTheDefaultButtonOnOlderWindowsToo) {
    AsOldWindows older;
    HWND list = controlsForm->list->Handle();
    SetForegroundWindow(controlsForm->Handle());
    SetFocus(list);
    PostMessageA(list, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(list, WM_KEYUP, VK_RETURN, 0xC0000001);
    Application->ProcessMessages();
    EXPECT_EQ(controlsForm->clicked, std::vector<TObject*>{controlsForm->ok});
}

TEST_F(Controls, ButtonPressRunsOnClickWithTheButton) {
    ASSERT_TRUE(ts::PressButton(controlsForm->Handle(), "Quit"));
    Application->ProcessMessages();
    EXPECT_EQ(controlsForm->clicked, std::vector<TObject*>{controlsForm->quit});
}

TEST_F(Controls, ProgressBarStepsThroughRangesAbove65535) {
    TProgressBar* bar = controlsForm->bar;
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->Max(), 100);
    bar->SetMax(100000);
    bar->SetStep(1);
    bar->SetPosition(65530);
    for (int i = 0; i < 10; ++i) bar->StepIt();
    int low = -1, high = -1;
    ts::ProgressRange(bar->Handle(), &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 100000);
    EXPECT_EQ(ts::ProgressPos(bar->Handle()), 65540);
    bar->SetMin(5);
    EXPECT_EQ(bar->Max(), 100000);
}

// Ranges within 16 bits, negative ones, and the position read back.
TEST_F(Controls, ProgressBarRangesOfEveryWidth) {
    TProgressBar* bar = controlsForm->bar;
    struct {
        int min, max;
    } cases[] = {{0, 60000}, {7, 65535}, {-5, 200}, {0, 65536}, {3, 10}};
    for (const auto& c : cases) {
        bar->SetMax(c.max);
        bar->SetMin(c.min);
        int low = -1, high = -1;
        ts::ProgressRange(bar->Handle(), &low, &high);
        EXPECT_EQ(low, c.min) << c.min << ".." << c.max;
        EXPECT_EQ(high, c.max) << c.min << ".." << c.max;
        EXPECT_EQ(bar->Min(), c.min);
        EXPECT_EQ(bar->Max(), c.max);
        bar->SetPosition(c.max - 1);
        EXPECT_EQ(bar->Position(), c.max - 1);
        EXPECT_EQ(ts::ProgressPos(bar->Handle()), c.max - 1);
    }
}

TEST_F(Controls, ListBoxShowsItsItems) {
    TStringList* items = controlsForm->list->Items();
    items->SetText("one\r\ntwo\r\n\r\nfour");
    HWND box = controlsForm->list->Handle();
    ASSERT_EQ(SendMessageA(box, LB_GETCOUNT, 0, 0), 4);
    char text[16] = {};
    SendMessageA(box, LB_GETTEXT, 3, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "four");
    items->Clear();
    EXPECT_EQ(SendMessageA(box, LB_GETCOUNT, 0, 0), 0);
    EXPECT_THROW(items->Strings(0), EStringListError);
}

TEST_F(Controls, LabelWrapsInItsDesignedBox) {
    TLabel* label = controlsForm->label;
    String text = "Welcome to the Ocean setup program. This program will install Ocean on your computer.";
    label->SetCaption(text);
    EXPECT_EQ(ts::WindowText(label->Handle()), text);
    EXPECT_EQ(GetWindowLongA(label->Handle(), GWL_STYLE) & SS_TYPEMASK, SS_LEFT);
    EXPECT_EQ(label->Width(), 281);
    EXPECT_EQ(label->Height(), 129);

    // With AutoSize back on, a single-line label takes its text's size.
    label->SetWordWrap(false);
    label->SetAutoSize(true);
    EXPECT_GT(label->Width(), 281);
    EXPECT_LT(label->Height(), 30);
}

// Records the order in which probes go.
std::vector<int> gone;
class Probe : public TComponent {
public:
    Probe(TComponent* owner, int id) : TComponent(owner), id_(id) {}
    ~Probe() override { gone.push_back(id_); }

private:
    int id_;
};

TEST(Component, OwnerFreesWhatItOwnsLastFirst) {
    gone.clear();
    {
        Probe owner(nullptr, 0);
        new Probe(&owner, 1);
        Probe* two = new Probe(&owner, 2);
        new Probe(two, 21);
        Probe* three = new Probe(&owner, 3);
        delete three;  // leaves its owner's list
        EXPECT_EQ(owner.ComponentCount(), 2);
    }
    EXPECT_EQ(gone, (std::vector<int>{3, 0, 2, 21, 1}));
}

}  // namespace
