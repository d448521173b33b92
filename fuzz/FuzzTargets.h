// The fuzz targets. Each takes any bytes and aborts, naming the promise, when what the program
// does with them breaks one of its promises; memory errors and undefined behaviour are the
// sanitizers' to catch. fuzz/CMakeLists.txt builds each into a libFuzzer program of its own;
// tests/fuzz replays the corpus and the kept findings through the same functions.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes as an object file, loaded through a real file as the demo loads it.
int FuzzObjectFile(const uint8_t* data, size_t size);
// Bytes as a decimal number, read as the tool and the model texts read numbers.
int FuzzDecimal(const uint8_t* data, size_t size);
// Bytes as the text form of a model, as `wire3dd build` reads it.
int FuzzModelText(const uint8_t* data, size_t size);
// A Wavefront OBJ model, as `wire3dd import` reads it. The first byte chooses the options:
// bit 0 set fits the model to the size held in the next six bytes (a Float48, its sign
// ignored); the text follows.
int FuzzObjImport(const uint8_t* data, size_t size);
// A model of any format Assimp reads, as `wire3dd import` reads it. The first byte chooses:
// its low seven bits the extension Assimp is told, its top bit --fit; the model follows.
int FuzzAssimpImport(const uint8_t* data, size_t size);

struct FuzzTarget {
  const char* Name;  // also the folder of its corpus and of its regressions
  int (*Run)(const uint8_t* data, size_t size);
};

inline constexpr FuzzTarget FuzzTargets[] = {
    {"object_file", FuzzObjectFile},     {"decimal", FuzzDecimal},
    {"model_text", FuzzModelText},       {"obj_import", FuzzObjImport},
    {"assimp_import", FuzzAssimpImport},
};
