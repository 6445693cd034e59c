#include "src/main/update/update_begin.h"

#include "platform/shell/invoke_args.h"
#include "src/main/update/installer_file_name.h"
#include "src/main/update/update_call_state.h"
#include "src/main/update/update_folder.h"
#include "src/main/update/update_slot_lock.h"

namespace kevra::main {

void kevra_update_begin(shell::InvokeCall& call) {
  auto slot = lookup_update_slot(call);
  if (!slot) return call.reply.reject(std::move(slot).error());
  auto filename = shell::required_string_view(call, "filename");
  if (!filename) return call.reply.reject(std::move(filename).error());
  auto total = shell::optional_u64(call, "total");
  if (!total) return call.reply.reject(std::move(total).error());

  auto name = installer_file_name(*filename);
  if (!name) return call.reply.reject("bad installer name");
  if (!installer_kind(*name)) return call.reply.reject("unsupported installer kind");
  auto path = create_download_file(*name);
  if (!path) return call.reply.reject(std::move(path).error());
  {
    UpdateSlotLock lock(**slot);
    if (lock.poisoned()) return call.reply.reject(kStatePoisoned);  // the empty file stays
    // A previous download is dropped; its file stays on disk.
    lock.download() = UpdateDownload{*path, total->value_or(0), 0};
  }
  call.reply.resolve(path_text(*path));
}

}  // namespace kevra::main
