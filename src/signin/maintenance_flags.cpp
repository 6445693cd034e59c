#include "src/signin/maintenance_flags.h"

namespace kevra::signin {

// Placeholder until the shared sign-in lands: no flag is answered yet.
void maintenance_answer(const std::vector<std::string>&) {}

}  // namespace kevra::signin
