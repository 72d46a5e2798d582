// The sample's off-screen picture, made of the shared GDI owners.
#pragma once

#include <windows.h>

#include "base/Handles.h"

namespace gdi {

// An off-screen picture of a fixed size, made once and drawn into every frame.
class BackBuffer {
public:
    BackBuffer(HDC like, int width, int height)
        : dc_(CreateCompatibleDC(like)),
          bitmap_(CreateCompatibleBitmap(like, width, height)),
          selected_(dc_.get(), bitmap_.get()) {}
    HDC get() const { return dc_.get() && bitmap_.get() ? dc_.get() : nullptr; }

private:
    // Released in reverse: the bitmap leaves the DC before either is deleted.
    MemoryDcHandle dc_;
    BitmapHandle bitmap_;
    SelectedObject selected_;
};

}  // namespace gdi
