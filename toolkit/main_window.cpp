// The main window: opening, painting from its picture, closing.
#include "main_window.h"

#include "os_text.h"
#include "screen.h"
#include "status_bar.h"
#include "toolkit.h"
#include "window_layout.h"

namespace toolkit {
namespace {

// The single main window's state; its address goes to CreateWindowExA as creation data, so the
// window procedure finds it.
MainWindow record;

// Shows the message with no owner window and ends the process, so callers never continue past a
// failed registration or creation.
[[noreturn]] void abort_run(const char* message)
{
    MessageBoxA(nullptr, message, "Toolkit Window", MB_OK | MB_ICONSTOP);
    ExitProcess(0);
}

MainWindow* window_of(HWND hwnd)
{
    return reinterpret_cast<MainWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

void on_paint(HWND hwnd, const MainWindow& owner)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    owner.picture.paint(dc, paint.rcPaint);
    EndPaint(hwnd, &paint);
}

// Answers a request to print the client area: the whole client rectangle is painted into the given
// DC, not just an invalid part.
void on_print_client(HWND hwnd, const MainWindow& owner, HDC dc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    owner.picture.paint(dc, client);
}

// Should the window go all the same, the record lets go of it.
void on_destroyed(MainWindow& owner)
{
    // The handle is let go, not destroyed, because Windows is already destroying the window; the
    // status bar is a child and goes with it.
    owner.window.release();
    owner.status_bar = nullptr;
    owner.picture.reset();
}

LRESULT CALLBACK main_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The creation data from OpenMainWindow is stored here, so every later message finds the
    // record.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lparam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    MainWindow* owner = window_of(hwnd);
    // Messages that arrive before WM_NCCREATE, or after WM_NCDESTROY clears the pointer, get
    // default handling.
    if (!owner) return DefWindowProcA(hwnd, message, wparam, lparam);
    switch (message) {
    // Only windowclose closes the main window. A WM_CLOSE, from its close box
    // or from another program, would take the drive dialog or the message box
    // with it, and the run would wait for an answer that can never come.
    case WM_CLOSE: return 0;
    case WM_ERASEBKGND: return 1;  // painting covers every pixel
    case WM_PAINT: on_paint(hwnd, *owner); return 0;
    case WM_PRINTCLIENT: on_print_client(hwnd, *owner, reinterpret_cast<HDC>(wparam)); return 0;
    case WM_SIZE:
        if (owner->status_bar) place_status_bar(owner->status_bar);
        return 0;
    case WM_NCHITTEST: {
        const LRESULT hit = DefWindowProcA(hwnd, message, wparam, lparam);
        if (hit != HTCLIENT || !owner->status_bar) return hit;
        // Screen coordinates are signed, and negative on a monitor left of or above the primary
        // one, so each half is read as a short.
        const POINT point{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
        // A non-zero answer from the grip test replaces HTCLIENT, so the window resizes from the
        // grip; zero keeps the default answer.
        const LRESULT grip = grip_hit_test(owner->status_bar, point);
        return grip ? grip : hit;
    }
    case WM_NCDESTROY:
        // Cleared before the record is let go, so any message after this one takes the default
        // path above.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        on_destroyed(*owner);
        break;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

void register_class(HINSTANCE instance)
{
    if (record.class_registered) return;
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = main_window_proc;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconA(instance, "icon1");
    window_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    window_class.lpszClassName = main_window_class;
    if (!RegisterClassA(&window_class)) abort_run("Failed to register class - aborting.");
    record.class_registered = true;
}

int height_of(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect.bottom - rect.top;
}

// A maximised window keeps its frame as the size it restores to.
void place_maximised(HWND hwnd, const RECT& frame, bool hidden)
{
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    GetWindowPlacement(hwnd, &placement);
    placement.rcNormalPosition = frame;
    // The restore rectangle is read in work-area coordinates: with a work area starting at x 40, a
    // frame at x 100 is stored as 60.
    OffsetRect(&placement.rcNormalPosition, -work.left, -work.top);
    placement.showCmd = hidden ? SW_HIDE : SW_SHOWMAXIMIZED;
    SetWindowPlacement(hwnd, &placement);
}

}  // namespace

MainWindow& main_window() { return record; }

HWND main_window_handle() { return record.window.get(); }

void show_picture_part(const MainWindow& window, const RECT& part)
{
    InvalidateRect(window.window.get(), &part, FALSE);
    UpdateWindow(window.window.get());
}

// The palette size matters only on a display of 256 colours or fewer, which
// nothing this toolkit runs on has.
void OpenMainWindow(const WindowDescription& description, OptionalInt /*palette_size*/)
{
    // A second open while the window exists does nothing, whatever the description says.
    if (record.window) return;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    register_class(instance);

    const WindowLayout layout = lay_out_window(description, recorded_screen());
    record.colours = default_drawing_colours();
    // The picture takes the client size once; WM_SIZE moves only the status bar, so a window made
    // larger shows white beyond the picture.
    record.picture.create(layout.client.cx, layout.client.cy);

    HMENU menu = description.menu_id != 0
                     ? LoadMenuA(instance, MAKEINTRESOURCEA(description.menu_id))
                     : nullptr;
    const OsText title(description.title);
    const RECT& frame = layout.frame;
    HWND hwnd = CreateWindowExA(layout.ex_style, main_window_class, title.c_str(), layout.style,
                                frame.left, frame.top, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, menu, instance, &record);
    if (!hwnd) abort_run("Failed to create window - aborting.");
    // The handle is owned only from here; messages sent during creation already reached the record
    // through its user data.
    record.window.reset(hwnd);

    RECT final_frame = frame;
    if (layout.status_bar) {
        record.status_bar = create_status_bar(hwnd, instance, layout.size_grip);
        // The frame grows by the bar's height only when the bar was made; otherwise the layout's
        // own frame stands.
        if (record.status_bar) final_frame = frame_with_status_bar(layout, height_of(record.status_bar));
    }
    if (layout.maximised) {
        place_maximised(hwnd, final_frame, layout.hidden);
    } else {
        SetWindowPos(hwnd, nullptr, final_frame.left, final_frame.top,
                     final_frame.right - final_frame.left, final_frame.bottom - final_frame.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (!layout.hidden) ShowWindow(hwnd, SW_SHOWNORMAL);
    }
    if (!layout.hidden) {
        UpdateWindow(hwnd);
        SetFocus(hwnd);
    }
}

void windowclose()
{
    // Destroying the window runs WM_NCDESTROY, which empties the record's status bar and picture
    // before this returns.
    record.window.reset();
    if (record.class_registered &&
        UnregisterClassA(main_window_class, GetModuleHandleA(nullptr))) {
        record.class_registered = false;
    }
}

}  // namespace toolkit
