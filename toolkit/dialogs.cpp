// TEMPORARY STUB: to be replaced by the real implementation.
#include "toolkit.h"
namespace toolkit {
void LoadDialog(Int) {}
void SelectDialog(Int) {}
void PutMenuFieldOptions(Int, TextArrayView, Int, Int, std::optional<TextView>) {}
void ShowDialog(Int, Int, Int, Int) {}
void GetMenuFieldChoice(Int, Int&, TextSpan) {}
void UnloadDialog(Int) {}
}
