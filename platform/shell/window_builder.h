// Building a web-view window (internal to platform/shell).
#pragma once

#include <memory>
#include <string>

#include "platform/base/result.h"
#include "platform/shell/window.h"

namespace kevra::shell {

struct AppImpl;
struct WindowImpl;

// The error text for a label that an open window already has.
std::string label_taken_text(const std::string& label);

namespace detail {
// UI thread: builds, registers and (when asked) shows the window.
Result<Window, std::string> create_window(const std::shared_ptr<AppImpl>& app, WindowConfig config);
// The address a window's web view loads for `target`.
std::string target_address(const WindowTarget& target);
// UI thread: loads `address` and shows the web view, then the window when `visible`.
void load_and_show(WindowImpl& window, const std::string& address, bool visible, bool focused);
// UI thread: connects the window's events, its address tracking and its end.
void connect_window_signals(WindowImpl& window);
}  // namespace detail

}  // namespace kevra::shell
