#include "quit_ignored.h"

namespace toolkit {
namespace {

LRESULT CALLBACK quit_to_null(int code, WPARAM removal, LPARAM message)
{
    auto* taken = reinterpret_cast<MSG*>(message);
    if (code == HC_ACTION && taken->message == WM_QUIT) taken->message = WM_NULL;
    return CallNextHookEx(nullptr, code, removal, message);
}

}  // namespace

// The hook sees a message as GetMessage and PeekMessage hand it over, so the
// modal loop itself never meets the quit.
QuitIgnored::QuitIgnored()
    : hook_(SetWindowsHookExA(WH_GETMESSAGE, quit_to_null, nullptr, GetCurrentThreadId()))
{
}

}  // namespace toolkit
