// A user's own folder of copies of installed files: the folder made safely where it is
// missing, each copy made once and never replaced, so that what the user changes is kept.
#pragma once

#include <string>
#include <vector>

struct UserCopies {
  // An existing folder of the user's, taken as it is (a link to it is followed).
  std::string Base;
  // The folders below Base, the last holding the copies: made with mode 0700 where missing,
  // and never followed where they are links.
  std::vector<std::string> Below;
  // The folder of the installed files, and the names of those to copy.
  std::string Source;
  std::vector<std::string> Names;

  // Base and Below joined: where the copies are.
  std::string Folder() const;
};

// Makes the folders that are missing and a copy of each name the last folder does not hold
// yet (whatever it holds under that name is left as it is); with `enter`, the last folder
// becomes the current one. False, with the reason, when a folder below Base is a link or no
// folder, the last is another user's or may be written by others, or a copy cannot be made;
// no half-made copy is left behind.
bool PrepareUserCopies(const UserCopies& copies, bool enter, std::string& error);
