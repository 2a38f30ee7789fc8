#include "picture.h"

namespace toolkit {

void Picture::create(int width, int height)
{
    reset();
    const OwnedScreenDc screen = screen_dc();
    bitmap_.reset(CreateCompatibleBitmap(screen.get(), width, height));
    dc_.reset(CreateCompatibleDC(screen.get()));
    if (!bitmap_ || !dc_) {
        reset();
        return;
    }
    SelectObject(dc_.get(), bitmap_.get());
    size_ = {width, height};
    RECT all{0, 0, width, height};
    FillRect(dc_.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

void Picture::reset()
{
    dc_.reset();
    bitmap_.reset();
    size_ = {};
}

void Picture::paint(HDC target, const RECT& area) const
{
    const int saved = SaveDC(target);
    RECT picture_area{0, 0, size_.cx, size_.cy};
    RECT part;
    if (dc_ && IntersectRect(&part, &area, &picture_area)) {
        BitBlt(target, part.left, part.top, part.right - part.left, part.bottom - part.top,
               dc_.get(), part.left, part.top, SRCCOPY);
        ExcludeClipRect(target, 0, 0, size_.cx, size_.cy);
    }
    FillRect(target, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RestoreDC(target, saved);
}

}  // namespace toolkit
