#include "src/main/update/update_install.h"

#include <filesystem>

#include "platform/signature/installer_signature.h"
#include "src/main/update/exit_after_install.h"
#include "src/main/update/installer_file_name.h"
#include "src/main/update/installer_launch.h"
#include "src/main/update/update_call_state.h"
#include "src/main/update/update_folder.h"
#include "src/main/update/update_slot_lock.h"

namespace kevra::main {

void kevra_update_install(shell::InvokeCall& call) {
  auto app = update_app_handle(call);
  if (!app) return call.reply.reject(std::move(app).error());
  auto slot = lookup_update_slot(call);
  if (!slot) return call.reply.reject(std::move(slot).error());

  UpdateDownload download;
  {
    UpdateSlotLock lock(**slot);
    if (lock.poisoned()) return call.reply.reject(kStatePoisoned);
    if (!lock.download()) return call.reply.reject(kNoDownload);
    download = *lock.download();  // the download stays for later chunks and installs
  }

  // One open file from here on: its length is checked, its signature is checked, and it is what
  // starts.
  auto file = open_download(download.path);
  if (!file || file->length == 0 || file->length != download.received) {
    return call.reply.reject("incomplete download");
  }
  if (download.total != 0 && download.total != download.received) return call.reply.reject("size mismatch");

  const std::string file_name = std::filesystem::path(download.path).filename().string();
  Status trusted = signature::check_installer_signature(file->fd.get(), file_name);
  if (!trusted) return call.reply.reject(trusted.error());

  // The begin let only the four endings through; anything else would go to xdg-open.
  const InstallerKind kind = installer_kind(file_name).value_or(InstallerKind::Deb);
  Status started = start_installer(kind, file->fd.get(), download.path);
  if (!started) return call.reply.reject(started.error());

  schedule_exit_after_install(**app);
  call.reply.resolve(path_text(download.path));
}

}  // namespace kevra::main
