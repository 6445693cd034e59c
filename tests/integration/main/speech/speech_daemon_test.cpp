// tts_speak through Debian's real "spd-say" to a real speech-dispatcher daemon that this test starts
// privately: its own runtime folder, socket and configuration, ALSA's null device for the daemon's
// own audio, and espeak-ng as the synthesizer (through the generic output module), writing the
// speech to a WAV file instead of a sound card. The daemon's log shows the rate and the language it
// was given; the module's record shows the text and the language it synthesized.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "tests/integration/main/speech/inline_call.h"
#include "tests/support/files/file_text.h"
#include "tests/support/process/child_process.h"
#include "tests/support/temp_dir/scoped_temp_dir.h"
#include "tests/support/wait/wait_until.h"

namespace kevra::main {
namespace {

namespace fs = std::filesystem;
using Json = shell::Json;

using test::wait_until;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class SpeechDaemon : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path d = dir_.path();
    ASSERT_FALSE(d.empty());
    ASSERT_EQ(::access("/usr/bin/speech-dispatcher", X_OK), 0) << "speech-dispatcher is not installed";
    for (const char* sub : {"conf/modules", "log", "run", "home"}) fs::create_directories(d / sub);
    fs::permissions(d / "run", fs::perms::owner_all);
    socket_ = d / "run" / "speechd.sock";
    heard_ = d / "heard.txt";
    wav_ = d / "speech.wav";
    std::ofstream(d / "conf" / "speechd.conf") << "CommunicationMethod \"unix_socket\"\n"
                                               << "SocketPath \"" << socket_.string() << "\"\n"
                                               << "LogLevel 5\n"
                                               << "AudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n"
                                               << "AddModule \"filewriter\" \"sd_generic\" \"filewriter.conf\"\n"
                                               << "DefaultModule \"filewriter\"\nDefaultLanguage \"en\"\n";
    // One record per synthesized message, then the audio itself, from espeak-ng into a file.
    std::ofstream(d / "conf" / "modules" / "filewriter.conf")
        << "GenericExecuteSynth \"printf '%s\\\\n' \\'$LANGUAGE|$DATA\\' >> " << heard_.string()
        << "; printf %s \\'$DATA\\' | espeak-ng -v $LANGUAGE --stdin -w " << wav_.string() << "\"\n"
        << "GenericCmdDependency \"espeak-ng\"\n"
        << "GenericLanguage \"en\" \"en\" \"utf-8\"\nGenericLanguage \"fa\" \"fa\" \"utf-8\"\n"
        << "AddVoice \"en\" \"MALE1\" \"en\"\nAddVoice \"fa\" \"MALE1\" \"fa\"\n";
    const auto env =
        test::environment_with({"HOME=" + (d / "home").string(), "XDG_RUNTIME_DIR=" + (d / "run").string()});
    auto daemon = test::spawn_child({"/usr/bin/speech-dispatcher", "-s", "-t", "0", "-C", (d / "conf").string(), "-L",
                                     (d / "log").string(), "-S", socket_.string(), "-P", (d / "pid").string()},
                                    env);
    ASSERT_TRUE(daemon) << daemon.error();
    daemon_ = *daemon;
    ASSERT_TRUE(wait_until(15, [&] { return fs::exists(socket_); }))
        << test::read_file_text(d / "log" / "speech-dispatcher.log");
    // The shell's speech tool finds this daemon and never starts one of its own.
    ::setenv("SPEECHD_ADDRESS", ("unix_socket:" + socket_.string()).c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (d / "run").c_str(), 1);
  }
  void TearDown() override { test::stop_child(daemon_); }

  std::string daemon_log() const { return test::read_file_text(dir_.path() / "log" / "speech-dispatcher.log"); }

  test::ScopedTempDir dir_{"kevra-speechd"};
  fs::path socket_, heard_, wav_;
  int daemon_ = -1;
};

TEST_F(SpeechDaemon, TextLanguageAndRateArriveAndAreSynthesized) {
  EXPECT_EQ(call("tts_available").text, "true");
  const std::string text = "-\u0633\u0644\u0627\u0645 \u062f\u0646\u06cc\u0627";  // "-salam donya" in Persian
  const Answer spoken = call("tts_speak", {{"text", text}, {"lang", "fa-IR"}, {"rate", 1.5}});
  EXPECT_TRUE(spoken.success) << spoken.text;
  ASSERT_TRUE(wait_until(20, [&] { return contains(test::read_file_text(heard_), "fa|" + text + "\n"); }))
      << "heard: " << test::read_file_text(heard_) << "\n"
      << daemon_log();
  const std::string log = daemon_log();
  EXPECT_TRUE(contains(log, "SET SELF RATE 50")) << log;
  EXPECT_TRUE(contains(log, "SET SELF LANGUAGE fa")) << log;
  ASSERT_TRUE(wait_until(20, [&] { return fs::exists(wav_) && fs::file_size(wav_) > 1000; }));
  EXPECT_EQ(test::read_file_text(wav_).substr(0, 4), "RIFF");

  // A negative rate is read as the rate's value, not as an option.
  EXPECT_TRUE(call("tts_speak", {{"text", "second"}, {"lang", "en_GB"}, {"rate", 0.5}}).success);
  EXPECT_TRUE(wait_until(20, [&] { return contains(test::read_file_text(heard_), "en|second\n"); }))
      << test::read_file_text(heard_);
  EXPECT_TRUE(contains(daemon_log(), "SET SELF RATE -50")) << daemon_log();
  EXPECT_TRUE(contains(daemon_log(), "SET SELF LANGUAGE en")) << daemon_log();

  // The stop command reaches the daemon as a cancel.
  EXPECT_EQ(call("tts_stop").text, "null");
  EXPECT_TRUE(wait_until(10, [&] { return contains(daemon_log(), "CANCEL"); })) << daemon_log();
}

}  // namespace
}  // namespace kevra::main
