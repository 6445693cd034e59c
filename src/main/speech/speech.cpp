#include "src/main/speech/speech.h"

#include "platform/os/process.h"
#include "src/main/speech/speech_arguments.h"

namespace kevra::main {

namespace {

constexpr std::string_view kSpeechProgram = "spd-say";

// Waited for; whether it could be started and how it ended do not matter.
void cancel_speech() { (void)os::run_waited(kSpeechProgram, {"-C"}, os::ChildOutput::Inherited); }

}  // namespace

std::optional<std::string> find_speech_program() {
  // Only the exit code counts: the path "which" prints is thrown away and the tool is started by name.
  auto probe = os::run_waited("which", {std::string(kSpeechProgram)}, os::ChildOutput::OutputDiscarded);
  if (!probe || *probe != 0) return std::nullopt;
  return std::string(kSpeechProgram);
}

bool speech_available() {
  static const bool available = find_speech_program().has_value();
  return available;
}

Status speak_text(std::string_view text, const std::optional<std::string>& lang, std::optional<float> rate) {
  auto program = find_speech_program();
  if (!program) return Err("no tts backend");
  const std::string_view spoken = first_spoken_chars(text);
  if (is_blank_text(spoken)) return {};
  cancel_speech();
  return os::spawn_detached(*program, speak_arguments(spoken, lang, rate), os::ChildOutput::Discarded);
}

void stop_speaking() {
  if (find_speech_program()) cancel_speech();
}

}  // namespace kevra::main
