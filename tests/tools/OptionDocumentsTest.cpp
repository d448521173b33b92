// Each command's options are stated once, in its table: the parse and the usage text take them
// from there, and the manual page and the bash completion are held to it here, so that an
// option added to a table and missing from either, or one they name that no command takes,
// fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CommandTable.h"

namespace {

const std::string Source = WIREDEMO_SOURCE;

std::string OptionTag(const OptionRule& rule) {
  std::string tag;
  if (rule.Short != nullptr) tag += std::string("-") + rule.Short + ", ";
  tag += std::string("--") + rule.Long;
  if (rule.Argument != nullptr) tag += std::string(" ") + rule.Argument;
  return tag;
}

// A tag line of the manual page as it reads: font changes dropped, escaped dashes and spaces
// as themselves.
std::string Plain(const std::string& roff) {
  std::string text;
  for (size_t i = 0; i < roff.size(); ++i) {
    if (roff[i] == '\\' && i + 1 < roff.size()) {
      const char next = roff[i + 1];
      if (next == 'f' && i + 2 < roff.size()) {
        i += 2;
      } else {
        text += next == '-' || next == ' ' ? next : '?';
        ++i;
      }
      continue;
    }
    text += roff[i];
  }
  return text;
}

// The tags of the OPTIONS section of wire3dd(1), by the command whose subsection holds them.
std::map<std::string, std::vector<std::string>> ManPageOptions() {
  std::ifstream in(Source + "/docs/man/wire3dd.1");
  std::map<std::string, std::vector<std::string>> tags;
  std::string line;
  std::string command;
  bool inOptions = false;
  bool tagNext = false;
  while (std::getline(in, line)) {
    if (line.rfind(".SH ", 0) == 0) inOptions = line == ".SH OPTIONS";
    if (!inOptions) continue;
    if (line.rfind(".SS ", 0) == 0) {
      command = line.substr(4);
      tags[command];
    } else if (line == ".TP") {
      tagNext = true;
    } else if (tagNext) {
      tags[command].push_back(Plain(line));
      tagNext = false;
    }
  }
  return tags;
}

// What the bash completion offers for the words, the last being completed.
std::set<std::string> Completion(const std::string& words) {
  const std::string script = "source '" + Source + "/tools/completion/wire3dd.bash'; COMP_WORDS=(" +
                             words +
                             "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _wire3dd; "
                             "printf '%s\\n' \"${COMPREPLY[@]}\"";
  std::string command = "bash -c \"$(cat <<'SCRIPT'\n" + script + "\nSCRIPT\n)\"";
  std::FILE* pipe = popen(command.c_str(), "r");
  std::set<std::string> offered;
  if (pipe == nullptr) return offered;
  char buffer[256];
  std::string out;
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  std::istringstream lines(out);
  std::string word;
  while (std::getline(lines, word)) {
    if (!word.empty()) offered.insert(word);
  }
  return offered;
}

TEST(OptionDocumentsTest, TheManualPageListsEveryOptionOfEveryCommandAndNoOther) {
  const std::map<std::string, std::vector<std::string>> documented = ManPageOptions();
  ASSERT_FALSE(documented.empty()) << "no OPTIONS section in wire3dd.1";
  std::set<std::string> commands;
  for (const Command& command : Commands()) {
    const std::string name(command.Name);
    SCOPED_TRACE(name);
    commands.insert(name);
    std::vector<std::string> expected;
    for (const OptionRule& rule : command.Options) expected.push_back(OptionTag(rule));
    const auto found = documented.find(name);
    if (expected.empty()) {
      EXPECT_EQ(found, documented.end()) << "a command without options has a subsection";
      continue;
    }
    ASSERT_NE(found, documented.end());
    EXPECT_EQ(found->second, expected);
  }
  for (const auto& [name, tags] : documented) {
    EXPECT_EQ(commands.count(name), 1u) << "a subsection for no command: " << name;
  }
}

TEST(OptionDocumentsTest, TheUsageAndTheCompletionOfferEveryOptionAndNoOther) {
  for (const Command& command : Commands()) {
    const std::string name(command.Name);
    SCOPED_TRACE(name);
    std::set<std::string> expected = {"--help"};
    const std::string usage = UsageText(command);
    for (const OptionRule& rule : command.Options) {
      expected.insert(std::string("--") + rule.Long);
      if (rule.Short != nullptr) expected.insert(std::string("-") + rule.Short);
      EXPECT_NE(usage.find("\n  " + OptionTag(rule) + " "), std::string::npos) << OptionTag(rule);
    }
    EXPECT_EQ(usage.find("{options}"), std::string::npos);
    EXPECT_EQ(Completion("wire3dd " + name + " -"), expected);
  }
}

}  // namespace
