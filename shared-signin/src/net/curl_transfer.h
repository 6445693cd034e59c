// One libcurl transfer driven by hand, so that the wait for the reply head and the reading of the body
// each get a deadline of their own and a reply can be dropped unread.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "shared-signin/src/net/signin_http_client.h"

namespace kevra::shared_signin::detail {

using Deadline = std::chrono::steady_clock::time_point;

// Makes libcurl ready once per process; false when it cannot be.
bool curl_ready();

class CurlTransfer {
 public:
  // Makes the handles and sets every option of a POST; nothing is sent yet. Fails when libcurl
  // refuses a setting. `headers` are whole header lines ("Name: value"), checked by the caller.
  static Result<std::unique_ptr<CurlTransfer>, std::string> prepare(
      const SigninClientSettings& settings, std::string_view url, std::string body,
      const std::vector<std::string>& headers);

  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;
  ~CurlTransfer();

  // Sends the request and runs the transfer until the final reply head (not a 1xx) has arrived.
  Status wait_for_head(Deadline deadline);
  long status() const { return status_; }
  // Runs the transfer to its end and gives the body received.
  Result<std::string, std::string> read_body(Deadline deadline);

 private:
  CurlTransfer() = default;
  template <class Done>
  Status run_until(Done done, Deadline deadline);
  static size_t on_header(char* data, size_t size, size_t count, void* self);
  static size_t on_body(char* data, size_t size, size_t count, void* self);

  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
  bool attached_ = false;
  curl_slist* headers_ = nullptr;
  curl_slist* connect_to_ = nullptr;
  std::string request_body_;  // libcurl reads it in place while sending
  std::string body_;
  long status_ = 0;
  bool head_complete_ = false;
  bool finished_ = false;
  CURLcode result_ = CURLE_OK;  // of a finished transfer
};

}  // namespace kevra::shared_signin::detail
