/*
 * Writes the path buffer as lines down the main window, starting a fresh, cleared page when asked
 * to or when the page is full.
 */
#include "phases.h"

namespace installer {
namespace {

constexpr Int line_x = 100;
constexpr Int first_line_y = 300;
constexpr Int line_spacing = 300;
constexpr Int last_line_y = 9000;

// 0 until the first line of the run; never 0 again after it.
Int line_position = 0;
Int position_copy = 0;

}  // namespace

void WriteWindowLine(const InstallerState& state, Int continue_page)
{
    if (line_position == 0) line_position = first_line_y;
    if (continue_page == 0) {
        line_position = first_line_y;
        toolkit::ClearWindowArea();
    }
    // Lines land at y 300, 600, and so on up to 9000, thirty to a page; the next call finds 9300
    // and starts a new page.
    if (line_position > last_line_y) {
        line_position = first_line_y;
        toolkit::ClearWindowArea();
    }
    position_copy = line_position;
    toolkit::WriteTextAt(line_x, position_copy, state.path_buffer);
    line_position += line_spacing;
}

}  // namespace installer
