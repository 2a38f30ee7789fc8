// TEMPORARY STUB: to be replaced by the real implementation.
#include "toolkit.h"
namespace toolkit {
void ShowMessageBox(Int, Int, Int, TextView, TextView) {}
}
