// How the demo chooses its display when WIREDEMO_DISPLAY is set but empty: as if it were not
// set at all, so `WIREDEMO_DISPLAY= wiredemo` starts on whatever display there is.
#include <gtest/gtest.h>

#include <string>

#include "Harness.h"

namespace {

// Without a desktop and with standard output a pipe, the automatic choice is headless; in a
// folder without object files the demo then gets as far as the scene and reports the missing
// file. A display forced by an empty name would end with the VGA report instead.
TEST(DemoDisplayChoiceTest, AnEmptyNameChoosesAsIfItWereUnset) {
  TempDirectory dir;
  const std::string missing = "\nI/O error #2>  Files Not Found (OBJ1.3DD and OBJ2.3DD)\n";
  for (const bool empty : {true, false}) {
    SCOPED_TRACE(empty ? "set but empty" : "unset");
    RunOptions options;
    options.Args = {WIREDEMO_DEMO};
    options.Directory = dir.Path();
    options.Stdin = Input::Bytes;  // an empty pipe, at its end at once
    options.Unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    if (empty) {
      options.Env = {{"WIREDEMO_DISPLAY", ""}};
    } else {
      options.Unset.push_back("WIREDEMO_DISPLAY");
    }
    const RunResult result = RunProgram(options);
    EXPECT_EQ(result.Out, missing);
    EXPECT_EQ(result.ShellStatus(), 1) << result.Describe();
  }
}

}  // namespace
