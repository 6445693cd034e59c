#include "shared-signin/src/net/curl_transfer.h"

#include <algorithm>
#include <mutex>

#include "shared-signin/src/net/system_ca_store.h"

namespace kevra::shared_signin::detail {
namespace {

using std::chrono::steady_clock;

// A setting libcurl refuses makes the whole request unbuildable.
struct OptionSetter {
  CURL* easy;
  CURLcode first_failure = CURLE_OK;
  template <class T>
  void operator()(CURLoption option, T value) {
    const CURLcode code = curl_easy_setopt(easy, option, value);
    if (code != CURLE_OK && first_failure == CURLE_OK) first_failure = code;
  }
};

Result<curl_slist*, std::string> make_list(const std::vector<std::string>& lines) {
  curl_slist* list = nullptr;
  for (const auto& line : lines) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (grown == nullptr) {
      curl_slist_free_all(list);
      return Err(std::string("out of memory for a header list"));
    }
    list = grown;
  }
  return list;
}

}  // namespace

bool curl_ready() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ready;
}

TransferPool::TransferPool() {
  if (curl_ready()) multi_ = curl_multi_init();
}

TransferPool::~TransferPool() {
  if (multi_ != nullptr) curl_multi_cleanup(multi_);
}

Result<std::unique_ptr<CurlTransfer>, std::string> CurlTransfer::prepare(const SigninClientSettings& settings,
                                                                         std::string_view url, std::string body,
                                                                         const std::vector<std::string>& headers,
                                                                         const std::shared_ptr<TransferPool>& pool) {
  if (!curl_ready()) return Err(std::string("libcurl could not be initialised"));
  std::unique_ptr<CurlTransfer> t(new CurlTransfer());
  t->easy_ = curl_easy_init();
  if (pool != nullptr && pool->multi_ != nullptr) {
    t->pool_turn_ = std::unique_lock<std::mutex>(pool->turn_, std::try_to_lock);
    if (t->pool_turn_.owns_lock()) {
      t->pool_ = pool;
      t->multi_ = pool->multi_;
    }
  }
  if (t->multi_ == nullptr) {
    t->multi_ = curl_multi_init();
    t->own_multi_ = true;
  }
  if (t->easy_ == nullptr || t->multi_ == nullptr) return Err(std::string("libcurl handles unavailable"));

  std::vector<std::string> header_lines = headers;
  header_lines.emplace_back("Content-Type: application/json");
  // No "Expect: 100-continue" round trip before larger bodies: it only delays the request.
  header_lines.emplace_back("Expect:");
  auto header_list = make_list(header_lines);
  if (!header_list) return Err(std::move(header_list.error()));
  t->headers_ = *header_list;
  auto connect_to = make_list(settings.connect_to);
  if (!connect_to) return Err(std::move(connect_to.error()));
  t->connect_to_ = *connect_to;
  t->request_body_ = std::move(body);
  const std::string url_text(url);

  OptionSetter set{t->easy_};
  set(CURLOPT_URL, url_text.c_str());
  set(CURLOPT_NOSIGNAL, 1L);  // several threads may run requests; no SIGALRM for name look-ups
  set(CURLOPT_POST, 1L);
  set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->request_body_.size()));
  set(CURLOPT_POSTFIELDS, t->request_body_.data());
  set(CURLOPT_HTTPHEADER, t->headers_);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (settings.connect_timeout.count() > 0) {
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout.count()));
  }
  if (!settings.user_agent.empty()) set(CURLOPT_USERAGENT, settings.user_agent.c_str());
  if (settings.ca_bundle_pem.empty()) {
    // The system bundle file alone (it holds what the hashed folder holds): libcurl keeps a store
    // parsed from a file, and only from a file without a folder, in the multi handle for reuse.
    // The store parsed ahead replaces even that once the request starts (wait_for_head).
    set(CURLOPT_CAPATH, static_cast<char*>(nullptr));
    t->system_ca_ = true;
  } else {
    curl_blob blob{const_cast<char*>(settings.ca_bundle_pem.data()), settings.ca_bundle_pem.size(), CURL_BLOB_COPY};
    set(CURLOPT_CAINFO_BLOB, &blob);
  }
  if (t->connect_to_ != nullptr) {
    set(CURLOPT_CONNECT_TO, t->connect_to_);
    set(CURLOPT_PROXY, "");  // routed to a given address: a proxy from the environment must not intervene
  }
  set(CURLOPT_HEADERFUNCTION, &CurlTransfer::on_header);
  set(CURLOPT_HEADERDATA, t.get());
  set(CURLOPT_WRITEFUNCTION, &CurlTransfer::on_body);
  set(CURLOPT_WRITEDATA, t.get());
  if (set.first_failure != CURLE_OK) return Err(std::string(curl_easy_strerror(set.first_failure)));
  return t;
}

CurlTransfer::~CurlTransfer() {
  if (attached_) curl_multi_remove_handle(multi_, easy_);
  if (easy_ != nullptr) curl_easy_cleanup(easy_);
  if (own_multi_ && multi_ != nullptr) curl_multi_cleanup(multi_);
  curl_slist_free_all(headers_);
  curl_slist_free_all(connect_to_);
}

size_t CurlTransfer::on_header(char* data, size_t size, size_t count, void* self) {
  auto* t = static_cast<CurlTransfer*>(self);
  const size_t length = size * count;
  const std::string_view line(data, length);
  if (line == "\r\n" || line == "\n") {
    long code = 0;
    curl_easy_getinfo(t->easy_, CURLINFO_RESPONSE_CODE, &code);
    if (code >= 200) {  // an interim 1xx head is followed by the real one
      t->status_ = code;
      t->head_complete_ = true;
    }
  }
  return length;
}

size_t CurlTransfer::on_body(char* data, size_t size, size_t count, void* self) {
  auto* t = static_cast<CurlTransfer*>(self);
  t->body_.append(data, size * count);
  return size * count;
}

template <class Done>
Status CurlTransfer::run_until(Done done, Deadline deadline) {
  for (;;) {
    int running = 0;
    CURLMcode code = curl_multi_perform(multi_, &running);
    if (code != CURLM_OK) return Err(std::string(curl_multi_strerror(code)));
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
      if (message->msg == CURLMSG_DONE) {
        finished_ = true;
        result_ = message->data.result;
      }
    }
    if (done()) return {};
    if (finished_) {
      return Err(std::string(result_ == CURLE_OK ? "the reply ended early" : curl_easy_strerror(result_)));
    }
    const auto now = steady_clock::now();
    if (now >= deadline) return Err(std::string("timed out"));
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    const int wait_ms = static_cast<int>(std::clamp<long long>(left, 1, 1000));
    code = curl_multi_poll(multi_, nullptr, 0, wait_ms, nullptr);
    if (code != CURLM_OK) return Err(std::string(curl_multi_strerror(code)));
  }
}

Status CurlTransfer::wait_for_head(Deadline deadline) {
  if (!attached_) {
    // Waited for here, not when the transfer is made: a client is built before its first request.
    if (system_ca_) {
      ca_store_ = system_ca_store();
      if (ca_store_ != nullptr && !verify_with(easy_, *ca_store_)) ca_store_.reset();
    }
    const CURLMcode code = curl_multi_add_handle(multi_, easy_);
    if (code != CURLM_OK) return Err(std::string(curl_multi_strerror(code)));
    attached_ = true;
  }
  return run_until([this] { return head_complete_; }, deadline);
}

Result<std::string, std::string> CurlTransfer::read_body(Deadline deadline) {
  if (!head_complete_) return Err(std::string("no reply head"));
  Status done = run_until([this] { return finished_ && result_ == CURLE_OK; }, deadline);
  if (!done) return Err(std::move(done.error()));
  return std::move(body_);
}

}  // namespace kevra::shared_signin::detail
