#include "field_descriptions.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace toolkit {
namespace {

// Numbered as the resource format numbers them; only two are acted on.
constexpr std::array<std::string_view, 12> headers{
    "[Ranges]", "[Menus]",  "[Checks]",  "[Tabs]",     "[Grids]",     "[Colours]",
    "[Trackbars]", "[Lengths]", "[Dialog]", "[Formats]", "[Treeviews]", "[Fonts]"};
constexpr int ranges_section = 1;
constexpr int menus_section = 2;

constexpr std::size_t longest_option = 1024;

// string_view::substr checks its bounds by throwing, which would pull the
// exception runtime into the program; every caller here is within bounds.
std::string_view part(std::string_view text, std::size_t from, std::size_t to)
{
    return {text.data() + from, to - from};
}

// A cursor over one resource's text; every read stops at the text's end.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool at_end() const { return at_ >= text_.size(); }
    char peek() const { return at_end() ? '\0' : text_[at_]; }

    std::string_view rest_of_line() const
    {
        std::size_t end = at_;
        while (end < text_.size() && text_[end] != '\n') ++end;
        return part(text_, at_, end);
    }

    void skip_blanks()
    {
        while (peek() == ' ') ++at_;
    }

    void skip_line()
    {
        at_ += rest_of_line().size();
        if (!at_end()) ++at_;  // the line feed
    }

    // Values are separated by blanks; one missing on its line is no value.
    bool to_next_value()
    {
        while (!at_end() && peek() != ' ' && peek() != '\n') ++at_;
        if (peek() != ' ') return false;
        skip_blanks();
        return !at_end() && peek() != '\n';
    }

    bool read_integer(Int& value)
    {
        const bool negative = peek() == '-';
        if (negative) ++at_;
        if (peek() < '0' || peek() > '9') return false;
        std::int64_t magnitude = 0;
        while (peek() >= '0' && peek() <= '9') {
            if (magnitude < INT32_MAX) magnitude = magnitude * 10 + (peek() - '0');
            ++at_;
        }
        if (magnitude > INT32_MAX) magnitude = INT32_MAX;
        value = static_cast<Int>(negative ? -magnitude : magnitude);
        return true;
    }

    // A number in integer or real form ("5", "-2.5", "1e3"), read up to the
    // next blank or the line's end; what follows its digits there is ignored.
    bool read_number(double& value)
    {
        const std::size_t start = at_;
        std::size_t end = start;
        while (end < text_.size() && text_[end] != ' ' && text_[end] != '\n') ++end;
        const std::string_view word = part(text_, start, end);
        at_ = end;
        return parse_number(word, value);
    }

private:
    static bool parse_number(std::string_view word, double& value)
    {
        std::size_t i = 0;
        const bool negative = i < word.size() && (word[i] == '-' || word[i] == '+')
                                  ? word[i++] == '-'
                                  : false;
        auto digit = [&](std::size_t at) { return at < word.size() && word[at] >= '0' && word[at] <= '9'; };
        double number = 0;
        bool any = false;
        for (; digit(i); ++i, any = true) number = number * 10 + (word[i] - '0');
        if (i < word.size() && word[i] == '.') {
            double scale = 0.1;
            for (++i; digit(i); ++i, any = true, scale /= 10) number += (word[i] - '0') * scale;
        }
        if (!any) return false;
        if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
            std::size_t j = i + 1;
            const bool negative_exponent = j < word.size() && (word[j] == '-' || word[j] == '+')
                                               ? word[j++] == '-'
                                               : false;
            int exponent = 0;
            for (; digit(j) && exponent < 400; ++j) exponent = exponent * 10 + (word[j] - '0');
            if (j > i + 1 && digit(j - 1)) {
                for (; exponent > 0; --exponent) number = negative_exponent ? number / 10 : number * 10;
            }
        }
        value = negative ? -number : number;
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

int header_at(std::string_view line)
{
    for (std::size_t i = 0; i < headers.size(); ++i) {
        if (line.starts_with(headers[i])) return static_cast<int>(i) + 1;
    }
    return 0;
}

std::string_view option_of(std::string_view line)
{
    line = part(line, 0, line.size() < longest_option ? line.size() : longest_option);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    return line;
}

// "[Menus]": field id, number of options, initial option, then the options,
// one a line, taken as they stand, header-like lines included.
void read_menu(Cursor& cursor, FieldDescriptionReceiver& receiver)
{
    Int field_id = 0;
    Int count = 0;
    Int initial = 0;
    const bool complete = cursor.read_integer(field_id) && cursor.to_next_value() &&
                          cursor.read_integer(count) && cursor.to_next_value() &&
                          cursor.read_integer(initial);
    cursor.skip_line();
    if (!complete) return;
    receiver.menu_begin(field_id);
    for (Int i = 0; i < count && !cursor.at_end(); ++i) {
        receiver.menu_option(option_of(cursor.rest_of_line()));
        cursor.skip_line();
    }
    receiver.menu_end(field_id, initial);
}

// "[Ranges]": field id, minimum, maximum.
void read_range(Cursor& cursor, FieldDescriptionReceiver& receiver)
{
    Int field_id = 0;
    double minimum = 0;
    double maximum = 0;
    const bool complete = cursor.read_integer(field_id) && cursor.to_next_value() &&
                          cursor.read_number(minimum) && cursor.to_next_value() &&
                          cursor.read_number(maximum);
    cursor.skip_line();
    if (complete) receiver.range(field_id, minimum, maximum);
}

}  // namespace

void read_field_descriptions(std::string_view bytes, FieldDescriptionReceiver& receiver)
{
    const std::size_t zero = bytes.find('\0');
    Cursor cursor(part(bytes, 0, zero < bytes.size() ? zero : bytes.size()));
    int section = 0;
    while (!cursor.at_end()) {
        cursor.skip_blanks();
        if (const int header = header_at(cursor.rest_of_line())) {
            section = header;
            cursor.skip_line();
        } else if (section == menus_section) {
            read_menu(cursor, receiver);
        } else if (section == ranges_section) {
            read_range(cursor, receiver);
        } else {
            cursor.skip_line();  // before the first header, or a section not acted on
        }
    }
}

}  // namespace toolkit
