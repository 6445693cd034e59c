// A second process for the device lock tests:
//   device_lock_holder hold DIR                 take the lock, print "held", then wait to be killed
//   device_lock_holder contend DIR MARKS ROUNDS take and release the lock ROUNDS times; while holding,
//                                               own MARKS/holder exclusively (exit 3 if another does)
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "shared-signin/src/net/device_lock.h"

using kevra::shared_signin::acquire_device_lock;

int main(int argc, char** argv) {
  if (argc < 3) return 64;
  const std::string mode = argv[1];
  const std::filesystem::path dir = argv[2];
  if (mode == "hold") {
    auto lock = acquire_device_lock(dir, std::chrono::milliseconds(0));
    if (!lock) return 2;
    std::printf("held\n");
    std::fflush(stdout);
    for (;;) pause();
  }
  if (mode == "contend" && argc == 5) {
    const std::filesystem::path mark = std::filesystem::path(argv[3]) / "holder";
    const int rounds = std::atoi(argv[4]);
    for (int i = 0; i < rounds; ++i) {
      auto lock = acquire_device_lock(dir, std::chrono::seconds(60));
      if (!lock) return 2;
      const int fd = open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      if (fd < 0) return 3;  // someone else holds the lock too
      close(fd);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      unlink(mark.c_str());
    }
    return 0;
  }
  return 64;
}
