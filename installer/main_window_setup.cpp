/*
 * Opens the main window centred at two thirds of the screen's width and height. On screens of more
 * than 36000 colours it defines palette entry 7 as a pale blue-grey, draws with it as background
 * and clears the window area to it.
 */
#include "fixed_data.h"
#include "phases.h"

namespace installer {

void set_up_main_window(InstallerState& state)
{
    toolkit::WindowDescription& window = state.window;
    window.flags = fixed::window_flags;
    window.x = fixed::centred;
    window.y = fixed::centred;
    // The product is taken before the division, so nothing is lost early: a 1024-wide screen gives
    // 2048 / 3 = 682.
    window.width = (2 * toolkit::QueryScreen(toolkit::screen_item::width)) / 3;
    window.height = (2 * toolkit::QueryScreen(toolkit::screen_item::height)) / 3;
    window.title = fixed::window_title;

    toolkit::SetBeep(fixed::beep_setting);
    toolkit::OpenMainWindow(window);

    if (toolkit::QueryScreen(toolkit::screen_item::colours) > fixed::tint_colour_threshold) {
        state.background_colour[0] = fixed::tint_colour[0];
        state.background_colour[1] = fixed::tint_colour[1];
        state.background_colour[2] = fixed::tint_colour[2];
        toolkit::DefineColour(fixed::tint_palette_index, state.background_colour);
        toolkit::SetDrawingColours(state.foreground_colour_index, fixed::tint_palette_index);
        toolkit::ClearWindowArea();
    }
}

}  // namespace installer
