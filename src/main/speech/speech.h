// Native speech through the desktop's speech tool "spd-say", found with "which" and started by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace kevra::main {

// "spd-say" when "which" exists and finds it on the program search path, else none. Asks anew on
// every call.
std::optional<std::string> find_speech_program();

// Whether native speech exists, asked once in the life of the process and kept from then on.
bool speech_available();

// Speaks the first 400 characters of `text`: a blank text starts nothing and stops nothing; otherwise
// what is being spoken is cancelled and a new speaking process is started and left running.
// Fails with "no tts backend" when the tool is missing, or with the system's text when the speaking
// process cannot be started.
Status speak_text(std::string_view text, const std::optional<std::string>& lang, std::optional<float> rate);

// Cancels what is being spoken, when the tool is there.
void stop_speaking();

}  // namespace kevra::main
