// What this test process holds in memory, for the tests that bound it.
#pragma once

#include <fstream>
#include <string>

namespace testing_support {

// The sanitizer's allocator holds freed memory back: bounds on resident
// memory mean nothing under it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool UnderAddressSanitizer = true;
#else
inline constexpr bool UnderAddressSanitizer = false;
#endif
#else
inline constexpr bool UnderAddressSanitizer = false;
#endif

// A size line of /proc/self/status ("VmRSS", "VmHWM"), in bytes, or -1.
inline long ProcessStatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1)) * 1024;
  return -1;
}

// Starts this process's peak resident size ("VmHWM") afresh from now.
inline void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace testing_support
