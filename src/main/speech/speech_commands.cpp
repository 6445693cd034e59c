#include "src/main/speech/speech_commands.h"

#include "platform/shell/invoke_args.h"
#include "src/main/speech/speech.h"

namespace kevra::main {

void tts_available(shell::InvokeCall& call) { call.reply.resolve(speech_available()); }

void tts_speak(shell::InvokeCall& call) {
  auto text = shell::required_string(call, "text");
  if (!text) return call.reply.reject(std::move(text).error());
  auto lang = shell::optional_string(call, "lang");
  if (!lang) return call.reply.reject(std::move(lang).error());
  auto rate = shell::optional_f32(call, "rate");
  if (!rate) return call.reply.reject(std::move(rate).error());
  auto spoken = speak_text(*text, *lang, *rate);
  if (!spoken) return call.reply.reject(std::move(spoken).error());
  call.reply.resolve(nullptr);
}

void tts_stop(shell::InvokeCall& call) {
  stop_speaking();
  call.reply.resolve(nullptr);
}

}  // namespace kevra::main
