// Models in the formats people have, read through Assimp into the same object file as our own
// OBJ reader makes; named objects picked and listed; models that give nothing refused.
#include "AssimpImport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <set>
#include <sstream>

#include "Importer.h"
#include "TextLines.h"
#include "ToolTesting.h"

namespace {

// A model as triangles over shared points.
struct Triangles {
  // Each point is stored once; faces name their corners by position here, counted from 0.
  std::vector<Vec3> Points;
  std::vector<std::array<uint32_t, 3>> Faces;
};

// A cube of 12 triangles, and a tetrahedron with one face left out (a hole).
Triangles Cube() {
  Triangles t;
  // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary 101)
  // is (2, -2, 2).
  for (int i = 0; i < 8; ++i)
    t.Points.push_back({i & 1 ? 2.0 : -2.0, i & 2 ? 2.0 : -2.0, i & 4 ? 2.0 : -2.0});
  // Each row goes round the border of one side, counterclockwise seen from outside, so that any
  // two neighbours in it share a cube edge. A row in another order would make the split below cut
  // across the side wrongly.
  const uint32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  // Each side is cut along the diagonal from its first to its third corner. The 12 triangles have
  // 18 distinct edges, 6 of them such diagonals between two faces in one plane; the tests expect
  // 12 edges, so an import has to drop the diagonals.
  for (const auto& q : quads) {
    t.Faces.push_back({q[0], q[1], q[2]});
    t.Faces.push_back({q[0], q[2], q[3]});
  }
  return t;
}

// The three faces all meet at point 0, and the one through points 1, 2 and 3 is absent. Edges 1-2,
// 1-3 and 2-3 therefore belong to a single face each, and the 6 edges expected of this shape
// include them.
Triangles OpenTetrahedron() {
  return {{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}}, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}}};
}

// A stream writes whole numbers without a decimal part (-2 gives "-2") and keeps six significant
// digits by default, enough for the small whole coordinates used here.
std::string Number(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// OBJ counts vertices from 1, hence the + 1 on each index: the cube's first triangle {0, 2, 3}
// becomes "f 1 3 4".
std::string ObjText(const Triangles& t) {
  std::string text;
  for (const Vec3& p : t.Points)
    text += "v " + Number(p[0]) + " " + Number(p[1]) + " " + Number(p[2]) + "\n";
  for (const auto& f : t.Faces) {
    text += "f " + std::to_string(f[0] + 1) + " " + std::to_string(f[1] + 1) + " " +
            std::to_string(f[2] + 1) + "\n";
  }
  return text;
}

// STL has no shared points, so each face writes its corners out in full. The cube's 8 points
// become 36 vertex lines, and an import must join the equal ones to get back to 8 vertices. The
// normals are left at zero.
std::string StlText(const Triangles& t) {
  std::string text = "solid model\n";
  for (const auto& f : t.Faces) {
    text += " facet normal 0 0 0\n  outer loop\n";
    for (const uint32_t c : f) {
      const Vec3& p = t.Points[c];
      text += "   vertex " + Number(p[0]) + " " + Number(p[1]) + " " + Number(p[2]) + "\n";
    }
    text += "  endloop\n endfacet\n";
  }
  return text + "endsolid model\n";
}

// Copies the float's four bytes in the machine's own order. Binary STL and glTF store the low byte
// first, so the result fits them on a little-endian machine.
void AppendFloat(std::string& bytes, float value) {
  char raw[4];
  std::memcpy(raw, &value, 4);
  bytes.append(raw, 4);
}

// Writes the low byte first whatever the machine's own order: 12 becomes 0C 00 00 00.
void AppendUint32(std::string& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
}

std::string StlBinary(const Triangles& t) {
  // The header is 80 bytes that a reader skips. Spaces keep it from starting with "solid", the
  // word that opens the text form.
  std::string bytes(80, ' ');
  AppendUint32(bytes, static_cast<uint32_t>(t.Faces.size()));
  // A face takes exactly 50 bytes: 12 for the zero normal, 36 for three corners and 2 for the
  // attribute count. The cube comes to 80 + 4 + 12 * 50 = 684 bytes, and a record of another
  // length would shift all those after it.
  for (const auto& f : t.Faces) {
    for (int i = 0; i < 3; ++i) AppendFloat(bytes, 0);
    for (const uint32_t c : f) {
      for (const double v : t.Points[c]) AppendFloat(bytes, static_cast<float>(v));
    }
    bytes += std::string(2, '\0');
  }
  return bytes;
}

// The points one to a line, then the faces as "3 a b c": the body of PLY's text form and OFF.
std::string PointsThenFaces(const Triangles& t) {
  std::string text;
  for (const Vec3& p : t.Points)
    text += Number(p[0]) + " " + Number(p[1]) + " " + Number(p[2]) + "\n";
  // PLY and OFF count points from 0, so the indices go out unchanged, unlike in ObjText. The
  // leading 3 is the number of corners that follow.
  for (const auto& f : t.Faces) {
    text += "3 " + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) +
            "\n";
  }
  return text;
}

// The counts in the header tell the reader where the points end and the faces begin, so they are
// taken from the same lists that the body is written from.
std::string PlyText(const Triangles& t) {
  return "ply\nformat ascii 1.0\nelement vertex " + std::to_string(t.Points.size()) +
         "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
         std::to_string(t.Faces.size()) + "\nproperty list uchar int vertex_indices\nend_header\n" +
         PointsThenFaces(t);
}

std::string OffText(const Triangles& t) {
  return "OFF\n" + std::to_string(t.Points.size()) + " " + std::to_string(t.Faces.size()) + " 0\n" +
         PointsThenFaces(t);
}

// Every three bytes make 24 bits, written as four digits of 6 bits each. A last group of one or
// two bytes is filled up with "=": the single byte 01 gives "AQ==".
std::string Base64(const std::string& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // The cast to uint8_t matters where char is signed: a byte of 80 or more in hexadecimal would
    // otherwise widen to a negative number and spoil the other bits of n.
    uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
    text += digits[n >> 18 & 63];
    text += digits[n >> 12 & 63];
    text += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
    text += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return text;
}

// The points as floats, then the corners as 32-bit indices: a glTF buffer.
std::string GltfBuffer(const Triangles& t) {
  // The layout must stay byte for byte that of the buffer built in Gltf, which describes its own
  // offsets and lengths even when the data is in a separate file. For the open tetrahedron it is
  // 48 bytes of points and 36 of indices.
  std::string buffer;
  for (const Vec3& p : t.Points) {
    for (const double c : p) AppendFloat(buffer, static_cast<float>(c));
  }
  for (const auto& f : t.Faces) {
    for (const uint32_t c : f) AppendUint32(buffer, c);
  }
  return buffer;
}

// glTF 2.0 with its buffer inside, or in the file `uri` names: one mesh, placed by each of the
// given nodes with their names and translations.
std::string Gltf(const Triangles& t,
                 const std::vector<std::pair<std::string, Vec3>>& nodes = {{"model", {0, 0, 0}}},
                 const std::string& uri = "") {
  // Built even when a uri is given, because the lengths written below are taken from it.
  std::string buffer;
  // The bounds start from the first point, so the shape needs at least one. glTF requires the min
  // and max of the positions to be stated.
  Vec3 low = t.Points[0], high = low;
  for (const Vec3& p : t.Points) {
    for (int i = 0; i < 3; ++i) {
      AppendFloat(buffer, static_cast<float>(p[i]));
      low[i] = std::min(low[i], p[i]);
      high[i] = std::max(high[i], p[i]);
    }
  }
  // The length of the points is also the offset at which the indices start: 96 for the cube, whose
  // whole buffer is 240 bytes.
  const size_t positions = buffer.size();
  for (const auto& f : t.Faces) {
    for (const uint32_t c : f) AppendUint32(buffer, c);
  }
  std::string nodeList, nodeNumbers;
  // Every node refers to mesh 0, so two nodes place one shape twice, and nodeNumbers makes each of
  // them a root of the scene. Names go into the JSON as they are, so they must hold no quotes or
  // backslashes.
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Vec3& at = nodes[i].second;
    nodeList += std::string(i ? "," : "") + "{\"name\":\"" + nodes[i].first +
                "\",\"mesh\":0,\"translation\":[" + Number(at[0]) + "," + Number(at[1]) + "," +
                Number(at[2]) + "]}";
    nodeNumbers += std::string(i ? "," : "") + std::to_string(i);
  }
  return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[)" + nodeNumbers +
         R"(]}],"nodes":[)" + nodeList +
         R"(],"meshes":[{"name":"shape","primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)"
         R"("accessors":[{"bufferView":0,"componentType":5126,"count":)" +
         std::to_string(t.Points.size()) + R"(,"type":"VEC3","min":[)" + Number(low[0]) + "," +
         Number(low[1]) + "," + Number(low[2]) + R"(],"max":[)" + Number(high[0]) + "," +
         Number(high[1]) + "," + Number(high[2]) +
         R"(]},{"bufferView":1,"componentType":5125,"count":)" +
         std::to_string(3 * t.Faces.size()) +
         R"(,"type":"SCALAR"}],"bufferViews":[)"
         R"({"buffer":0,"byteOffset":0,"byteLength":)" +
         std::to_string(positions) + R"(},{"buffer":0,"byteOffset":)" + std::to_string(positions) +
         R"(,"byteLength":)" + std::to_string(buffer.size() - positions) +
         R"(}],"buffers":[{"byteLength":)" + std::to_string(buffer.size()) + R"(,"uri":")" +
         (uri.empty() ? "data:application/octet-stream;base64," + Base64(buffer) : uri) + R"("}]})";
}

// The model file written and imported as the tool does: by its name's importer.
bool ImportFile(const TempFolder& folder, const std::string& name, const std::string& bytes,
                ModelText& model, ImportError& error, ImportOptions options = {}) {
  const std::string path = folder / name;
  WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  // The options are this function's own copy, so setting the path leaves the caller's unchanged.
  options.Path = path;
  return ImportModel(ImporterFor(path), bytes, options, model, error);
}

using Corner = std::array<long double, 3>;
// An array of numbers can be both ordered and compared, which the sorting and the sets below need.
Corner CornerOf(const Point3D& p) {
  return {p.X.ToLongDouble(), p.Y.ToLongDouble(), p.Z.ToLongDouble()};
}

// Formats may give the points in different orders, so both sides are sorted before they are
// compared. Repeated points stay in the list, so a corner that was not joined shows as a
// difference.
std::vector<Corner> SortedVertices(const ModelText& model) {
  std::vector<Corner> corners;
  for (const Point3D& p : model.Vertices) corners.push_back(CornerOf(p));
  std::sort(corners.begin(), corners.end());
  return corners;
}

// Describes each edge by the coordinates of its ends instead of their numbers, which depend on the
// order of the vertices. The smaller end comes first, so an edge written either way round is the
// same entry.
std::set<std::pair<Corner, Corner>> EdgeShapes(const ModelText& model) {
  std::set<std::pair<Corner, Corner>> shapes;
  for (const auto& edge : model.Edges) {
    // Vertex numbers in the model count from 1, and at() throws on one that is out of range.
    // std::minmax returns references to the two temporary corners, so the pair has to be copied
    // into the set within this same statement.
    shapes.insert(
        std::minmax(CornerOf(model.Vertices.at(static_cast<size_t>(edge[0].Trunc() - 1))),
                    CornerOf(model.Vertices.at(static_cast<size_t>(edge[1].Trunc() - 1)))));
  }
  return shapes;
}

TEST(AssimpImportTest, EveryFormatGivesTheSameObjectFile) {
  TempFolder folder;
  struct Shape {
    const char* name;
    Triangles triangles;
    size_t vertices, edges;
  } shapes[] = {{"cube", Cube(), 8, 12}, {"open tetrahedron", OpenTetrahedron(), 4, 6}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    ModelText reference;
    ImportError error;
    ImportOptions options;
    // The same fit and size are used for the reference and for each format, so the results
    // compared are the finished coordinates.
    options.Fit = true;
    options.Size = 300;
    ASSERT_TRUE(
        ImportFile(folder, "model.obj", ObjText(shape.triangles), reference, error, options))
        << error.Message;
    EXPECT_EQ(reference.Vertices.size(), shape.vertices);
    EXPECT_EQ(reference.Edges.size(), shape.edges);
    struct Format {
      const char* file;
      std::string bytes;
    } formats[] = {
        {"model.stl", StlText(shape.triangles)}, {"binary.stl", StlBinary(shape.triangles)},
        {"model.ply", PlyText(shape.triangles)}, {"model.off", OffText(shape.triangles)},
        {"model.gltf", Gltf(shape.triangles)},   {"assimp.obj", ObjText(shape.triangles)}};
    for (const Format& format : formats) {
      SCOPED_TRACE(format.file);
      ModelText model;
      ImportOptions asked = options;
      // The name "assimp.obj" forces Assimp for a file whose extension belongs to our own OBJ
      // reader, so both readers are compared on the same text. ImportFile always goes by the name,
      // so its steps are repeated here.
      const Importer& importer =
          std::string(format.file) == "assimp.obj" ? AssimpImporter() : ImporterFor(format.file);
      const std::string path = folder / format.file;
      WriteBytes(path, std::vector<uint8_t>(format.bytes.begin(), format.bytes.end()));
      asked.Path = path;
      // An STL is read with +Z up unless told; here every format keeps its coordinates.
      asked.Up = ModelUp{};
      ASSERT_TRUE(ImportModel(importer, format.bytes, asked, model, error)) << error.Message;
      // The comparison is exact. The shapes have small whole coordinates, which a 32-bit float
      // holds without loss, so the binary formats start from the same values as the text ones.
      EXPECT_EQ(SortedVertices(model), SortedVertices(reference));
      EXPECT_EQ(EdgeShapes(model), EdgeShapes(reference));
    }
  }
}

TEST(AssimpImportTest, NodesArePlacedByTheirTransformsAndPickedByName) {
  TempFolder folder;
  // One mesh is placed twice, so the counts for the whole model are double those of a cube: 16
  // vertices and 24 edges.
  const std::string twoCubes = Gltf(Cube(), {{"left", {-10, 0, 0}}, {"right", {10, 0, 5}}});
  ModelText model;
  ImportError error;
  ASSERT_TRUE(ImportFile(folder, "two.gltf", twoCubes, model, error)) << error.Message;
  EXPECT_EQ(model.Vertices.size(), 16u);
  EXPECT_EQ(model.Edges.size(), 24u);
  struct Case {
    const char* object;
    long double x, z;
  } cases[] = {{"left", -10, 0}, {"right", 10, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    ImportOptions options;
    options.Object = c.object;
    ASSERT_TRUE(ImportFile(folder, "two.gltf", twoCubes, model, error, options)) << error.Message;
    // The model still held an earlier import, so 8 also shows that an import replaces its contents
    // instead of adding to them.
    ASSERT_EQ(model.Vertices.size(), 8u);
    EXPECT_EQ(model.Edges.size(), 12u);
    // A corner lies 2 from the centre of its own cube on each axis: x is -12 or -8 on the left, 8
    // or 12 on the right. Neither node moves along y, so y is not checked.
    for (const Point3D& p : model.Vertices) {
      EXPECT_EQ(std::fabs(p.X.ToLongDouble() - c.x), 2);
      EXPECT_EQ(std::fabs(p.Z.ToLongDouble() - c.z), 2);
    }
  }
  // The mesh by its own name is both placements.
  ImportOptions options;
  options.Object = "shape";
  ASSERT_TRUE(ImportFile(folder, "two.gltf", twoCubes, model, error, options)) << error.Message;
  EXPECT_EQ(model.Vertices.size(), 16u);
  options.Object = "middle";
  EXPECT_FALSE(ImportFile(folder, "two.gltf", twoCubes, model, error, options));
  EXPECT_EQ(error.Message, "the model has no object named \"middle\" (see --list)");

  // Listed with the geometry below each name.
  Mesh mesh;
  ASSERT_TRUE(ReadAssimpFile(folder / "two.gltf", "", mesh, error.Message)) << error.Message;
  std::vector<std::string> listed;
  for (const NamedObject& object : mesh.Objects) {
    listed.push_back(std::string(2 * object.Depth, ' ') + object.Name + " " +
                     std::to_string(object.Points) + " " + std::to_string(object.Faces));
  }
  // The numbers are points and triangles, not edges: each cube has 12 triangles, and ROOT adds up
  // both. ROOT is not a name from the file; it stands above the two nodes. The shared mesh is
  // listed under each node that places it.
  const std::vector<std::string> expected = {"ROOT 16 24", "  left 8 12", "    shape 8 12",
                                             "  right 8 12", "    shape 8 12"};
  EXPECT_EQ(listed, expected);
}

TEST(AssimpImportTest, ModelsThatGiveNothingAreRefusedWithTheReason) {
  TempFolder folder;
  // The inputs fail at different stages: two cannot be read at all, one has points without faces,
  // and one has a single face whose corners (x = 0, 1, 2) lie on a line.
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty.stl", "", "Assimp cannot read it: "},
      {"points.ply",
       "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
       "property float z\nend_header\n0 0 0\n1 0 0\n0 1 0\n",
       "the model is a point cloud: it has vertices but no faces or lines, so no edges to draw"},
      {"garbage.ply", "this is not a model\n", "Assimp cannot read it: "},
      {"flat.stl",
       "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 2 0 0\n"
       "endloop\nendfacet\nendsolid s\n",
       "every face of the model is degenerate (its corners lie on one line), so there are no "
       "edges to draw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelText model;
    ImportError error;
    EXPECT_FALSE(ImportFile(folder, c.name, c.bytes, model, error));
    EXPECT_EQ(error.Line, 0);
    // Only the start is compared, since Assimp's own reason follows the text expected for an
    // unreadable file.
    EXPECT_EQ(error.Message.substr(0, std::strlen(c.message)), c.message);
  }
}

// A model may have read only its own files: those inside its folder, regular, reached by no
// link out of it, and none for a model read from standard input. The file outside holds a
// buffer that would import, so a reference followed would give a model, and each refusal
// reads the same whether or not the file outside is there.
TEST(AssimpImportTest, FilesOutsideTheModelsFolderAreNotRead) {
  TempFolder folder;
  const std::string buffer = GltfBuffer(OpenTetrahedron());
  const std::string secret = folder / "secret.bin";
  WriteBytes(secret, std::vector<uint8_t>(buffer.begin(), buffer.end()));
  // The models get a folder of their own below the temporary one, so that secret.bin lies outside
  // it but still within what is removed at the end.
  const std::filesystem::path models = folder.Path() / "models";
  std::filesystem::create_directories(models / "sub");
  WriteBytes(models / "buffer.bin", std::vector<uint8_t>(buffer.begin(), buffer.end()));
  // A relative link is resolved from the folder that holds it, so this one leads to secret.bin
  // above models.
  std::filesystem::create_symlink("../secret.bin", models / "out.bin");
  std::filesystem::create_symlink(secret, models / "absolute.bin");
  // This target passes through sub, which must exist for the link to resolve, and ends at
  // buffer.bin inside the folder, so it is expected to be read.
  std::filesystem::create_symlink("sub/../buffer.bin", models / "in.bin");
  // Opening a pipe for reading normally waits for a writer, and there is none here, so an import
  // has to refuse it before opening it.
  ASSERT_EQ(mkfifo((models / "fifo.bin").c_str(), 0600), 0);
  // A device of no harm (it reads as zeros), made here; where nodes cannot be made, a folder.
  if (mknod((models / "device.bin").c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
    // A folder is not a regular file either, so the refusal expected is the same.
    std::filesystem::create_directory(models / "device.bin");
  }
  // The geometry is complete in itself, so the material reference is the one cause for refusal.
  const std::string mtl = "mtllib ../secret.bin\n" + ObjText(OpenTetrahedron());
  struct Case {
    const char* name;
    std::string file, bytes;
    bool fromStandardInput;
    const char* refusal;  // nullptr for a model that is read
  } cases[] = {
      {"beside it", "m.gltf", Gltf(OpenTetrahedron(), {{"m", {}}}, "buffer.bin"), false, nullptr},
      {"through a folder and back", "m.gltf",
       Gltf(OpenTetrahedron(), {{"m", {}}}, "sub/../buffer.bin"), false, nullptr},
      {"by a link inside", "m.gltf", Gltf(OpenTetrahedron(), {{"m", {}}}, "in.bin"), false,
       nullptr},
      {"above it", "m.gltf", Gltf(OpenTetrahedron(), {{"m", {}}}, "../secret.bin"), false,
       "the model refers to \"../secret.bin\", outside its folder; not read"},
      {"above it, missing", "m.gltf", Gltf(OpenTetrahedron(), {{"m", {}}}, "../missing.bin"), false,
       "the model refers to \"../missing.bin\", outside its folder; not read"},
      {"absolute", "m.gltf", Gltf(OpenTetrahedron(), {{"m", {}}}, secret), false, nullptr},
      {"file: URI", "m.gltf", Gltf(OpenTetrahedron(), {{"m", {}}}, "file://" + secret), false,
       nullptr},
      {"a link out", "m.gltf", Gltf(OpenTetrahedron(), {{"m", {}}}, "out.bin"), false,
       "the model refers to \"out.bin\", outside its folder; not read"},
      {"an absolute link", "m.gltf", Gltf(OpenTetrahedron(), {{"m", {}}}, "absolute.bin"), false,
       "the model refers to \"absolute.bin\", outside its folder; not read"},
      {"a pipe", "m.gltf", Gltf(OpenTetrahedron(), {{"m", {}}}, "fifo.bin"), false,
       "the model refers to \"fifo.bin\", which is not a regular file; not read"},
      {"a device", "m.gltf", Gltf(OpenTetrahedron(), {{"m", {}}}, "device.bin"), false,
       "the model refers to \"device.bin\", which is not a regular file; not read"},
      {"OBJ's materials above it", "m.obj", mtl, false,
       "the model refers to \"../secret.bin\", outside its folder; not read"},
      {"glTF on standard input", "m.gltf", Gltf(OpenTetrahedron(), {{"m", {}}}, "buffer.bin"), true,
       "the model refers to \"buffer.bin\", but a model read from standard input has no "
       "folder to read it from; not read"},
      {"OBJ on standard input", "m.obj", mtl, true,
       "the model refers to \"../secret.bin\", but a model read from standard input has no "
       "folder to read it from; not read"},
  };
  // These two messages contain the temporary folder's path, which differs from run to run, so they
  // are built here, with the reference cut as the import cuts it.
  const std::string absoluteRefusal =
      "the model refers to \"" + Shortened(secret, 80) + "\", outside its folder; not read";
  const std::string uriRefusal = "the model refers to \"" + Shortened("file://" + secret, 80) +
                                 "\", outside its folder; not read";
  // The indices are the places of "absolute" and "file: URI" in the table and must move with them.
  // A row left at nullptr would be taken for a model that should be read.
  cases[5].refusal = absoluteRefusal.c_str();
  cases[6].refusal = uriRefusal.c_str();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = models / c.file;
    // The file is written for the standard input cases too, with buffer.bin beside it; they differ
    // only in that no path is given.
    WriteBytes(path, std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
    ImportOptions options;
    if (!c.fromStandardInput) options.Path = path;
    ModelText model;
    ImportError error;
    // Assimp is named directly, because an OBJ would otherwise go to our own reader.
    const bool read = ImportModel(AssimpImporter(), c.bytes, options, model, error);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(read) << error.Message;
      EXPECT_EQ(model.Vertices.size(), 4u);
      continue;
    }
    EXPECT_FALSE(read);
    EXPECT_EQ(error.Message, c.refusal);
    // A refused import must leave no part of a model behind.
    EXPECT_TRUE(model.Vertices.empty());
  }
}

}  // namespace
