// The client area's picture, kept off-screen for the whole life of the main
// window: every drawing operation draws here, and painting only copies it, so
// a part uncovered at any time (a modal box, a running payload) comes back.
#pragma once

#include <windows.h>

#include "owned.h"

namespace toolkit {

// While nothing but fills of the whole area has been drawn, the picture is
// one colour and holds no bitmap: the installer's road never draws more, and
// a bitmap of the client area would cost it a good part of its memory.
class Picture {
public:
    // A white picture of the given size.
    void create(int width, int height);
    void reset();

    SIZE size() const { return size_; }

    void fill(const RECT& part, COLORREF colour);

    // The DC to draw anything but a fill into, with the bitmap made now if
    // there is none yet; null when Windows refuses one.
    HDC drawing_dc();

    // Paints `area` of a window's client area: the picture where it reaches,
    // the window's white background beyond it.
    void paint(HDC target, const RECT& area) const;

private:
    bool covers_all(const RECT& part) const;

    OwnedBitmap bitmap_;  // declared first: the DC that holds it goes first
    OwnedMemoryDc dc_;
    SIZE size_{};
    COLORREF colour_ = RGB(255, 255, 255);  // of the whole picture while there is no bitmap
};

}  // namespace toolkit
