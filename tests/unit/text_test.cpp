/*
 * Checks the fixed-length text field Text<N>. A field never assigned holds N NULs, and assigning a
 * literal or a shorter field pads it with blanks, while longer input is cut at N. Concatenation
 * yields a field of the summed length with each side kept whole, and an array of fields reads as
 * one run of characters.
 */
#include "text.h"

#include <gtest/gtest.h>

#include <string_view>

using toolkit::Text;
using namespace std::string_view_literals;

TEST(Text, NeverAssignedHoldsNuls)
{
    Text<3> field;
    EXPECT_EQ(field.view(), "\0\0\0"sv);
}

TEST(Text, AssigningShorterPadsWithBlanksLongerIsCut)
{
    Text<5> field;
    field = "ab";
    EXPECT_EQ(field.view(), "ab   ");
    field = "abcdefg";
    EXPECT_EQ(field.view(), "abcde");
    field = Text<2>{"xy"};
    EXPECT_EQ(field.view(), "xy   ");
}

TEST(Text, ConcatenationKeepsBothOperandsWhole)
{
    Text<2> drive;
    drive = "E";  // one character typed: "E "
    const Text<11> suffix{"\\exe\\pemvat"};
    auto path = drive + suffix;
    static_assert(decltype(path)::length == 13);
    EXPECT_EQ(path.view(), "E \\exe\\pemvat");

    Text<80> buffer;
    buffer = path;
    EXPECT_EQ(buffer.view().substr(0, 13), "E \\exe\\pemvat");
    // The 67 blanks are the 80 - 13 characters the assignment pads.
    EXPECT_EQ(buffer.view().substr(13), std::string_view(std::string(67, ' ')));
}

TEST(Text, UnassignedOperandKeepsItsNulsInTheConcatenation)
{
    Text<2> drive;
    auto path = drive + Text<11>{"\\exe\\pemvat"};
    EXPECT_EQ(path.view(), "\0\0\\exe\\pemvat"sv);
}

TEST(Text, ArraysOfTextsLieNextToEachOther)
{
    std::array<Text<2>, 3> table;
    table[0] = "C:";
    table[1] = "D:";
    table[2] = "E:";
    toolkit::TextArrayView view(table);
    EXPECT_EQ(view.element_length, 2u);
    EXPECT_EQ(view.count, 3u);
    EXPECT_EQ(std::string_view(view.chars, 6), "C:D:E:");
}
