// Measures that several benchmarks take: the memory of a process tree, and the median of samples.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/process/process_tree.h"

namespace kevra::bench {

// Sum of one smaps_rollup field ("Pss:", "Pss_Anon:") over `root` and all its descendants, in KiB.
inline long tree_memory_kib(pid_t root, std::string_view field) {
  long total = 0;
  for (pid_t pid : test::process_tree(root)) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
      if (line.rfind(field, 0) == 0) {
        total += std::atol(line.c_str() + field.size());
        break;
      }
    }
  }
  return total;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

}  // namespace kevra::bench
