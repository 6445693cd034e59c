// The invoke channel: page calls arrive as script messages with reply on the window's content
// manager, are attributed to the window and to the committed address of its top document, pass the
// invoke check, and reach the application's command handler.
#pragma once

#include "platform/shell/acl.h"
#include "platform/url/url.h"

namespace kevra::shell {

struct WindowImpl;

// The text a call gets when it does not come from the top document's page-script API.
inline constexpr const char* kInvokeRefused = "invoke refused: only the top document of a window may call commands";

// The origin of a page at `address`: local when our local scheme served it.
InvokeOrigin invoke_origin_of(const url::Url& address);

namespace detail {
// Registers the channel on the window's content manager. UI thread.
void install_invoke_channel(WindowImpl& window);
}  // namespace detail

}  // namespace kevra::shell
