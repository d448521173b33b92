// The bytes that give the terminal back, as they reach it: the colour reset, the cursor shown
// and the main screen back, in this order and last of all, however the demo ends. Without the
// reset the shell's prompt would come back in the picture's last colour.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "Harness.h"
#include "PtySession.h"

namespace {

namespace fs = std::filesystem;

// SGR 0, then show the cursor, then leave the alternate screen.
constexpr std::string_view Leave = "\x1b[0m\x1b[?25h\x1b[?1049l";

// Whether the bytes, from the start of a character or sequence, end with a whole one: an
// escape sequence with its final byte, a UTF-8 character with all the bytes its first
// announces.
bool EndsWhole(std::string_view bytes) {
  const auto byte = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = at + 1;
    if (byte(at) == 0x1B) {
      if (end >= bytes.size()) return false;
      if (bytes[end] == '[') {
        ++end;
        while (end < bytes.size() && (byte(end) < 0x40 || byte(end) > 0x7E)) ++end;
        if (end >= bytes.size()) return false;
      }
      ++end;
    } else if (byte(at) >= 0xC0) {
      end = at + (byte(at) >= 0xF0 ? 4 : byte(at) >= 0xE0 ? 3 : 2);
      if (end > bytes.size()) return false;
      for (size_t i = at + 1; i < end; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return false;
      }
    }
    at = end;
  }
  return true;
}

TEST(TerminalLeaveTest, TheLastBytesResetTheColourAndGiveTheScreenBack) {
  struct Case {
    const char* name;
    const char* typed;
    int bytesPerSecond;
  };
  // Over a slow link the demo ends in the middle of a picture; what it handed over still ends
  // between whole characters and sequences.
  const Case cases[] = {
      {"a key", "x", 0}, {"Ctrl+C", "\x03", 0}, {"a key over a slow link", "x", 20000}};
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
    session.LimitReading(c.bytesPerSecond);
    // Long enough for the link to fill, be measured and be emptied (its measurement ends by
    // dropping what queued meanwhile, cut wherever it was), so that the pictures go in pieces.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    if (c.bytesPerSecond > 0) {
      session.WaitFor(
          [&](const std::string&) { return std::chrono::steady_clock::now() >= until; });
    }
    session.Type(c.typed);
    ASSERT_EQ(session.WaitForExit(), 0) << session.Output();
    const std::string& out = session.Output();
    ASSERT_GE(out.size(), Leave.size());
    EXPECT_EQ(out.substr(out.size() - Leave.size()), Leave);
    // From the last escape, which begins a sequence whatever came before it.
    const std::string_view shown = std::string_view(out).substr(0, out.size() - Leave.size());
    const size_t lastEscape = shown.rfind('\x1b');
    EXPECT_TRUE(EndsWhole(shown.substr(lastEscape == std::string_view::npos ? 0 : lastEscape)));
  }
}

}  // namespace
