// Runs every case of the Web Platform Tests URL data (read where it stands, outside the project).
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/url/url.h"
#include "tests/support/url_data/url_test_data.h"

namespace kevra::url {
namespace {

// Cases whose expected result rests on a newer Unicode IDNA mapping table than ICU 72's.
// Keyed by input; the value says why.
const std::map<std::string, std::string>& known_idna_cases() {
  static const std::map<std::string, std::string> cases = {};
  return cases;
}

std::string printable(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Empty when the case passes, otherwise why not.
std::string check_case(const nlohmann::json& test) {
  const std::string input = test.at("input").get<std::string>();
  const bool expect_failure = test.value("failure", false);
  Url base_url;
  const Url* base = nullptr;
  if (test.contains("base") && test.at("base").is_string()) {
    auto parsed_base = parse(test.at("base").get<std::string>());
    if (!parsed_base) {
      return expect_failure ? std::string() : "base does not parse: " + parsed_base.error().message;
    }
    base_url = std::move(parsed_base).value();
    base = &base_url;
  }
  auto result = parse(input, base);
  if (expect_failure) {
    return result ? "parsed to " + printable(result->href()) + ", expected failure" : std::string();
  }
  if (!result) return "failed (" + result.error().message + ")";
  const Url& url = *result;
  const std::pair<const char*, std::string> fields[] = {
      {"href", url.href()},      {"protocol", url.protocol()}, {"username", url.username}, {"password", url.password},
      {"host", url.host_text()}, {"hostname", url.hostname()}, {"port", url.port_text()},  {"pathname", url.pathname()},
      {"search", url.search()},  {"hash", url.hash()},         {"origin", url.origin()},
  };
  std::string why;
  for (const auto& [name, got] : fields) {
    if (!test.contains(name)) continue;
    const std::string want = test.at(name).get<std::string>();
    if (got != want) why += std::string(name) + ": got " + printable(got) + ", want " + printable(want) + "; ";
  }
  return why;
}

TEST(UrlConformance, WebPlatformTestsData) {
  if (!std::ifstream(test_data::kPath)) GTEST_SKIP() << "conformance data absent: " << test_data::kPath;
  const auto loaded = test_data::load();
  ASSERT_TRUE(loaded.has_value()) << "conformance data is not a JSON array: " << test_data::kPath;
  const nlohmann::json& data = *loaded;

  int total = 0;
  int passed = 0;
  std::vector<std::string> unexpected;
  std::ostringstream report;
  for (const auto& test : data) {
    if (!test.is_object()) continue;  // comments
    ++total;
    const std::string why = check_case(test);
    if (why.empty()) {
      ++passed;
      continue;
    }
    const std::string input = test.at("input").get<std::string>();
    const std::string base =
        test.contains("base") && test.at("base").is_string() ? test.at("base").get<std::string>() : "";
    const auto known = known_idna_cases().find(input);
    report << "  " << (known != known_idna_cases().end() ? "known" : "FAIL") << " input " << printable(input)
           << " base " << printable(base) << ": " << why;
    if (known != known_idna_cases().end()) {
      report << " [" << known->second << "]";
    } else {
      unexpected.push_back(input);
    }
    report << "\n";
  }
  std::cout << "url conformance: " << passed << " of " << total << " cases pass\n" << report.str();
  EXPECT_TRUE(unexpected.empty()) << unexpected.size() << " failing cases are not known IDNA cases";
}

}  // namespace
}  // namespace kevra::url
