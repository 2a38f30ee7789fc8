// What the toolkit tells apart in any dialog field: its kind, as its window
// class and style say, and its texts, cut at the toolkit's text capacity.
#pragma once

#include <windows.h>

#include "integer.h"
#include "os_text.h"

namespace toolkit {

enum class FieldClass { other, combo, list, edit, static_text, button };

FieldClass class_of(HWND field);

LONG_PTR style_of(HWND window);

// A list box that takes several choices at once.
bool allows_several(HWND list);

// A combo box with an edit part that takes typing: any but a drop-down list.
bool is_editable_combo(HWND combo);

// What a field answers to a message without arguments: a count or an index.
Int message_count(HWND field, UINT message);

// A window's text, cut at the toolkit's text capacity.
OsText window_text(HWND window);

// Option `index` (from 0) of a list or combo, asked for with its pair of
// length and text messages; empty when it is longer than the capacity.
OsText item_text(HWND field, UINT length_message, UINT text_message, Int index);

}  // namespace toolkit
