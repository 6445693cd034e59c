// The switch that turns the shared sign-in off for this process, and the last sign-out stamp it saw.
#pragma once

#include <atomic>
#include <cstdint>

namespace kevra::signin {

// Reads "KEVRA_SHARED_SIGNIN" on every call. Off only when the value is valid UTF-8 and, with the
// Unicode white space around it removed, is exactly "0"; on in every other case (unset, empty, "00").
bool shared_signin_enabled();

// The latest "signed-out-at" stamp (Unix milliseconds) this process has seen or caused; starts at 0.
// Written by start-up, by the local sign-out and by the signed-out-elsewhere check.
std::atomic<std::int64_t>& last_seen_signed_out_at();

}  // namespace kevra::signin
