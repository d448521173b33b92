/*
 * Resolves a name against the current folder, so calls must precede any folder change.
 */
#include "StartFolder.h"

#include <filesystem>
#include <system_error>

std::string FromStartFolder(std::string_view name) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(name, ec);
  return name.empty() || ec ? std::string(name) : absolute.string();
}
