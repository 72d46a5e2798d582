#include "vcl/StdCtrls.h"

TLabel::TLabel(TWinControl* parent) : TControl(parent, "STATIC", WS_VISIBLE | SS_LEFTNOWORDWRAP) {}

void TLabel::SetCaption(const String& text) {
    TWinControl::SetCaption(text);
    fitText();
}

void TLabel::SetAutoSize(bool v) {
    autoSize_ = v;
    fitText();
}

void TLabel::SetWordWrap(bool v) {
    wordWrap_ = v;
    // The type bits hold one value, not separate flags. SS_LEFT is 0, so the old type must be
    // cleared before wrapping can take effect.
    LONG style = GetWindowLongA(Handle(), GWL_STYLE) & ~SS_TYPEMASK;
    SetWindowLongA(Handle(), GWL_STYLE, style | (v ? SS_LEFT : SS_LEFTNOWORDWRAP));
    InvalidateRect(Handle(), nullptr, TRUE);
    fitText();
}

void TLabel::SetTransparent(bool v) {
    transparent_ = v;
    InvalidateRect(Handle(), nullptr, TRUE);
}

HBRUSH TLabel::CtlColor(HDC dc) {
    if (!transparent_) return nullptr;
    SetBkMode(dc, TRANSPARENT);
    return Parent()->BackgroundBrush();
}

// With AutoSize the label takes its text's size (wrapped at its width).
void TLabel::fitText() {
    if (!autoSize_) return;
    String text = Caption();
    HDC dc = GetDC(Handle());
    // A fresh DC has the system font selected, so measuring without this would give the wrong
    // size.
    HGDIOBJ old = SelectObject(dc, Font().Handle());
    RECT r = {0, 0, wordWrap_ ? Width() : 0, 0};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | (wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(Handle(), dc);
    SetBounds(Left(), Top(), r.right, r.bottom);
}

TButton::TButton(TWinControl* parent) : TControl(parent, "BUTTON", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON) {}

void TButton::Click() {
    if (OnClick) OnClick(this);
}

void TButton::Command(WORD code) {
    if (code == BN_CLICKED) Click();
}

TListBox::TListBox(TWinControl* parent)
    : TControl(parent, "LISTBOX", WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE) {
    items_.OnChange = [this](TObject*) { showItems(); };
}

void TListBox::SetItemHeight(int pixels) {
    SendMessageA(Handle(), LB_SETITEMHEIGHT, 0, pixels);
}

void TListBox::showItems() {
    // Starting from empty, and without a sorting style, keeps window indexes equal to those in
    // items_.
    SendMessageA(Handle(), LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < items_.Count(); ++i)
        SendMessageA(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items_[i].c_str()));
}
