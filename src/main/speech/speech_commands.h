// The speech commands of the page: tts_available, tts_speak and tts_stop. Each replies once.
#pragma once

#include "platform/shell/invoke.h"

namespace kevra::main {

// true or false, the same answer for the whole life of the process.
void tts_available(shell::InvokeCall& call);
// Arguments `text` (required), `lang` and `rate` (optional); null once the speaking process started.
void tts_speak(shell::InvokeCall& call);
// null in every case.
void tts_stop(shell::InvokeCall& call);

}  // namespace kevra::main
