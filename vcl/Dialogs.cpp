// The text input box, from an in-memory dialog template.
#include "vcl/Dialogs.h"

#include <windows.h>

#include <vector>

#include "vcl/Forms.h"

namespace {

constexpr int IdPrompt = 100;
constexpr int IdEdit = 101;

// A dialog template is a run of WORDs: header, then DWORD-aligned items.
class DialogTemplate {
public:
    DialogTemplate(const String& caption, DWORD style, short cx, short cy) {
        PutDword(style);
        PutDword(0);  // extended style
        countAt_ = words_.size();
        words_.push_back(0);  // item count, filled as items are added
        PutShort(0);
        PutShort(0);
        PutShort(cx);
        PutShort(cy);
        words_.push_back(0);  // no menu
        words_.push_back(0);  // standard class
        PutText(caption);
        words_.push_back(8);  // point size of DS_SETFONT
        PutText("MS Shell Dlg");
    }

    void Add(WORD cls, int id, const String& text, DWORD style, short x, short y, short cx, short cy) {
        // With 37 words written, one zero is added and the item starts at word 38, which is byte
        // 76.
        if (words_.size() % 2) words_.push_back(0);  // DWORD alignment
        PutDword(style | WS_CHILD | WS_VISIBLE);
        PutDword(0);
        PutShort(x);
        PutShort(y);
        PutShort(cx);
        PutShort(cy);
        words_.push_back(static_cast<WORD>(id));
        // This marker says that the next word is the number of a predefined window class rather
        // than the start of a class name.
        words_.push_back(0xFFFF);
        words_.push_back(cls);
        PutText(text);
        words_.push_back(0);  // no creation data
        // The system reads as many items as this word says, so it must grow with each one
        // appended.
        ++words_[countAt_];
    }

    // Valid until the next Add, which may move the storage.
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void PutDword(DWORD v) {
        words_.push_back(LOWORD(v));
        words_.push_back(HIWORD(v));
    }
    void PutShort(short v) { words_.push_back(static_cast<WORD>(v)); }
    void PutText(const String& text) {
        // A length of -1 makes the count include the terminator: "OK" gives 3 and is stored as O,
        // K and 0. If the conversion fails, a single zero is stored, which reads as an empty
        // string and keeps the following fields in place.
        int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
        std::vector<wchar_t> wide(n > 0 ? n : 1, L'\0');
        if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), n);
        for (wchar_t c : wide) words_.push_back(static_cast<WORD>(c));
    }

    std::vector<WORD> words_;  // WORD-aligned storage, as the system wants it
    size_t countAt_ = 0;
};

INT_PTR CALLBACK InputProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        // lParam is the address of the caller's string. It is kept with the dialog because later
        // messages do not carry it, and the string must live until the dialog ends.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        SetDlgItemTextA(dialog, IdEdit, reinterpret_cast<String*>(lParam)->c_str());
        // Selects the whole text, so typing replaces the starting value.
        SendDlgItemMessageA(dialog, IdEdit, EM_SETSEL, 0, -1);
        SetFocus(GetDlgItem(dialog, IdEdit));
        return FALSE;  // focus set here
    }
    if (msg != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == IDOK) {
        HWND edit = GetDlgItem(dialog, IdEdit);
        std::vector<char> text(static_cast<size_t>(GetWindowTextLengthA(edit)) + 1, '\0');
        GetWindowTextA(edit, text.data(), static_cast<int>(text.size()));
        *reinterpret_cast<String*>(GetWindowLongPtrA(dialog, DWLP_USER)) = text.data();
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    // The dialog manager also sends this id for Esc and for the close box.
    if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

bool InputQuery(const String& caption, const String& prompt, String& value, bool masked) {
    DialogTemplate t(caption, DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 180, 62);
    t.Add(0x0082, IdPrompt, prompt, SS_LEFT, 8, 6, 164, 10);  // static
    t.Add(0x0081, IdEdit, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | (masked ? ES_PASSWORD : 0), 8, 18, 164,
          12);  // edit
    t.Add(0x0080, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 64, 40, 52, 14);
    t.Add(0x0080, IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 120, 40, 52, 14);
    String answer = value;
    INT_PTR result;
    {
        ThreadWindowsDisabled disabled;  // as with every modal box of the application
        result = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), t.Get(), Application->Handle(), InputProc,
                                         reinterpret_cast<LPARAM>(&answer));
    }
    if (result != IDOK) return false;
    value = answer;
    return true;
}
