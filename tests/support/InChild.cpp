// Child processes for tests: fork, wait, and the identity of nobody.
#include "InChild.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// Forks, runs the body in the child and turns the way the child ended into one number, while the
// identity helpers let such a body drop root for good.
int InChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  // _exit skips the exit handlers and buffer flushes copied from the parent, which would otherwise
  // run twice.
  if (pid == 0) ::_exit(body());
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  // A child killed by signal 9 gives 128 + 9 = 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

uid_t NobodyUid() {
  const passwd* nobody = ::getpwnam("nobody");
  return nobody ? nobody->pw_uid : 65534;
}

gid_t NobodyGid() {
  const passwd* nobody = ::getpwnam("nobody");
  return nobody ? nobody->pw_gid : 65534;
}

bool BecomeNobody() {
  if (::geteuid() != 0) return true;
  const uid_t uid = NobodyUid();
  const gid_t gid = NobodyGid();
  // The groups go first, because giving up the user id also gives up the right to change them.
  // Setting the real, effective and saved ids together leaves no way back to root.
  return ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 &&
         ::setresuid(uid, uid, uid) == 0;
}
