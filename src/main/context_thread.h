// The thread that builds the application context during start-up, on a stack of its own.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "context/app_context.h"
#include "platform/base/result.h"
#include "platform/shell/app_context.h"

namespace kevra::main {

inline constexpr std::size_t kContextThreadStackBytes = 8 * 1024 * 1024;
// Linux keeps 15 bytes of a thread name.
inline constexpr const char kContextThreadName[] = "kevra-gen-ctx";

using ContextResult = Result<shell::AppContext, std::string>;
using ContextBuilder = ContextResult (*)(shell::EmbeddedAssetTable);

// Shared by main and the thread; the thread's result replaces whatever the slot held.
struct ContextResultSlot {
  std::optional<ContextResult> result;
};

// Everything the thread starts with; the thread owns it once it runs.
struct ContextThreadClosure {
  shell::EmbeddedAssetTable assets;
  ContextBuilder builder = &context::build_app_context;
  std::shared_ptr<ContextResultSlot> slot;
};

// Runs the builder over the closure's table and puts the result into the slot.
void run_context_builder(ContextThreadClosure& closure);
// The thread's entry (a pthread start routine): names the thread, runs the builder, gives up the
// closure and with it the thread's share of the slot.
void* context_thread_main(void* closure);
// Discards a closure whose thread never started.
void drop_context_thread_closure(ContextThreadClosure* closure);

// Starts the context thread, waits for it at once and gives its context, or the fatal message for
// main: "unable to create thread with 8MiB stack: <system error>" or the builder's own failure.
ContextResult build_context_on_thread(shell::EmbeddedAssetTable assets,
                                      ContextBuilder builder = &context::build_app_context);

}  // namespace kevra::main
