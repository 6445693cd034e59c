// The recording stand-ins for "which" and "spd-say" (fake_which_recorder.sh, fake_spd_say_recorder.sh)
// in a test's own bin folder, and the calls they recorded.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace kevra::test {

// One recorded start: the program name ("which" or "spd-say"), then its arguments.
using RecordedCall = std::vector<std::string>;

class SpeechRecorder {
 public:
  // Makes `dir`/bin with both stand-ins; `dir` must exist.
  explicit SpeechRecorder(std::filesystem::path dir);

  const std::filesystem::path& bin_dir() const { return bin_; }

  // Takes "spd-say" out of the bin folder, or puts it back.
  void remove_speech_tool() const;
  void install_speech_tool() const;
  // From now on "which" answers "found" for any name, present or not.
  void make_which_always_find() const;

  std::vector<RecordedCall> calls() const;
  void clear() const;
  // Waits until at least `count` calls are recorded; gives whether they were.
  bool wait_for_calls(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

 private:
  std::filesystem::path dir_;
  std::filesystem::path bin_;
};

}  // namespace kevra::test
