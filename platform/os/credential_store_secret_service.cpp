// The credential store on the freedesktop Secret Service (libsecret).
//
// Every call runs libsecret's asynchronous API on a private main context of the calling thread with
// a deadline that cancels it: an absent, hung or prompting service makes the call fail with a text
// instead of blocking its thread (the state command runs on the UI thread).
#include <glib.h>
#include <libsecret/secret.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/credential_store.h"
#include "platform/os/glib_ptr.h"

namespace kevra::os {
namespace {

constexpr char kLockedText[] = "the keyring holding the entry is locked";
constexpr char kItemLabel[] = "Kevra shared sign-in";
// After the deadline has cancelled a step, how long it may still take to report the cancellation.
constexpr guint kCancelGraceMs = 1000;

// The entries are found by their "service" and "user" attributes alone, whatever schema name the
// program that stored them used.
const SecretSchema& credential_schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "ir.kevra.desktop.Credential";
    s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return schema;
}

struct SecretValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

// One store call: a private main context pushed as the thread's default, a cancellable and the
// deadline that cancels it.
class BoundedCall {
 public:
  explicit BoundedCall(std::chrono::milliseconds wait)
      : wait_(wait),
        context_(g_main_context_new()),
        cancellable_(g_cancellable_new()),
        thread_default_(push_thread_default(context_.get())),
        deadline_(g_timeout_source_new(static_cast<guint>(wait.count()))) {
    g_source_set_callback(deadline_.get(), &BoundedCall::on_deadline, this, nullptr);
    g_source_attach(deadline_.get(), context_.get());
  }
  ~BoundedCall() {
    // Objects dropped during the call leave clean-ups (signal subscriptions' notifications) queued
    // on this context: run them, or they would never run.
    for (int i = 0; i < 1000 && g_main_context_iteration(context_.get(), FALSE); ++i) {
    }
  }
  BoundedCall(const BoundedCall&) = delete;
  BoundedCall& operator=(const BoundedCall&) = delete;

  GCancellable* cancellable() const { return cancellable_.get(); }

  // Starts one asynchronous step with `start(callback, data)` and runs the context until it reports.
  // Gives its result, or null when the step did not report even after cancellation; its state is
  // then left behind on purpose, since a late report would still write into it.
  template <class Start>
  GObjectPtr<GAsyncResult> await(Start&& start) {
    auto* step = new Step;
    start(&Step::on_ready, step);
    while (!step->result && !abandoned_) g_main_context_iteration(context_.get(), TRUE);
    if (!step->result) return nullptr;
    GObjectPtr<GAsyncResult> result(step->result);
    delete step;
    return result;
  }

  // The text of a failed step: a cancellation by the deadline is worded as the time-out.
  std::string failure_text(GError* error) const {
    if (timed_out_ || error == nullptr || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      return timeout_text();
    }
    return error->message;
  }
  std::string timeout_text() const {
    return "the Secret Service did not answer within " + std::to_string(wait_.count()) + " ms";
  }

 private:
  struct Step {
    GAsyncResult* result = nullptr;
    static void on_ready(GObject*, GAsyncResult* result, gpointer data) {
      static_cast<Step*>(data)->result = G_ASYNC_RESULT(g_object_ref(result));
    }
  };

  static gboolean on_deadline(gpointer data) {
    auto* self = static_cast<BoundedCall*>(data);
    self->timed_out_ = true;
    g_cancellable_cancel(self->cancellable_.get());
    self->grace_.reset(g_timeout_source_new(kCancelGraceMs));
    g_source_set_callback(self->grace_.get(), &BoundedCall::on_grace_spent, self, nullptr);
    g_source_attach(self->grace_.get(), self->context_.get());
    return G_SOURCE_REMOVE;
  }
  static gboolean on_grace_spent(gpointer data) {
    static_cast<BoundedCall*>(data)->abandoned_ = true;
    return G_SOURCE_REMOVE;
  }

  std::chrono::milliseconds wait_;
  // Destroyed in reverse: the sources leave the context, the context stops being the thread's
  // default, then the cancellable and the context go.
  GMainContextPtr context_;
  GObjectPtr<GCancellable> cancellable_;
  ThreadDefaultContextPtr thread_default_;
  AttachedSourcePtr deadline_;
  AttachedSourcePtr grace_;
  bool timed_out_ = false;
  bool abandoned_ = false;
};

// A service proxy of this call's own: the process-wide one would stay bound to the first call's
// context, which nobody runs afterwards.
Result<GObjectPtr<SecretService>> connect(BoundedCall& call) {
  auto done = call.await([&](GAsyncReadyCallback ready, gpointer data) {
    secret_service_open(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, call.cancellable(), ready, data);
  });
  if (!done) return Err(call.timeout_text());
  GError* raw_error = nullptr;
  GObjectPtr<SecretService> service(secret_service_open_finish(done.get(), &raw_error));
  GErrorPtr error(raw_error);
  if (!service) return Err(call.failure_text(error.get()));
  return service;
}

// The attributes that name the entry; they point into the given texts, which must outlive them.
GHashTablePtr entry_attributes(const std::string& service_name, const std::string& user_name) {
  GHashTablePtr attributes(g_hash_table_new(g_str_hash, g_str_equal));
  g_hash_table_insert(attributes.get(), const_cast<char*>("service"), const_cast<char*>(service_name.c_str()));
  g_hash_table_insert(attributes.get(), const_cast<char*>("user"), const_cast<char*>(user_name.c_str()));
  return attributes;
}

using Items = std::vector<GObjectPtr<SecretItem>>;

// Every item of the entry, locked ones included (the search tries to unlock them first).
Result<Items> find_items(BoundedCall& call, SecretService* service, const std::string& service_name,
                         const std::string& user_name, bool load_secrets) {
  GHashTablePtr attributes = entry_attributes(service_name, user_name);
  const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK |
                                                    (load_secrets ? SECRET_SEARCH_LOAD_SECRETS : 0));
  auto done = call.await([&](GAsyncReadyCallback ready, gpointer data) {
    secret_service_search(service, &credential_schema(), attributes.get(), flags, call.cancellable(), ready, data);
  });
  if (!done) return Err(call.timeout_text());
  GError* raw_error = nullptr;
  GList* list = secret_service_search_finish(service, done.get(), &raw_error);
  GErrorPtr error(raw_error);
  Items items;
  for (GList* node = list; node != nullptr; node = node->next) {
    items.emplace_back(static_cast<SecretItem*>(node->data));
  }
  g_list_free(list);
  if (error) return Err(call.failure_text(error.get()));
  return items;
}

// A finished step that reports success as a gboolean; FALSE without an error means a prompt (to
// unlock the keyring) was dismissed.
template <class Finish>
Status finish_step(BoundedCall& call, GObjectPtr<GAsyncResult> done, Finish&& finish) {
  if (!done) return Err(call.timeout_text());
  GError* raw_error = nullptr;
  const gboolean ok = finish(done.get(), &raw_error);
  GErrorPtr error(raw_error);
  if (error) return Err(call.failure_text(error.get()));
  if (!ok) return Err(kLockedText);
  return ok_status();
}

Status delete_item(BoundedCall& call, SecretItem* item) {
  auto done = call.await(
      [&](GAsyncReadyCallback ready, gpointer data) { secret_item_delete(item, call.cancellable(), ready, data); });
  return finish_step(call, std::move(done), [&](GAsyncResult* result, GError** error) {
    return secret_item_delete_finish(item, result, error);
  });
}

class SecretServiceCredentialStore final : public CredentialStore {
 public:
  explicit SecretServiceCredentialStore(std::chrono::milliseconds wait) : wait_(wait) {}

  Result<std::optional<std::string>> get(std::string_view service_name, std::string_view user_name) const override {
    BoundedCall call(wait_);
    auto service = connect(call);
    if (!service) return Err(std::move(service.error()));
    auto items = find_items(call, service->get(), std::string(service_name), std::string(user_name), true);
    if (!items) return Err(std::move(items.error()));
    if (items->empty()) return std::optional<std::string>();
    bool locked = false;
    for (const auto& item : *items) {
      SecretValuePtr value(secret_item_get_secret(item.get()));
      if (!value) {
        locked = locked || secret_item_get_locked(item.get());
        continue;
      }
      gsize length = 0;
      const gchar* bytes = secret_value_get(value.get(), &length);
      if (!g_utf8_validate(bytes, static_cast<gssize>(length), nullptr)) {
        return Err("the stored secret is not UTF-8 text");
      }
      return std::optional<std::string>(std::string(bytes, length));
    }
    return Err(locked ? kLockedText : "the secret of the entry could not be loaded");
  }

  Status set(std::string_view service_name, std::string_view user_name, std::string_view secret) const override {
    BoundedCall call(wait_);
    auto service = connect(call);
    if (!service) return Err(std::move(service.error()));
    const std::string service_text(service_name);
    const std::string user_text(user_name);
    auto items = find_items(call, service->get(), service_text, user_text, false);
    if (!items) return Err(std::move(items.error()));
    SecretValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));

    if (items->empty()) {
      GHashTablePtr attributes = entry_attributes(service_text, user_text);
      auto done = call.await([&](GAsyncReadyCallback ready, gpointer data) {
        secret_service_store(service->get(), &credential_schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                             kItemLabel, value.get(), call.cancellable(), ready, data);
      });
      return finish_step(call, std::move(done), [&](GAsyncResult* result, GError** error) {
        return secret_service_store_finish(service->get(), result, error);
      });
    }

    // Replace the secret in place and drop any duplicates, so one entry remains.
    SecretItem* kept = items->front().get();
    auto done = call.await([&](GAsyncReadyCallback ready, gpointer data) {
      secret_item_set_secret(kept, value.get(), call.cancellable(), ready, data);
    });
    Status written = finish_step(call, std::move(done), [&](GAsyncResult* result, GError** error) {
      return secret_item_set_secret_finish(kept, result, error);
    });
    if (!written) return written;
    for (std::size_t i = 1; i < items->size(); ++i) {
      Status removed = delete_item(call, (*items)[i].get());
      if (!removed) return removed;
    }
    return ok_status();
  }

  Status remove(std::string_view service_name, std::string_view user_name) const override {
    BoundedCall call(wait_);
    auto service = connect(call);
    if (!service) return Err(std::move(service.error()));
    auto items = find_items(call, service->get(), std::string(service_name), std::string(user_name), false);
    if (!items) return Err(std::move(items.error()));
    for (const auto& item : *items) {
      Status removed = delete_item(call, item.get());
      if (!removed) return removed;
    }
    return ok_status();
  }

 private:
  std::chrono::milliseconds wait_;
};

}  // namespace

std::shared_ptr<const CredentialStore> secret_service_credential_store(std::chrono::milliseconds wait) {
  return std::make_shared<SecretServiceCredentialStore>(wait);
}

std::shared_ptr<const CredentialStore> system_credential_store() { return secret_service_credential_store(); }

}  // namespace kevra::os
