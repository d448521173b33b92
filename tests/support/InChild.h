// Work that must not reach the rest of the test run, in a child process of its own: limits,
// identities, signal handlers and endings stay with the child.
#pragma once

#include <sys/types.h>

#include <functional>

// Runs `body` in a child process and gives its exit code, or 128 + the signal that ended it.
int InChild(const std::function<int()>& body);

// The user and group of "nobody", or 65534 where the system has no such user.
uid_t NobodyUid();
gid_t NobodyGid();

// Gives up root's right to pass every permission check by becoming nobody, in a child; true
// without a change where the test does not run as root. False when it could not be done.
bool BecomeNobody();
