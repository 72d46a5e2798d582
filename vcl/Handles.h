#pragma once
// Small owning wrappers for system handles: one owner, no copies.
#include <windows.h>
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
struct DeleteGdiObject {
    void operator()(HGDIOBJ h) const { DeleteObject(h); }
};

// Kernel handles (processes, files, mutexes). INVALID_HANDLE_VALUE is stored
// as null by the callers, so `bool` means "open".
using KernelHandle = UniqueHandle<HANDLE, CloseKernelHandle>;
using FontHandle = UniqueHandle<HFONT, DeleteGdiObject>;
using BitmapHandle = UniqueHandle<HBITMAP, DeleteGdiObject>;
using BrushHandle = UniqueHandle<HBRUSH, DeleteGdiObject>;

inline KernelHandle OpenedFile(HANDLE h) {
    return KernelHandle(h == INVALID_HANDLE_VALUE ? nullptr : h);
}
