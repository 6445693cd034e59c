// kevra_test_check_installer <installer>: runs the shell's installer signature check on one file,
// with the trusted keyring at the build's fixed path, and prints "accepted" (exit 0) or the refusal
// (exit 1). The package check runs it where the package's keyring is bound over that path.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/signature/installer_signature.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <installer>\n", argv[0]);
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror(argv[1]);
    return 2;
  }
  const kevra::Status checked =
      kevra::signature::check_installer_signature(fd, std::filesystem::path(argv[1]).filename().string());
  ::close(fd);
  std::puts(checked ? "accepted" : checked.error().c_str());
  return checked ? 0 : 1;
}
