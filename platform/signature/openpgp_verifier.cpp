/*
 * Verifies a detached OpenPGP signature against a given keyring and nothing else. Each call makes
 * a temporary GnuPG home, imports the keyring there and lets GPGME check the signature over bytes
 * that come from file ranges or from memory. The signature's packets are looked at before GPGME is
 * started. Each signature GPGME reports is then judged on its own, and the verdicts are reduced to
 * success or one reason. Owning wrappers release the GPGME objects and remove the home on every
 * return.
 */
#include "platform/signature/openpgp_verifier.h"

#include <gpgme.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "platform/os/process.h"
#include "platform/os/temp_dir.h"
#include "platform/signature/openpgp_signature_packets.h"

namespace kevra::signature {
namespace {

namespace fs = std::filesystem;

std::string engine_error(const char* what, gpgme_error_t err) {
  return std::string("OpenPGP ") + what + ": " + gpgme_strerror(err);
}

// GPGME wants its version check to run before its other functions. The outcome is kept for the
// life of the process: after a failure, later calls return the same text without trying again.
Status init_gpgme() {
  static std::once_flag once;
  static std::string failure;
  std::call_once(once, [] {
    if (gpgme_check_version(nullptr) == nullptr) {
      failure = "OpenPGP library unavailable";
      return;
    }
    if (gpgme_error_t err = gpgme_engine_check_version(GPGME_PROTOCOL_OpenPGP); err != 0) {
      failure = engine_error("engine unavailable", err);
    }
  });
  if (!failure.empty()) return Err(failure);
  return {};
}

// A GnuPG home of our own, 0700, removed with everything in it when dropped.
class PrivateGnupgHome {
 public:
  static Result<std::unique_ptr<PrivateGnupgHome>> make() {
    // mkdtemp replaces the X's in place, so `pattern` holds the real directory name afterwards.
    std::string pattern = (os::temp_dir() / "kevra-gnupg-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      return Err("cannot make a GnuPG home: " + os::system_error_text(errno));
    }
    // From here the object owns the directory and removes it even if a later step fails. The
    // constructor is private, which rules out make_unique.
    auto home = std::unique_ptr<PrivateGnupgHome>(new PrivateGnupgHome(pattern));
    // Keys are never fetched from anywhere: only the imported ones exist.
    std::ofstream(home->path_ / "gpg.conf") << "no-auto-key-retrieve\nno-auto-key-locate\n";
    return home;
  }
  ~PrivateGnupgHome() {
    // A destructor has no way to report a failed removal, so the error is dropped; this overload
    // of remove_all reports through the code instead of throwing.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  PrivateGnupgHome(const PrivateGnupgHome&) = delete;
  PrivateGnupgHome& operator=(const PrivateGnupgHome&) = delete;
  const fs::path& path() const { return path_; }

 private:
  explicit PrivateGnupgHome(fs::path path) : path_(std::move(path)) {}
  fs::path path_;
};

struct ContextDeleter {
  void operator()(gpgme_ctx_t ctx) const { gpgme_release(ctx); }
};
struct DataDeleter {
  void operator()(gpgme_data_t data) const { gpgme_data_release(data); }
};
struct KeyDeleter {
  void operator()(gpgme_key_t key) const { gpgme_key_unref(key); }
};
using Context = std::unique_ptr<gpgme_context, ContextDeleter>;
using Data = std::unique_ptr<gpgme_data, DataDeleter>;
using Key = std::unique_ptr<_gpgme_key, KeyDeleter>;

// Streams the file ranges in order to GPGME, one pread at a time.
struct RangeStream {
  // Borrowed: the signed bytes' description must outlive the stream.
  const SignedBytes* bytes = nullptr;
  std::size_t index = 0;
  std::uint64_t done_in_range = 0;

  static ssize_t read(void* handle, void* buffer, size_t size) {
    auto* self = static_cast<RangeStream*>(handle);
    const auto& ranges = self->bytes->ranges;
    // Returning 0 means the end of all data to GPGME, so finished and empty ranges are stepped
    // over first. With ranges of 4, 0 and 3000 bytes and a 4096-byte buffer, full reads return 4,
    // then 3000, then 0.
    while (self->index < ranges.size() && self->done_in_range == ranges[self->index].size) {
      ++self->index;
      self->done_in_range = 0;
    }
    if (self->index == ranges.size()) return 0;
    const FileRange& range = ranges[self->index];
    const std::uint64_t left = range.size - self->done_in_range;
    // A read never crosses into the next range, whose bytes may lie elsewhere in the file.
    const size_t want = left < size ? static_cast<size_t>(left) : size;
    ssize_t got;
    do {
      got = ::pread(self->bytes->fd, buffer, want, static_cast<off_t>(range.offset + self->done_in_range));
    } while (got < 0 && errno == EINTR);
    if (got == 0) {
      // Passing on the 0 would look like a regular end and let a shortened file be verified as if
      // it were complete.
      errno = EIO;  // the file became shorter than it was when checked
      return -1;
    }
    // Progress is counted by what arrived, so a short read just continues at the next call.
    if (got > 0) self->done_in_range += static_cast<std::uint64_t>(got);
    return got;
  }
};

Result<Data> data_from_memory(std::string_view bytes) {
  gpgme_data_t data = nullptr;
  // The final 0 asks GPGME not to copy: the bytes must stay alive and unchanged as long as the
  // returned object is in use.
  if (gpgme_error_t err = gpgme_data_new_from_mem(&data, bytes.data(), bytes.size(), 0); err != 0) {
    return Err(engine_error("data", err));
  }
  return Data(data);
}

// What one signature of the verification says, in the order the reasons are reported.
enum class Verdict { Counts, Revoked, Expired, Bad, Untrusted };

// Turns GPGME's status code, summary flags and key record into one verdict. Problems with the key
// are looked for before the general failure, so that the reason names a revoked or expired key
// where possible. The summary is read only for failure flags; what makes a signer acceptable is
// being found among the imported keys.
Verdict judge(gpgme_ctx_t ctx, gpgme_signature_t sig) {
  const gpgme_err_code_t code = gpgme_err_code(sig->status);
  if (code == GPG_ERR_BAD_SIGNATURE || (sig->summary & GPGME_SIGSUM_RED) != 0) {
    // A bad signature whose key is also flagged as revoked or expired is reported by the state of
    // the key.
    if ((sig->summary & GPGME_SIGSUM_KEY_REVOKED) != 0) return Verdict::Revoked;
    if ((sig->summary & GPGME_SIGSUM_KEY_EXPIRED) != 0) return Verdict::Expired;
    if (code == GPG_ERR_BAD_SIGNATURE) return Verdict::Bad;
  }
  if (code == GPG_ERR_CERT_REVOKED || (sig->summary & GPGME_SIGSUM_KEY_REVOKED) != 0) return Verdict::Revoked;
  if (code == GPG_ERR_KEY_EXPIRED || (sig->summary & GPGME_SIGSUM_KEY_EXPIRED) != 0) return Verdict::Expired;
  if (code != GPG_ERR_NO_ERROR || sig->fpr == nullptr || (sig->summary & GPGME_SIGSUM_KEY_MISSING) != 0 ||
      (sig->summary & GPGME_SIGSUM_SIG_EXPIRED) != 0 || sig->wrong_key_usage) {
    return Verdict::Untrusted;
  }
  // The signer must be one of the imported keys: the primary key or one of its subkeys, whichever
  // made the signature, neither revoked nor expired, and the one that signed able to sign.
  gpgme_key_t raw = nullptr;
  // `sig->fpr` may name a subkey; the lookup still returns the whole key, with its primary key and
  // subkeys in one list.
  if (gpgme_get_key(ctx, sig->fpr, &raw, 0) != 0 || raw == nullptr) return Verdict::Untrusted;
  Key key(raw);
  if (key->revoked) return Verdict::Revoked;
  if (key->expired) return Verdict::Expired;
  if (key->disabled || key->invalid || key->subkeys == nullptr) return Verdict::Untrusted;
  const std::string_view signer = sig->fpr;
  for (gpgme_subkey_t sub = key->subkeys; sub != nullptr; sub = sub->next) {
    // Only the entry that made the signature decides. Another subkey being expired does not
    // matter, while the primary key's state was checked above.
    if (sub->fpr == nullptr || signer != sub->fpr) continue;
    if (sub->revoked) return Verdict::Revoked;
    if (sub->expired) return Verdict::Expired;
    if (sub->invalid || sub->disabled || !sub->can_sign) return Verdict::Untrusted;
    return Verdict::Counts;
  }
  return Verdict::Untrusted;
}

std::string reason_for(Verdict verdict) {
  switch (verdict) {
    case Verdict::Revoked: return "signing key revoked";
    case Verdict::Expired: return "signing key expired";
    case Verdict::Bad: return "bad signature";
    // `Counts` also lands here, but the caller asks for a reason only when no signature counted.
    default: return "no trusted signature";
  }
}

}  // namespace

Status verify_detached_signature(std::string_view keyring, std::string_view signature, const SignedBytes& bytes) {
  // Runs first because it needs neither the library nor a directory, and because GPGME's result
  // does not tell the document type.
  if (Status binary = require_binary_document_signatures(signature); !binary) return binary;
  if (Status ready = init_gpgme(); !ready) return ready;
  // Declared before the context, so the context is released first and the directory removed after
  // it.
  auto home = PrivateGnupgHome::make();
  if (!home) return Err(home.error());

  gpgme_ctx_t raw_ctx = nullptr;
  if (gpgme_error_t err = gpgme_new(&raw_ctx); err != 0) return Err(engine_error("context", err));
  Context ctx(raw_ctx);
  if (gpgme_error_t err = gpgme_set_protocol(ctx.get(), GPGME_PROTOCOL_OpenPGP); err != 0) {
    return Err(engine_error("protocol", err));
  }
  const std::string home_dir = (*home)->path().string();
  // Points the engine at the private home, so the user's own keys and settings play no part. It
  // must come before the import, which would otherwise write to the default home. The null keeps
  // the default engine program.
  if (gpgme_error_t err = gpgme_ctx_set_engine_info(ctx.get(), GPGME_PROTOCOL_OpenPGP, nullptr, home_dir.c_str());
      err != 0) {
    return Err(engine_error("home", err));
  }
  gpgme_set_offline(ctx.get(), 1);

  auto keys = data_from_memory(keyring);
  if (!keys) return Err(keys.error());
  if (gpgme_error_t err = gpgme_op_import(ctx.get(), keys->get()); err != 0) {
    return Err(engine_error("key import", err));
  }
  gpgme_import_result_t imported = gpgme_op_import_result(ctx.get());
  // The import can succeed as an operation without finding a key, for example with an empty
  // keyring. `unchanged` counts keys that were already present.
  if (imported == nullptr || imported->imported + imported->unchanged == 0) {
    return Err(std::string("no key in the trusted keyring"));
  }

  auto sig = data_from_memory(signature);
  if (!sig) return Err(sig.error());
  Data signed_data;
  // GPGME is given pointers to `stream` and `callbacks`, so both must still exist when the
  // verification pulls its data.
  RangeStream stream{&bytes};
  gpgme_data_cbs callbacks{};
  // A negative descriptor means that the signed bytes are in `text`; otherwise they are the file
  // ranges.
  if (bytes.fd >= 0) {
    callbacks.read = &RangeStream::read;
    gpgme_data_t data = nullptr;
    if (gpgme_error_t err = gpgme_data_new_from_cbs(&data, &callbacks, &stream); err != 0) {
      return Err(engine_error("data", err));
    }
    // Handed to the owner at once, so that later returns release it.
    signed_data.reset(data);
    // GPGME's default 4 KiB copy buffer costs a round trip per 4 KiB; a pipe's 64 KiB suits large installers.
    gpgme_data_set_flag(data, "io-buffer-size", "65536");
  } else {
    auto text = data_from_memory(bytes.text);
    if (!text) return Err(text.error());
    signed_data = std::move(*text);
  }

  // The null plaintext argument goes with a detached signature: the signed data is input and
  // nothing is written out. Success of the call says only that the check ran; the verdict on each
  // signature is in the result.
  const gpgme_error_t err = gpgme_op_verify(ctx.get(), sig->get(), signed_data.get(), nullptr);
  if (gpgme_err_code(err) == GPG_ERR_NO_DATA) return Err(std::string("no trusted signature"));
  if (err != 0) return Err(engine_error("verification", err));
  gpgme_verify_result_t result = gpgme_op_verify_result(ctx.get());
  if (result == nullptr || result->signatures == nullptr) return Err(std::string("no trusted signature"));

  // Starts at the last value of the enum, so a more specific reason replaces it.
  Verdict best = Verdict::Untrusted;
  bool counts = false;
  for (gpgme_signature_t s = result->signatures; s != nullptr; s = s->next) {
    const Verdict verdict = judge(ctx.get(), s);
    // One bad signature fails the whole check, even if another one counts.
    if (verdict == Verdict::Bad) return Err(reason_for(verdict));
    if (verdict == Verdict::Counts)
      counts = true;
    else if (verdict < best)
      best = verdict;
  }
  // One counting signature is enough beside revoked, expired or unknown ones. Without one, the
  // lowest enum value is reported: an expired and a revoked signer give "signing key revoked".
  if (counts) return {};
  return Err(reason_for(best));
}

}  // namespace kevra::signature
