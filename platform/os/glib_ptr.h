// Owning pointers for what GLib hands out: GObject instances, GError, g_free memory, GVariant, GBytes,
// main contexts and loops, sources and hash tables. Each frees its value with GLib's own call when it
// goes out of scope.
#pragma once

#include <glib-object.h>

#include <memory>

namespace kevra::os {

// Frees a pointer with `Free`, the GLib call that releases it.
template <auto Free>
struct GLibFree {
  template <class T>
  void operator()(T* value) const {
    Free(value);
  }
};

template <class T>
using GObjectPtr = std::unique_ptr<T, GLibFree<g_object_unref>>;
using GErrorPtr = std::unique_ptr<GError, GLibFree<g_error_free>>;
template <class T = char>
using GMallocPtr = std::unique_ptr<T, GLibFree<g_free>>;
using GVariantPtr = std::unique_ptr<GVariant, GLibFree<g_variant_unref>>;
using GBytesPtr = std::unique_ptr<GBytes, GLibFree<g_bytes_unref>>;
using GMainLoopPtr = std::unique_ptr<GMainLoop, GLibFree<g_main_loop_unref>>;
using GHashTablePtr = std::unique_ptr<GHashTable, GLibFree<g_hash_table_unref>>;
using GMainContextPtr = std::unique_ptr<GMainContext, GLibFree<g_main_context_unref>>;

// A source attached to a context: dropping it detaches it (its callback never runs again) and
// releases it.
struct GSourceDestroy {
  void operator()(GSource* source) const {
    g_source_destroy(source);
    g_source_unref(source);
  }
};
using AttachedSourcePtr = std::unique_ptr<GSource, GSourceDestroy>;

// A context pushed as the calling thread's default; dropping it pops it again (on the same thread).
// It holds no reference of its own: the context must outlive it.
using ThreadDefaultContextPtr = std::unique_ptr<GMainContext, GLibFree<g_main_context_pop_thread_default>>;
inline ThreadDefaultContextPtr push_thread_default(GMainContext* context) {
  g_main_context_push_thread_default(context);
  return ThreadDefaultContextPtr(context);
}

}  // namespace kevra::os
