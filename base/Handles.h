#pragma once
// Owners of system handles: one owner per handle, no copies, released when the
// owner goes. Everything above (the class layer, the zip component, the unzip
// library, the programs and their tests) keeps its handles in these.
#include <windows.h>
#include <string>
#include <utility>

template <class T, class Release>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(T h) : h_(h) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, T())) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o) reset(std::exchange(o.h_, T()));
        return *this;
    }

    T get() const { return h_; }
    explicit operator bool() const { return h_ != T(); }
    T release() { return std::exchange(h_, T()); }
    void reset(T h = T()) {
        if (h_ != T()) Release()(h_);
        h_ = h;
    }

private:
    T h_ = T();
};

struct CloseKernelHandle {
    void operator()(HANDLE h) const { CloseHandle(h); }
};
struct CloseFind {
    void operator()(HANDLE h) const { FindClose(h); }
};
struct DeleteGdiObject {
    void operator()(HGDIOBJ h) const { DeleteObject(h); }
};
struct DeleteMemoryDc {
    void operator()(HDC dc) const { DeleteDC(dc); }
};

// Kernel handles (processes, files, mutexes). INVALID_HANDLE_VALUE is stored
// as null (see OpenedFile), so `bool` means "open".
using KernelHandle = UniqueHandle<HANDLE, CloseKernelHandle>;
// A FindFirstFile search; INVALID_HANDLE_VALUE is stored as null too.
using FindHandle = UniqueHandle<HANDLE, CloseFind>;

// GDI objects, deleted with the owner.
using FontHandle = UniqueHandle<HFONT, DeleteGdiObject>;
using BitmapHandle = UniqueHandle<HBITMAP, DeleteGdiObject>;
using BrushHandle = UniqueHandle<HBRUSH, DeleteGdiObject>;
using PenHandle = UniqueHandle<HPEN, DeleteGdiObject>;
// A memory device context (CreateCompatibleDC).
using MemoryDcHandle = UniqueHandle<HDC, DeleteMemoryDc>;

// Selects an object into a DC for the owner's lifetime.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~SelectedObject() { SelectObject(dc_, old_); }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// BeginPaint/EndPaint around one WM_PAINT.
class PaintScope {
public:
    explicit PaintScope(HWND w) : w_(w), dc_(BeginPaint(w, &ps_)) {}
    ~PaintScope() { EndPaint(w_, &ps_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC get() const { return dc_; }

private:
    HWND w_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

// CreateFileA reports failure as INVALID_HANDLE_VALUE, not null.
inline KernelHandle OpenedFile(HANDLE h) {
    return KernelHandle(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

// FindFirstFileA reports failure as INVALID_HANDLE_VALUE too.
inline FindHandle StartedFind(HANDLE h) {
    return FindHandle(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

// The folder entry that `path` names (long and short name, size, times);
// false when there is none. The search is closed at once.
inline bool FindEntry(const std::string& path, WIN32_FIND_DATAA& data) {
    return static_cast<bool>(StartedFind(FindFirstFileA(path.c_str(), &data)));
}

// Opens an existing file for reading; others may do what `share` allows.
// Empty when it cannot be opened.
KernelHandle OpenFileForReading(const std::string& path, DWORD share = FILE_SHARE_READ);

// An open file that is replaced and closed in place, for owners that keep one
// file member through many opens (the zip component's input and output).
// "Not open" reads back as INVALID_HANDLE_VALUE, as the Win32 calls report it.
class FileHandle {
public:
    // Opens for reading, denying writes to others.
    bool OpenRead(const std::string& name);
    // Takes over what CreateFileA returned (INVALID_HANDLE_VALUE: not open).
    void Reset(HANDLE h) { file_ = OpenedFile(h); }
    void Close() { file_.reset(); }
    bool IsOpen() const { return static_cast<bool>(file_); }
    HANDLE Get() const { return file_ ? file_.get() : INVALID_HANDLE_VALUE; }

private:
    KernelHandle file_;
};
