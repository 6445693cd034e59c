#include "tests/support/speech/speech_recorder.h"

#include <fstream>
#include <sstream>
#include <thread>

namespace kevra::test {

namespace fs = std::filesystem;

namespace {

const fs::path kFakes = fs::path(KEVRA_SPEECH_FAKES_DIR);

void install(const fs::path& from, const fs::path& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

}  // namespace

SpeechRecorder::SpeechRecorder(fs::path dir) : dir_(std::move(dir)), bin_(dir_ / "bin") {
  fs::create_directories(bin_);
  install(kFakes / "fake_which_recorder.sh", bin_ / "which");
  install_speech_tool();
}

void SpeechRecorder::remove_speech_tool() const { fs::remove(bin_ / "spd-say"); }

void SpeechRecorder::install_speech_tool() const { install(kFakes / "fake_spd_say_recorder.sh", bin_ / "spd-say"); }

void SpeechRecorder::make_which_always_find() const { std::ofstream(dir_ / "which-always-finds").put('\n'); }

std::vector<RecordedCall> SpeechRecorder::calls() const {
  std::ifstream in(dir_ / "speech-calls.log", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string log = bytes.str();
  std::vector<RecordedCall> calls;
  RecordedCall current;
  std::size_t at = 0;
  while (at < log.size()) {
    const std::size_t end = log.find('\0', at);
    if (end == std::string::npos) break;  // a record still being written
    std::string field = log.substr(at, end - at);
    at = end + 1;
    if (field == "\x1e") {
      calls.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(std::move(field));
    }
  }
  return calls;
}

void SpeechRecorder::clear() const { fs::remove(dir_ / "speech-calls.log"); }

bool SpeechRecorder::wait_for_calls(std::size_t count, std::chrono::milliseconds limit) const {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (calls().size() < count) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace kevra::test
