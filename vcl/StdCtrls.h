#pragma once
#include "vcl/Controls.h"

// Static text. Defaults as designed forms expect: AutoSize on, no word wrap,
// opaque; "&" marks an accelerator as in every label.
class TLabel : public TControl {
public:
    explicit TLabel(TWinControl* parent);
    void SetCaption(const String& text);
    void SetAutoSize(bool v);
    void SetWordWrap(bool v);
    // Text drawn straight onto the parent's background.
    void SetTransparent(bool v);

protected:
    HBRUSH CtlColor(HDC dc) override;

private:
    void fitText();
    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool transparent_ = false;
};

class TButton : public TControl {
public:
    explicit TButton(TWinControl* parent);
    // Runs OnClick, as a press of the button does.
    void Click();
    TNotifyEvent OnClick;

protected:
    void Command(WORD code) override;
};

// A list box whose Items are shown in it.
class TListBox : public TControl {
public:
    explicit TListBox(TWinControl* parent);
    TStringList* Items() { return &items_; }
    void SetItemHeight(int pixels);

private:
    void showItems();
    TStringList items_;
};
