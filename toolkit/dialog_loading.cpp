// Loading dialogs from the program's resources, with what their field
// descriptions set, and choosing the current one. A loaded dialog stays
// hidden; ShowDialog shows it.
#include "dialogs.h"

#include <array>
#include <string_view>

#include "error_state.h"
#include "field_descriptions.h"
#include "main_window.h"
#include "menu_fields.h"
#include "os_text.h"

namespace toolkit {
namespace {

// A fixed table: once every record holds a window, LoadDialog fails with dialog_not_loadable until
// one is unloaded.
constexpr std::size_t most_loaded = 100;

// A record is free while its window is empty; its id means something only while the window is set.
std::array<LoadedDialog, most_loaded> loaded;
// Points into loaded or is null; UnloadDialog clears it when it frees that record, so it never
// points at a free record.
LoadedDialog* current = nullptr;

HINSTANCE program() { return GetModuleHandleA(nullptr); }

// Resource ids are 16-bit: a larger id would name another resource.
bool is_resource_id(Int id) { return id > 0 && id <= 0xFFFF; }

LPCSTR resource_name(Int id) { return MAKEINTRESOURCEA(id); }

LoadedDialog* loaded_dialog(Int id)
{
    // The current dialog wins first; otherwise the first record in table order with a window and
    // that id. LoadDialog does not refuse an id already loaded, so a duplicate is reachable only
    // while current.
    if (current && current->id == id) return current;
    for (LoadedDialog& dialog : loaded) {
        if (dialog.window && dialog.id == id) return &dialog;
    }
    return nullptr;
}

LoadedDialog* free_record()
{
    for (LoadedDialog& dialog : loaded) {
        if (!dialog.window) return &dialog;
    }
    return nullptr;
}

// Returning FALSE for every message leaves all handling to the dialog manager's defaults.
INT_PTR CALLBACK loaded_dialog_proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// What the field-description resource sets, applied to the new dialog.
// Numeric fields would take "[Ranges]"; this toolkit has none, so ranges
// are read and nothing is set.
class FieldDescriptionApplier final : public FieldDescriptionReceiver {
public:
    explicit FieldDescriptionApplier(HWND dialog) : dialog_(dialog) {}

    // A field id that the dialog lacks sets found_ false, so that menu's options and initial
    // choice are skipped; a found field is emptied before its options are added.
    void menu_begin(Int field_id) override
    {
        found_ = field_.find(dialog_, field_id);
        if (found_) field_.empty();
    }

    void menu_option(std::string_view option) override
    {
        // The view is not null-terminated, so it is copied into an OsText to get a C string.
        if (found_) field_.add(OsText({option.data(), option.size()}).c_str());
    }

    void menu_end(Int, Int initial_option) override
    {
        if (found_) field_.select(initial_option);
    }

    void range(Int, double, double) override {}

private:
    HWND dialog_;
    MenuField field_;
    bool found_ = false;
};

void apply_field_descriptions(HWND dialog, Int id)
{
    // The descriptions are an RCDATA resource under the dialog's own id; without one the dialog
    // loads as its template has it.
    HRSRC found = FindResourceA(program(), resource_name(id), RT_RCDATA);
    if (!found) return;
    HGLOBAL resource = LoadResource(program(), found);
    const char* bytes = resource ? static_cast<const char*>(LockResource(resource)) : nullptr;
    if (!bytes) return;
    FieldDescriptionApplier applier(dialog);
    // The bytes carry no terminator, so their length comes from SizeofResource.
    read_field_descriptions({bytes, SizeofResource(program(), found)}, applier);
}

void give_main_window_icon(HWND dialog)
{
    HWND main = main_window_handle();
    if (!main) return;
    auto icon = reinterpret_cast<HICON>(GetClassLongPtrA(main, GCLP_HICON));
    if (icon) SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
}

}  // namespace

LoadedDialog* current_dialog() { return current; }

void LoadDialog(Int dialog_id)
{
    // The id range is checked before any lookup because MAKEINTRESOURCE keeps only the low 16
    // bits: 65537 would open resource 1.
    LoadedDialog* record = free_record();
    if (!record || !is_resource_id(dialog_id) ||
        !FindResourceA(program(), resource_name(dialog_id), RT_DIALOG)) {
        record_error(error::dialog_not_loadable);
        return;
    }
    HWND dialog = CreateDialogParamA(program(), resource_name(dialog_id), main_window_handle(),
                                     loaded_dialog_proc, 0);
    if (!dialog) {
        record_os_failure(error::dialog_not_loadable);
        return;
    }
    // The record is filled only once the window exists, so a failed creation leaves it free; the
    // new dialog becomes current.
    give_main_window_icon(dialog);
    apply_field_descriptions(dialog, dialog_id);
    record->id = dialog_id;
    record->window.reset(dialog);
    current = record;
}

void SelectDialog(Int dialog_id)
{
    if (LoadedDialog* dialog = loaded_dialog(dialog_id)) {
        current = dialog;
    } else {
        record_error(error::dialog_not_selectable);
    }
}

void UnloadDialog(Int dialog_id)
{
    LoadedDialog* dialog = loaded_dialog(dialog_id);
    if (!dialog) {
        record_error(error::no_dialog_loaded);
        return;
    }
    ShowWindow(dialog->window.get(), SW_HIDE);
    dialog->window.reset();
    // An id of 0 with no window marks the record free for LoadDialog.
    dialog->id = 0;
    if (current == dialog) current = nullptr;
}

}  // namespace toolkit
