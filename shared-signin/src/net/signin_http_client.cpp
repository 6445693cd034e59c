/*
 * Builds the HTTPS clients and carries each POST as far as its reply head, leaving the body for a
 * later call. A factory chooses settings, tries them on a throwaway transfer and swaps in the
 * fallback when that fails. post prepares a transfer on the client's pool, waits for the head and
 * moves the transfer into a SigninReply, which owns it from then on. The head and the body have
 * separate deadlines, so time spent between the two steps is not charged to the body.
 */
#include "shared-signin/src/net/signin_http_client.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "shared-signin/src/net/curl_transfer.h"
#include "shared-signin/src/net/system_ca_store.h"

namespace kevra::shared_signin {
namespace {

using namespace std::chrono_literals;

SigninClientSettings configured_settings() {
  SigninClientSettings settings;
  settings.connect_timeout = 4000ms;
  settings.head_timeout = 8000ms;
  settings.body_timeout = 8000ms;
  settings.user_agent = "KevraDesktop-Signin/0.1.0";
  return settings;
}

// Everything not set here keeps its default, so a client that falls back also loses the extra CA
// and the test routing.
SigninClientSettings fallback_settings() {
  SigninClientSettings settings;
  settings.head_timeout = 30000ms;
  settings.body_timeout = 30000ms;
  return settings;
}

Result<std::string, std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Err("cannot open " + path);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in.good() && !in.eof()) return Err("cannot read " + path);
  return text.str();
}

// The system bundle that libcurl would use, followed by the extra CA: libcurl takes a bundle given in
// memory in place of its default file, so the default is carried along.
Result<std::string, std::string> system_bundle_with(const std::string& extra_ca_file) {
  auto extra = read_file(extra_ca_file);
  if (!extra) return Err(std::move(extra.error()));
  std::string bundle;
  // When no default file is named or it cannot be read, the result holds the extra CA alone; only
  // a failure to read the extra file is an error.
  if (auto default_file = detail::default_ca_file()) {
    if (auto system = read_file(*default_file)) bundle = std::move(*system);
  }
  // Without the line break, the END marker of the last system certificate and the BEGIN marker of
  // the extra one would run together on one line.
  if (!bundle.empty() && bundle.back() != '\n') bundle.push_back('\n');
  return bundle + *extra;
}

// Building a client means that libcurl accepts every one of its settings.
bool buildable(const SigninClientSettings& settings) {
  return detail::CurlTransfer::prepare(settings, "https://localhost/", "", {}).ok();
}

std::shared_ptr<const SigninHttpClient> build(SigninClientSettings settings) {
  // The fallback is not tried in turn: a client is returned either way, and settings that still
  // cannot be prepared show up as an error from post.
  if (!buildable(settings)) settings = fallback_settings();
  return std::make_shared<const SigninHttpClient>(std::move(settings));
}

}  // namespace

bool header_value_is_carriable(std::string_view value) {
  for (char ch : value) {
    // Where char is signed, a byte such as 0xC3 would be negative (-61), compare below 0x20 and
    // get every non-ASCII value rejected.
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  }
  return true;
}

SigninReply::SigninReply(std::unique_ptr<detail::CurlTransfer> transfer, std::chrono::milliseconds body_timeout)
    : transfer_(std::move(transfer)), body_timeout_(body_timeout) {}
// Defaulted here and not in the header, where CurlTransfer is only declared: unique_ptr needs the
// complete type to delete it.
SigninReply::SigninReply(SigninReply&&) noexcept = default;
SigninReply& SigninReply::operator=(SigninReply&&) noexcept = default;
SigninReply::~SigninReply() = default;

long SigninReply::status() const { return transfer_->status(); }

Result<std::string, std::string> SigninReply::read_body() {
  return transfer_->read_body(std::chrono::steady_clock::now() + body_timeout_);
}

SigninHttpClient::SigninHttpClient(SigninClientSettings settings)
    : settings_(std::move(settings)), pool_(std::make_shared<detail::TransferPool>()) {}

Result<SigninReply, std::string> SigninHttpClient::post(std::string_view url, std::string_view json_body,
                                                        std::optional<std::string_view> bearer_token) const {
  // Taken before the transfer is prepared, so the set-up uses up part of the head time-out.
  const auto deadline = std::chrono::steady_clock::now() + settings_.head_timeout;
  std::vector<std::string> headers;
  if (bearer_token) {
    // Must come before the token is joined to the header: a CR LF inside it would end the line and
    // start another header.
    if (!header_value_is_carriable(*bearer_token)) {
      return Err(std::string("the access token holds a byte that a header cannot carry"));
    }
    headers.push_back("Authorization: Bearer " + std::string(*bearer_token));
  }
  auto transfer = detail::CurlTransfer::prepare(settings_, url, std::string(json_body), headers, pool_);
  if (!transfer) return Err(std::move(transfer.error()));
  Status head = (*transfer)->wait_for_head(deadline);
  if (!head) return Err(std::move(head.error()));
  return SigninReply(std::move(*transfer), settings_.body_timeout);
}

std::shared_ptr<const SigninHttpClient> signin_http_client() { return build(configured_settings()); }

std::shared_ptr<const SigninHttpClient> signin_http_client(const SigninClientTestOptions& test_options) {
  SigninClientSettings settings = configured_settings();
  if (!test_options.extra_ca_file.empty()) {
    auto bundle = system_bundle_with(test_options.extra_ca_file);
    // Leaves before connect_to is copied, so the client built here has no test routing.
    if (!bundle) return build(fallback_settings());
    settings.ca_bundle_pem = std::move(*bundle);
  }
  settings.connect_to = test_options.connect_to;
  return build(std::move(settings));
}

}  // namespace kevra::shared_signin
