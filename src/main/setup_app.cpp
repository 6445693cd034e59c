#include "src/main/setup_app.h"

namespace kevra::core {

// Placeholder until the set-up step lands.
Status setup_app(shell::AppHandle&, const SetupValues&) { return Err("set-up step not built yet"); }

}  // namespace kevra::core
