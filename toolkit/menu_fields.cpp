// The current dialog's menu fields: filling them with options and reading
// back the choice.
#include "menu_fields.h"

#include "dialogs.h"
#include "error_state.h"
#include "os_text.h"

namespace toolkit {
namespace {

// The current dialog's field that takes options; false when there is none,
// with the failure recorded.
bool find_menu_field(Int field_id, MenuField& field)
{
    const LoadedDialog* current = current_dialog();
    if (!current) {
        record_error(error::no_dialog_loaded);
        return false;
    }
    if (!field.find(current->window.get(), field_id)) {
        record_error(error::invalid_field);
        return false;
    }
    return true;
}

}  // namespace

bool MenuField::find(HWND dialog, Int field_id)
{
    HWND field = GetDlgItem(dialog, field_id);
    if (!field) return false;
    const FieldClass kind = class_of(field);
    // A list box that allows several choices is refused; only single-choice lists and combos pass.
    if (kind == FieldClass::list && allows_several(field)) return false;
    if (kind != FieldClass::list && kind != FieldClass::combo) return false;
    window_ = field;
    list_ = kind == FieldClass::list;
    // Only a combo can be editable; a list box never takes free text.
    editable_ = !list_ && is_editable_combo(field);
    return true;
}

void MenuField::empty() const
{
    SendMessageA(window_, list_ ? LB_RESETCONTENT : CB_RESETCONTENT, 0, 0);
    // A combo's shown text is cleared as well, so no earlier free text survives the new options.
    if (!list_) SetWindowTextA(window_, "");
}

void MenuField::add(const char* option) const
{
    SendMessageA(window_, list_ ? LB_ADDSTRING : CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(option));
}

Int MenuField::count() const { return message_count(window_, list_ ? LB_GETCOUNT : CB_GETCOUNT); }

bool MenuField::select(Int option) const
{
    // Accepts 0 to count(): option 3 selects index 2, and 0 sends -1, which leaves nothing
    // selected.
    if (option < 0 || option > count()) return false;
    SendMessageA(window_, list_ ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(option - 1), 0);
    return true;
}

Int MenuField::selection() const
{
    const Int selected = message_count(window_, list_ ? LB_GETCURSEL : CB_GETCURSEL);
    // Any negative answer, such as the no-selection value, folds to -1.
    return selected < 0 ? -1 : selected;
}

OsText MenuField::shown_text() const
{
    if (!list_) return window_text(window_);
    const Int selected = selection();
    return selected < 0 ? OsText{} : item_text(window_, LB_GETTEXTLEN, LB_GETTEXT, selected);
}

void PutMenuFieldOptions(Int field_id, TextArrayView options, Int count, Int select,
                         std::optional<TextView> text)
{
    MenuField field;
    if (!find_menu_field(field_id, field)) return;
    // The field is emptied before the range check, so a select out of range still leaves the field
    // with no options.
    field.empty();
    const Int available = static_cast<Int>(options.count);
    // Count is clamped to the options given: count 9 with 5 options adds 5, and a negative count
    // adds none.
    const Int added = count < 0 ? 0 : (count > available ? available : count);
    if (select < 0 || select > added) {
        record_error(error::option_out_of_range);
        return;
    }
    for (Int i = 0; i < added; ++i) field.add(OsText(options[static_cast<std::size_t>(i)]).c_str());
    // A selection wins; the free text applies only with select 0, and only to an editable combo.
    if (select > 0) {
        field.select(select);
    } else if (text && field.editable()) {
        field.show_text(OsText(*text).c_str());
    }
}

void GetMenuFieldChoice(Int field_id, Int& option, TextSpan text)
{
    MenuField field;
    if (!find_menu_field(field_id, field)) return;
    const Int selected = field.selection();
    const OsText shown = field.shown_text();
    // Set before the check below, so with nothing selected the caller gets 0 even when an error is
    // recorded.
    option = selected + 1;
    // Typed text in an editable combo counts as a choice with option 0; only no text and no
    // selection is an error, and text is then left untouched.
    if (shown.empty() && selected < 0) {
        record_error(error::field_value_undefined);
        return;
    }
    assign_text(text, shown.view());
}

}  // namespace toolkit
