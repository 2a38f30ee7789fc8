// The toolkit: the installer's one boundary to the windowing system and the OS.
//
// Every operation takes its texts with their full fixed lengths and drops
// trailing blanks (and anything from a NUL on) before Windows sees them.
// No operation reports failure by its result: a failing operation records a
// code in the error state (QueryLastError), shows nothing and returns.
#pragma once

#include <optional>

#include "error_codes.h"
#include "integer.h"
#include "text.h"

// The program's main routine, which the program defines: the toolkit's
// start-up calls it, and it never returns (it ends in Stop).
[[noreturn]] void main_routine();

namespace toolkit {

using OptionalInt = std::optional<Int>;

// --- start-up, screen and error state ---------------------------------------

// Readies the toolkit: measures the screen, sets up a silent error state and
// switches the warning beep on. The settings file is named for the toolkit's
// own use; a blank name names none.
void winitialise(TextView settings_file);

namespace screen_item {
inline constexpr Int width = 1;    // pixels
inline constexpr Int height = 2;   // pixels
inline constexpr Int colours = 3;  // the number of colours
}  // namespace screen_item

// A screen_item; 0 for any other item.
Int QueryScreen(Int item);

// "ON" / "OFF" switch the warning beep; any other text sounds it once if on.
void SetBeep(TextView setting);

namespace error_item {
inline constexpr Int last_error = 1;  // the last error code
inline constexpr Int os_code = 3;     // the operating system's code recorded with it
}  // namespace error_item

// An error_item; 0 for any other item. Reading an item returns it and clears
// that item alone.
Int QueryLastError(Int item);

// Ends the process at once with exit code 0, showing nothing. It comes with
// the toolkit's start-up (start_and_stop.cpp), in the program alone.
[[noreturn]] void Stop();

// --- the main window ----------------------------------------------------------

namespace window_flag {
inline constexpr Int system_menu = 1;
inline constexpr Int minimise_box = 2;
inline constexpr Int maximise_box = 4;
inline constexpr Int maximised = 8;
inline constexpr Int status_bar = 32;
inline constexpr Int fixed_size = 64;
inline constexpr Int hidden = 128;
inline constexpr Int topmost = 512;
}  // namespace window_flag

struct WindowDescription {
    Int flags;
    Int x;       // negative: centred
    Int y;       // negative: centred
    Int width;   // client area, pixels; zero or negative: 80% of the screen
    Int height;  // client area, pixels; zero or negative: 80% of the screen
    Int menu_id; // 0: no menu bar
    Text<80> title;
};

// Opens and shows the main window (once per run). When Windows will not
// register the class or create the window, the run ends here with a message.
void OpenMainWindow(const WindowDescription& description, OptionalInt palette_size = {});

using Colour = Int[3];  // red, green, blue, each 0 to 255

// Redefines one of the 16 palette colours (0 to 15); other indexes are ignored.
void DefineColour(Int index, const Colour& colour);

// Foreground (text and lines) and background (clearing) palette indexes,
// 0 to 16; 16 is the system's window-text or window colour.
void SetDrawingColours(Int foreground, Int background);

// Fills a pixel rectangle, corners inclusive; left out: the whole client area
// in the current background colour.
void ClearWindowArea(OptionalInt x1 = {}, OptionalInt y1 = {}, OptionalInt x2 = {},
                     OptionalInt y2 = {}, OptionalInt colour = {});

// Draws a text whose baseline starts at (x, y), in units of 0 to 9999 across
// the client area, opaque, in the drawing colours.
void WriteTextAt(Int x, Int y, TextView text);

// Closes the main window and frees the toolkit's window resources.
void windowclose();

// --- dialogs and the message box ---------------------------------------------

void LoadDialog(Int dialog_id);
void SelectDialog(Int dialog_id);

// Empties a list or combo field, adds the first `count` options without their
// trailing blanks, and selects option `select` (from 1; 0 selects none and
// shows `text` in an editable field).
void PutMenuFieldOptions(Int field_id, TextArrayView options, Int count, Int select,
                         std::optional<TextView> text = {});

namespace dialog_mode {
inline constexpr Int modal = 1;  // returns once the user has ended the dialog
}  // namespace dialog_mode

// x, y negative: centred on the screen. first_focus 0: the dialog's default.
// A mode other than dialog_mode::modal shows nothing.
void ShowDialog(Int x, Int y, Int first_focus, Int mode);

// The number of the selected option and the text the field shows.
void GetMenuFieldChoice(Int field_id, Int& option, TextSpan text);

void UnloadDialog(Int dialog_id);

namespace message_icon {
inline constexpr Int none = 0;
inline constexpr Int stop = 1;
inline constexpr Int question = 2;
inline constexpr Int exclamation = 3;
inline constexpr Int information = 4;
}  // namespace message_icon

// Button set 0 is a single "OK". Returns once the user has dismissed the box.
void ShowMessageBox(Int buttons, Int icon, Int default_button, TextView message, TextView title);

// --- files and folders -------------------------------------------------------

// The current folder, blank-filled to the field's length, by a name that
// the ANSI code page writes exactly and that opens this very folder: its
// own, or else its short name. Where it has neither, the field is blank and
// a failure is recorded.
void GetCurrentDirectoryName(TextSpan directory);

// Names of the files (not folders) in `directory` that match `filter`, cut or
// blank-filled to the element length. count: in, the capacity; out, the
// number stored.
void ListDirectory(TextView directory, TextView filter, TextArraySpan names, Int& count);

bool DirectoryExists(TextView path);

// Whether two paths open the very same file or folder, by whichever of its
// names each goes by (a relative one from the current folder). A path that
// opens nothing is never the same.
bool IsSameFile(TextView one, TextView other);

void ChangeDirectory(TextView path);
void MakeDirectory(TextView path);

// Deletes every file that matches `name` (wildcards allowed).
void DeleteFiles(TextView name);

// Copies one file, replacing the target. A blank target, or one ending in
// "\" or ":", names a folder and gets the source's file name.
void CopyFiles(TextView source, TextView target);

// --- processes ----------------------------------------------------------------

namespace run_flag {
inline constexpr Int hidden = 1;
inline constexpr Int wait = 2;
}  // namespace run_flag

// Runs a command line as a new process in a new console, with the process's
// environment less NoDefaultCurrentDirectoryInExePath. With run_flag::wait
// it returns when the process has ended, repainting the windows meanwhile and
// discarding every other message.
void RunCommand(TextView command, Int flags, OptionalInt timeout_seconds = {});

}  // namespace toolkit
