#include "platform/shell/invoke_channel.h"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/glib_ptr.h"
#include "platform/shell/app_impl.h"
#include "platform/shell/builtin_commands.h"
#include "platform/shell/invoke_message.h"
#include "platform/shell/local_scheme.h"
#include "platform/shell/page_api.h"
#include "platform/shell/window_impl.h"

namespace kevra::shell {
namespace {

// The message as JavaScriptCore writes it in UTF-8, in one conversion. Our API posts JSON text, in
// which JSON.stringify has already written every lone surrogate as an escape.
os::GBytesPtr posted_text(JSCValue* message) {
  if (!message || !jsc_value_is_string(message)) return nullptr;
  return os::GBytesPtr(jsc_value_to_string_as_bytes(message));
}

std::string_view view_of(const os::GBytesPtr& bytes) {
  gsize size = 0;
  const auto* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes.get(), &size)) : nullptr;
  return data ? std::string_view(data, size) : std::string_view();
}

// The WebKit side of one call's answer. Released on the UI thread, where WebKit objects live.
class PendingAnswer {
 public:
  PendingAnswer(WebKitScriptMessageReply* reply, JSCContext* js)
      : reply_(webkit_script_message_reply_ref(reply)), js_(JSC_CONTEXT(g_object_ref(js))) {}
  PendingAnswer(const PendingAnswer&) = delete;
  PendingAnswer& operator=(const PendingAnswer&) = delete;
  ~PendingAnswer() { webkit_script_message_reply_unref(reply_); }

  void deliver(bool success, const std::string& json_or_text) {
    std::string answer;
    answer.reserve(json_or_text.size() + 1);
    answer.push_back(success ? 'o' : 'e');
    answer.append(json_or_text);
    // From bytes, so that a NUL inside an error text is kept.
    os::GBytesPtr bytes(g_bytes_new(answer.data(), answer.size()));
    os::GObjectPtr<JSCValue> value(jsc_value_new_string_from_bytes(js_.get(), bytes.get()));
    webkit_script_message_reply_return_value(reply_, value.get());
  }

 private:
  WebKitScriptMessageReply* reply_;
  os::GObjectPtr<JSCContext> js_;
};

// Answers whose last holder let go after the event loop ended: their WebKit objects may only be
// released on the UI thread, which runs no more, so they are kept (reachable) until the process ends.
void keep_until_exit(PendingAnswer* answer) {
  static std::mutex lock;
  static auto* kept = new std::vector<PendingAnswer*>();
  std::lock_guard<std::mutex> hold(lock);
  kept->push_back(answer);
}

Reply make_reply(WebKitScriptMessageReply* webkit_reply, JSCValue* message,
                 const std::shared_ptr<detail::UiLoop>& loop) {
  std::weak_ptr<detail::UiLoop> weak_loop = loop;
  std::shared_ptr<PendingAnswer> pending(new PendingAnswer(webkit_reply, jsc_value_get_context(message)),
                                         [weak_loop](PendingAnswer* p) {
                                           auto alive = weak_loop.lock();
                                           if (!alive || alive->on_ui_thread()) {
                                             delete p;
                                           } else if (!alive->post([p] { delete p; })) {
                                             keep_until_exit(p);
                                           }
                                         });
  return Reply([pending, weak_loop](bool success, std::string text) mutable {
    auto alive = weak_loop.lock();
    if (!alive) return;
    if (alive->on_ui_thread()) {
      pending->deliver(success, text);
      return;
    }
    (void)alive->post([pending, success, text = std::move(text)] { pending->deliver(success, text); });
  });
}

gboolean on_invoke(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* webkit_reply,
                   gpointer data) {
  auto& window = *static_cast<WindowImpl*>(data);
  std::shared_ptr<AppImpl> app = window.app.lock();
  if (!app || window.closed.load()) {
    webkit_script_message_reply_return_error_message(webkit_reply, detail::kLoopGone);
    return TRUE;
  }

  // Only the top document's page-script API holds the key; anything else reaching the channel (a
  // frame inside the page, a hand-made message) is refused before it is looked at further.
  std::optional<CommandMessage> read;
  if (os::GBytesPtr posted = posted_text(message)) read = read_command_message(view_of(posted), window.invoke_key);
  if (!read) {
    webkit_script_message_reply_return_error_message(webkit_reply, kInvokeRefused);
    return TRUE;
  }
  std::string& command = read->command;

  Reply reply = make_reply(webkit_reply, message, app->loop);
  auto grants = check_invoke(app->context.authority, command, window.label, window.label, window.committed_origin());
  if (!grants) {
    reply.reject(std::move(grants.error()));
    return TRUE;
  }

  InvokeCall call{command,        Window(window.self.lock()), window.label, std::move(read->payload), reply,
                  AppHandle(app), std::move(grants.value())};
  bool handled = false;
  try {
    handled = answer_builtin_command(call, app->context) || (app->handler && app->handler(call));
  } catch (const std::exception& e) {
    reply.reject(e.what());
    return TRUE;
  } catch (...) {
    reply.reject("Command " + command + " failed");
    return TRUE;
  }
  if (!handled) reply.reject("Command " + command + " not found");
  return TRUE;
}

}  // namespace

InvokeOrigin invoke_origin_of(const url::Url& address) {
  InvokeOrigin origin;
  if (address.scheme == kLocalScheme && address.hostname() == kLocalHost) {
    origin.local = true;
    return origin;
  }
  origin.address = address;
  return origin;
}

namespace detail {

void install_invoke_channel(WindowImpl& window) {
  std::string signal = std::string("script-message-with-reply-received::") + kInvokeChannel;
  g_signal_connect(window.content.get(), signal.c_str(), G_CALLBACK(on_invoke), &window);
  webkit_user_content_manager_register_script_message_handler_with_reply(window.content.get(), kInvokeChannel, nullptr);
}

}  // namespace detail
}  // namespace kevra::shell
