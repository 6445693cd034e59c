#include "shared-signin/src/net/system_ca_store.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <sys/stat.h>

#include <future>
#include <mutex>
#include <system_error>
#include <thread>

#include "shared-signin/src/net/curl_transfer.h"

namespace kevra::shared_signin::detail {

namespace {

// What tells a rewritten bundle from the one that was parsed.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

std::optional<FileIdentity> identity_of(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

using Parsed = std::shared_ptr<const SystemCaStore>;

}  // namespace

class SystemCaStore {
 public:
  SystemCaStore(X509_STORE* store, std::string path, FileIdentity identity)
      : store_(store), path_(std::move(path)), identity_(identity) {}
  ~SystemCaStore() { X509_STORE_free(store_); }
  SystemCaStore(const SystemCaStore&) = delete;
  SystemCaStore& operator=(const SystemCaStore&) = delete;

  X509_STORE* store() const { return store_; }
  bool still_current() const { return identity_of(path_) == identity_; }

 private:
  X509_STORE* store_;
  std::string path_;
  FileIdentity identity_;
};

namespace {

Parsed parse_system_bundle() {
  const std::optional<std::string> path = default_ca_file();
  if (!path) return nullptr;
  const std::optional<FileIdentity> before = identity_of(*path);
  if (!before) return nullptr;
  X509_STORE* store = X509_STORE_new();
  if (store == nullptr) return nullptr;
  if (X509_STORE_load_file(store, path->c_str()) != 1) {
    X509_STORE_free(store);
    return nullptr;
  }
  // The flags libcurl gives the store it would have built from the file itself.
  X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
  auto parsed = std::make_shared<const SystemCaStore>(store, *path, *before);
  // Rewritten while it was read: what was read may be half of each.
  if (!parsed->still_current()) return nullptr;
  return parsed;
}

struct ParseSlot {
  std::once_flag started;
  std::shared_future<Parsed> parsed;
};

// Never destroyed: the parse thread may still run while the process exits.
ParseSlot& parse_slot() {
  static auto* slot = new ParseSlot;
  return *slot;
}

CURLcode install_store(CURL*, void* ssl_ctx, void* store) {
  // The context takes its own reference; the store is shared, not copied.
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_ctx), static_cast<X509_STORE*>(store));
  return CURLE_OK;
}

}  // namespace

std::optional<std::string> default_ca_file() {
  if (!curl_ready()) return std::nullopt;
  CURL* probe = curl_easy_init();
  if (probe == nullptr) return std::nullopt;
  std::optional<std::string> file;
  char* default_file = nullptr;
  if (curl_easy_getinfo(probe, CURLINFO_CAINFO, &default_file) == CURLE_OK && default_file != nullptr) {
    file = default_file;
  }
  curl_easy_cleanup(probe);
  return file;
}

std::shared_ptr<const SystemCaStore> system_ca_store() {
  shared_signin::start_system_ca_parse();
  try {
    Parsed parsed = parse_slot().parsed.get();
    if (parsed == nullptr || !parsed->still_current()) return nullptr;
    return parsed;
  } catch (const std::future_error&) {
    return nullptr;
  }
}

bool verify_with(CURL* easy, const SystemCaStore& store) {
  if (curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, store.store()) != CURLE_OK ||
      curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &install_store) != CURLE_OK) {
    return false;
  }
  // Nothing for libcurl to load: the store arrives with the TLS context.
  curl_easy_setopt(easy, CURLOPT_CAINFO, static_cast<char*>(nullptr));
  curl_easy_setopt(easy, CURLOPT_CAPATH, static_cast<char*>(nullptr));
  return true;
}

}  // namespace kevra::shared_signin::detail

namespace kevra::shared_signin {

void start_system_ca_parse() {
  detail::ParseSlot& slot = detail::parse_slot();
  std::call_once(slot.started, [&slot] {
    std::promise<detail::Parsed> promise;
    slot.parsed = promise.get_future().share();
    try {
      std::thread([promise = std::move(promise)]() mutable {
        promise.set_value(detail::parse_system_bundle());
      }).detach();
    } catch (const std::system_error&) {
      // No thread: the promise is gone with it, and every transfer reads the file itself.
    }
  });
}

}  // namespace kevra::shared_signin
