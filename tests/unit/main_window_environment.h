// A main window open for a whole test program, as one is on the road under
// the dialogs and the message box.
#pragma once

#include <gtest/gtest.h>

#include "toolkit.h"

namespace test_support {

class MainWindowEnvironment : public ::testing::Environment {
public:
    explicit MainWindowEnvironment(const toolkit::WindowDescription& window) : window_(window) {}

    void SetUp() override
    {
        toolkit::winitialise(toolkit::Text<1>{" "});
        open();
    }
    void TearDown() override { toolkit::windowclose(); }

    // Opens the window again, for a test that closed it.
    void open() const { toolkit::OpenMainWindow(window_); }

private:
    toolkit::WindowDescription window_;
};

// The installer's window flags (system menu, both boxes, status bar) at a
// place and size of the test's choice.
template <std::size_t N>
MainWindowEnvironment* add_main_window_environment(toolkit::Int x, toolkit::Int y, toolkit::Int width,
                                                   toolkit::Int height, const char (&title)[N])
{
    toolkit::WindowDescription window{39, x, y, width, height, 0, {}};
    window.title = title;
    auto* environment = new MainWindowEnvironment(window);
    ::testing::AddGlobalTestEnvironment(environment);  // which owns it from here on
    return environment;
}

}  // namespace test_support
