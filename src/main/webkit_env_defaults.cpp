#include "src/main/webkit_env_defaults.h"

#include <cstdlib>

namespace kevra::main {

void apply_webkit_env_defaults() {
  for (const char* name : kWebkitEnvDefaults) {
    ::setenv(name, "1", /*overwrite=*/0);  // leaves a set variable alone, empty or not
  }
}

}  // namespace kevra::main
