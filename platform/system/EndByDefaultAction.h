// The last step of a signal handler that ends the process: the end the signal's sender expects.
#pragma once

// Gives the signal its default action back and raises it again, unblocked, so the process ends
// as the signal would have ended it (killed by it, with a core dump where the system makes
// one); _exit(128 + signal) follows only if that somehow did not end it. Async-signal-safe.
[[noreturn]] void EndByDefaultAction(int signal) noexcept;
