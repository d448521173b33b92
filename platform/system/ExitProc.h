// The exit-hook chain and the termination signals that end the process through it: one
// installed hook that runs when the process ends, by whatever way. A hook that wants the
// previous one to run too puts it back before it returns.
#pragma once

using ExitHook = void (*)();

ExitHook GetExitProc();
void SetExitProc(ExitHook hook);

// Runs the chain now: the installed hook, then whatever hook it put in its place, until none
// is left. Called at every process end; also callable before an explicit _exit.
void RunExitProcs();

// Ends the process with the given code after the exit hooks have run.
[[noreturn]] void Halt(int code);

// SIGINT, SIGTERM and SIGHUP end the process through the exit-hook chain. Hooks close windows
// and give terminals back, which a signal handler may not do, so the handlers only note the
// signal and the program honours it at its next pause or key test (the demo makes both every
// frame) or when it ends normally: the chain runs in ordinary code, then the process ends as
// the signal would have ended it, which shells report as 128 + the signal's number.
//
// Should the program not come by within a second, or a second such signal arrive, the handler
// ends the process itself after the display's emergency restore, without the hooks.
// The handlers are installed by the first SetExitProc; a signal that was ignored when the
// process started (nohup, a background job) stays ignored.
//
// A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) and Ctrl+\ (SIGQUIT) run no hooks: the
// handler gives the terminal back through the display's emergency restore and raises the
// signal again with its default action, so the process is still reported as killed by it,
// with its core dump. The handler runs on a stack of its own, so a stack overflow gets there.

// Ends the process through the chain if a termination signal has arrived; otherwise returns.
void HonourTerminationSignal();
// Whether a termination signal waits to be honoured, for work that must end first.
bool TerminationSignalPending();

// Ends the process at once as the given signal would, after the emergency restore.
// Async-signal-safe: the way out for signal handlers, including crash handlers.
[[noreturn]] void EndFromSignalHandler(int signal) noexcept;

// The last-resort restore a crash or a late signal runs before the process ends: the running
// display gives the screen back. Installed by the graphics library; only async-signal-safe
// calls. nullptr removes it.
using EmergencyRestoreHook = void (*)() noexcept;
void SetEmergencyRestore(EmergencyRestoreHook restore);
