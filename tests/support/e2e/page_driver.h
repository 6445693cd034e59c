// Fake panel pages that a test drives step by step through the fake service. Every page served on one
// of the driver's paths reports its load by a POST to /report, then polls GET /next/<name> (<name> is
// the page address's "w" query value, "main" without one) and runs each new step's script once (a step
// given before the page loaded is not run; its load is reported after that first poll), as the
// body of an async function with two helpers, then posts what the script returned:
//   call(command, args)  the shell's invoke: {ok: value} or {err: text}
//   ping()               a "kevra.tts.ping" to the page itself: true when a "kevra.tts.pong" answers
//                        within 2 s
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/result.h"
#include "tests/support/e2e/sandbox.h"

namespace kevra::test::e2e {

class PageDriver {
 public:
  // `page_paths`: the paths that serve the driven page, for example "/app/quorvellin".
  explicit PageDriver(std::vector<std::string> page_paths) : page_paths_(std::move(page_paths)) {}

  // The routes: the page on every path, /report, and the steps given so far.
  nlohmann::json routes() const;

  // Gives the page `name` its next step and waits for its result; fails when the page does not answer
  // within `seconds`.
  Result<nlohmann::json, std::string> step(FakeService& service, const std::string& name, const std::string& script,
                                           double seconds = 20);
  // Gives the page its next step without waiting (for a step after which the page may be gone).
  Status post_step(FakeService& service, const std::string& name, const std::string& script);

  // What the page `name` reported when it loaded: href, panel_url, boot_lang (its type), desktop
  // (__KEVRA_DESKTOP__ is true), shell (the API object's type), inner ([width, height]); the last load
  // when it loaded more than once.
  static std::optional<nlohmann::json> loaded(const FakeService& service, const std::string& name);
  static std::vector<nlohmann::json> loads(const FakeService& service);

 private:
  std::vector<std::string> page_paths_;
  std::map<std::string, nlohmann::json> steps_;  // name -> {seq, js}
};

}  // namespace kevra::test::e2e
