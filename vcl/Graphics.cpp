#include "vcl/Graphics.h"
#include <cctype>
#include <cstdint>

COLORREF ColorToRGB(TColor color) {
    // The low byte is the system colour index: clWindow, 0x80000005, asks for index 5.
    if (color & clSystemColor) return GetSysColor(static_cast<int>(color & 0xFF));
    return color;
}

HFONT TFont::Handle() const {
    // The font keeps ownership of the handle. A call after a change of name or height destroys the
    // old one, so callers must not hold it across such a change.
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

// Reads a little-endian number, last byte first: 36 04 00 00 gives 0x436, or 1078. The caller
// makes sure that the bytes exist.
static unsigned long long little(const String& b, size_t at, int count) {
    unsigned long long v = 0;
    for (int i = count - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

// Whether the headers describe pixel data that the file really holds; the
// system loader is only handed files that pass.
static bool plausibleBitmap(const String& b) {
    const size_t fileHeader = 14;
    if (b.size() < fileHeader + sizeof(BITMAPCOREHEADER) || b[0] != 'B' || b[1] != 'M') return false;
    unsigned long long bitsAt = little(b, 10, 4), infoSize = little(b, 14, 4);
    // The size test above keeps this subtraction from wrapping. Passing it with a 40-byte header
    // also guarantees the bytes read up to offset 38.
    if (infoSize > b.size() - fileHeader) return false;
    long long width, height;
    unsigned bitCount;
    unsigned long long compression = BI_RGB, imageSize = 0;
    if (infoSize == sizeof(BITMAPCOREHEADER)) {
        width = static_cast<long long>(little(b, 18, 2));
        height = static_cast<long long>(little(b, 20, 2));
        bitCount = static_cast<unsigned>(little(b, 24, 2));
    } else if (infoSize >= sizeof(BITMAPINFOHEADER)) {
        width = static_cast<int32_t>(little(b, 18, 4));
        height = static_cast<int32_t>(little(b, 22, 4));
        bitCount = static_cast<unsigned>(little(b, 28, 2));
        compression = little(b, 30, 4);
        imageSize = little(b, 34, 4);
    } else {
        return false;
    }
    // Top-down bitmaps have a negative height; 64 bits let even -2147483648 be negated.
    if (height < 0) height = -height;
    if (width <= 0 || height == 0) return false;
    unsigned long long need;
    if (compression == BI_RGB || compression == BI_BITFIELDS) {
        if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
            return false;
        // Rows are padded to four bytes: 3 pixels at 24 bits are 72 bits, which take 12 bytes.
        need = (static_cast<unsigned long long>(width) * bitCount + 31) / 32 * 4 * height;
    } else if (compression == BI_RLE8 || compression == BI_RLE4) {
        need = imageSize;
    } else {
        return false;
    }
    // The first comparison must come first, or the subtraction could wrap.
    return bitsAt <= b.size() && need <= b.size() - bitsAt;
}

void TBitmap::LoadFromFile(const String& path) {
    if (!plausibleBitmap(ReadWholeFile(path, FILE_SHARE_READ))) throw EInvalidGraphic(kInvalidBitmap);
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
    // Without a dot the extension is empty and is refused below.
    String ext = dot == String::npos ? String() : name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != "bmp") throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
    bitmap_.LoadFromFile(path);
}
