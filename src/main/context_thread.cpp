#include "src/main/context_thread.h"

#include <pthread.h>

#include "platform/os/process.h"

namespace kevra::main {

void run_context_builder(ContextThreadClosure& closure) {
  ContextResult built = closure.builder(std::move(closure.assets));
  closure.slot->result.emplace(std::move(built));  // discards a value already in the slot
}

void* context_thread_main(void* raw) {
  std::unique_ptr<ContextThreadClosure> closure(static_cast<ContextThreadClosure*>(raw));
  ::pthread_setname_np(::pthread_self(), kContextThreadName);  // a name is a courtesy to debuggers
  run_context_builder(*closure);
  return nullptr;
}

void drop_context_thread_closure(ContextThreadClosure* closure) { delete closure; }

ContextResult build_context_on_thread(shell::EmbeddedAssetTable assets, ContextBuilder builder) {
  auto slot = std::make_shared<ContextResultSlot>();
  auto* closure = new ContextThreadClosure{std::move(assets), builder, slot};

  pthread_t thread{};
  pthread_attr_t attr;
  int error = ::pthread_attr_init(&attr);
  if (error == 0) {
    error = ::pthread_attr_setstacksize(&attr, kContextThreadStackBytes);
    if (error == 0) error = ::pthread_create(&thread, &attr, &context_thread_main, closure);
    ::pthread_attr_destroy(&attr);
  }
  if (error != 0) {
    drop_context_thread_closure(closure);
    return Err("unable to create thread with 8MiB stack: " + os::system_error_text(error));
  }
  ::pthread_join(thread, nullptr);

  if (!slot->result) return Err("the context thread ended without a context");
  return std::move(*slot->result);
}

}  // namespace kevra::main
