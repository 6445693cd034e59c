#include "src/main/update/update_chunk.h"

#include <memory>

#include "platform/shell/invoke_args.h"
#include "src/main/update/decode_base64.h"
#include "src/main/update/update_call_state.h"
#include "src/main/update/update_folder.h"
#include "src/main/update/update_progress.h"
#include "src/main/update/update_slot_lock.h"

namespace kevra::main {

void kevra_update_chunk(shell::InvokeCall& call) {
  auto app = update_app_handle(call);
  if (!app) return call.reply.reject(std::move(app).error());
  auto slot = lookup_update_slot(call);
  if (!slot) return call.reply.reject(std::move(slot).error());
  auto data = shell::required_string_view(call, "data");
  if (!data) return call.reply.reject(std::move(data).error());

  // Decoded straight from the call's own text into the buffer that is written, before the lock.
  auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(decoded_size_bound(data->size()));
  auto size = decode_base64_into(*data, bytes.get());
  if (!size) return call.reply.reject("bad base64");

  UpdateProgress progress;
  {
    UpdateSlotLock lock(**slot);
    if (lock.poisoned()) return call.reply.reject(kStatePoisoned);
    if (!lock.download()) return call.reply.reject(kNoDownload);
    UpdateDownload& download = *lock.download();
    // A failed write leaves the count alone, although part of the bytes may be in the file.
    Status appended = append_to_download(download.path, bytes.get(), *size);
    if (!appended) return call.reply.reject(appended.error());
    download.received += *size;
    progress.received = download.received;
    progress.total = download.total;
  }
  bytes.reset();
  progress.percent = update_percent(progress.received, progress.total);
  (void)emit_update_progress(**app, progress);  // a page that misses one event sees the next
  call.reply.resolve(progress.received);
}

}  // namespace kevra::main
