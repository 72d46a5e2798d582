// The sample screen saver's one window: covers every monitor, animates, and ends on
// a key press, a mouse click or a real mouse move.
#pragma once

#include "samples/saver/Gdi.h"
#include "samples/saver/Ribbons.h"

#include <memory>

class SaverWindow {
public:
    explicit SaverWindow(HINSTANCE instance);
    ~SaverWindow();
    SaverWindow(const SaverWindow&) = delete;
    SaverWindow& operator=(const SaverWindow&) = delete;

    bool created() const { return hwnd_ != nullptr; }

private:
    static bool registerClass(HINSTANCE instance);
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
    void paint();
    void render(HDC dc);
    void mouseMoved(LPARAM lp);

    HWND hwnd_ = nullptr;
    RECT screen_{};
    std::unique_ptr<ribbons::Ribbons> model_;
    std::unique_ptr<gdi::BackBuffer> back_;  // made at the first paint
    POINT mouse_{};                          // where the pointer rested at the start, screen coordinates
};
