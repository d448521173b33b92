// The commands about object files themselves: info, dump, build, import and export. Each has
// its usage text, the options its command line gives, the function that parses them (false,
// with the reason, for bad usage) and the one that runs it (the process's exit code).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "Importer.h"
#include "Scene.h"

extern const char InfoUsage[];
extern const char DumpUsage[];
extern const char BuildUsage[];
extern const std::span<const OptionRule> BuildOptionRules;
extern const char ImportUsage[];
extern const std::span<const OptionRule> ImportOptionRules;
extern const char ExportUsage[];
extern const std::span<const OptionRule> ExportOptionRules;

struct InfoCommandOptions {
  bool Help = false;
  std::vector<std::string> Files;
};
bool ParseInfoCommand(const Arguments& args, InfoCommandOptions& options, std::string& error);
int RunInfoCommand(const InfoCommandOptions& options);

struct DumpCommandOptions {
  bool Help = false;
  std::string File;
};
bool ParseDumpCommand(const Arguments& args, DumpCommandOptions& options, std::string& error);
int RunDumpCommand(const DumpCommandOptions& options);

struct BuildCommandOptions {
  bool Help = false;
  std::string Text;
  std::string Output;
};
bool ParseBuildCommand(const Arguments& args, BuildCommandOptions& options, std::string& error);
int RunBuildCommand(const BuildCommandOptions& options);

// Which reader a model is read with: the one of its extension, or Assimp's whatever it is.
enum class ImportReader { ByExtension, Assimp };

struct ImportCommandOptions {
  bool Help = false;
  std::string Model;
  std::string Output;
  // --size, --fit, --fit-vertices, --fit-edges, --flat-angle and --object as the importers
  // take them.
  ImportOptions Import;
  ImportReader Reader = ImportReader::ByExtension;
  // --list: the model's objects are listed and nothing is written.
  bool List = false;
  // --preview: a picture of the model and the object file over it.
  std::string Preview;
  // --for: sized to fill the slot as the shipped model of the slot does.
  std::optional<DemoSlot> Slot;
};
bool ParseImportCommand(const Arguments& args, ImportCommandOptions& options, std::string& error);
int RunImportCommand(const ImportCommandOptions& options);

struct ExportCommandOptions {
  bool Help = false;
  std::string File;
  std::string Output;
};
bool ParseExportCommand(const Arguments& args, ExportCommandOptions& options, std::string& error);
int RunExportCommand(const ExportCommandOptions& options);
