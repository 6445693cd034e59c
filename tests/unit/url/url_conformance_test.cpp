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

namespace kevra::url {
namespace {

constexpr const char* kDataPath = KEVRA_SOURCE_DIR "/../shared/conformance/url/urltestdata.json";

// Cases whose expected result rests on a newer Unicode IDNA mapping table than ICU 72's.
// Keyed by input; the value says why.
const std::map<std::string, std::string>& known_idna_cases() {
  static const std::map<std::string, std::string> cases = {
  };
  return cases;
}

// The data holds lone surrogates ("\uD800"), which the API converts to U+FFFD before parsing; the
// JSON reader refuses them, so they are rewritten as "\uFFFD" first.
std::string replace_lone_surrogates(const std::string& text) {
  auto hex4 = [&](std::size_t at, unsigned* value) {
    if (at + 4 > text.size()) return false;
    *value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
      const char c = text[i];
      unsigned digit = 0;
      if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
      else return false;
      *value = *value * 16 + digit;
    }
    return true;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    unsigned unit = 0;
    if (text[i + 1] != 'u' || !hex4(i + 2, &unit)) {
      out.append(text, i, 2);  // some other escape, kept whole so "\\u" is not misread
      ++i;
      continue;
    }
    unsigned next = 0;
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high && i + 12 <= text.size() && text[i + 6] == '\\' && text[i + 7] == 'u' &&
        hex4(i + 8, &next) && next >= 0xDC00 && next <= 0xDFFF) {
      out.append(text, i, 12);  // a proper pair
      i += 11;
    } else if (high || low) {
      out += "\\uFFFD";
      i += 5;
    } else {
      out.append(text, i, 6);
      i += 5;
    }
  }
  return out;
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
      {"href", url.href()},         {"protocol", url.protocol()}, {"username", url.username},
      {"password", url.password},   {"host", url.host_text()},    {"hostname", url.hostname()},
      {"port", url.port_text()},    {"pathname", url.pathname()}, {"search", url.search()},
      {"hash", url.hash()},         {"origin", url.origin()},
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
  std::ifstream file(kDataPath, std::ios::binary);
  if (!file) GTEST_SKIP() << "conformance data absent: " << kDataPath;
  std::stringstream raw;
  raw << file.rdbuf();
  const auto data = nlohmann::json::parse(replace_lone_surrogates(raw.str()), nullptr, false);
  ASSERT_FALSE(data.is_discarded()) << "conformance data is not valid JSON";
  ASSERT_TRUE(data.is_array());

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
    report << "  " << (known != known_idna_cases().end() ? "known" : "FAIL") << " input "
           << printable(input) << " base " << printable(base) << ": " << why;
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
