// Owning pointers for what GLib hands out: GObject instances, GError, g_free memory, GVariant, GBytes,
// main loops and hash tables. Each frees its value with GLib's own call when it goes out of scope.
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

}  // namespace kevra::os
