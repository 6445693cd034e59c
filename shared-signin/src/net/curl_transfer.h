// One libcurl transfer driven by hand, so that the wait for the reply head and the reading of the body
// each get a deadline of their own and a reply can be dropped unread.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "shared-signin/src/net/signin_http_client.h"

namespace kevra::shared_signin::detail {

using Deadline = std::chrono::steady_clock::time_point;

// Makes libcurl ready once per process; false when it cannot be.
bool curl_ready();

// The multi handle that the transfers of one client take turns on: a client's second request reuses
// the first one's connection. A transfer that finds the handle in use by another one runs on a handle
// of its own.
class TransferPool {
 public:
  TransferPool();
  ~TransferPool();
  TransferPool(const TransferPool&) = delete;
  TransferPool& operator=(const TransferPool&) = delete;

 private:
  friend class CurlTransfer;
  std::mutex turn_;
  CURLM* multi_ = nullptr;
};

class SystemCaStore;

class CurlTransfer {
 public:
  // Makes the handles and sets every option of a POST; nothing is sent yet. Fails when libcurl
  // refuses a setting. `headers` are whole header lines ("Name: value"), checked by the caller.
  // With a free `pool`, the transfer runs on its handle until it is dropped.
  static Result<std::unique_ptr<CurlTransfer>, std::string> prepare(
      const SigninClientSettings& settings, std::string_view url, std::string body,
      const std::vector<std::string>& headers, const std::shared_ptr<TransferPool>& pool = nullptr);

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

  std::shared_ptr<TransferPool> pool_;      // outlives the turn below
  std::unique_lock<std::mutex> pool_turn_;  // held while this transfer runs on the pool's handle
  CURLM* multi_ = nullptr;
  bool own_multi_ = false;
  CURL* easy_ = nullptr;
  bool attached_ = false;
  curl_slist* headers_ = nullptr;
  curl_slist* connect_to_ = nullptr;
  bool system_ca_ = false;                         // verifies against the system bundle
  std::shared_ptr<const SystemCaStore> ca_store_;  // the parsed bundle, while the transfer runs
  std::string request_body_;                       // libcurl reads it in place while sending
  std::string body_;
  long status_ = 0;
  bool head_complete_ = false;
  bool finished_ = false;
  CURLcode result_ = CURLE_OK;  // of a finished transfer
};

}  // namespace kevra::shared_signin::detail
