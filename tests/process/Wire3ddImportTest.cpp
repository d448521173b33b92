// wire3dd import run as a user runs it: OBJ models that load in the demo, the sizes it warns of
// and the sizing for a slot, models too large refused, the lines passed over, --size along any
// axis; and real model files: other formats through Assimp, the shipped teapot refused and
// then fitted, its objects listed, the preview picture, and the script the teapot is made by.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ImageDecoding.h"
#include "QuadCube.h"
#include "Wire3ddRun.h"

namespace {

// Fitting a real model takes a second at most, but many in a debug build with the sanitizers:
// the time given is only there to end a tool that hangs.
constexpr std::chrono::seconds FitTime{120};

// A cube of twelve triangles as binary STL, every triangle with its own corners.
std::string BinaryStlCube() {
  std::string bytes(80, ' ');
  const auto append = [&bytes](const void* data, size_t size) {
    bytes.append(static_cast<const char*>(data), size);
  };
  const uint32_t count = 12;
  append(&count, 4);
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads) {
    const int triangles[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
    for (const auto& t : triangles) {
      const float normal[3] = {0, 0, 0};
      append(normal, sizeof normal);
      for (const int corner : t) {
        const float p[3] = {corner & 1 ? 50.0f : -50.0f, corner & 2 ? 50.0f : -50.0f,
                            corner & 4 ? 50.0f : -50.0f};
        append(p, sizeof p);
      }
      append("\0\0", 2);
    }
  }
  return bytes;
}

TEST(Wire3ddImportTest, AnStlCubeGivesItsTwelveEdges) {
  TempDirectory dir;
  dir.WriteFile("cube.stl", BinaryStlCube());
  const RunResult result = Tool({"import", "cube.stl", "-o", "CUBE.3DD"}, dir, FitTime);
  EXPECT_EQ(result.ShellStatus(), 0) << result.Describe();
  EXPECT_EQ(result.Out,
            "CUBE.3DD: 8 vertices, 12 edges\n"
            "CUBE.3DD: read with +z up, as models of its format almost always are; --up y reads "
            "it as it stands\n");
  EXPECT_EQ(result.Err, "");
  const RunResult info = Tool({"info", "CUBE.3DD"}, dir, FitTime);
  EXPECT_EQ(info.ShellStatus(), 0) << info.Describe();
}

TEST(Wire3ddImportTest, AModelIsStoodUpAndTurnedBeforeItIsSized) {
  TempDirectory dir;
  dir.WriteFile("m.obj", "v 1 2 3\nv 4 5 6\nv 0 0 0\nf 1 2 3\n");
  struct Case {
    std::vector<std::string> options;
    const char* vertices;
  } cases[] = {
      {{}, "1 2 3\n4 5 6\n0 0 0\n"},
      // +Z up: (x, y, z) becomes (x, z, -y); then a quarter turn about Y: (z, y, -x).
      {{"--up", "z"}, "1 3 -2\n4 6 -5\n0 0 0\n"},
      {{"--up", "z", "--turn", "0,90,0"}, "-2 3 -1\n-5 6 -4\n0 0 0\n"},
      // Sized after the turn: (-y, x, z), centred and scaled by 10 for an extent of 60.
      {{"--turn", "0,0,90", "--size", "60"}, "5 -10 0\n-25 20 30\n25 -20 -30\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    std::vector<std::string> args = {"import", "m.obj", "-o", "M.3DD"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult imported = Tool(args, dir, FitTime);
    ASSERT_EQ(imported.ShellStatus(), 0) << imported.Describe();
    const RunResult dumped = Tool({"dump", "M.3DD"}, dir, FitTime);
    ASSERT_EQ(dumped.ShellStatus(), 0) << dumped.Describe();
    EXPECT_NE(dumped.Out.find(std::string("vertices 3\n") + c.vertices), std::string::npos)
        << dumped.Out;
  }
}

TEST(Wire3ddImportTest, TheTeapotIsRefusedUnlessFittedAndThenLoads) {
  TempDirectory dir;
  const RunResult refused = Tool({"import", Data("teapot.obj"), "-o", "TEAPOT.3DD"}, dir, FitTime);
  EXPECT_EQ(refused.ShellStatus(), 1);
  const std::string counts = "wire3dd: " + Data("teapot.obj") +
                             ": the wireframe has 401 vertices and 768 edges; an object file "
                             "holds at most 40 vertices and 70 edges; --fit makes it ";
  EXPECT_EQ(refused.Err.substr(0, counts.size()), counts);
  EXPECT_TRUE(dir.Names().empty());

  const RunResult fitted = Tool(
      {"import", Data("teapot.obj"), "-o", "TEAPOT.3DD", "--size", "300", "--fit"}, dir, FitTime);
  ASSERT_EQ(fitted.ShellStatus(), 0) << fitted.Describe();
  // What the refusal promised is what the fit makes: "N vertices and M edges with a largest
  // deviation of D % of the model's size".
  const std::string promise = refused.Err.substr(counts.size());
  const size_t and_ = promise.find(" and "), with = promise.find(" with a largest deviation of ");
  ASSERT_NE(with, std::string::npos) << refused.Err;
  const std::string told = "TEAPOT.3DD: 401 vertices, 768 edges \u2192 " + promise.substr(0, and_) +
                           ", " + promise.substr(and_ + 5, with - and_ - 5) +
                           "; largest deviation " + promise.substr(with + 29);
  EXPECT_EQ(fitted.Out, told);
  const RunResult info = Tool({"info", "TEAPOT.3DD"}, dir, FitTime);
  EXPECT_EQ(info.ShellStatus(), 0) << info.Describe();

  const RunResult lower = Tool({"import", Data("teapot.obj"), "-o", "SMALL.3DD", "--fit",
                                "--fit-vertices", "20", "--fit-edges", "30"},
                               dir, FitTime);
  ASSERT_EQ(lower.ShellStatus(), 0) << lower.Describe();
  EXPECT_LE(dir.ReadFile("SMALL.3DD").size(), 6u * (2 + 3 * 20 + 2 * 30));
}

TEST(Wire3ddImportTest, ObjectsAreListedAndPicked) {
  TempDirectory dir;
  const RunResult list = Tool({"import", Data("teapot.obj"), "--list"}, dir, FitTime);
  EXPECT_EQ(list.ShellStatus(), 0) << list.Describe();
  EXPECT_EQ(list.Out,
            "body: 160 faces, 0 lines, 161 vertices\n"
            "lid: 96 faces, 0 lines, 97 vertices\n"
            "spout: 58 faces, 0 lines, 64 vertices\n"
            "handle: 74 faces, 0 lines, 80 vertices\n");
  const RunResult lid = Tool({"import", Data("teapot.obj"), "-o", "LID.3DD", "--object", "lid",
                              "--reader", "assimp", "--fit"},
                             dir, FitTime);
  EXPECT_EQ(lid.ShellStatus(), 0) << lid.Describe();
  EXPECT_EQ(lid.Out.substr(0, 10), "LID.3DD: 9");
  const RunResult none =
      Tool({"import", Data("teapot.obj"), "-o", "X.3DD", "--object", "cup"}, dir, FitTime);
  EXPECT_EQ(none.ShellStatus(), 1);
  EXPECT_EQ(none.Err, "wire3dd: " + Data("teapot.obj") +
                          ": the model has no object or group named \"cup\" (see --list)\n");
}

// The pixels of one colour, as the smallest box around them.
struct PixelBox {
  int Left = 640, Top = 480, Right = -1, Bottom = -1;
  void Add(int x, int y) {
    Left = std::min(Left, x);
    Top = std::min(Top, y);
    Right = std::max(Right, x);
    Bottom = std::max(Bottom, y);
  }
};

TEST(Wire3ddImportTest, ThePreviewShowsTheObjectFileOverTheModelInThreeTurnsOfItsSlot) {
  // Sized by --size, and by --for, which scales the object file after the import; shown in
  // the second slot unless --for names the first.
  struct Case {
    std::vector<std::string> sizing;
    const char* slot;
  } cases[] = {{{"--size", "400"}, "obj2"}, {{"--for", "obj1"}, "obj1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sizing[0]);
    TempDirectory dir;
    std::vector<std::string> args = {"import", Data("teapot.obj"), "-o",         "TEAPOT.3DD",
                                     "--fit",  "--preview",        "preview.png"};
    args.insert(args.end(), c.sizing.begin(), c.sizing.end());
    const RunResult result = Tool(args, dir, FitTime);
    ASSERT_EQ(result.ShellStatus(), 0) << result.Describe();
    EXPECT_NE(result.Out.find("; looks: IoU 0."), std::string::npos) << result.Out;
    ASSERT_EQ(Tool({"render", "TEAPOT.3DD", "-o", "render.png", "--as", c.slot}, dir, FitTime)
                  .ShellStatus(),
              0);
    const DecodedImage preview = DecodePng(dir / "preview.png");
    const DecodedImage render = DecodePng(dir / "render.png");
    ASSERT_EQ(preview.Width % 3, 0);
    const int panel = preview.Width / 3;
    // The first turn is the slot's start, which render --as draws: the same white pixels,
    // cut and enlarged by a whole factor.
    PixelBox rendered, first;
    size_t renderedWhite = 0, firstWhite = 0;
    for (size_t i = 0; i < render.Pixels.size(); ++i) {
      if (render.Pixels[i] != 15) continue;
      rendered.Add(static_cast<int>(i % 640), static_cast<int>(i / 640));
      ++renderedWhite;
    }
    std::array<size_t, 3> grey{}, white{};
    PixelBox greyBox;
    for (size_t i = 0; i < preview.Pixels.size(); ++i) {
      const int x = static_cast<int>(i % static_cast<size_t>(preview.Width));
      const int y = static_cast<int>(i / static_cast<size_t>(preview.Width));
      ASSERT_TRUE(preview.Pixels[i] == 0 || preview.Pixels[i] == 8 || preview.Pixels[i] == 15);
      grey[static_cast<size_t>(x / panel)] += preview.Pixels[i] == 8;
      white[static_cast<size_t>(x / panel)] += preview.Pixels[i] == 15;
      if (x >= panel) continue;
      if (preview.Pixels[i] == 15) {
        first.Add(x, y);
        ++firstWhite;
      }
      if (preview.Pixels[i] == 8) greyBox.Add(x, y);
    }
    ASSERT_GT(renderedWhite, 0u);
    const int scale = (first.Right - first.Left + 1) / (rendered.Right - rendered.Left + 1);
    ASSERT_GE(scale, 1);
    EXPECT_EQ(firstWhite, renderedWhite * static_cast<size_t>(scale * scale));
    for (size_t i = 0; i < render.Pixels.size(); ++i) {
      if (render.Pixels[i] != 15) continue;
      const int x = (static_cast<int>(i % 640) - rendered.Left) * scale + first.Left;
      const int y = (static_cast<int>(i / 640) - rendered.Top) * scale + first.Top;
      ASSERT_EQ(preview.Pixels[static_cast<size_t>(y * preview.Width + x)], 15) << "pixel " << i;
    }
    for (size_t p = 0; p < 3; ++p) {
      EXPECT_GT(grey[p], 1000u) << "turn " << p;
      EXPECT_GT(white[p], 300u) << "turn " << p;
    }
    // The model lies under its fitted wireframe, reaching little beyond it: the fit keeps
    // the teapot's extremes, the knob of its lid nearly.
    const int marginX = (first.Right - first.Left) / 6;
    const int marginY = (first.Bottom - first.Top) / 6;
    EXPECT_GE(greyBox.Left, first.Left - marginX);
    EXPECT_LE(greyBox.Right, first.Right + marginX);
    EXPECT_GE(greyBox.Top, first.Top - marginY);
    EXPECT_LE(greyBox.Bottom, first.Bottom + marginY);
  }
}

TEST(Wire3ddImportTest, AModelAssimpCannotReadIsRefusedByName) {
  TempDirectory dir;
  dir.WriteFile("broken.ply", "ply\nformat ascii 1.0\nelement vertex 99\nend_header\n1 2\n");
  const RunResult result = Tool({"import", "broken.ply", "-o", "B.3DD"}, dir, FitTime);
  EXPECT_EQ(result.ShellStatus(), 1);
  const std::string start = "wire3dd: broken.ply: Assimp cannot read it: ";
  EXPECT_EQ(result.Err.substr(0, start.size()), start) << result.Err;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"broken.ply"});
}

// The models Debian's assimp-testmodels package ships, as people have them.
std::string Shipped(const std::string& name) { return "/usr/share/assimp/models/" + name; }

// "... → 40 vertices, 70 edges; ..." to {40, 70}; {-1, -1} for any other text.
std::pair<int, int> FittedCounts(const std::string& told) {
  const size_t arrow = told.find("\u2192 ");
  int vertices = -1, edges = -1;
  if (arrow == std::string::npos ||
      std::sscanf(told.c_str() + arrow + 4, "%d vertices, %d edges", &vertices, &edges) != 2) {
    return {-1, -1};
  }
  return {vertices, edges};
}

TEST(Wire3ddImportTest, AnFbxModelIsReadWithTheUpItsFileNames) {
  // Assimp's FBX cubes, Y up as made and once more with the file saying Z.
  std::ifstream in(Shipped("FBX/cubes_with_names.fbx"), std::ios::binary);
  std::string yUp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string axis = "P: \"UpAxis\", \"int\", \"Integer\", \"\",1";
  const size_t at = yUp.find(axis);
  ASSERT_NE(at, std::string::npos);
  std::string zUp = yUp;
  zUp[at + axis.size() - 1] = '2';
  TempDirectory dir;
  dir.WriteFile("y.fbx", yUp);
  dir.WriteFile("z.fbx", zUp);
  const RunResult y =
      Tool({"import", "y.fbx", "-o", "Y.3DD", "--fit", "--size", "100"}, dir, FitTime);
  ASSERT_EQ(y.ShellStatus(), 0) << y.Describe();
  EXPECT_EQ(y.Out.find("up"), std::string::npos) << y.Out;
  const RunResult z =
      Tool({"import", "z.fbx", "-o", "Z.3DD", "--fit", "--size", "100"}, dir, FitTime);
  ASSERT_EQ(z.ShellStatus(), 0) << z.Describe();
  EXPECT_NE(z.Out.find("Z.3DD: read with +z up, as its file says; --up y reads it as it stands\n"),
            std::string::npos)
      << z.Out;
  // Told otherwise, the model is read as it stands: the same object file as Y up.
  const RunResult asked =
      Tool({"import", "z.fbx", "-o", "A.3DD", "--fit", "--size", "100", "--up", "y"}, dir, FitTime);
  ASSERT_EQ(asked.ShellStatus(), 0) << asked.Describe();
  EXPECT_EQ(dir.ReadFile("A.3DD"), dir.ReadFile("Y.3DD"));
  EXPECT_NE(dir.ReadFile("Z.3DD"), dir.ReadFile("Y.3DD"));
}

TEST(Wire3ddImportTest, RealModelsOfTheCommonFormatsAreFittedIntoFilesTheDemoLoads) {
  TempDirectory dir;
  // One or two of each format people have, larger than an object file holds, and two whose
  // small parts once stopped the simplifier.
  const char* models[] = {
      "OBJ/spider.obj",
      "STL/Spider_ascii.stl",
      "STL/Spider_binary.stl",
      "PLY/Wuson.ply",
      "OFF/Wuson.off",
      "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb",
      "3DS/fels.3ds",
      "Collada/duck.dae",
      "Collada/teapots.DAE",
      "FBX/spider.fbx",
      "LWO/LWO2/hierarchy.lwo",
      "BLEND/HUMAN.blend",
      "X/Testwuson.X",
      "Collada/regr01.dae",
      "OBJ/regr01.obj",  // a material named in Latin-1
      "glTF2/textureTransform/TextureTransformTest.gltf",
  };
  for (const char* model : models) {
    SCOPED_TRACE(model);
    const RunResult result =
        Tool({"import", Shipped(model), "-o", "MODEL.3DD", "--fit", "--size", "400"}, dir, FitTime);
    ASSERT_EQ(result.ShellStatus(), 0) << result.Describe();
    const auto [vertices, edges] = FittedCounts(result.Out);
    EXPECT_GE(vertices, 3) << result.Out;
    EXPECT_LE(vertices, 40);
    EXPECT_GE(edges, 3);
    EXPECT_LE(edges, 70);
    const RunResult info = Tool({"info", "MODEL.3DD"}, dir, FitTime);
    EXPECT_EQ(info.ShellStatus(), 0) << info.Describe();
    for (const std::string& line :
         {"vertices  " + std::to_string(vertices) + "\n",
          "edges     " + std::to_string(edges) + "\n", std::string("loads     yes\n")}) {
      EXPECT_NE(info.Out.find(line), std::string::npos) << info.Out;
    }
  }
}

TEST(Wire3ddImportTest, ANameWithoutItsFormatIsReadByItsContent) {
  TempDirectory dir;
  // Assimp's own file for finding a format without the name's help, and models on standard
  // input.
  struct Case {
    std::string model, input;
  } cases[] = {
      {Shipped("OFF/formatDetection"), ""},
      {"-", ReadAll(Shipped("PLY/cube_binary.ply"))},
      {"-", ReadAll(Shipped("Collada/cube_triangulate.dae"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    RunOptions options;
    options.Args = {WIREDEMO_TOOL, "import", c.model, "-o", "MODEL.3DD"};
    options.Directory = dir.Path();
    options.Stdin = Input::Bytes;
    options.InputBytes = c.input;
    const RunResult result = RunProgram(options);
    EXPECT_EQ(result.ShellStatus(), 0) << result.Describe();
    EXPECT_EQ(result.Out, "MODEL.3DD: 8 vertices, 12 edges\n");
  }
  // OBJ text without its name's extension stays ours.
  dir.WriteFile("square", "v 0 0 0\nv 0.1 0 0\nv 0.1 0.1 0\nv 0 0.1 0\nf 1 2 3\nf 1 3 4\n");
  const RunResult square = Tool({"import", "square", "-o", "SQUARE.3DD"}, dir, FitTime);
  EXPECT_EQ(square.ShellStatus(), 0) << square.Describe();
  EXPECT_EQ(square.Out, "SQUARE.3DD: 4 vertices, 4 edges\n");
  const RunResult dump = Tool({"dump", "SQUARE.3DD"}, dir, FitTime);
  EXPECT_NE(dump.Out.find("0.1"), std::string::npos) << dump.Out;
}

TEST(Wire3ddImportTest, AHostileFileIsRefusedWithinTheLimitsOfItsReading) {
  TempDirectory dir;
  // An OFF file of 309 bytes that announces 35 trillion vertices.
  const RunResult result =
      Tool({"import", Shipped("invalid/OutOfMemory.off"), "-o", "MODEL.3DD"}, dir, FitTime);
  EXPECT_EQ(result.ShellStatus(), 1) << result.Describe();
#ifdef __SANITIZE_ADDRESS__
  // AddressSanitizer ends the reading process with its own report of the memory.
  const std::string told = "wire3dd: " + Shipped("invalid/OutOfMemory.off") +
                           ": Assimp could not read it within its limits: ";
  EXPECT_EQ(result.Err.substr(result.Err.find("wire3dd: "), told.size()), told) << result.Err;
#else
  EXPECT_EQ(result.Err, "wire3dd: " + Shipped("invalid/OutOfMemory.off") +
                            ": Assimp needed more than the 2048 MiB of memory it may use to "
                            "read it\n");
#endif
  EXPECT_TRUE(dir.Names().empty());
}

// A model that names a file outside its folder, or any file when it comes on standard input,
// is refused with the name it gave, and nothing of that file is told or written.
TEST(Wire3ddImportTest, AModelIsRefusedTheFilesItDoesNotOwn) {
  TempDirectory dir;
  dir.WriteFile("secret.bin", std::string(96, 'S'));
  const std::string secret = (dir.Path() / "secret.bin").string();
  const auto gltf = [](const std::string& uri) {
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
           R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"accessors":[{)"
           R"("bufferView":0,"componentType":5126,"count":8,"type":"VEC3","min":[0,0,0],)"
           R"("max":[1,1,1]}],"bufferViews":[{"buffer":0,"byteLength":96}],)"
           R"("buffers":[{"byteLength":96,"uri":")" +
           uri + R"("}]})";
  };
  std::filesystem::create_directory(dir.Path() / "models");
  dir.WriteFile("models/up.gltf", gltf("../secret.bin"));
  const RunResult above = Tool({"import", "models/up.gltf", "-o", "MODEL.3DD"}, dir, FitTime);
  EXPECT_EQ(above.ShellStatus(), 1) << above.Describe();
  EXPECT_EQ(above.Out, "");
  EXPECT_EQ(above.Err,
            "wire3dd: models/up.gltf: the model refers to \"../secret.bin\", outside its folder; "
            "not read\n");
  RunOptions piped;
  piped.Args = {WIREDEMO_TOOL, "import", "-", "-o", "MODEL.3DD"};
  piped.Directory = dir.Path();
  piped.Stdin = Input::Bytes;
  piped.InputBytes = gltf(secret);
  const RunResult absolute = RunProgram(piped);
  EXPECT_EQ(absolute.ShellStatus(), 1) << absolute.Describe();
  EXPECT_EQ(absolute.Out, "");
  EXPECT_EQ(absolute.Err, "wire3dd: standard input: the model refers to \"" + secret +
                              "\", but a model read from standard input has no folder to read it "
                              "from; not read\n");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"models", "secret.bin"}));
}

TEST(Wire3ddImportTest, TheTeapotIsWhatItsScriptWrites) {
  TempDirectory dir;
  RunOptions options;
  options.Args = {"/usr/bin/env", "python3", Data("teapot.py"), dir / "teapot.obj"};
  const RunResult result = RunProgram(options);
  ASSERT_EQ(result.ShellStatus(), 0) << result.Describe();
  EXPECT_EQ(dir.ReadFile("teapot.obj"), ReadAll(Data("teapot.obj")));
}

TEST(Wire3ddImportTest, ImportedModelsLoadInTheDemo) {
  TempDirectory dir;
  dir.WriteFile("cube.obj", QuadCube);
  dir.WriteFile("lines.obj", "v 0 0 0\nv 100 0 0\nv 0 100 0\nl -3 -2 -1 -3\nl 1/1 -2\n");
  const RunResult cube = Tool({"import", "cube.obj", "-o", "CUBE.3DD", "--size", "200"}, dir);
  ASSERT_EQ(cube.ShellStatus(), 0) << cube.Describe();
  EXPECT_EQ(cube.Out,
            "CUBE.3DD: 8 vertices, 12 edges\n"
            "cube.obj: 5 lines ignored: 1 \"mtllib\", 1 \"s\", 1 \"usemtl\", 1 \"vn\", "
            "1 \"vt\"\n");
  const RunResult lines = Tool({"import", "lines.obj", "-o", "LINES.3DD"}, dir);
  ASSERT_EQ(lines.ShellStatus(), 0) << lines.Describe();
  EXPECT_EQ(lines.Out, "LINES.3DD: 3 vertices, 3 edges\n");

  const RunResult info = Tool({"info", "CUBE.3DD", "LINES.3DD"}, dir);
  EXPECT_EQ(info.ShellStatus(), 0) << info.Describe();
  EXPECT_EQ(
      info.Out,
      "CUBE.3DD\n"
      "  vertices  8\n"
      "  edges     12\n"
      "  size      300 bytes, as the counts announce: 300 = 6 x (2 + 3 x 8 + 2 x 12)\n"
      "  box       x -100 to 100, y -100 to 100, z -100 to 100\n"
      "  centre    0 0 0\n"
      "  as obj1   x 144 to 494, y 117 to 361 over a turn (the screen: x 0 to 639, y 0 to 479)\n"
      "  as obj2   x 225 to 413, y 139 to 339 over a turn (the screen: x 0 to 639, y 0 to 479)\n"
      "  loads     yes\n"
      "\n"
      "LINES.3DD\n"
      "  vertices  3\n"
      "  edges     3\n"
      "  size      102 bytes, as the counts announce: 102 = 6 x (2 + 3 x 3 + 2 x 3)\n"
      "  box       x 0 to 100, y 0 to 100, z 0 to 0\n"
      "  centre    33.3333333333 33.3333333333 0\n"
      "  as obj1   x 278 to 391, y 183 to 295 over a turn (the screen: x 0 to 639, y 0 to 479)\n"
      "  as obj2   x 276 to 362, y 188 to 266 over a turn (the screen: x 0 to 639, y 0 to 479)\n"
      "  loads     yes\n");
}

// A model at its own size is warned about when the demo could not show it; sized for a slot it
// goes in the slot's room, and info tells which slot a file named for one goes in.
TEST(Wire3ddImportTest, ImportWarnsOfSizesTheDemoCannotShowAndSizesAModelForASlot) {
  TempDirectory dir;
  dir.WriteFile("cube.obj", QuadCube);
  const RunResult tiny = Tool({"import", "cube.obj", "-o", "TINY.3DD"}, dir);
  EXPECT_EQ(tiny.ShellStatus(), 0) << tiny.Describe();
  EXPECT_EQ(tiny.Err,
            "wire3dd: TINY.3DD: the model is 2.0 units across, a few pixels at most on the demo's "
            "1000-unit screen; --for obj1 or --for obj2 sizes it for a slot of the demo\n");
  const RunResult huge = Tool({"import", "cube.obj", "-o", "HUGE.3DD", "--size", "470"}, dir);
  EXPECT_EQ(huge.ShellStatus(), 0) << huge.Describe();
  EXPECT_EQ(huge.Err, "");

  const RunResult sized = Tool({"import", "cube.obj", "-o", "OBJ1.3DD", "--for", "obj1"}, dir);
  EXPECT_EQ(sized.ShellStatus(), 0) << sized.Describe();
  EXPECT_EQ(sized.Out,
            "OBJ1.3DD: 8 vertices, 12 edges\n"
            "cube.obj: 5 lines ignored: 1 \"mtllib\", 1 \"s\", 1 \"usemtl\", 1 \"vn\", 1 \"vt\"\n"
            "OBJ1.3DD: 150.5 units across, sized for obj1\n");

  const RunResult info = Tool({"info", "TINY.3DD", "HUGE.3DD", "OBJ1.3DD"}, dir);
  EXPECT_EQ(info.ShellStatus(), 0) << info.Describe();
  for (const char* line :
       {"  warning   as obj1 it is at most 3 pixels across; 'wire3dd import --for obj1' sizes "
        "a model for the slot\n",
        "  warning   as obj1 it shoots across the screen; 'wire3dd import --for obj1' sizes a "
        "model for the slot\n",
        "  warning   as obj2 it leaves the screen; 'wire3dd import --for obj2' sizes a model for "
        "the slot\n",
        "OBJ1.3DD\n"
        "  vertices  8\n"
        "  edges     12\n"
        "  size      300 bytes, as the counts announce: 300 = 6 x (2 + 3 x 8 + 2 x 12)\n"
        "  box       x -75.2580543151 to 75.2580543151, y -75.2580543151 to 75.2580543151, "
        "z -75.2580543151 to 75.2580543151\n"
        "  centre    0 0 0\n"
        "  as obj1   x 210 to 428, y 152 to 326 over a turn (the screen: x 0 to 639, y 0 to 479)\n"
        "  loads     yes\n"}) {
    EXPECT_NE(info.Out.find(line), std::string::npos) << line << info.Out;
  }
}

TEST(Wire3ddImportTest, ImportRefusesModelsTooLargeForAnObjectFile) {
  TempDirectory dir;
  std::string text;
  for (int i = 0; i < 50; ++i)
    text += "v " + std::to_string(i) + " " + std::to_string(i % 2) + " 0\n";
  for (int i = 1; i + 2 <= 50; i += 2) {
    text +=
        "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
  }
  dir.WriteFile("big.obj", text);
  const RunResult result = Tool({"import", "big.obj", "-o", "BIG.3DD"}, dir);
  EXPECT_EQ(result.ShellStatus(), 1);
  // The message goes on to say what --fit would make of it.
  const std::string counts =
      "wire3dd: big.obj: the wireframe has 49 vertices and 72 edges; an object file holds at "
      "most 40 vertices and 70 edges; --fit makes it ";
  EXPECT_EQ(result.Err.substr(0, counts.size()), counts);
  EXPECT_TRUE(result.Err.ends_with(" of the model's size\n")) << result.Err;
  EXPECT_EQ(NamesUnder(dir.Path()), std::vector<std::string>{"big.obj"});
}

// import tells the lines it passed over, by kind.
TEST(Wire3ddImportTest, ImportCountsTheLinesItIgnores) {
  TempDirectory dir;
  dir.WriteFile("m.obj",
                "mtllib m.mtl\nv 0 0 0\nvn 0 0 1\nvt 0 0\nvt 1 1\nv 100 0 0\nusemtl red\nl 1 2\n");
  const RunResult result = Tool({"import", "m.obj", "-o", "M.3DD"}, dir);
  EXPECT_EQ(result.ShellStatus(), 0) << result.Describe();
  EXPECT_EQ(result.Out,
            "M.3DD: 2 vertices, 1 edge\n"
            "m.obj: 5 lines ignored: 1 \"mtllib\", 1 \"usemtl\", 1 \"vn\", 2 \"vt\"\n");
}

// A 6-byte record by its layout: byte 0 the exponent biased by 129 (0 for zero), bytes 1 to 5
// the 39-bit fraction from its low byte up, the sign in the top bit of byte 5.
long double Record(const std::string& bytes, size_t index) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes.at(index * 6 + i)); };
  if (byte(0) == 0) return 0;
  uint64_t fraction = byte(5) & 0x7F;
  for (int i = 4; i >= 1; --i) fraction = fraction << 8 | byte(i);
  const long double magnitude = std::ldexp(1 + std::ldexp(static_cast<long double>(fraction), -39),
                                           static_cast<int>(byte(0)) - 129);
  return byte(5) & 0x80 ? -magnitude : magnitude;
}

// The smallest and largest coordinate along X, Y and Z of the vertices in an object file.
std::array<std::array<long double, 2>, 3> Box(const std::string& bytes) {
  const auto n = static_cast<size_t>(Record(bytes, 0));
  std::array<std::array<long double, 2>, 3> box{};
  for (size_t v = 0; v < n; ++v) {
    for (size_t axis = 0; axis < 3; ++axis) {
      const long double c = Record(bytes, 1 + 3 * v + axis);
      box[axis][0] = v == 0 ? c : std::min(box[axis][0], c);
      box[axis][1] = v == 0 ? c : std::max(box[axis][1], c);
    }
  }
  return box;
}

// Four corners of a box off the origin, joined in a loop. The largest extent becomes 100
// units, and the others shrink or grow by the same factor: 40 is scaled by 2.5, 50 by 2 and
// 80 by 1.25, all exactly.
TEST(Wire3ddImportTest, SizeFitsTheLargestExtentAlongAnyAxis) {
  struct Case {
    const char* name;
    int x, y, z;                      // the box's extents
    std::array<long double, 3> half;  // half its extents once fitted
  };
  const Case cases[] = {
      {"largest along X", 40, 10, 20, {50, 12.5, 25}},
      {"largest along Y", 10, 50, 20, {10, 50, 20}},
      {"largest along Z", 10, 20, 80, {6.25, 12.5, 50}},
  };
  TempDirectory dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto v = [](int x, int y, int z) {
      return "v " + std::to_string(x - 7) + " " + std::to_string(y + 3) + " " +
             std::to_string(z + 11) + "\n";
    };
    dir.WriteFile("box.obj",
                  v(0, 0, 0) + v(c.x, 0, 0) + v(0, c.y, 0) + v(0, 0, c.z) + "l 1 2 3 4 1\n");
    const RunResult result = Tool({"import", "box.obj", "-o", "BOX.3DD", "--size", "100"}, dir);
    ASSERT_EQ(result.ShellStatus(), 0) << result.Describe();
    const auto box = Box(dir.ReadFile("BOX.3DD"));
    for (int axis = 0; axis < 3; ++axis) {
      SCOPED_TRACE("axis " + std::to_string(axis));
      EXPECT_EQ(box[axis][0], -c.half[axis]);
      EXPECT_EQ(box[axis][1], c.half[axis]);
    }
  }
}

}  // namespace
