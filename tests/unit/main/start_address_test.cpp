#include "src/main/start_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kevra/build_config.h"

namespace kevra::main {
namespace {

const std::string kDefault = build_config::DEFAULT_START_ADDRESS;
const std::string kHost = build_config::kAppHost;

std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

TEST(ChooseStartAddress, TakesOnlyAnHttpsSecondArgumentOnTheAppHost) {
  struct Case {
    std::string argument;
    bool accepted;
  };
  const Case cases[] = {
      {"https://" + kHost + "/app/other?x=1#top", true},
      {"https://" + kHost, true},                    // no slash is added
      {"https://" + kHost + ":8443/app", true},      // the port is not compared, and stays
      {"https://" + upper(kHost) + "/App", true},    // capitals stay
      {"HTTPS://" + kHost + "/app", true},           // the parser lower-cases the scheme
      {"https://user:secret@" + kHost + "/", true},  // credentials are not compared
      {"https://" + kHost + "/a\tb", true},          // kept as given, not as the parser writes it
      {"https:" + kHost + "/app", true},             // the parser supplies the slashes
      {"http://" + kHost + "/app", false},
      {"wss://" + kHost + "/", false},
      {"https://" + std::string(build_config::kSiblingHost) + "/app", false},
      {"https://" + std::string(build_config::kServiceDomain) + "/app", false},
      {"https://evil." + kHost + "/", false},
      {"https://" + kHost + ".evil.example/", false},
      {"https://" + kHost + "./", false},       // a trailing dot is another host
      {"https://" + kHost + ":99999/", false},  // no address at all
      {"https://" + kHost + "/\xFF", false},    // not UTF-8
      {"/app/quorvellin", false},
      {"quorvellin", false},
      {"--kevra-unknown", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose_start_address({"kevra-desktop-shell", c.argument}), c.accepted ? c.argument : kDefault)
        << c.argument;
  }
}

TEST(ChooseStartAddress, LooksAtTheSecondArgumentOnly) {
  const std::string good = "https://" + kHost + "/app/x";
  EXPECT_EQ(choose_start_address({}), kDefault);
  EXPECT_EQ(choose_start_address({"kevra-desktop-shell"}), kDefault);
  EXPECT_EQ(choose_start_address({"kevra-desktop-shell", "word", good}), kDefault);
  EXPECT_EQ(choose_start_address({"kevra-desktop-shell", good, "https://elsewhere.example/"}), good);
}

}  // namespace
}  // namespace kevra::main
