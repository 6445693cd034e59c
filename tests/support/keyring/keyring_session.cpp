/*
 * Runs a private D-Bus session bus and a gnome-keyring daemon on it, with folders of their own
 * below one root. The bus comes first, because its printed address is what the keyring and later
 * clients connect to. A full start returns only once the default collection exists and is
 * unlocked, which is found by polling over D-Bus. Each child's pid is stored as soon as it is
 * known, so the destructor can stop it even when a later step fails.
 */
#include "tests/support/keyring/keyring_session.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>
#include <utility>

#include "platform/os/glib_ptr.h"
#include "tests/support/process/child_process.h"

namespace kevra::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kSecretsName[] = "org.freedesktop.secrets";
constexpr char kSecretsPath[] = "/org/freedesktop/secrets";

// Takes the first executable match in the listed order, without consulting PATH, and falls back to
// the bare name.
std::string find_program(const char* name) {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin", "/usr/sbin"}) {
    fs::path p = fs::path(dir) / name;
    if (access(p.c_str(), X_OK) == 0) return p.string();
  }
  return name;
}

Result<os::GObjectPtr<GDBusConnection>> connect_bus(const std::string& address) {
  GError* raw_error = nullptr;
  // Opens a connection of its own instead of GLib's shared session bus, so sessions with different
  // addresses do not mix. The message bus flag makes GDBus register with the daemon, which gives
  // the connection its unique name.
  os::GObjectPtr<GDBusConnection> bus(g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &raw_error));
  os::GErrorPtr error(raw_error);
  // GLib sets the error exactly when the result is null, so its message may be read only in this
  // branch.
  if (!bus) return Err("cannot connect to the test bus: " + std::string(error->message));
  return bus;
}

// Calls a Secret Service method; gives the reply or the error text.
Result<os::GVariantPtr> call(GDBusConnection* bus, const char* path, const char* interface, const char* method,
                             GVariant* args, const char* reply_type) {
  GError* raw_error = nullptr;
  // The call takes over the floating reference of `args`, so callers pass g_variant_new() directly
  // and release nothing. A reply of another type than `reply_type` is an error, as is no answer
  // within 2000 ms, and the bus is told not to launch a missing service.
  os::GVariantPtr reply(g_dbus_connection_call_sync(bus, kSecretsName, path, interface, method, args,
                                                    G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000,
                                                    nullptr, &raw_error));
  os::GErrorPtr error(raw_error);
  if (!reply) return Err(std::string(error->message));
  return reply;
}

Result<std::string> default_collection(GDBusConnection* bus) {
  auto reply =
      call(bus, kSecretsPath, "org.freedesktop.Secret.Service", "ReadAlias", g_variant_new("(s)", "default"), "(o)");
  if (!reply) return Err(std::move(reply.error()));
  const gchar* path = nullptr;
  // "&o" lends a pointer into the reply, so the path is copied into a string before the reply is
  // released.
  g_variant_get(reply->get(), "(&o)", &path);
  std::string result = path;
  // The Secret Service answers "/" for an alias that has no collection, which is normal while the
  // keyring is starting.
  if (result == "/") return Err("no default collection yet");
  return result;
}

}  // namespace

Result<std::unique_ptr<KeyringSession>> KeyringSession::start(const std::string& password) {
  auto session = start_bus_only();
  // On each failure from here on the session is dropped, and its destructor stops whatever already
  // runs.
  if (!session) return session;
  if (Status s = (*session)->start_keyring(password); !s) return Err(s.error());
  if (Status s = (*session)->wait_for_default_collection(); !s) return Err(s.error());
  return session;
}

Result<std::unique_ptr<KeyringSession>> KeyringSession::start_bus_only() {
  std::unique_ptr<KeyringSession> session(new KeyringSession);
  if (session->root_.empty()) return Err("cannot make a temporary directory");
  for (const char* sub : {"home", "data", "config", "runtime", "services"}) {
    fs::create_directory(session->root_ / sub);
    fs::permissions(session->root_ / sub, fs::perms::owner_all);
  }
  if (Status s = session->start_bus(); !s) return Err(s.error());
  return session;
}

KeyringSession::~KeyringSession() {
  // Reverse order of the start: the keyring is a client of the bus, so it goes first.
  stop_child(keyring_pid_);
  stop_child(bus_pid_);
}

std::vector<std::string> KeyringSession::environment() const {
  // The keyring daemon gets exactly these values too, so clients started with them share its bus
  // and folders.
  return {"DBUS_SESSION_BUS_ADDRESS=" + bus_address_, "HOME=" + (root_ / "home").string(),
          "XDG_DATA_HOME=" + (root_ / "data").string(), "XDG_CONFIG_HOME=" + (root_ / "config").string(),
          "XDG_RUNTIME_DIR=" + (root_ / "runtime").string()};
}

void KeyringSession::export_to_this_process() const {
  for (const std::string& entry : environment()) {
    const auto eq = entry.find('=');
    // Overwrites existing values for the whole process. setenv() must not run while other threads
    // read the environment, so call this before starting them.
    setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
  }
}

Status KeyringSession::start_bus() {
  const fs::path config = root_ / "bus.conf";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the daemon starts. The only service folder named is the session's own, created empty, so the
  // bus does not launch the machine's installed services.
  std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig>\n"
                           "  <type>session</type>\n"
                           "  <listen>unix:path="
                        << (root_ / "bus").string()
                        << "</listen>\n"
                           "  <auth>EXTERNAL</auth>\n"
                           "  <servicedir>"
                        << (root_ / "services").string()
                        << "</servicedir>\n"
                           "  <policy context=\"default\">\n"
                           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                           "    <allow eavesdrop=\"true\"/>\n"
                           "    <allow own=\"*\"/>\n"
                           "  </policy>\n"
                           "</busconfig>\n";
  int address_pipe[2];
  if (pipe2(address_pipe, O_CLOEXEC) != 0) return Err(std::string("pipe: ") + std::strerror(errno));
  const int log_fd = open((root_ / "bus.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // The daemon writes its address to a descriptor that must survive exec: give it a fixed number.
  const int print_fd = 9;
  auto pid = spawn_child({find_program("dbus-daemon"), "--config-file=" + config.string(), "--nofork", "--nopidfile",
                          "--nosyslog", "--print-address=" + std::to_string(print_fd)},
                         environment_with({}),
                         {.out = log_fd, .err = log_fd, .extra = address_pipe[1], .extra_number = print_fd});
  // The parent must drop its write end: otherwise, if the daemon died before printing, the read
  // below would never see end of file and would hang.
  close(address_pipe[1]);
  close(log_fd);
  if (!pid) {
    close(address_pipe[0]);
    return Err(pid.error());
  }
  // Stored before the address is read, so a daemon that prints nothing is still stopped by the
  // destructor.
  bus_pid_ = *pid;
  const std::string line = read_line(address_pipe[0]);
  close(address_pipe[0]);
  if (line.empty()) return Err("dbus-daemon printed no address; see " + (root_ / "bus.log").string());
  bus_address_ = line;
  return ok_status();
}

Status KeyringSession::start_keyring(const std::string& password) {
  int input[2];
  if (pipe2(input, O_CLOEXEC) != 0) return Err(std::string("pipe: ") + std::strerror(errno));
  const int log_fd = open((root_ / "keyring.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // With --unlock the daemon takes the password from standard input, which is the read end of the
  // pipe. It needs the bus address from environment(), so start_bus() must have succeeded.
  auto pid = spawn_child({find_program("gnome-keyring-daemon"), "--foreground", "--unlock", "--components=secrets"},
                         environment_with(environment()), {.in = input[0], .out = log_fd, .err = log_fd});
  close(input[0]);
  close(log_fd);
  if (!pid) {
    close(input[1]);
    return Err(pid.error());
  }
  keyring_pid_ = *pid;
  const ssize_t written = write(input[1], password.data(), password.size());
  // Closing the pipe marks the end of the password; no line feed is added, so the daemon gets
  // exactly the given bytes.
  close(input[1]);
  if (written != static_cast<ssize_t>(password.size())) return Err("cannot hand the password to the keyring");
  return ok_status();
}

Status KeyringSession::wait_for_default_collection() const {
  auto bus = connect_bus(bus_address_);
  if (!bus) return Err(bus.error());
  std::string last = "no answer";
  // A steady clock is not moved by changes of the system time. The limit is checked only between
  // attempts, and one attempt makes two calls of up to 2 s each, so giving up can take about 19 s.
  const auto give_up = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < give_up) {
    // The alias can already exist while its collection is still locked, so both are checked;
    // `last` keeps the latest reason for the final message.
    if (auto path = default_collection(bus->get())) {
      auto locked = call(bus->get(), path->c_str(), "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"), "(v)");
      if (locked) {
        GVariant* boxed = nullptr;
        // "v" unpacks the property from its variant and hands over a new reference, which the
        // temporary pointer on the next line releases.
        g_variant_get(locked->get(), "(v)", &boxed);
        const bool is_locked = g_variant_get_boolean(os::GVariantPtr(boxed).get());
        if (!is_locked) return ok_status();
        last = "the default collection is locked";
      } else {
        last = locked.error();
      }
    } else {
      last = path.error();
    }
    std::this_thread::sleep_for(50ms);
  }
  return Err("the keyring did not come up (" + last + "); see " + (root_ / "keyring.log").string());
}

Status KeyringSession::lock_default_collection() const {
  auto bus = connect_bus(bus_address_);
  if (!bus) return Err(bus.error());
  auto path = default_collection(bus->get());
  if (!path) return Err(path.error());
  GVariantBuilder objects;
  g_variant_builder_init(&objects, G_VARIANT_TYPE("ao"));
  g_variant_builder_add(&objects, "o", path->c_str());
  // g_variant_new() consumes the builder, so it needs no clearing. The reply's contents are not
  // examined: success means that the service answered the request.
  auto reply = call(bus->get(), kSecretsPath, "org.freedesktop.Secret.Service", "Lock", g_variant_new("(ao)", &objects),
                    "(aoo)");
  if (!reply) return Err(reply.error());
  return ok_status();
}

}  // namespace kevra::test
