// The reader of a dialog's field-description resource: 8-bit text, LF-only
// lines, sections opened by headers such as "[Menus]" and "[Ranges]".
// It only reads; what to do with each entry is the receiver's, so the reader
// needs no window and its rules can be tested on plain bytes.
#pragma once

#include <string_view>

#include "integer.h"

namespace toolkit {

class FieldDescriptionReceiver {
public:
    // A "[Menus]" entry: the field's list is to be emptied, then the options
    // follow one by one, then the initial option (from 1; 0: none) is chosen.
    virtual void menu_begin(Int field_id) = 0;
    virtual void menu_option(std::string_view option) = 0;
    virtual void menu_end(Int field_id, Int initial_option) = 0;

    // A "[Ranges]" entry: the allowed range of a numeric field.
    virtual void range(Int field_id, double minimum, double maximum) = 0;

protected:
    ~FieldDescriptionReceiver() = default;
};

// Reads the resource's bytes up to the first zero byte (or their end, should
// a resource lack one) and tells the receiver each entry in order.
void read_field_descriptions(std::string_view bytes, FieldDescriptionReceiver& receiver);

}  // namespace toolkit
