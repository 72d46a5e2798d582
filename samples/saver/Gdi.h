// Small owners for the GDI handles the sample uses.
#pragma once

#include <windows.h>

namespace gdi {

// A pen, brush or bitmap, deleted with the owner.
template <class Handle>
class Object {
 public:
  explicit Object(Handle h) : h_(h) {}
  ~Object() { if (h_) DeleteObject(h_); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  Handle get() const { return h_; }

 private:
  Handle h_;
};

// A memory device context compatible with `like`.
class MemoryDC {
 public:
  explicit MemoryDC(HDC like) : dc_(CreateCompatibleDC(like)) {}
  ~MemoryDC() { if (dc_) DeleteDC(dc_); }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// Selects an object into a DC for the owner's lifetime.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~Selection() { SelectObject(dc_, old_); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// An off-screen picture of a fixed size, made once and drawn into every frame.
class BackBuffer {
 public:
  BackBuffer(HDC like, int width, int height)
      : dc_(like), bitmap_(CreateCompatibleBitmap(like, width, height)), selected_(dc_.get(), bitmap_.get()) {}
  HDC get() const { return dc_.get() && bitmap_.get() ? dc_.get() : nullptr; }

 private:
  // Released in reverse: the bitmap leaves the DC before either is deleted.
  MemoryDC dc_;
  Object<HBITMAP> bitmap_;
  Selection selected_;
};

// BeginPaint/EndPaint.
class Paint {
 public:
  explicit Paint(HWND w) : w_(w) { dc_ = BeginPaint(w_, &ps_); }
  ~Paint() { EndPaint(w_, &ps_); }
  Paint(const Paint&) = delete;
  Paint& operator=(const Paint&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND w_;
  PAINTSTRUCT ps_{};
  HDC dc_;
};

}  // namespace gdi
