// The benchmarks' view of their own resident memory, read from
// /proc/self/status: the current size and the peak since the last reset.
#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace tidewell::bench {

// A "VmRSS:"/"VmHWM:" figure in KiB; -1 when it cannot be read.
inline long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
  }
  return -1;
}

// The peak resident size (VmHWM) becomes the current one.
inline void ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

}  // namespace tidewell::bench
