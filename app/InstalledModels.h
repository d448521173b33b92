// The installed demo's models for a user who has none of their own: writable copies of the
// installed ones in the user's folder for wiredemo's data, $XDG_DATA_HOME/wiredemo (by
// default ~/.local/share/wiredemo), made on first use and never replaced afterwards.
#pragma once

#include <optional>
#include <string>

#include "UserCopies.h"

// The user's copies of the two models installed in installedDir, read from the environment
// (XDG_DATA_HOME when it is an absolute name, else HOME); none when neither names a folder.
std::optional<UserCopies> UserModelCopies(const std::string& installedDir);

// For the installed demo, before its scene loads: when the current folder holds neither
// OBJ1.3DD nor OBJ2.3DD and installedDir holds both, the user's copies are made where missing
// and their folder becomes the current one. Anywhere else nothing changes, and a folder that
// cannot be had is told on standard error and leaves the demo where it was, to report the
// missing files as ever.
void EnterUserModelsWhenNoneHere(const std::string& installedDir);
