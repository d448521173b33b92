// The exit-hook chain: one installed hook that runs when the process ends, by whatever way.
// A hook that wants the previous one to run too puts it back before it returns.
#pragma once

using ExitHook = void (*)();

ExitHook GetExitProc();
void SetExitProc(ExitHook hook);

// Runs the chain now: the installed hook, then whatever hook it put in its place, until none
// is left. Called at every process end; also callable before an explicit _exit.
void RunExitProcs();

// Ends the process with the given code after the exit hooks have run.
[[noreturn]] void Halt(int code);
