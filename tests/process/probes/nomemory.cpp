// Test entry: starts graphics with too little address space left for the screen's memory.
// Exits with 77 where the limit cannot be set up (a sanitizer build reserves address space
// of its own), so the test can skip.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "Start.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PROBE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PROBE_ASAN 1
#endif

int main() {
#ifdef PROBE_ASAN
  return 77;
#else
  // Room on the heap for the report's small strings, kept after the free.
  std::free(std::malloc(64 * 1024));
  unsigned long pages = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr || std::fscanf(statm, "%lu", &pages) != 1) return 77;
  std::fclose(statm);
  // The screen needs 300 KiB; leave a little less than that.
  const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + 128 * 1024;
  const rlimit addressSpace{limit, limit};
  if (setrlimit(RLIMIT_AS, &addressSpace) != 0) return 77;
  ReadEnvironment();
  StartGraphics();
  return 0;
#endif
}
