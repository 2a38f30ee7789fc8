// The installer's fixed texts and numbers, each at the length it is used at.
#pragma once

#include "toolkit.h"

namespace installer::fixed {

using toolkit::Int;
using toolkit::Text;

// Blank: the toolkit reads no settings file.
inline constexpr Text<1> settings_file{" "};
inline constexpr Text<2> beep_setting{"ON"};

inline constexpr char window_title[] = "RARAD-u Version X T.Venholt QAV,Morvik 2004";
inline constexpr Int window_flags = toolkit::window_flag::system_menu |
                                    toolkit::window_flag::minimise_box |
                                    toolkit::window_flag::maximise_box |
                                    toolkit::window_flag::status_bar;
// The position of a window or dialog centred on the screen.
inline constexpr Int centred = -1;
// 16-bit colour and deeper; 15-bit colour counts 32768.
inline constexpr Int tint_colour_threshold = 36000;
inline constexpr Int tint_palette_index = 7;
inline constexpr toolkit::Colour tint_colour = {180, 180, 210};

inline constexpr Text<2> drive_names[] = {"C:", "D:", "E:", "F:", "G:",
                                         "H:", "I:", "J:", "K:", "L:"};
inline constexpr Text<1> root_suffix{"\\"};
inline constexpr Text<3> all_entries{"*.*"};
inline constexpr Int listing_capacity = 40;
inline constexpr Int os_path_not_found = 3;

inline constexpr Int drive_dialog = 101;
inline constexpr Int drive_field = 1015;
inline constexpr Int first_drive_option = 1;  // chosen when the dialog opens

inline constexpr Text<11> program_folder{"\\exe\\pemvat"};
inline constexpr Text<15> tutorial_folder_name{"kandro_tutorial"};
inline constexpr Text<27> tutorial_folder = program_folder + "\\" + tutorial_folder_name;
inline constexpr Text<10> payload{"sulrec.exe"};
inline constexpr Text<1> current_folder{"."};
inline constexpr Text<38> payload_target = tutorial_folder + "\\" + payload;
inline constexpr Text<8> first_sub_folder{"drumfelt"};
inline constexpr Text<9> second_sub_folder{"tolvirens"};
inline constexpr Text<6> third_sub_folder{"zeprak"};
inline constexpr Text<8> fourth_sub_folder{"vextoria"};
inline constexpr Text<25> payload_command{"command.com /c sulrec.exe"};

inline constexpr Text<20> package_missing{"Install Kandro first"};
inline constexpr Text<1> no_title{" "};

}  // namespace installer::fixed
