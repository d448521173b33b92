// The exit-hook chain and the ways out that run it: return from main, exit, Halt, and the
// termination signals (see ExitProc.h for how a signal reaches the chain).
#include "ExitProc.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "EndByDefaultAction.h"
#include "FileReplacement.h"
#include "FrameLog.h"

namespace {

ExitHook installedHook = nullptr;
bool chainArmed = false;
// Set once exit() has begun: ending the process again from a hook must not call exit().
bool exiting = false;

// What a signal handler runs to give the screen back: set while graphics may be on.
std::atomic<EmergencyRestoreHook> emergencyRestore{nullptr};
static_assert(std::atomic<EmergencyRestoreHook>::is_always_lock_free);

// The termination signal waiting to be honoured, 0 when none.
volatile std::sig_atomic_t pendingSignal = 0;

constexpr std::array<int, 3> TerminationSignalNumbers{SIGINT, SIGTERM, SIGHUP};
constexpr unsigned GraceSeconds = 1;

// Faults of the program itself, after which no hook can run safely, and Ctrl+\, which asks
// for a core dump: the signals whose default action dumps core.
constexpr std::array<int, 6> CrashSignalNumbers{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
// Signals that end the process by default though nothing at the keyboard sends them; they
// give the terminal back too, unless the program has a use of its own for them.
constexpr std::array<int, 7> OtherEndingSignalNumbers{SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM,
                                                      SIGPROF, SIGSYS,  SIGTRAP};
#ifndef __EMSCRIPTEN__
// Room for the crash handler when the fault was running out of stack.
alignas(16) char crashStack[64 * 1024];
#endif

// Async-signal-safe. A file being replaced keeps its old content and the frame log gets its
// last readings; then the signal's default action ends the process the way its sender expects.
[[noreturn]] void EndAsSignal(int signal) noexcept {
  AbandonOpenReplacements();
  WriteFrameLogNow();
  EndByDefaultAction(signal);
}

void OnGraceExpired(int) { EndFromSignalHandler(pendingSignal != 0 ? pendingSignal : SIGALRM); }

void OnTerminationSignal(int signal) {
  if (pendingSignal != 0) EndFromSignalHandler(pendingSignal);
  pendingSignal = signal;
  // SIGALRM is taken only now, so a program that has no termination signal keeps it.
  struct sigaction grace {};
  grace.sa_handler = OnGraceExpired;
  sigemptyset(&grace.sa_mask);
  sigaction(SIGALRM, &grace, nullptr);
  alarm(GraceSeconds);
}

// The terminal is given back, then the fault ends the process as it would have: killed by
// the signal, with a core dump where the system makes one.
void OnCrashSignal(int signal) { EndFromSignalHandler(signal); }

void InstallCrashHandlers() {
  // In a browser a fault ends the program without a signal, and there is no sigaltstack.
#ifndef __EMSCRIPTEN__
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t ours{};
    ours.ss_sp = crashStack;
    ours.ss_size = sizeof crashStack;
    sigaltstack(&ours, nullptr);
  }
#endif
  struct sigaction action {};
  action.sa_handler = OnCrashSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : TerminationSignalNumbers) sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_ONSTACK;
  for (int signal : CrashSignalNumbers) sigaction(signal, &action, nullptr);
  for (int signal : OtherEndingSignalNumbers) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL) continue;
    sigaction(signal, &action, nullptr);
  }
}

void InstallTerminationHandlers() {
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : TerminationSignalNumbers) sigaddset(&action.sa_mask, signal);
  // Restarted calls keep stdio and libraries undisturbed; the pause sleeps in nanosleep, which
  // returns early all the same.
  action.sa_flags = SA_RESTART;
  for (int signal : TerminationSignalNumbers) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

void RunChain() {
  while (installedHook != nullptr) {
    const ExitHook hook = installedHook;
    installedHook = nullptr;
    hook();
  }
}

void RunAtExit() {
  exiting = true;
  RunExitProcs();
}

// The signal has its way, now that the hooks have run in ordinary code.
[[noreturn]] void EndWithPendingSignal() {
  const int signal = pendingSignal;
  std::fflush(nullptr);
  EndAsSignal(signal);
}

}  // namespace

ExitHook GetExitProc() { return installedHook; }

void SetExitProc(ExitHook hook) {
  installedHook = hook;
  if (chainArmed) return;
  chainArmed = true;
  // Static objects built before this point outlive the atexit entry, so the graphics library's
  // state is still there when the hooks close it.
  std::atexit(RunAtExit);
  InstallTerminationHandlers();
  InstallCrashHandlers();
}

void RunExitProcs() {
  RunChain();
  AbandonOpenReplacements();
  if (pendingSignal != 0) {
    alarm(0);
    EndWithPendingSignal();
  }
}

void Halt(int code) {
  RunExitProcs();
  if (exiting) {
    std::fflush(nullptr);
    _exit(code);
  }
  std::exit(code);
}

void HonourTerminationSignal() {
  if (pendingSignal == 0) return;
  alarm(0);
  RunChain();
  EndWithPendingSignal();
}

bool TerminationSignalPending() { return pendingSignal != 0; }

void SetEmergencyRestore(EmergencyRestoreHook restore) { emergencyRestore.store(restore); }

void EndFromSignalHandler(int signal) noexcept {
  if (const EmergencyRestoreHook restore = emergencyRestore.load()) restore();
  EndAsSignal(signal);
}
