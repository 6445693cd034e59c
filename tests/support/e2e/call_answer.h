// One command call as the fake pages report it: {ok: value} when the shell's invoke resolved, {err:
// text} when it rejected.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace kevra::test::e2e {

inline nlohmann::json ok(const nlohmann::json& value = nullptr) { return {{"ok", value}}; }
inline nlohmann::json err(const std::string& text) { return {{"err", text}}; }

}  // namespace kevra::test::e2e
