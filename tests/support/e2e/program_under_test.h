// The program the end-to-end tests run, unchanged, and the built-in names and addresses its pages and
// answers are compared with. KEVRA_BINARY_DIR is the build tree (every test program has it).
#pragma once

#include <string>

#include "kevra/build_config.h"

namespace kevra::test::e2e {

inline const std::string kProgram = KEVRA_BINARY_DIR "/src/main/kevra-desktop-shell";
inline const std::string kApp = build_config::kAppHost;
inline const std::string kSibling = build_config::kSiblingHost;
inline const std::string kDomain = build_config::kServiceDomain;
inline const std::string kStart = build_config::DEFAULT_START_ADDRESS;

}  // namespace kevra::test::e2e
