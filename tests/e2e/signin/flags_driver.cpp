// The flags step of start-up alone, then a line that tells the test start-up would have gone on (the
// rest of start-up needs a display).
#include <cstdio>
#include <string>
#include <vector>

#include "src/signin/maintenance_flags.h"

int main(int argc, char** argv) {
  kevra::signin::maintenance_answer(std::vector<std::string>(argv, argv + argc));
  std::puts("start-up goes on");
  return 0;
}
