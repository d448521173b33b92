// What the fuzz targets share: the check that ends a run on a broken promise, a folder for
// real files, the headless screen, the loading of bytes as an object file, and the promises
// of an imported model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ModelText.h"
#include "RecordFile.h"
#include "WireObject.h"

// Aborts with the condition's text when it does not hold; abort is what libFuzzer and the
// replay test both take for a finding.
#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : FuzzFailed(#condition, __FILE__, __LINE__))

[[noreturn]] void FuzzFailed(const char* condition, const char* file, int line);

// Named in the message of a failed check; the replay test sets it to the file it replays.
void SetFuzzInputName(std::string name);

// A path for a file of the given name in a folder of this process's own, on a memory file
// system where there is one. The folder is removed when the process ends.
std::string FuzzFilePath(const std::string& name);

// Writes the bytes as the whole content of the file at path.
void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size);

// Graphics on the headless screen, once, with MaxX and MaxY set as the demo sets them, so
// that what the targets draw reaches the real framebuffer.
void StartFuzzGraphics();

// Writes the bytes to the target's object file and loads it into the object, which is given
// that file's name first.
FileResult LoadObjectBytes(const uint8_t* data, size_t size, WireObject& object);

// The promises of every model an import makes: within an object file's limits, with at least
// one edge, counts and edge ends that are whole numbers, no edge twice and none from a vertex
// to itself, every vertex used, and a file that the demo loads with those counts.
void CheckImportedModel(const ModelText& model);
