#pragma once
#include <windows.h>
#include "vcl/Classes.h"
#include "base/Handles.h"

// RGB value, or a system colour index with the high bit set.
using TColor = DWORD;
constexpr TColor clSystemColor = 0x80000000u;
constexpr TColor clBackground = clSystemColor | COLOR_BACKGROUND;
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
COLORREF ColorToRGB(TColor color);

class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// Font of a form or control: face name and height in pixels (negative: the
// character height, as the designer stores it).
class TFont {
public:
    String Name = "MS Sans Serif";
    int Height = -11;
    // A font object for the current name and height, made on demand.
    HFONT Handle() const;

private:
    mutable FontHandle handle_;
    mutable String madeName_;
    mutable int madeHeight_ = 0;
};

// A device-dependent picture loaded from a Windows bitmap file.
class TBitmap {
public:
    // Raises EInvalidGraphic "Bitmap image is not valid" for anything that is
    // not a readable Windows bitmap, EFOpenError when the file can't be opened.
    void LoadFromFile(const String& path);
    HBITMAP Handle() const { return handle_.get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return !handle_; }

private:
    BitmapHandle handle_;
    int width_ = 0;
    int height_ = 0;
};

// What a TImage shows; only bitmaps are needed here.
class TPicture {
public:
    // The picture type follows the extension; ".bmp" is the one type known.
    void LoadFromFile(const String& path);
    TBitmap& Bitmap() { return bitmap_; }
    const TBitmap& Bitmap() const { return bitmap_; }
    int Width() const { return bitmap_.Width(); }
    int Height() const { return bitmap_.Height(); }

private:
    TBitmap bitmap_;
};
