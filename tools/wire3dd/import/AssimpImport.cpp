// Reading a model through Assimp and flattening its scene graph.
#include "AssimpImport.h"

#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "FolderFile.h"
#include "Isolated.h"
#include "TextLines.h"

namespace {

// Row-major 3 x 4: a point maps to M * (x, y, z, 1).
using Affine = std::array<double, 12>;

// The fourth number of each row is the move along that axis, zero here, so the root's own matrix
// comes out of Times unchanged.
constexpr Affine Identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

// Gives a * m: a point goes through the node's own matrix m first, then through a, the product of
// the nodes above. The last row is taken as 0 0 0 1 in both, so m's fourth row is not read and a's
// own move joins only the fourth column. With a moving by 5 along x and m by 2, r[3] starts at 5,
// gains 1 * 2 and ends at 7.
Affine Times(const Affine& a, const aiMatrix4x4& m) {
  const double b[12] = {m.a1, m.a2, m.a3, m.a4, m.b1, m.b2, m.b3, m.b4, m.c1, m.c2, m.c3, m.c4};
  Affine r{};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      double sum = col == 3 ? a[row * 4 + 3] : 0;
      for (int k = 0; k < 3; ++k) sum += a[row * 4 + k] * b[k * 4 + col];
      r[row * 4 + col] = sum;
    }
  }
  return r;
}

Vec3 Apply(const Affine& m, const aiVector3D& p) {
  Vec3 r;
  for (int row = 0; row < 3; ++row) {
    r[row] = m[row * 4] * p.x + m[row * 4 + 1] * p.y + m[row * 4 + 2] * p.z + m[row * 4 + 3];
  }
  return r;
}

std::string Lower(std::string text) {
  // tolower is defined only for EOF and the values of unsigned char, so a byte above 127 has to be
  // cast before the call.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Objects are matched by this shortened form too, so a long name copied from the listing, dots
// included, still finds its object.
std::string NameOf(const aiString& name) {
  // Cut short, so that a hostile name cannot make the listing or a message huge.
  constexpr size_t Shown = 200;
  const std::string text(name.C_Str(), std::min<size_t>(name.length, Shown));
  return name.length > Shown ? text + "..." : text;
}

// Walks the node graph once and does two jobs on the way: it lists nodes and named meshes with
// their counts, and it copies the geometry of the picked ones into the model through Add. It keeps
// references to everything it is given, so the scene, the name, the model and the error text must
// outlive it. After a failed Run the model still holds what was added until then.
class SceneFlattener {
 public:
  SceneFlattener(const aiScene& scene, const std::string& object, Mesh& model, std::string& error)
      : scene_(scene), object_(object), model_(model), error_(error) {}

  bool Run() {
    if (scene_.mRootNode == nullptr) return Fail("the model has no scene to read");
    // Depth first, without recursion, so that a deep scene graph cannot exhaust the stack.
    struct Visit {
      const aiNode* Node;
      Affine Transform;
      int Depth;
      bool Picked;
    };
    // An empty name picks the root, and since Picked is handed down to the children, the whole
    // scene follows.
    std::vector<Visit> stack = {{scene_.mRootNode, Identity, 0, object_.empty()}};
    size_t nodes = 0;
    while (!stack.empty()) {
      const Visit visit = stack.back();
      stack.pop_back();
      if (++nodes > MaxAssimpNodes) {
        return Fail("the scene has more than " + std::to_string(MaxAssimpNodes) + " nodes");
      }
      const aiNode& node = *visit.Node;
      const Affine transform = Times(visit.Transform, node.mTransformation);
      const bool picked = visit.Picked || NameOf(node.mName) == object_;
      // The entry is remembered by index, as later push_backs may move the entries in memory.
      // Unnamed nodes get an entry too, so that every index in parents_ has one; they are dropped
      // after the walk.
      const size_t listed = model_.Objects.size();
      model_.Objects.push_back({NameOf(node.mName), visit.Depth});
      for (unsigned i = 0; i < node.mNumMeshes; ++i) {
        if (node.mMeshes == nullptr || scene_.mMeshes == nullptr ||
            node.mMeshes[i] >= scene_.mNumMeshes || scene_.mMeshes[node.mMeshes[i]] == nullptr) {
          return Fail("a node names a mesh that the model does not have");
        }
        const aiMesh& mesh = *scene_.mMeshes[node.mMeshes[i]];
        NamedObject counts = Count(mesh);
        counts.Name = NameOf(mesh.mName);
        counts.Depth = visit.Depth + 1;
        AddCounts(listed, counts);
        if (!counts.Name.empty()) model_.Objects.push_back(counts);
        // A mesh is taken when its node or one above is picked, or when it bears the name itself.
        // It is added once for each placement, each time with that node's transform.
        if ((picked || counts.Name == object_) && !Add(mesh, transform)) return false;
      }
      // Children in their order, so pushed last to first.
      for (unsigned i = node.mChildren == nullptr ? 0 : node.mNumChildren; i-- > 0;) {
        if (node.mChildren[i] == nullptr) continue;
        stack.push_back({node.mChildren[i], transform, visit.Depth + 1, picked});
      }
      parents_.push_back({listed, visit.Depth});
    }
    // Nodes without geometry below them are not worth listing.
    std::vector<NamedObject> listed;
    // The counts are complete only now, because nodes visited later still add to those above them.
    // Dropping entries during the walk would also shift the indices kept in parents_.
    for (const NamedObject& entry : model_.Objects) {
      if (!entry.Name.empty() && (entry.Points > 0)) listed.push_back(entry);
    }
    model_.Objects = std::move(listed);
    // Only Add sets found_, so a name borne by nothing but nodes without meshes gets here as well;
    // such nodes have no points and have just left the listing, so the name is refused.
    if (!object_.empty() && !found_) {
      std::set<std::string> names;
      for (const NamedObject& entry : model_.Objects) names.insert(entry.Name);
      if (names.count(object_) == 0) {
        return Fail("the model has no object named \"" + object_ + "\" (see --list)");
      }
    }
    return true;
  }

 private:
  const aiScene& scene_;
  const std::string& object_;
  Mesh& model_;
  std::string& error_;
  bool found_ = false;
  // For each listed node, where it is in the listing and its depth, in the order visited.
  std::vector<std::pair<size_t, int>> parents_;

  bool Fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  // Faces of three or more corners count as faces and those of two as lines; a face of one corner
  // counts as neither, though its vertex is among the points.
  static NamedObject Count(const aiMesh& mesh) {
    NamedObject counts;
    counts.Points = mesh.mNumVertices;
    for (unsigned f = 0; mesh.mFaces != nullptr && f < mesh.mNumFaces; ++f) {
      const unsigned n = mesh.mFaces[f].mNumIndices;
      counts.Faces += n >= 3;
      counts.Lines += n == 2;
    }
    return counts;
  }

  // A mesh's counts go to the node that places it and to every node above it. The visited
  // nodes that are still open are those of smaller depth, latest first.
  void AddCounts(size_t node, const NamedObject& counts) {
    const auto add = [&counts](NamedObject& entry) {
      entry.Points += counts.Points;
      entry.Faces += counts.Faces;
      entry.Lines += counts.Lines;
    };
    add(model_.Objects[node]);
    int depth = model_.Objects[node].Depth;
    // The walk is depth first, so the latest visited node of smaller depth is the parent, and the
    // search goes on from its depth up to the root. With visited depths 0, 1, 2, 2 and a mesh
    // placed at a new node of depth 2, both 2s are passed over, then 1 and 0 get the counts.
    for (auto at = parents_.rbegin(); at != parents_.rend() && depth > 0; ++at) {
      if (at->second < depth) {
        add(model_.Objects[at->first]);
        depth = at->second;
      }
    }
  }

  bool Add(const aiMesh& mesh, const Affine& transform) {
    found_ = true;
    Mesh& out = model_;
    if (mesh.mNumVertices > 0 && mesh.mVertices == nullptr) {
      return Fail("a mesh of the model has no vertex positions");
    }
    // Checked before the copy, so the points never grow past the limit, which also keeps every
    // index within 32 bits.
    if (out.Points.size() + mesh.mNumVertices > MaxAssimpPoints) {
      return Fail("the model has more than " + std::to_string(MaxAssimpPoints) +
                  " vertices, with every placement of its meshes counted");
    }
    // Corner indices count from the mesh's own first vertex, so they are moved up by the points
    // already there: with 8 points in the model, corner 2 of this mesh becomes point 10. A second
    // placement of the same mesh gets points of its own.
    const auto base = static_cast<uint32_t>(out.Points.size());
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      const Vec3 p = Apply(transform, mesh.mVertices[v]);
      if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
        return Fail("a vertex of the model has a coordinate that is not a finite number");
      }
      out.Points.push_back(p);
    }
    if (mesh.mNumFaces > 0 && mesh.mFaces == nullptr)
      return Fail("a mesh of the model has no faces");
    std::vector<uint32_t> corners;
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace& face = mesh.mFaces[f];
      if (face.mNumIndices > 0 && face.mIndices == nullptr) {
        return Fail("a face of the model has no corners");
      }
      if (out.Corners.size() + face.mNumIndices > MaxAssimpCorners) {
        return Fail("the model has more than " + std::to_string(MaxAssimpCorners) +
                    " face corners, with every placement of its meshes counted");
      }
      corners.clear();
      for (unsigned c = 0; c < face.mNumIndices; ++c) {
        if (face.mIndices[c] >= mesh.mNumVertices) {
          return Fail("a face of the model uses a vertex that its mesh does not have");
        }
        corners.push_back(base + face.mIndices[c]);
      }
      if (corners.size() == 1) {
        // No edge can come of a single corner; the point itself is already among the points, and
        // the flag tells the caller that there were such faces.
        out.HasLoosePoints = true;
      } else if (corners.size() == 2) {
        out.AddLine(corners[0], corners[1]);
      } else if (corners.size() >= 3) {
        out.AddFace(corners);
      }
    }
    return true;
  }
};

// Bytes held in memory, as Assimp reads a file.
class BytesStream : public Assimp::IOStream {
 public:
  explicit BytesStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  size_t Read(void* into, size_t size, size_t count) override {
    if (size == 0) return 0;
    const size_t whole = std::min(count, (bytes_.size() - at_) / size);
    if (whole > 0) std::memcpy(into, bytes_.data() + at_, whole * size);
    at_ += whole * size;
    return whole;
  }
  size_t Write(const void*, size_t, size_t) override { return 0; }
  aiReturn Seek(size_t offset, aiOrigin origin) override {
    const size_t from = origin == aiOrigin_SET ? 0 : origin == aiOrigin_CUR ? at_ : bytes_.size();
    if (origin == aiOrigin_END ? offset > bytes_.size() : offset > bytes_.size() - from) {
      return aiReturn_FAILURE;
    }
    at_ = origin == aiOrigin_END ? bytes_.size() - offset : from + offset;
    return aiReturn_SUCCESS;
  }
  size_t Tell() const override { return at_; }
  size_t FileSize() const override { return bytes_.size(); }
  void Flush() override {}

 private:
  std::vector<uint8_t> bytes_;
  size_t at_ = 0;
};

// Everything the reader may open: the model itself, from the bytes the tool has read, and the
// files it names (a glTF's buffers, an OBJ's materials) when they are regular files inside the
// model's own folder. A model with no folder (standard input) opens nothing else. The first
// name refused is kept, so that the import fails with it, whatever Assimp made of the refusal.
class ModelFolderSystem : public Assimp::IOSystem {
 public:
  // `modelName` is the name Assimp is given; with `hasFolder`, the model file's own name.
  ModelFolderSystem(std::span<const uint8_t> model, std::string modelName, bool hasFolder)
      : model_(model.begin(), model.end()),
        modelName_(std::move(modelName)),
        hasFolder_(hasFolder) {
    const size_t slash = modelName_.find_last_of('/');
    folder_ = slash == std::string::npos ? "." : slash == 0 ? "/" : modelName_.substr(0, slash);
    prefix_ = slash == std::string::npos ? "" : modelName_.substr(0, slash + 1);
  }

  const std::string& Refusal() const { return refusal_; }

  bool Exists(const char* file) const override {
    // Assimp asks of names it only guesses at, so what it refuses here is not told.
    return file == modelName_ || Fetch(file, false) != nullptr;
  }
  char getOsSeparator() const override { return '/'; }

  Assimp::IOStream* Open(const char* file, const char* mode) override {
    if (mode == nullptr || std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr ||
        std::strchr(mode, '+') != nullptr) {
      return nullptr;
    }
    if (file == modelName_) return new BytesStream(model_);
    std::vector<uint8_t>* bytes = Fetch(file, true);
    if (bytes == nullptr) return nullptr;
    return new BytesStream(*bytes);
  }
  void Close(Assimp::IOStream* stream) override { delete stream; }

 private:
  std::vector<uint8_t> model_;
  std::string modelName_;
  bool hasFolder_;
  std::string folder_, prefix_;
  // What Exists and Open have read, by the name asked for.
  mutable std::map<std::string, std::vector<uint8_t>> read_;
  mutable std::string refusal_;

  // The bytes of a file beside the model, or null; with `tell`, a refusal is kept.
  std::vector<uint8_t>* Fetch(const std::string& file, bool tell) const {
    const auto known = read_.find(file);
    if (known != read_.end()) return &known->second;
    // Assimp asks for a file beside the model by the model's folder and the name the model
    // gives; the name the model gives is what a refusal shows.
    const std::string named =
        !prefix_.empty() && file.rfind(prefix_, 0) == 0 ? file.substr(prefix_.size()) : file;
    const std::string shown = "the model refers to " + Quoted(Shortened(Printable(named), 80));
    const auto refuse = [this, tell, &shown](const char* why) {
      if (tell && refusal_.empty()) refusal_ = shown + why;
      return nullptr;
    };
    if (!hasFolder_) {
      return refuse(
          ", but a model read from standard input has no folder to read it from; "
          "not read");
    }
    // A URI that names a file names it by a path of its own, which is not the folder's.
    if (named.size() >= 5 && Lower(named.substr(0, 5)) == "file:") {
      return refuse(", outside its folder; not read");
    }
    std::vector<uint8_t> bytes;
    int error = 0;
    switch (ReadFileInFolder(folder_, named, MaxReferencedBytes, bytes, error)) {
      case FolderFileResult::Read:
        return &(read_[file] = std::move(bytes));
      case FolderFileResult::Outside:
        return refuse(", outside its folder; not read");
      case FolderFileResult::NotRegular:
        return refuse(", which is not a regular file; not read");
      case FolderFileResult::Unsupported:
        return refuse(", which this system cannot open within the model's folder; not read");
      case FolderFileResult::Failed:
        // Inside the folder: missing or unreadable, which Assimp tells as it does.
        return nullptr;
    }
    return nullptr;
  }

  static std::string Printable(std::string text) {
    for (char& c : text) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return text;
  }
};

// Has to run before the read, as the importer looks at its properties while it reads.
void Configure(Assimp::Importer& importer) {
  // Pivots kept apart become helper nodes of their own in FBX scenes; folded in, the nodes
  // are the objects their author named.
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
}

// No post-processing: the faces stay the polygons their author made. Assimp's own check of
// the scene is left out too, as it refuses point clouds and empty meshes with messages that
// say less than ours; every count and index read here is checked as it is read.
constexpr unsigned ReadFlags = 0;

bool Flatten(const aiScene* scene, const Assimp::Importer& importer, const std::string& object,
             const std::string& refusal, Mesh& model, std::string& error) {
  model = {};
  // A file refused is the reason, whatever Assimp made of it: a model is read whole or not.
  if (!refusal.empty()) {
    error = refusal;
    return false;
  }
  if (scene == nullptr) {
    error = importer.GetErrorString();
    error = error.empty() ? "Assimp cannot read it" : "Assimp cannot read it: " + error;
    // Assimp's messages name the importer and end without a full stop; keep them one line.
    std::replace(error.begin(), error.end(), '\n', ' ');
    if (error.size() > 300) error = error.substr(0, 300) + "...";
    while (!error.empty() && (error.back() == ' ' || error.back() == '.')) error.pop_back();
    return false;
  }
  if (!SceneFlattener(*scene, object, model, error).Run()) return false;
  // The up a scene names (an FBX file's UpAxis and UpAxisSign).
  int32_t axis = -1, sign = 1;
  if (scene->mMetaData != nullptr && scene->mMetaData->Get("UpAxis", axis) && axis >= 0 &&
      axis <= 2) {
    if (!scene->mMetaData->Get("UpAxisSign", sign)) sign = 1;
    model.UpAxis = axis;
    model.UpSign = sign < 0 ? -1 : 1;
  }
  return true;
}

bool ReadThroughFolder(std::span<const uint8_t> bytes, const std::string& modelName, bool hasFolder,
                       const std::string& object, Mesh& model, std::string& error) {
  Assimp::Importer importer;
  Configure(importer);
  // The importer owns the system it is given and deletes it with itself.
  auto* files = new ModelFolderSystem(bytes, modelName, hasFolder);
  importer.SetIOHandler(files);
  const aiScene* scene = importer.ReadFile(modelName, ReadFlags);
  return Flatten(scene, importer, object, files->Refusal(), model, error);
}

}  // namespace

bool ReadAssimpModel(std::span<const uint8_t> bytes, const std::string& extension,
                     const std::string& object, Mesh& model, std::string& error) {
  // Its name only tells Assimp the format the extension hints.
  const std::string name =
      extension.empty() ? "standard input" : "standard input." + Lower(extension);
  return ReadThroughFolder(bytes, name, false, object, model, error);
}

bool ReadAssimpModelFile(std::span<const uint8_t> bytes, const std::string& path,
                         const std::string& object, Mesh& model, std::string& error) {
  // A name without a folder is in the current one, as Assimp composes names beside it.
  const std::string name = path.find('/') == std::string::npos ? "./" + path : path;
  return ReadThroughFolder(bytes, name, true, object, model, error);
}

bool ReadAssimpFile(const std::string& path, const std::string& object, Mesh& model,
                    std::string& error) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    error = "cannot be read";
    return false;
  }
  return ReadAssimpModelFile(bytes, path, object, model, error);
}

namespace {

bool ParseInThisProcess(std::string_view bytes, const ImportOptions& options,
                        const IsolationLimits& limits, Mesh& mesh, ImportError& error) {
  error.Line = 0;
  const size_t slash = options.Path.find_last_of('/');
  const size_t dot = options.Path.find_last_of('.');
  const std::string extension =
      dot == std::string::npos || (slash != std::string::npos && dot < slash)
          ? ""
          : options.Path.substr(dot + 1);
  const std::span<const uint8_t> model(reinterpret_cast<const uint8_t*>(bytes.data()),
                                       bytes.size());
  const bool read =
      options.Path.empty()
          ? ReadAssimpModel(model, extension, options.Object, mesh, error.Message)
          : ReadAssimpModelFile(model, options.Path, options.Object, mesh, error.Message);
  // Assimp reports the memory it could not have as the exception's name.
  if (!read && error.Message.find("bad_alloc") != std::string::npos) {
    error.Message = "Assimp needed more than the " + std::to_string(limits.MemoryBytes >> 20) +
                    " MiB of memory it may use to read it";
  }
  return read;
}

// The mesh, or the reason there is none, as bytes, to come back from the process that read it.
class MeshWriter {
 public:
  std::vector<uint8_t> Bytes;
  // Eight bytes, lowest first, whatever the machine's own byte order: 258 is written as 2, 1 and
  // six zeros. MeshReader::Whole puts them together the same way.
  void Whole(uint64_t value) {
    for (int i = 0; i < 8; ++i) Bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  // The bit pattern is sent rather than a decimal text, so a coordinate comes back exactly as it
  // was.
  void Number(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Whole(bits);
  }
  // The length goes first, so a text may hold any byte, line breaks and zeros included.
  void Text(const std::string& text) {
    Whole(text.size());
    Bytes.insert(Bytes.end(), text.begin(), text.end());
  }
};

// Reads what MeshWriter wrote, in the same order. Errors are remembered rather than returned: once
// a read runs past the end, Ok stays false whatever follows, so a caller may read everything and
// ask once at the end. It refers to the bytes without copying them, so they must outlive it.
class MeshReader {
 public:
  explicit MeshReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool Ok() const { return ok_; }
  uint64_t Whole() {
    // at_ never passes the size, so this subtraction cannot wrap around.
    if (bytes_.size() - at_ < 8) {
      ok_ = false;
      return 0;
    }
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= uint64_t{bytes_[at_ + i]} << (8 * i);
    at_ += 8;
    return value;
  }
  double Number() {
    const uint64_t bits = Whole();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  std::string Text() {
    const uint64_t size = Whole();
    // Compared with the bytes left instead of added to at_, as a huge size could overflow the sum.
    if (size > bytes_.size() - at_) {
      ok_ = false;
      return {};
    }
    std::string text(bytes_.begin() + static_cast<long>(at_),
                     bytes_.begin() + static_cast<long>(at_ + size));
    at_ += size;
    return text;
  }
  // A count of items of at least `each` bytes, no more than the bytes left can hold.
  uint64_t Count(uint64_t each) {
    const uint64_t count = Whole();
    // Dividing avoids the overflow that count * each could have. With 48 bytes left and items of
    // 24, a count of 2 passes and 3 fails. After any failure the count is 0, so callers neither
    // allocate nor loop for a list that is not there.
    if (count > (bytes_.size() - at_) / each) ok_ = false;
    return ok_ ? count : 0;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

std::vector<uint8_t> MeshBytes(bool read, const Mesh& mesh, const ImportError& error) {
  MeshWriter out;
  out.Whole(read ? 1 : 0);
  out.Text(error.Message);
  out.Whole(mesh.Points.size());
  for (const Vec3& p : mesh.Points) {
    for (double c : p) out.Number(c);
  }
  out.Whole(mesh.Corners.size());
  for (uint32_t c : mesh.Corners) out.Whole(c);
  out.Whole(mesh.FaceEnds.size());
  for (uint32_t e : mesh.FaceEnds) out.Whole(e);
  out.Whole(mesh.Lines.size());
  for (const MeshLine& line : mesh.Lines) {
    out.Whole(line.From);
    out.Whole(line.To);
    out.Whole(line.After);
  }
  out.Whole(mesh.Objects.size());
  for (const NamedObject& object : mesh.Objects) {
    out.Text(object.Name);
    out.Whole(static_cast<uint64_t>(object.Depth));
    out.Whole(object.Points);
    out.Whole(object.Faces);
    out.Whole(object.Lines);
  }
  out.Whole(mesh.HasLoosePoints ? 1 : 0);
  out.Whole(static_cast<uint64_t>(mesh.UpAxis + 1));
  out.Whole(mesh.UpSign < 0 ? 0 : 1);
  return std::move(out.Bytes);
}

bool MeshFromBytes(const std::vector<uint8_t>& bytes, bool& read, Mesh& mesh, ImportError& error) {
  MeshReader in(bytes);
  read = in.Whole() == 1;
  error.Message = in.Text();
  mesh.Points.resize(in.Count(24));
  for (Vec3& p : mesh.Points) {
    for (double& c : p) c = in.Number();
  }
  const auto indices = [&in](std::vector<uint32_t>& list) {
    list.resize(in.Count(8));
    for (uint32_t& i : list) i = static_cast<uint32_t>(in.Whole());
  };
  indices(mesh.Corners);
  indices(mesh.FaceEnds);
  mesh.Lines.resize(in.Count(24));
  for (MeshLine& line : mesh.Lines) {
    line.From = static_cast<uint32_t>(in.Whole());
    line.To = static_cast<uint32_t>(in.Whole());
    line.After = static_cast<uint32_t>(in.Whole());
  }
  mesh.Objects.resize(in.Count(40));
  for (NamedObject& object : mesh.Objects) {
    object.Name = in.Text();
    object.Depth = static_cast<int>(in.Whole());
    object.Points = in.Whole();
    object.Faces = in.Whole();
    object.Lines = in.Whole();
  }
  mesh.HasLoosePoints = in.Whole() == 1;
  const uint64_t up = in.Whole();
  mesh.UpAxis = up >= 1 && up <= 3 ? static_cast<int>(up) - 1 : -1;
  mesh.UpSign = in.Whole() == 0 ? -1 : 1;
  return in.Ok();
}

}  // namespace

bool ParseWithAssimp(std::string_view bytes, const ImportOptions& options, Mesh& mesh,
                     ImportError& error) {
  return ParseWithAssimpWithin(bytes, options, IsolationLimits{}, mesh, error);
}

// Runs the reading in the other process, packs the outcome with MeshBytes, and unpacks it here
// with MeshFromBytes. A run cut short, bytes that are not whole and a model that was refused each
// give false with a message and an empty mesh.
bool ParseWithAssimpWithin(std::string_view bytes, const ImportOptions& options,
                           const IsolationLimits& limits, Mesh& mesh, ImportError& error) {
  error = {};
  mesh = {};
  std::vector<uint8_t> result;
  std::string why;
  const bool done = RunIsolated(
      [&] {
        // The work uses a mesh and an error of its own, since what the other process writes to its
        // memory does not show here; only the returned bytes come back.
        Mesh read;
        ImportError readError;
        const bool ok = ParseInThisProcess(bytes, options, limits, read, readError);
        return MeshBytes(ok, read, readError);
      },
      limits, result, why);
  if (!done) {
    error.Message = "Assimp could not read it within its limits: " + why;
    return false;
  }
  bool read = false;
  if (!MeshFromBytes(result, read, mesh, error)) {
    mesh = {};
    error.Message = "Assimp's reading of it did not come back whole";
    return false;
  }
  // A refused model may have left some points and faces from before the fault was met, so they are
  // cleared and only the message stays.
  if (!read) mesh = {};
  return read;
}

bool AssimpReadsExtension(const std::string& extension) {
  if (extension.empty()) return false;
  // Assimp expects the extension with its leading dot, as in ".stl".
  std::string dotted = ".";
  dotted += Lower(extension);
  return Assimp::Importer().IsExtensionSupported(dotted);
}

std::string AssimpExtensions() {
  aiString list;
  Assimp::Importer().GetExtensionList(list);
  // "*.3d;*.3ds;..." to "3d 3ds ..."
  std::set<std::string> names;
  std::stringstream in(list.C_Str());
  std::string item;
  while (std::getline(in, item, ';')) {
    // rfind from position 0 matches only at the start, so an item that does not begin with "*." is
    // passed over, and substr(2) takes those two characters off.
    if (item.rfind("*.", 0) == 0) names.insert(Lower(item.substr(2)));
  }
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}
