// Stand-in for the program's start-up while its main() is a placeholder: the flags step, then a line
// that tells the test start-up would have gone on.
#include <cstdio>
#include <string>
#include <vector>

#include "src/signin/maintenance_flags.h"

int main(int argc, char** argv) {
  kevra::signin::maintenance_answer(std::vector<std::string>(argv, argv + argc));
  std::puts("start-up goes on");
  return 0;
}
