// The X server's view of a program's windows, read from outside the program with wmctrl, xwininfo and
// xprop: which windows a window manager manages, their size and place, their states, their frame and
// which one has the focus.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/base/result.h"

namespace kevra::test {

struct XWindow {
  unsigned long id = 0;
  std::string title;
};

struct XGeometry {
  int x = 0;  // the client area's top-left corner on the screen
  int y = 0;
  int width = 0;  // the client area: the window's inner size
  int height = 0;
};

class XWindows {
 public:
  explicit XWindows(std::string display) : display_(std::move(display)) {}

  // The managed top-level windows of process `pid`, in the manager's order.
  Result<std::vector<XWindow>, std::string> of_process(pid_t pid) const;
  Result<XGeometry, std::string> geometry(unsigned long id) const;
  // Waits up to `seconds` until the client area measures width x height; gives the last geometry read.
  XGeometry settles_at(unsigned long id, int width, int height, double seconds = 10) const;
  // The atoms of _NET_WM_STATE, for example "_NET_WM_STATE_MAXIMIZED_VERT".
  Result<std::vector<std::string>, std::string> states(unsigned long id) const;
  // _NET_FRAME_EXTENTS: left, right, top, bottom; all 0 for a window without decorations.
  Result<std::vector<int>, std::string> frame_extents(unsigned long id) const;
  // _NET_ACTIVE_WINDOW of the root window (0 when none).
  Result<unsigned long, std::string> active() const;
  // Asks the window manager to iconify the window (the _NET_WM_STATE_HIDDEN state).
  Status hide(unsigned long id) const;

 private:
  Result<std::string, std::string> run(std::vector<std::string> argv) const;
  std::string display_;
};

bool has_state(const std::vector<std::string>& states, const std::string& state);

}  // namespace kevra::test
