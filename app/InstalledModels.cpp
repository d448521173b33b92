// Where the installed demo finds models when it is started in a folder without any.
#include "InstalledModels.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* ModelNames[] = {"OBJ1.3DD", "OBJ2.3DD"};

// Anything under the name counts, a broken link or a folder too: such a folder is the user's
// own, and the demo reports on it as it always has.
bool Present(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

}  // namespace

std::optional<UserCopies> UserModelCopies(const std::string& installedDir) {
  UserCopies copies;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (dataHome != nullptr && dataHome[0] == '/') {
    copies.Base = dataHome;
    copies.Below = {"wiredemo"};
  } else if (home != nullptr && home[0] == '/') {
    copies.Base = home;
    copies.Below = {".local", "share", "wiredemo"};
  } else {
    return std::nullopt;
  }
  copies.Source = installedDir;
  copies.Names.assign(std::begin(ModelNames), std::end(ModelNames));
  return copies;
}

void EnterUserModelsWhenNoneHere(const std::string& installedDir) {
  if (installedDir.empty()) return;
  for (const char* name : ModelNames) {
    if (Present(name)) return;
  }
  std::error_code ec;
  for (const char* name : ModelNames) {
    if (!std::filesystem::is_regular_file(std::filesystem::path(installedDir) / name, ec)) return;
  }
  const std::optional<UserCopies> copies = UserModelCopies(installedDir);
  std::string error = "neither XDG_DATA_HOME nor HOME names a folder for the models' copies";
  if (copies && PrepareUserCopies(*copies, true, error)) return;
  std::fprintf(stderr, "wiredemo: %s\n", error.c_str());
}
