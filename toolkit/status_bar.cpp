/*
 * Registers the bar's window class once per instance, creates the bar as a child one dialog-font
 * line high, and paints it entirely itself: a face-coloured fill, a size grip square in the right
 * corner, then an etched top edge. The grip shows only while the grip style bit is set and the
 * parent is not maximised. The parent must call place_status_bar after each change of its size to
 * keep the bar along its bottom at full width. It may also call grip_hit_test from its own
 * WM_NCHITTEST: the bar answers HTTRANSPARENT over the grip, so the parent's hit test decides
 * there.
 */
#include "status_bar.h"

#include "owned.h"

namespace toolkit {
namespace {

// The height of a bar for one line of the dialog font, with its edges.
int bar_height()
{
    const OwnedScreenDc screen = screen_dc();
    HGDIOBJ old = SelectObject(screen.get(), GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA metrics{};
    GetTextMetricsA(screen.get(), &metrics);
    SelectObject(screen.get(), old);
    // With a 13-pixel font and 2-pixel edges, for example, this gives 13 + 6 + 2 = 21.
    return metrics.tmHeight + 3 * GetSystemMetrics(SM_CYEDGE) + 2;
}

bool has_grip(HWND bar)
{
    if (!(GetWindowLongA(bar, GWL_STYLE) & status_bar_grip)) return false;
    // A maximised window cannot be sized: its grip would mislead.
    return !IsZoomed(GetParent(bar));
}

RECT grip_of(HWND bar)
{
    RECT client{};
    GetClientRect(bar, &client);
    // The grip is a square as tall as the bar at its right end: a bar 200 wide and 21 high gets
    // {179, 0, 200, 21}.
    const int side = client.bottom;
    return {client.right - side, 0, client.right, client.bottom};
}

void paint(HWND bar)
{
    PAINTSTRUCT painting;
    HDC dc = BeginPaint(bar, &painting);
    RECT client{};
    GetClientRect(bar, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    if (has_grip(bar)) {
        RECT grip = grip_of(bar);
        DrawFrameControl(dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
    // Last, so that the grip's square does not cut the edge short.
    RECT top_edge = client;
    DrawEdge(dc, &top_edge, EDGE_ETCHED, BF_TOP);
    EndPaint(bar, &painting);
}

LRESULT CALLBACK status_bar_proc(HWND bar, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    // Reports the background as erased because paint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(bar); return 0;
    case WM_NCHITTEST: {
        // The grip belongs to the window's frame: the parent answers for it.
        POINT point{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
        if (grip_hit_test(bar, point)) return HTTRANSPARENT;
        break;
    }
    }
    return DefWindowProcA(bar, message, wparam, lparam);
}

void register_class(HINSTANCE instance)
{
    WNDCLASSA bar_class{};
    // Once the class exists for this instance, later bars reuse it.
    if (GetClassInfoA(instance, status_bar_class, &bar_class)) return;
    bar_class.style = CS_HREDRAW | CS_VREDRAW;
    bar_class.lpfnWndProc = status_bar_proc;
    bar_class.hInstance = instance;
    bar_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    bar_class.lpszClassName = status_bar_class;
    RegisterClassA(&bar_class);
}

}  // namespace

HWND create_status_bar(HWND parent, HINSTANCE instance, bool size_grip)
{
    register_class(instance);
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | (size_grip ? status_bar_grip : 0);
    // Created with zero width at the origin; place_status_bar then sets the position and width,
    // and it keeps the height given here.
    HWND bar = CreateWindowExA(0, status_bar_class, "", style, 0, 0, 0, bar_height(), parent,
                               nullptr, instance, nullptr);
    if (bar) place_status_bar(bar);
    return bar;
}

void place_status_bar(HWND bar)
{
    RECT parent{};
    GetClientRect(GetParent(bar), &parent);
    RECT own{};
    GetWindowRect(bar, &own);
    const int height = own.bottom - own.top;
    SetWindowPos(bar, nullptr, 0, parent.bottom - height, parent.right, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT grip_hit_test(HWND bar, POINT screen_point)
{
    if (!has_grip(bar)) return 0;
    RECT grip = grip_of(bar);
    // Maps both corners of the rectangle into screen coordinates, the ones the hit-test point
    // uses.
    MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&grip), 2);
    return PtInRect(&grip, screen_point) ? HTBOTTOMRIGHT : 0;
}

}  // namespace toolkit
