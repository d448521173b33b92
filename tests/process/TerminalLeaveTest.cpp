// The bytes that give the terminal back, as they reach it: the colour reset, the cursor shown
// and the main screen back, in this order and last of all, however the demo ends. Without the
// reset the shell's prompt would come back in the picture's last colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "Harness.h"
#include "PtySession.h"

namespace {

namespace fs = std::filesystem;

// SGR 0, then show the cursor, then leave the alternate screen.
constexpr std::string_view Leave = "\x1b[0m\x1b[?25h\x1b[?1049l";

TEST(TerminalLeaveTest, TheLastBytesResetTheColourAndGiveTheScreenBack) {
  struct Case {
    const char* name;
    const char* typed;
  };
  const Case cases[] = {{"a key", "x"}, {"Ctrl+C", "\x03"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    for (const char* name : {"OBJ1.3DD", "OBJ2.3DD"}) {
      fs::copy_file(fs::path(WIREDEMO_DATA) / name, dir.Path() / name);
    }
    // Ctrl+C reaches the shell as well; its trap lets the script go on.
    PtySession session("trap 'true' INT\n\"$DEMO\"\necho $? > status\n", dir.Path(), 100, 30,
                       {{"WIREDEMO_DISPLAY", "terminal"}, {"DEMO", WIREDEMO_DEMO}});
    ASSERT_TRUE(session.WaitForBraille()) << session.Output();
    session.Type(c.typed);
    ASSERT_EQ(session.WaitForExit(), 0) << session.Output();
    const std::string& out = session.Output();
    ASSERT_GE(out.size(), Leave.size());
    EXPECT_EQ(out.substr(out.size() - Leave.size()), Leave);
  }
}

}  // namespace
