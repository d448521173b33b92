// Models in every format Assimp reads (STL, PLY, OFF, glTF, 3DS, Collada, FBX, LightWave and
// many more): the scene graph flattened into one mesh with its nodes' transforms, and the
// names of its objects.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Importer.h"
#include "Isolated.h"
#include "Mesh.h"

// Limits that keep memory bounded whatever the file says (a mesh may be placed by many
// nodes); real models the tool is meant for are far below them.
constexpr size_t MaxAssimpPoints = 4'000'000;
constexpr size_t MaxAssimpCorners = 16'000'000;
constexpr size_t MaxAssimpNodes = 100'000;

// The largest file beside a model (a glTF's buffer) that is read for it.
constexpr uint64_t MaxReferencedBytes = uint64_t{256} << 20;

// The model in `bytes`, of the format Assimp finds by their content and by `extension` (the
// file name's, without the dot) or by `path`'s: read as standard input's, which has no files
// beside it, or as the file `path` names, whose folder is the one place files it names (a
// glTF's buffers, an OBJ's materials) are read from, and only regular files inside it (after
// its `..` and links are resolved). A name refused fails the read with it: "the model refers
// to "../x", outside its folder; not read". With `object` empty the whole scene, else only
// the nodes and meshes of that name, each node with everything below it. The mesh's objects
// are the scene's named nodes and meshes that hold geometry, in the scene's order (meshes one
// below the node that places them). False, with Assimp's own message or ours, for a model
// that cannot be read.
bool ReadAssimpModel(std::span<const uint8_t> bytes, const std::string& extension,
                     const std::string& object, Mesh& model, std::string& error);
bool ReadAssimpModelFile(std::span<const uint8_t> bytes, const std::string& path,
                         const std::string& object, Mesh& model, std::string& error);
// The same with the file's bytes read from `path`.
bool ReadAssimpFile(const std::string& path, const std::string& object, Mesh& model,
                    std::string& error);

// The importers' parser for every format Assimp reads: the bytes, as the file options.Path
// names when it is given (see ReadAssimpModelFile), of the format their content and the
// path's extension say; only the
// object options.Object names when it is set. Assimp reads in a process of its own, under the
// limits of IsolationLimits (2 GiB, 30 s of work, 60 s in all), so that a hostile file can
// neither hang nor crash the tool: one that would is refused, with the limit it hit.
bool ParseWithAssimp(std::string_view bytes, const ImportOptions& options, Mesh& mesh,
                     ImportError& error);
// The same within other limits (a fuzzer's, below its own).
bool ParseWithAssimpWithin(std::string_view bytes, const ImportOptions& options,
                           const IsolationLimits& limits, Mesh& mesh, ImportError& error);

// Whether Assimp has a reader for files of this extension (without the dot, any case).
bool AssimpReadsExtension(const std::string& extension);

// "3d 3ds 3mf ac ..." : every extension Assimp reads, sorted.
std::string AssimpExtensions();
