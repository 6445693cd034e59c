// The speech commands through the dispatcher, with recording stand-ins for "which" and "spd-say" as
// the only programs on PATH: exactly what the tool is given, and when.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "tests/integration/main/speech/inline_call.h"
#include "tests/support/speech/speech_recorder.h"
#include "tests/support/temp_dir/scoped_temp_dir.h"

namespace kevra::main {
namespace {

namespace fs = std::filesystem;
using Json = shell::Json;
using test::RecordedCall;

const Answer kNull{true, "null"};

const RecordedCall kProbe = {"which", "spd-say"};
const RecordedCall kCancel = {"spd-say", "-C"};

RecordedCall speak_call(const std::string& rate, std::optional<std::string> lang, const std::string& text) {
  RecordedCall c = {"spd-say", "-r", rate};
  if (lang) {
    c.push_back("-l");
    c.push_back(*lang);
  }
  c.push_back("--");
  c.push_back(text);
  return c;
}

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

class SpeechCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    recorder_.emplace(dir_.path());
    ::setenv("PATH", recorder_->bin_dir().c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

  // One tts_speak that starts the tool: answers null, then probe, cancel, speak, in that order.
  RecordedCall speak(const Json& args) {
    recorder_->clear();
    EXPECT_EQ(call("tts_speak", args), kNull) << args.dump();
    EXPECT_TRUE(recorder_->wait_for_calls(3)) << args.dump();
    const auto calls = recorder_->calls();
    if (calls.size() != 3) {
      ADD_FAILURE() << calls.size() << " calls for " << args.dump();
      return {};
    }
    EXPECT_EQ(calls[0], kProbe);
    EXPECT_EQ(calls[1], kCancel);
    return calls[2];
  }

  test::ScopedTempDir dir_{"kevra-speech"};
  std::optional<test::SpeechRecorder> recorder_;
  std::string saved_path_;
};

TEST_F(SpeechCommands, RateTable) {
  struct Case {
    std::optional<Json> rate;  // none: the key is absent
    const char* sent;
  };
  const Case cases[] = {
      {std::nullopt, "0"},
      {Json(nullptr), "0"},
      {Json(1.0), "0"},
      {Json(0.5), "-50"},
      {Json(1.5), "50"},
      {Json(2), "100"},
      {Json(3), "100"},
      {Json(0.1), "-90"},
      {Json(0), "-90"},
      {Json(-1), "-90"},
      {Json(-7.5), "-90"},
      {Json(1e300), "100"},
      // Halves round away from zero.
      {Json(1.125), "13"},
      {Json(0.875), "-13"},
      {Json(1.004), "0"},
  };
  for (const auto& c : cases) {
    Json args = {{"text", "hello"}};
    if (c.rate) args["rate"] = *c.rate;
    EXPECT_EQ(speak(args), speak_call(c.sent, std::nullopt, "hello")) << args.dump();
  }
}

TEST_F(SpeechCommands, LanguageTable) {
  struct Case {
    std::optional<Json> lang;
    std::optional<std::string> sent;  // none: no "-l" at all
  };
  const Case cases[] = {
      {Json("fa-IR"), "fa"},        {Json("pt_BR"), "pt"},         {Json("en"), "en"}, {Json(""), ""},
      {std::nullopt, std::nullopt}, {Json(nullptr), std::nullopt}, {Json("-x"), ""},   {Json("_x"), ""},
      {Json("zh-Hant_TW"), "zh"},
  };
  for (const auto& c : cases) {
    Json args = {{"text", "salam"}, {"rate", 1}};
    if (c.lang) args["lang"] = *c.lang;
    EXPECT_EQ(speak(args), speak_call("0", c.sent, "salam")) << args.dump();
  }
}

TEST_F(SpeechCommands, TextIsCutToFourHundredCharactersAndNeverReadAsAnOption) {
  // 1,000 characters with one outside the BMP: it counts as one character, not two or four.
  const std::string long_text = repeat("a", 199) + "\U0001F600" + repeat("\u0628", 800);
  EXPECT_EQ(speak({{"text", long_text}}),
            speak_call("0", std::nullopt, repeat("a", 199) + "\U0001F600" + repeat("\u0628", 200)));
  // Kept as it is: not trimmed, and "-" in front is text after the end-of-options marker.
  for (const std::string text : {"-r 100 hello", "--help", "-C", "  spaced  "}) {
    EXPECT_EQ(speak({{"text", text}}), speak_call("0", std::nullopt, text)) << text;
  }
}

TEST_F(SpeechCommands, BlankTextWithinTheCutStartsAndStopsNothing) {
  for (const std::string& text : {std::string(""), repeat(" ", 400) + "words after the cut",
                                  repeat("\u3000\t\n", 133) + "\u00a0" + "words", std::string("\u2028\u2029\u0085")}) {
    recorder_->clear();
    EXPECT_EQ(call("tts_speak", {{"text", text}, {"lang", "en"}}), kNull);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(recorder_->calls(), std::vector<RecordedCall>{kProbe}) << "only the probe, no cancel";
  }
  // A format character is not white space: spoken.
  EXPECT_EQ(speak({{"text", "\u200b"}}), speak_call("0", std::nullopt, "\u200b"));
}

TEST_F(SpeechCommands, ArgumentErrorsProbeNothing) {
  struct Case {
    Json args;
    std::string failure;
  };
  const Case cases[] = {
      {Json::object(), "invalid args `text` for command `tts_speak`: command tts_speak missing required key text"},
      {{{"rate", "x"}}, "invalid args `text` for command `tts_speak`: command tts_speak missing required key text"},
      {{{"text", "hi"}, {"lang", 5}},
       "invalid args `lang` for command `tts_speak`: invalid type: integer `5`, expected a string"},
      {{{"text", "hi"}, {"rate", "x"}},
       "invalid args `rate` for command `tts_speak`: invalid type: string \"x\", expected f32"},
  };
  for (const auto& c : cases) {
    recorder_->clear();
    const Answer a = call("tts_speak", c.args);
    EXPECT_FALSE(a.success) << c.args.dump();
    EXPECT_EQ(a.text, c.failure);
    EXPECT_TRUE(recorder_->calls().empty());
  }
}

TEST_F(SpeechCommands, StopCancelsOnlyWhenTheToolIsThere) {
  EXPECT_EQ(call("tts_stop"), kNull);
  EXPECT_EQ(recorder_->calls(), (std::vector<RecordedCall>{kProbe, kCancel}));
  recorder_->clear();
  recorder_->remove_speech_tool();
  EXPECT_EQ(call("tts_stop"), kNull);
  EXPECT_EQ(recorder_->calls(), std::vector<RecordedCall>{kProbe});
  ::setenv("PATH", (dir_.path() / "nothing-here").c_str(), 1);  // no "which" either
  EXPECT_EQ(call("tts_stop"), kNull);
}

TEST_F(SpeechCommands, MissingToolsAndAToolThatCannotStart) {
  // "which" finds no "spd-say".
  recorder_->remove_speech_tool();
  EXPECT_EQ(call("tts_speak", {{"text", "hi"}}), (Answer{false, "no tts backend"}));
  EXPECT_EQ(recorder_->calls(), std::vector<RecordedCall>{kProbe});
  // No "which" at all.
  ::setenv("PATH", (dir_.path() / "nothing-here").c_str(), 1);
  EXPECT_EQ(call("tts_speak", {{"text", "hi"}}), (Answer{false, "no tts backend"}));
  ::setenv("PATH", recorder_->bin_dir().c_str(), 1);
  // "which" says yes but there is no such program: the cancel step fails quietly, the speak step
  // answers the system's text.
  recorder_->make_which_always_find();
  recorder_->clear();
  EXPECT_EQ(call("tts_speak", {{"text", "hi"}}), (Answer{false, "program not found"}));
  EXPECT_EQ(recorder_->calls(), std::vector<RecordedCall>{kProbe});
  // A file that cannot be run.
  std::ofstream(recorder_->bin_dir() / "spd-say") << "not a program\n";
  fs::permissions(recorder_->bin_dir() / "spd-say", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(call("tts_speak", {{"text", "hi"}}), (Answer{false, "Permission denied (os error 13)"}));
}

TEST_F(SpeechCommands, ANulInTheTextOrLanguageIsRefusedAndNothingIsSpoken) {
  // A program argument cannot carry a NUL: the speak step fails as the system does, rather than
  // speaking the text or language cut short. The cancel step before it ran as always.
  const Answer refused{false, "Invalid argument (os error 22)"};
  const Json cases[] = {
      {{"text", std::string("a\0b", 3)}},
      {{"text", std::string("\0", 1)}},
      {{"text", "hi"}, {"lang", std::string("e\0n-US", 6)}},
  };
  for (const auto& args : cases) {
    recorder_->clear();
    EXPECT_EQ(call("tts_speak", args), refused) << args.dump();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(recorder_->calls(), (std::vector<RecordedCall>{kProbe, kCancel})) << args.dump();
  }
}

// Children of this process that have ended and were never waited for.
int zombie_children() {
  int count = 0;
  const std::string self = std::to_string(::getpid());
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state, parent;
    rest >> state >> parent;
    if (parent == self && state == "Z") ++count;
  }
  return count;
}

TEST_F(SpeechCommands, SpeakingProcessesAreReapedAndCancelledBeforeEachSpeak) {
  recorder_->clear();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(call("tts_speak", {{"text", "n" + std::to_string(i)}}), kNull);
  ASSERT_TRUE(recorder_->wait_for_calls(60));
  // Every speak is preceded by its own cancel step (the speaking processes themselves run on).
  int cancels = 0, speaks = 0;
  for (const auto& c : recorder_->calls()) {
    if (c == kCancel) ++cancels;
    if (c.size() == 5 && c[0] == "spd-say") {
      ++speaks;
      EXPECT_LE(speaks, cancels) << c[4];
    }
  }
  EXPECT_EQ(cancels, 20);
  EXPECT_EQ(speaks, 20);
  int zombies = -1;
  for (int i = 0; i < 100 && zombies != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    zombies = zombie_children();
  }
  EXPECT_EQ(zombies, 0);
}

// The only test in this program that asks tts_available: its answer is fixed by the first call.
TEST_F(SpeechCommands, AvailabilityIsAnsweredOnceWhileSpeakFollowsTheTool) {
  recorder_->remove_speech_tool();
  EXPECT_EQ(call("tts_available"), (Answer{true, "false"}));
  EXPECT_EQ(call("tts_speak", {{"text", "hi"}}), (Answer{false, "no tts backend"}));
  recorder_->install_speech_tool();
  recorder_->clear();
  EXPECT_EQ(call("tts_available"), (Answer{true, "false"}));
  EXPECT_TRUE(recorder_->calls().empty()) << "no second probe";
  EXPECT_EQ(speak({{"text", "now"}}), speak_call("0", std::nullopt, "now"));
  recorder_->remove_speech_tool();
  EXPECT_EQ(call("tts_speak", {{"text", "hi"}}), (Answer{false, "no tts backend"}));
  EXPECT_EQ(call("tts_available"), (Answer{true, "false"}));
}

}  // namespace
}  // namespace kevra::main
