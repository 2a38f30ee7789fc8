// The client area's picture, kept off-screen for the whole life of the main
// window: every drawing operation draws here, and painting only copies it, so
// a part uncovered at any time (a modal box, a running payload) comes back.
#pragma once

#include <windows.h>

#include "owned.h"

namespace toolkit {

class Picture {
public:
    // A white picture of the given size; none when Windows refuses one.
    void create(int width, int height);
    void reset();

    explicit operator bool() const { return static_cast<bool>(dc_); }
    HDC dc() const { return dc_.get(); }
    SIZE size() const { return size_; }

    // Paints `area` of a window's client area: the picture where it reaches,
    // the window's white background beyond it.
    void paint(HDC target, const RECT& area) const;

private:
    OwnedBitmap bitmap_;  // declared first: the DC that holds it goes first
    OwnedMemoryDc dc_;
    SIZE size_{};
};

}  // namespace toolkit
