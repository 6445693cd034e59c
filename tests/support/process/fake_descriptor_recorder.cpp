// Test fake for any started program: records the descriptors it was started with in the file named by
// its first argument, one line each, "<number> <what it refers to>", in increasing order. Written
// beside as "<file>.part" and then renamed, so a reader never sees half a record.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return 1;
  std::set<int> open_fds;
  for (dirent* entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const int fd = std::atoi(entry->d_name);
    if (fd != dirfd(dir)) open_fds.insert(fd);
  }
  std::string record;
  for (int fd : open_fds) {
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), target, sizeof target);
    record += std::to_string(fd) + " " + (n > 0 ? std::string(target, static_cast<size_t>(n)) : "?") + "\n";
  }
  closedir(dir);
  const std::string part = std::string(argv[1]) + ".part";
  const int out = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return 1;
  const bool written = write(out, record.data(), record.size()) == static_cast<ssize_t>(record.size());
  if (close(out) != 0 || !written) return 1;
  return rename(part.c_str(), argv[1]) == 0 ? 0 : 1;
}
