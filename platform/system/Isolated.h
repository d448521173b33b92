// Running work that may not be trusted to end (a library reading a hostile file) in a process
// of its own, under limits of memory and time, so that whatever it does the caller goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct IsolationLimits {
  // Of address space, beyond what the process holds when the work starts (a sanitizer's
  // reserved terabytes among it).
  size_t MemoryBytes = size_t{2} << 30;
  int CpuSeconds = 30;
  int WallSeconds = 60;  // also ends work that waits instead of working
};

// Runs `work` in a child process under the limits and gives back the bytes it returned. False,
// with the reason in one line ("it needed more than 2048 MiB of memory", "it worked longer
// than 30 s", "it took longer than 60 s in all", "it stopped on signal 11"), when the child
// could not be started, ran out of a limit or ended without handing its bytes over. Only the
// bytes come back: nothing the work changes in memory is seen by the caller. The child holds
// none of the caller's descriptors but its pipe (its standard streams read and write
// nothing); it dies by the signals of a fault as such, without the caller's handlers of them.
// Nothing of it outlives the caller: it dies with the caller however that ends, and its
// process group is ended on every way out of the wait, a termination signal's too, which then
// ends the caller as it would have.
bool RunIsolated(const std::function<std::vector<uint8_t>()>& work, const IsolationLimits& limits,
                 std::vector<uint8_t>& result, std::string& error);
