// Stands for an AppImage in tests: records that it ran by writing "ran\n" to "<its own path>.ran".
#include <fcntl.h>
#include <string.h>
#include <unistd.h>
#include <climits>

int main(void) {
  char path[PATH_MAX + 8];
  ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
  if (n <= 0) return 1;
  memcpy(path + n, ".ran", 5);
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return 1;
  const bool ok = write(fd, "ran\n", 4) == 4;
  return close(fd) == 0 && ok ? 0 : 1;
}
