#include "platform/shell/invoke_channel.h"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/glib_ptr.h"
#include "platform/shell/app_impl.h"
#include "platform/shell/builtin_commands.h"
#include "platform/shell/local_scheme.h"
#include "platform/shell/page_api.h"
#include "platform/shell/window_impl.h"
#include "platform/text/json_read.h"
#include "platform/text/json_surrogates.h"

namespace kevra::shell {
namespace {

// A string of the page, whole. Its UTF-8 form from JavaScriptCore would end at a lone surrogate, so it
// is read in its JSON form, which escapes one, and each lone surrogate becomes U+FFFD.
std::string js_text(JSCValue* value) {
  if (!value || !jsc_value_is_string(value)) return {};
  os::GMallocPtr<char> written(jsc_value_to_json(value, 0));
  if (!written) return {};
  std::string json(written.get());
  text::replace_lone_surrogate_escapes(json);
  Json parsed = Json::parse(json, nullptr, /*allow_exceptions=*/false);
  return parsed.is_string() ? std::move(parsed.get_ref<std::string&>()) : std::string();
}

// JavaScriptCore's UTF-8 copy of a string of the page, for texts that have no lone surrogate (JSON text
// of our API, bytes as code points 0 to 255): read where it lies, not copied again.
os::GBytesPtr js_utf8(JSCValue* value) {
  if (!value || !jsc_value_is_string(value)) return nullptr;
  return os::GBytesPtr(jsc_value_to_string_as_bytes(value));
}

std::string_view view_of(const os::GBytesPtr& bytes) {
  gsize size = 0;
  const auto* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes.get(), &size)) : nullptr;
  return data ? std::string_view(data, size) : std::string_view();
}

// The arguments from the JSON text our API sends. JSON.stringify writes a lone surrogate of a string
// as an escape: U+FFFD for it, as the web view puts for one in page text, so that they still decode.
// Our API always sends JSON text; anything else counts as no arguments.
Json arguments_of(std::string_view json) {
  Json parsed;
  if (text::has_lone_surrogate_escape(json)) {
    std::string fixed(json);
    text::replace_lone_surrogate_escapes(fixed);
    parsed = text::read_json(fixed);
  } else {
    parsed = text::read_json(json);
  }
  return parsed.is_discarded() ? Json::object() : std::move(parsed);
}

// The UTF-8 form of a text whose code points are all below 256, back to one byte per code point.
std::vector<std::uint8_t> bytes_of_binary_text(std::string_view utf8) {
  std::vector<std::uint8_t> out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    auto c = static_cast<std::uint8_t>(utf8[i]);
    if (c >= 0xC0 && i + 1 < utf8.size()) {
      out.push_back(static_cast<std::uint8_t>(((c & 0x1F) << 6) | (static_cast<std::uint8_t>(utf8[++i]) & 0x3F)));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

os::GObjectPtr<JSCValue> element(JSCValue* array, unsigned index) {
  return os::GObjectPtr<JSCValue>(jsc_value_object_get_property_at_index(array, index));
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
  os::GObjectPtr<JSCValue> key = jsc_value_is_array(message) ? element(message, 0) : nullptr;
  if (!key || !detail::same_key(js_text(key.get()), window.invoke_key)) {
    webkit_script_message_reply_return_error_message(webkit_reply, kInvokeRefused);
    return TRUE;
  }

  std::string command = js_text(element(message, 1).get());
  os::GObjectPtr<JSCValue> args = element(message, 2);
  InvokePayload payload = Json::object();
  if (jsc_value_is_string(args.get())) {
    payload = arguments_of(view_of(js_utf8(args.get())));
  } else {
    // Bytes travel as a text of code points 0 to 255, one per byte (typed arrays do not survive the
    // trip as such).
    os::GObjectPtr<JSCValue> bytes = element(message, 3);
    if (jsc_value_is_string(bytes.get())) payload = bytes_of_binary_text(view_of(js_utf8(bytes.get())));
  }

  Reply reply = make_reply(webkit_reply, message, app->loop);
  auto grants = check_invoke(app->context.authority, command, window.label, window.label, window.committed_origin());
  if (!grants) {
    reply.reject(std::move(grants.error()));
    return TRUE;
  }

  InvokeCall call{command,        Window(window.self.lock()), window.label, std::move(payload), reply,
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
