#include "Graphics.h"
#include <cctype>

COLORREF ColorToRGB(TColor color) {
    if (color & clSystemColor) return GetSysColor(static_cast<int>(color & 0xFF));
    return color;
}

HFONT TFont::Handle() {
    if (!handle_ || madeName_ != Name || madeHeight_ != Height) {
        LOGFONTA lf = {};
        lf.lfHeight = Height;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        lstrcpynA(lf.lfFaceName, Name.c_str(), LF_FACESIZE);
        handle_.reset(CreateFontIndirectA(&lf));
        madeName_ = Name;
        madeHeight_ = Height;
    }
    return handle_.get();
}

static const char kInvalidBitmap[] = "Bitmap image is not valid";

// The file header and the size field of the info header that follows it.
static void checkBitmapHeader(const String& path) {
    KernelHandle file = OpenedFile(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw EFOpenError("Cannot open file \"" + path + "\"");
    unsigned char head[18];
    DWORD got = 0;
    if (!ReadFile(file.get(), head, sizeof head, &got, nullptr) || got != sizeof head || head[0] != 'B' ||
        head[1] != 'M')
        throw EInvalidGraphic(kInvalidBitmap);
    DWORD infoSize = head[14] | head[15] << 8 | head[16] << 16 | static_cast<DWORD>(head[17]) << 24;
    if (infoSize != sizeof(BITMAPCOREHEADER) && infoSize < sizeof(BITMAPINFOHEADER))
        throw EInvalidGraphic(kInvalidBitmap);
}

void TBitmap::LoadFromFile(const String& path) {
    checkBitmapHeader(path);
    BitmapHandle loaded(static_cast<HBITMAP>(
        LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
    BITMAP info = {};
    if (!loaded || !GetObjectA(loaded.get(), sizeof info, &info)) throw EInvalidGraphic(kInvalidBitmap);
    handle_ = std::move(loaded);
    width_ = info.bmWidth;
    height_ = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
}

void TPicture::LoadFromFile(const String& path) {
    String name = ExtractFileName(path);
    size_t dot = name.rfind('.');
    String ext = dot == String::npos ? String() : name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != "bmp") throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
    bitmap_.LoadFromFile(path);
}
