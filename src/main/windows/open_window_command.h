// kevra_open_window: a page opens a further page of the application host in a panel window of its
// own, or brings forward the window that already carries the label.
#pragma once

#include "platform/shell/invoke.h"

namespace kevra::main {

// The async body: decodes "url", "width", "height", "label" and "title" in this order; the address
// rule comes before the label lookup, so a foreign address never touches an open window.
void kevra_open_window(shell::InvokeCall& call);

}  // namespace kevra::main
