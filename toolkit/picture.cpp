/*
 * Holds the client area as a single colour until something other than a whole-area fill is drawn,
 * then moves it into a memory bitmap that starts in that colour. Paint copies from whichever form
 * it has into a window's DC and fills the rest with white.
 */
#include "picture.h"

namespace toolkit {
namespace {

void fill_rect(HDC dc, const RECT& part, COLORREF colour)
{
    SetDCBrushColor(dc, colour);
    FillRect(dc, &part, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

}  // namespace

void Picture::create(int width, int height)
{
    reset();
    size_ = {width, height};
}

void Picture::reset()
{
    dc_.reset();
    bitmap_.reset();
    size_ = {};
    colour_ = RGB(255, 255, 255);
}

bool Picture::covers_all(const RECT& part) const
{
    // A part reaching past the edges still counts: for 640 by 480, {0,0,640,480} covers
    // everything, but {0,0,639,480} does not.
    return part.left <= 0 && part.top <= 0 && part.right >= size_.cx && part.bottom >= size_.cy;
}

void Picture::fill(const RECT& part, COLORREF colour)
{
    // Once a bitmap exists every fill draws into it; a partial fill before that creates the
    // bitmap.
    if (!dc_ && covers_all(part)) {
        colour_ = colour;
        return;
    }
    if (HDC dc = drawing_dc()) fill_rect(dc, part, colour);
}

HDC Picture::drawing_dc()
{
    if (dc_) return dc_.get();
    const OwnedScreenDc screen = screen_dc();
    OwnedBitmap bitmap(CreateCompatibleBitmap(screen.get(), size_.cx, size_.cy));
    OwnedMemoryDc dc(CreateCompatibleDC(screen.get()));
    // On failure the owners free whatever was made, and the picture stays one colour.
    if (!bitmap || !dc) return nullptr;
    SelectObject(dc.get(), bitmap.get());
    fill_rect(dc.get(), RECT{0, 0, size_.cx, size_.cy}, colour_);
    bitmap_ = std::move(bitmap);
    dc_ = std::move(dc);
    return dc_.get();
}

void Picture::paint(HDC target, const RECT& area) const
{
    const int saved = SaveDC(target);
    const RECT picture_area{0, 0, size_.cx, size_.cy};
    RECT part;
    if (IntersectRect(&part, &area, &picture_area)) {
        if (dc_) {
            BitBlt(target, part.left, part.top, part.right - part.left, part.bottom - part.top,
                   dc_.get(), part.left, part.top, SRCCOPY);
        } else {
            fill_rect(target, part, colour_);
        }
        // The picture's rectangle is clipped out, so the white fill below only reaches the area
        // beyond it.
        ExcludeClipRect(target, 0, 0, size_.cx, size_.cy);
    }
    FillRect(target, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RestoreDC(target, saved);
}

}  // namespace toolkit
