// wire3dd export run as a user runs it: the OBJ model it writes imports back to the same object
// file, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "Wire3ddRun.h"

namespace {

// export writes what import reads back to the same object file, byte for byte.
TEST(Wire3ddExportTest, ExportThenImportGivesTheSameObjectFile) {
  TempDirectory dir;
  for (const char* model : {"OBJ1.3DD", "OBJ2.3DD"}) {
    SCOPED_TRACE(model);
    const RunResult exported = Tool({"export", Data(model), "-o", "m.obj"}, dir);
    ASSERT_EQ(exported.ShellStatus(), 0) << exported.Describe();
    const std::string obj = dir.ReadFile("m.obj");
    EXPECT_EQ(obj.rfind("# ", 0), 0u);
    EXPECT_NE(obj.find("\nv "), std::string::npos);
    EXPECT_NE(obj.find("\nl "), std::string::npos);
    const RunResult imported = Tool({"import", "m.obj", "-o", "M.3DD"}, dir);
    ASSERT_EQ(imported.ShellStatus(), 0) << imported.Describe();
    EXPECT_EQ(dir.ReadFile("M.3DD"), ReadAll(Data(model)));
  }
  const RunResult wrong = Tool({"export", Data("OBJ1.3DD"), "-o", "m.png"}, dir);
  EXPECT_EQ(wrong.ShellStatus(), 2);
  EXPECT_EQ(wrong.Err,
            "wire3dd export: the output must end in .obj (see 'wire3dd export --help')\n");
}

}  // namespace
