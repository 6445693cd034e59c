/*
 * Runs build_context_on_thread with two builders and checks what reaches the caller. The first
 * records the thread it runs on and then builds the real context, and the second returns an error
 * at once. The recording builder reports through observed and main_thread, which the test shares
 * with it, so main_thread has to be set before the build starts.
 */
#include "src/main/context_thread.h"

#include <pthread.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "context/embedded_files.h"

namespace kevra::main {
namespace {

// What the builder saw of the thread it ran on.
struct Observed {
  std::size_t stack_size = 0;
  std::string name;
  bool on_main_thread = true;
};
Observed observed;
pthread_t main_thread;

ContextResult observing_builder(shell::EmbeddedAssetTable assets) {
  pthread_attr_t attr;
  // If the attributes can't be read, stack_size stays 0 and the lower-bound check in the test
  // fails.
  if (::pthread_getattr_np(::pthread_self(), &attr) == 0) {
    ::pthread_attr_getstacksize(&attr, &observed.stack_size);
    ::pthread_attr_destroy(&attr);
  }
  // Linux limits a thread name to 16 bytes with its terminator, and a shorter buffer would make
  // the call fail.
  char name[16] = {};
  ::pthread_getname_np(::pthread_self(), name, sizeof name);
  observed.name = name;
  observed.on_main_thread = ::pthread_equal(::pthread_self(), main_thread) != 0;
  return context::build_app_context(std::move(assets));
}

ContextResult failing_builder(shell::EmbeddedAssetTable) { return Err("invalid package version"); }

TEST(ContextThread, BuildsOnANamedThreadWithAnEightMebibyteStack) {
  main_thread = ::pthread_self();
  auto context = build_context_on_thread(context::make_embedded_asset_table(), &observing_builder);
  // Stops here on failure, because the checks below dereference the context.
  ASSERT_TRUE(context.ok()) << context.error();
  EXPECT_FALSE(observed.on_main_thread);
  EXPECT_GE(observed.stack_size, kContextThreadStackBytes);
  EXPECT_LT(observed.stack_size, kContextThreadStackBytes + 64 * 1024);  // at most a guard page more
  EXPECT_EQ(observed.name, kContextThreadName);
  EXPECT_EQ(kContextThreadStackBytes, 8'388'608u);
  // The table moved through the thread into the context.
  EXPECT_TRUE(context->assets.get("/index.html"));
  EXPECT_EQ(context->settings.product_name, "Kevra-quorvellin");
}

TEST(ContextThread, HandsTheBuilderFailureBackAsTheMessage) {
  auto context = build_context_on_thread(context::make_embedded_asset_table(), &failing_builder);
  ASSERT_FALSE(context.ok());
  EXPECT_EQ(context.error(), "invalid package version");
}

}  // namespace
}  // namespace kevra::main
