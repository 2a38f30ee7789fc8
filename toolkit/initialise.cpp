// Readying the toolkit (the DLL search restricted, the screen measured), the
// screen's measurements and the warning beep.
#include <windows.h>

#include <algorithm>

#include "error_state.h"
#include "os_text.h"
#include "owned.h"
#include "screen.h"
#include "toolkit.h"

namespace toolkit {
namespace {

ScreenSize screen;
bool beep_on = false;

// The program is usually started from a download folder or a medium that
// anyone can write to: keep Windows from loading DLLs from there.
void restrict_dll_search_to_system_folder()
{
    SetDllDirectoryA("");
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    auto set_default = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (set_default) set_default(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

ScreenSize measure_screen()
{
    ScreenSize measured;
    const OwnedScreenDc dc = screen_dc();
    measured.width = GetDeviceCaps(dc.get(), HORZRES);
    measured.height = GetDeviceCaps(dc.get(), VERTRES);
    int bits = GetDeviceCaps(dc.get(), PLANES) * std::min(GetDeviceCaps(dc.get(), BITSPIXEL), 24);
    measured.colours = 1 << std::min(bits, 30);
    return measured;
}

}  // namespace

const ScreenSize& recorded_screen() { return screen; }

void winitialise(TextView /*settings_file*/)
{
    // No settings of the toolkit's own are read: it always runs on its defaults.
    restrict_dll_search_to_system_folder();
    reset_error_state();
    screen = measure_screen();
    beep_on = true;
}

Int QueryScreen(Int item)
{
    switch (item) {
    case screen_item::width: return screen.width;
    case screen_item::height: return screen.height;
    case screen_item::colours: return screen.colours;
    default: return 0;
    }
}

void SetBeep(TextView setting)
{
    Text<3> word;
    assign_text(word, setting);
    for (char& c : word.chars) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (word.view() == "ON ") {
        beep_on = true;
    } else if (word.view() == "OFF") {
        beep_on = false;
    } else if (beep_on) {
        MessageBeep(MB_OK);
    }
}

}  // namespace toolkit
