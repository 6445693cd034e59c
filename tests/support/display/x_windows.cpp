/*
 * Asks the X command-line tools about windows and turns their printed answers into values. Each
 * query goes through run(), which sets DISPLAY for the child and makes a non-zero exit code an
 * error; the caller then picks what it needs from the text. Window ids are numbers here and become
 * hexadecimal text only for a command line. Nothing is cached, so each call shows the windows as
 * they are at that moment.
 */
#include "tests/support/display/x_windows.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/support/process/child_process.h"

namespace kevra::test {

namespace {

std::string hex(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}

// The text after the first '=' or ':' of an xprop answer, or nothing when the property is not set.
Result<std::string, std::string> property_value(const std::string& answer) {
  // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 5" gives " 1, 1, 20, 5", while "_NET_WM_STATE:  not
  // found." has a separator too and must be told apart by its words.
  const auto at = answer.find_first_of("=:");
  if (at == std::string::npos || answer.find("not found") != std::string::npos ||
      answer.find("no such atom") != std::string::npos) {
    return Err("property not set: " + answer);
  }
  return answer.substr(at + 1);
}

}  // namespace

Result<std::string, std::string> XWindows::run(std::vector<std::string> argv) const {
  auto done = run_child(argv, environment_with({"DISPLAY=" + display_}));
  if (!done) return Err(argv[0] + ": " + done.error());
  if (done->exit_code != 0) return Err(argv[0] + " failed: " + done->err);
  return done->out;
}

Result<std::vector<XWindow>, std::string> XWindows::of_process(pid_t pid) const {
  // One line per managed window: id, desktop, process id, machine, title (which may be empty).
  auto listed = run({"/usr/bin/wmctrl", "-l", "-p"});
  if (!listed) return Err(listed.error());
  std::vector<XWindow> out;
  std::istringstream lines(*listed);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string id, desktop, machine;
    long owner = 0;
    // Skips lines of other processes and lines that do not parse, so a process without windows
    // gives an empty list, not an error.
    if (!(fields >> id >> desktop >> owner) || owner != pid) continue;
    fields >> machine;
    std::string title;
    std::getline(fields, title);
    // Reading `machine` stops before the space that separates it from the title. Just that one
    // space is removed; further ones belong to the title.
    if (!title.empty() && title.front() == ' ') title.erase(0, 1);
    // Base 16 accepts the "0x" prefix: "0x01200003" becomes 18874371.
    out.push_back({std::stoul(id, nullptr, 16), title});
  }
  return out;
}

Result<XGeometry, std::string> XWindows::geometry(unsigned long id) const {
  auto info = run({"/usr/bin/xwininfo", "-id", hex(id)});
  if (!info) return Err(info.error());
  // The labels are matched with their case, so "Width" does not hit the "Border width" line. The
  // sign is allowed because a window partly off the screen has negative coordinates.
  const auto number = [&](const char* label) -> std::optional<int> {
    std::smatch m;
    if (!std::regex_search(*info, m, std::regex(std::string(label) + R"(:\s+(-?\d+))"))) return std::nullopt;
    return std::stoi(m[1]);
  };
  auto x = number("Absolute upper-left X"), y = number("Absolute upper-left Y");
  auto w = number("Width"), h = number("Height");
  if (!x || !y || !w || !h) return Err("xwininfo: " + *info);
  return XGeometry{*x, *y, *w, *h};
}

// Reads at least once, even when `seconds` is 0. A failed read keeps the geometry from before, and
// if no read succeeds the result is all zeros, so the caller must still compare the size.
XGeometry XWindows::settles_at(unsigned long id, int width, int height, double seconds) const {
  XGeometry last;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    auto g = geometry(id);
    if (g) last = *g;
    if ((g && g->width == width && g->height == height) || std::chrono::steady_clock::now() >= deadline) return last;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

Result<std::vector<std::string>, std::string> XWindows::states(unsigned long id) const {
  auto answer = run({"/usr/bin/xprop", "-id", hex(id), "_NET_WM_STATE"});
  if (!answer) return Err(answer.error());
  std::vector<std::string> out;
  auto value = property_value(*answer);
  // An unset property is a normal answer here, whereas frame_extents() reports it as an error.
  if (!value) return out;  // no state at all
  std::regex atom(R"(_NET_WM_STATE_[A-Z_]+)");
  for (auto it = std::sregex_iterator(value->begin(), value->end(), atom); it != std::sregex_iterator(); ++it) {
    out.push_back(it->str());
  }
  return out;
}

Result<std::vector<int>, std::string> XWindows::frame_extents(unsigned long id) const {
  auto answer = run({"/usr/bin/xprop", "-id", hex(id), "_NET_FRAME_EXTENTS"});
  if (!answer) return Err(answer.error());
  auto value = property_value(*answer);
  if (!value) return Err(value.error());
  std::vector<int> out;
  std::regex number(R"(-?\d+)");
  for (auto it = std::sregex_iterator(value->begin(), value->end(), number); it != std::sregex_iterator(); ++it) {
    out.push_back(std::stoi(it->str()));
  }
  // Callers index the four sides, so a shorter or longer list is refused.
  if (out.size() != 4) return Err("_NET_FRAME_EXTENTS: " + *answer);
  return out;
}

Result<unsigned long, std::string> XWindows::active() const {
  auto answer = run({"/usr/bin/xprop", "-root", "_NET_ACTIVE_WINDOW"});
  if (!answer) return Err(answer.error());
  std::smatch m;
  // An answer without an id means that no window is active; an id of 0x0 gives the same 0.
  if (!std::regex_search(*answer, m, std::regex(R"(0x[0-9a-fA-F]+)"))) return 0ul;
  return std::stoul(m.str(), nullptr, 16);
}

Status XWindows::hide(unsigned long id) const {
  auto done = run({"/usr/bin/wmctrl", "-i", "-r", hex(id), "-b", "add,hidden"});
  if (!done) return Err(done.error());
  return {};
}

// Compares whole atom names, so `state` needs its "_NET_WM_STATE_" prefix.
bool has_state(const std::vector<std::string>& states, const std::string& state) {
  return std::find(states.begin(), states.end(), state) != states.end();
}

}  // namespace kevra::test
