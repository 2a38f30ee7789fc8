// The field-description reader on plain bytes: each row is a resource text
// and the entries the reader reports for it, written as one line.
#include "field_descriptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

using namespace std::string_literals;

namespace {

// Writes each callback into one string, so a row's expectation is a single line. A menu shows as
// "menu id:", then each option in quotes, then " end id select n; ".
class Transcript final : public toolkit::FieldDescriptionReceiver {
public:
    void menu_begin(toolkit::Int field_id) override { log += "menu " + std::to_string(field_id) + ":"; }
    void menu_option(std::string_view option) override { log += " '" + std::string(option) + "'"; }
    void menu_end(toolkit::Int field_id, toolkit::Int initial) override
    {
        log += " end " + std::to_string(field_id) + " select " + std::to_string(initial) + "; ";
    }
    // %g prints 1e3 as 1000 and 0 as 0, matching the rows' expected text.
    void range(toolkit::Int field_id, double minimum, double maximum) override
    {
        char numbers[64];
        std::snprintf(numbers, sizeof(numbers), " %g..%g; ", minimum, maximum);
        log += "range " + std::to_string(field_id) + numbers;
    }

    std::string log;
};

struct Row {
    const char* name;
    // Built with the s literal, so embedded zero bytes stay in the text. A plain literal would end
    // at the first NUL.
    std::string bytes;
    std::string expected;
};

// 1030 characters, six more than the 1024 the cut-option row expects to be kept.
const std::string long_option(1030, 'x');

// In "the text ends before the options do", menu 7 announces 4 options, but the zero byte after B
// ends the text, so only A and B arrive and the end still reports select 1. Headers must match in
// letter case and may follow blanks but not a tab. A line missing one of its values yields
// nothing, and the next valid line is still read.
const Row rows[] = {
    {"resource 101 as the program holds it", "[Menus] \n[Ranges] \n\0\0"s, ""},
    {"nothing at all", ""s, ""},
    {"a menu with three options", "[Menus] \n1015 3 2 \nC:\nD:\nE:\n\0"s,
     "menu 1015: 'C:' 'D:' 'E:' end 1015 select 2; "},
    {"leading blanks of an option stay, trailing blanks go", "[Menus]\n7 2 1 \n  two in\nlast   \n\0"s,
     "menu 7: '  two in' 'last' end 7 select 1; "},
    {"a header-looking line is still an option", "[Menus]\n7 2 0 \n[Ranges]\n  [Menus]\n\0"s,
     "menu 7: '[Ranges]' '  [Menus]' end 7 select 0; "},
    {"the text ends before the options do", "[Menus]\n7 4 1 \nA\nB\0C\nD\n"s,
     "menu 7: 'A' 'B' end 7 select 1; "},
    {"the text ends right after the menu line", "[Menus]\n7 2 1 \n\0"s, "menu 7: end 7 select 1; "},
    {"an option cut at 1024 characters", "[Menus]\n7 1 1 \n"s + long_option + "\n\0"s,
     "menu 7: '" + std::string(1024, 'x') + "' end 7 select 1; "},
    {"an empty option line", "[Menus]\n7 2 1 \n\nB\n\0"s, "menu 7: '' 'B' end 7 select 1; "},
    {"two menus, a negative field id", "[Menus]\n-3 1 1 \nA\n5 0 0 \n\0"s,
     "menu -3: 'A' end -3 select 1; menu 5: end 5 select 0; "},
    {"values after several blanks", "[Menus]\n 9   1    1 \nA\n\0"s, "menu 9: 'A' end 9 select 1; "},
    {"ranges in integer and real form", "[Ranges] \n12 0 100 \n13 -2.5 1e3 \n\0"s,
     "range 12 0..100; range 13 -2.5..1000; "},
    {"the last range value without a blank", "[Ranges]\n12 1 99\n\0"s, "range 12 1..99; "},
    {"ranges then menus", "[Ranges]\n12 1 9 \n[Menus]\n1015 1 1 \nC:\n\0"s,
     "range 12 1..9; menu 1015: 'C:' end 1015 select 1; "},
    {"a header after leading blanks, with text after it", "   [Menus] trailing words\n4 1 1 \nA\n\0"s,
     "menu 4: 'A' end 4 select 1; "},
    {"a header in other letter case is no header", "[menus]\n4 1 1 \nA\n\0"s, ""},
    {"a header in other letter case leaves the section as it was",
     "[Menus]\n[RANGES]\n4 1 1 \nA\n\0"s, "menu 4: 'A' end 4 select 1; "},
    {"a tab before the header is not skipped", "\t[Menus]\n4 1 1 \nA\n\0"s, ""},
    {"empty sections back to back, then the end", "[Menus]\n[Ranges]\n[Menus]\0"s, ""},
    {"a data line before the first header", "4 1 1 \nA\n[Menus]\n5 1 1 \nB\n\0"s,
     "menu 5: 'B' end 5 select 1; "},
    {"a section that is not acted on", "[Checks]\n4 1 \n[Menus]\n5 1 1 \nB\n\0"s,
     "menu 5: 'B' end 5 select 1; "},
    {"a menu line without all its values", "[Menus]\n4 1\nA\n5 1 1 \nB\n\0"s,
     "menu 5: 'B' end 5 select 1; "},
    {"a range line without its maximum", "[Ranges]\n4 1\n5 2 3 \n\0"s, "range 5 2..3; "},
    {"no zero byte: the resource's end ends the text", "[Menus]\n7 1 1 \nA"s, "menu 7: 'A' end 7 select 1; "},
    {"everything after the zero byte is not read", "[Menus]\0\n7 1 1 \nA\n"s, ""},
};

TEST(FieldDescriptions, ReadsEachRowAsExpected)
{
    for (const Row& row : rows) {
        // A fresh transcript per row keeps the logs of different rows apart.
        Transcript transcript;
        toolkit::read_field_descriptions(row.bytes, transcript);
        // The row's name is attached, so a failure shows which byte text misread.
        EXPECT_EQ(transcript.log, row.expected) << "row: " << row.name;
    }
}

}  // namespace
