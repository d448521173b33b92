// The demo in a real window: under an Xvfb server of its own it opens "wiredemo" at the largest
// whole-number scale, shows the banner crisp in the palette's white, keeps running through its
// own Alt+Enter, and ends with exit code 0 on a key pressed through XTEST or a close request;
// without a graphics card it does so with one thread.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "Harness.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto Patience = 15s;

// The X server's screen: at 2x the 640 x 480 screen fits, at 3x it does not.
constexpr int ServerWidth = 1280;
constexpr int ServerHeight = 1024;

// The banner as the demo writes it, in 8 x 8 character cells from (10, 10).
constexpr std::string_view Banner = "Press a key to stop...";
constexpr int BannerX = 10;
constexpr int BannerY = 10;
constexpr int CellSize = 8;

constexpr uint32_t Black = 0x000000;
constexpr uint32_t White = 0xFFFFFF;

std::optional<fs::path> FindProgram(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const fs::path candidate = fs::path(folder) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// A program for the test, found in PATH, run through the shared harness: the environment is
// the test's own with the given variables set and without the outer session's choices of
// display, and a program still running at the end is asked to leave (SIGTERM) before it is
// killed, so that Xvfb takes its lock file away and the demo leaves by its exit path.
RunOptions ProgramOptions(const std::vector<std::string>& arguments,
                          const std::vector<std::pair<std::string, std::string>>& variables) {
  RunOptions options;
  options.Args = arguments;
  const std::optional<fs::path> program = arguments[0].find('/') != std::string::npos
                                              ? fs::path(arguments[0])
                                              : FindProgram(arguments[0].c_str());
  if (!program) throw std::runtime_error(arguments[0] + " is not installed");
  options.Args[0] = program->string();
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view entry(*variable);
    if (entry.starts_with("WIREDEMO_") || entry.starts_with("SDL_") ||
        entry.starts_with("WAYLAND_DISPLAY=")) {
      options.Unset.emplace_back(entry.substr(0, entry.find('=')));
    }
  }
  options.Env = variables;
  options.EndSignal = SIGTERM;
  return options;
}

// An Xvfb server on a display number it picks itself, ready once it has told it.
class XServer {
 public:
  XServer() {
    int ready[2];
    if (pipe(ready) != 0) throw std::runtime_error("pipe failed");
    const std::string size =
        std::to_string(ServerWidth) + "x" + std::to_string(ServerHeight) + "x24";
    RunOptions options = ProgramOptions(
        {"Xvfb", "-displayfd", "3", "-screen", "0", size, "-nolisten", "tcp", "-noreset"}, {});
    options.PassDescriptor = ready[1];
    server_.emplace(options);
    close(ready[1]);
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 10000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    name_ = ":" + number;
    connection_ = XOpenDisplay(name_.c_str());
    if (connection_ == nullptr) throw std::runtime_error("cannot connect to " + name_);
    // Windows come and go while the demo starts (SDL tries out visuals): asking about one that
    // has just gone is answered by an error, which the caller sees as a failed call.
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  }
  ~XServer() {
    if (connection_ != nullptr) XCloseDisplay(connection_);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& Name() const { return name_; }
  Display* Connection() const { return connection_; }

 private:
  std::optional<ChildProcess> server_;
  std::string name_;
  Display* connection_ = nullptr;
};

// What the window shows, pixel by pixel as 0xRRGGBB.
struct Screenshot {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;

  uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

// Where the 640 x 480 screen lies inside a window of the given size: centred at the largest
// whole-number scale that fits, black borders around it.
struct Placement {
  int Scale, Left, Top;
};
Placement PlacementIn(int width, int height) {
  const int scale = std::max(1, std::min(width / 640, height / 480));
  return {scale, (width - 640 * scale) / 2, (height - 480 * scale) / 2};
}

// Checks the top left of the screen as shown in the window: every screen pixel is a uniform
// block of Scale x Scale window pixels, black or the palette's white; white only inside the
// banner's cells, and some in each cell of a printed character. Empty when all holds.
std::string BannerFaults(const Screenshot& shot, Placement at) {
  std::stringstream faults;
  const int bannerRight = BannerX + CellSize * static_cast<int>(Banner.size());
  std::vector<int> whiteInCell(Banner.size(), 0);
  for (int y = 0; y < BannerY + CellSize + 8; ++y) {
    for (int x = 0; x < bannerRight + 8; ++x) {
      const int left = at.Left + x * at.Scale;
      const int top = at.Top + y * at.Scale;
      if (left < 0 || top < 0 || left + at.Scale > shot.Width || top + at.Scale > shot.Height) {
        return "window too small for the banner";
      }
      const uint32_t color = shot.At(left, top);
      for (int dy = 0; dy < at.Scale; ++dy) {
        for (int dx = 0; dx < at.Scale; ++dx) {
          if (shot.At(left + dx, top + dy) != color) {
            faults << "screen pixel (" << x << "," << y << ") is not one block; ";
            return faults.str();
          }
        }
      }
      const bool inBanner =
          x >= BannerX && x < bannerRight && y >= BannerY && y < BannerY + CellSize;
      if (color == White && inBanner) {
        ++whiteInCell[static_cast<size_t>((x - BannerX) / CellSize)];
      } else if (color != Black) {
        faults << "screen pixel (" << x << "," << y << ") has colour " << std::hex << color
               << std::dec << "; ";
        return faults.str();
      }
    }
  }
  for (size_t i = 0; i < Banner.size(); ++i) {
    if ((Banner[i] == ' ') != (whiteInCell[i] == 0)) {
      faults << "character " << i << " '" << Banner[i] << "' has " << whiteInCell[i]
             << " white pixels; ";
    }
  }
  return faults.str();
}

class WindowDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FindProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    if (!FindProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    server_.emplace();

    directory_.emplace();
    for (const char* name : {"OBJ1.3DD", "OBJ2.3DD"}) {
      const fs::path source = fs::path(WIREDEMO_DATA) / name;
      if (fs::exists(source)) fs::copy_file(source, directory_->Path() / name);
    }
  }

  // Replaces the shipped models by objects of one vertex and no edges: nothing but the banner
  // is ever drawn, so after the first frame the picture never changes and whatever the window
  // shows later it has to show again by itself.
  void UseStillPicture() const {
    // One vertex at the origin and no edges: the counts 1 and 0, three zero coordinates.
    std::string still(30, '\0');
    still[0] = '\x81';
    fs::remove(directory_->Path() / "OBJ1.3DD");
    fs::remove(directory_->Path() / "OBJ2.3DD");
    directory_->WriteFile("OBJ1.3DD", still);
    directory_->WriteFile("OBJ2.3DD", still);
  }

  void TearDown() override {
    demo_.reset();
    windowManager_.reset();
    server_.reset();
    directory_.reset();
  }

  // Starts the demo with the window forced and waits until its window shows the banner.
  // Leaks are not reported for it: SDL's system libraries (D-Bus, the GL driver) keep memory
  // to the end of the process, which the demo cannot free. Its failures are fatal: a test
  // calls it through ASSERT_NO_FATAL_FAILURE, so that it does not go on without a window.
  void StartDemo() {
    const char* asan = std::getenv("ASAN_OPTIONS");
    RunOptions options = ProgramOptions(
        {WIREDEMO_DEMO}, {{"DISPLAY", server_->Name()},
                          {"WIREDEMO_DISPLAY", "window"},
                          {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
                          {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"}});
    options.Directory = directory_->Path();
    demo_.emplace(options);

    const auto deadline = Clock::now() + Patience;
    while (window_ == 0 && Clock::now() < deadline) {
      ASSERT_TRUE(demo_->Running()) << "the demo ended: " << Output();
      window_ = FindWindow();
      if (window_ == 0) std::this_thread::sleep_for(20ms);
    }
    ASSERT_NE(window_, 0u) << "no window named wiredemo; the demo wrote: \"" << Output() << "\"";
    ASSERT_TRUE(WaitForBanner()) << BannerFaults(Capture(), CurrentPlacement());
  }

  // The viewable window titled "wiredemo", or 0: a child of the root, or of the frame a
  // window manager has put around it.
  Window FindWindow(Window under = 0, int depth = 0) const {
    Display* x = server_->Connection();
    if (under == 0) under = DefaultRootWindow(x);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, under, &root, &parent, &children, &count) == 0) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
      char* title = nullptr;
      if (XFetchName(x, children[i], &title) != 0 && title != nullptr) {
        XWindowAttributes attributes{};
        if (std::strcmp(title, "wiredemo") == 0 &&
            XGetWindowAttributes(x, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable) {
          found = children[i];
        }
        XFree(title);
      }
      if (found == 0 && depth < 2) found = FindWindow(children[i], depth + 1);
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  // Starts openbox and waits until it manages the screen; false where it is not installed.
  //
  // Openbox names its check window (_NET_SUPPORTING_WM_CHECK) early, before it reads its
  // configuration, looks at the windows already there and enters its event loop. A window
  // mapped in between may never be managed: the map request is taken off the connection into
  // openbox's own queue while it looks, and its loop only wakes for events still on the
  // connection, so openbox sleeps with the request unanswered and the demo waits in
  // SDL_ShowWindow for a map that never comes. The window manager therefore counts as started
  // once its event loop has answered: asked for the frame extents of a window not yet mapped
  // (_NET_REQUEST_FRAME_EXTENTS), it sets them on that window. Each request not yet answered
  // is sent anew, as a new event wakes a loop that slept through the first.
  bool StartWindowManager() {
    if (!FindProgram("openbox")) return false;
    RunOptions options = ProgramOptions(
        {"openbox"}, {{"DISPLAY", server_->Name()}, {"HOME", directory_->Path().string()}});
    options.Directory = directory_->Path();
    windowManager_.emplace(options);
    Display* x = server_->Connection();
    const Window root = DefaultRootWindow(x);
    const Window unmapped = XCreateSimpleWindow(x, root, 0, 0, 1, 1, 0, 0, 0);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = unmapped;
    request.xclient.message_type = XInternAtom(x, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    const Atom extents = XInternAtom(x, "_NET_FRAME_EXTENTS", False);
    const auto deadline = Clock::now() + Patience;
    bool answered = false;
    while (!answered && Clock::now() < deadline && windowManager_->Running()) {
      XSendEvent(x, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
      XFlush(x);
      for (int wait = 0; wait < 10 && !answered; ++wait) {
        std::this_thread::sleep_for(20ms);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* value = nullptr;
        XGetWindowProperty(x, unmapped, extents, 0, 4, False, AnyPropertyType, &type, &format,
                           &items, &left, &value);
        if (value != nullptr) XFree(value);
        answered = items == 4;
      }
    }
    XDestroyWindow(x, unmapped);
    XSync(x, False);
    if (answered) return true;
    windowManager_->Running();
    ADD_FAILURE() << "openbox did not start: " << windowManager_->Err();
    return false;
  }

  // The window's size once it has become the one given; the last size seen otherwise.
  std::pair<int, int> WaitForSize(int width, int height) const {
    const auto deadline = Clock::now() + Patience;
    XWindowAttributes attributes{};
    do {
      XGetWindowAttributes(server_->Connection(), window_, &attributes);
      if (attributes.width == width && attributes.height == height) break;
      std::this_thread::sleep_for(20ms);
    } while (Clock::now() < deadline);
    return {attributes.width, attributes.height};
  }

  // The part of the window that lies on the screen (a window manager's frame can push its
  // right edge off by a pixel), from the window's top left.
  Screenshot Capture() const {
    Display* connection = server_->Connection();
    XWindowAttributes attributes{};
    XGetWindowAttributes(connection, window_, &attributes);
    int left = 0, top = 0;
    Window child = 0;
    XTranslateCoordinates(connection, window_, DefaultRootWindow(connection), 0, 0, &left, &top,
                          &child);
    Screenshot shot;
    const int width = std::min(attributes.width, ServerWidth - left);
    const int height = std::min(attributes.height, ServerHeight - top);
    if (width <= 0 || height <= 0) return shot;
    XImage* image = XGetImage(connection, window_, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return shot;
    shot.Width = width;
    shot.Height = height;
    shot.Pixels.resize(static_cast<size_t>(shot.Width) * shot.Height);
    for (int y = 0; y < shot.Height; ++y) {
      for (int x = 0; x < shot.Width; ++x) {
        shot.Pixels[static_cast<size_t>(y) * shot.Width + x] =
            static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
      }
    }
    XDestroyImage(image);
    return shot;
  }

  Placement CurrentPlacement() const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(server_->Connection(), window_, &attributes);
    return PlacementIn(attributes.width, attributes.height);
  }

  // True once the window shows the banner where its size puts it.
  bool WaitForBanner() const {
    const auto deadline = Clock::now() + Patience;
    while (Clock::now() < deadline) {
      if (BannerFaults(Capture(), CurrentPlacement()).empty()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  // Runs xdotool on the test's X server and waits for it.
  void XDoTool(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildProcess tool(ProgramOptions(command, {{"DISPLAY", server_->Name()}}));
    ASSERT_EQ(tool.WaitForExit(Patience), 0) << "xdotool failed: " << tool.Err();
  }

  // Keys typed at the keyboard: the window is focused, the keys go through XTEST as a real
  // keyboard's would (xdotool's --window would send them as events, which SDL may ignore).
  void Type(const std::string& keys) const {
    XDoTool({"windowfocus", "--sync", std::to_string(window_), "key", keys});
  }

  // What a window manager sends when the user clicks the close box.
  void RequestClose() const {
    Display* x = server_->Connection();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window_, False, NoEventMask, &event);
    XFlush(x);
  }

  std::string Output() const { return demo_ ? demo_->Out() + demo_->Err() : ""; }

  std::optional<XServer> server_;
  std::optional<TempDirectory> directory_;
  std::optional<ChildProcess> windowManager_;
  std::optional<ChildProcess> demo_;
  Window window_ = 0;
};

TEST_F(WindowDisplayTest, OpensAtTheLargestWholeScaleWithTheBannerCrispInWhite) {
  ASSERT_NO_FATAL_FAILURE(StartDemo());
  const Screenshot shot = Capture();
  // 1280 x 1024 holds the screen twice over but not three times.
  EXPECT_EQ(shot.Width, 1280);
  EXPECT_EQ(shot.Height, 960);
  EXPECT_EQ(BannerFaults(shot, {2, 0, 0}), "");
}

// On a desktop without a graphics card (Xvfb) the window is drawn on its surface, for which SDL
// starts no thread of its own: the demo keeps to its one thread, with no software GL driver's
// threads left idle for the whole run.
TEST_F(WindowDisplayTest, ShowsItsPicturesWithOneThread) {
  ASSERT_NO_FATAL_FAILURE(StartDemo());
  int threads = 0;
  for ([[maybe_unused]] const auto& task :
       fs::directory_iterator("/proc/" + std::to_string(demo_->Pid()) + "/task")) {
    ++threads;
  }
  EXPECT_EQ(threads, 1);
}

// The keys a person ends it with: a letter, Escape, Space and Enter, each in a demo of its own.
TEST_F(WindowDisplayTest, AKeyEndsTheDemoWithinASecond) {
  for (const char* key : {"a", "Escape", "space", "Return"}) {
    SCOPED_TRACE(key);
    window_ = 0;
    ASSERT_NO_FATAL_FAILURE(StartDemo());
    Type(key);
    EXPECT_EQ(demo_->WaitForExit(1s), 0) << Output();
  }
}

TEST_F(WindowDisplayTest, AltEnterAndModifiersAloneDoNotEndIt) {
  UseStillPicture();
  ASSERT_NO_FATAL_FAILURE(StartDemo());
  Type("alt+Return");
  for (const char* modifier : {"shift", "ctrl", "alt", "super", "Shift_R", "Control_R"}) {
    Type(modifier);
  }
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(demo_->Running());
  // Back from full screen the picture is shown again.
  Type("alt+Return");
  EXPECT_TRUE(WaitForBanner()) << BannerFaults(Capture(), CurrentPlacement());
  Type("space");
  EXPECT_EQ(demo_->WaitForExit(1s), 0) << Output();
}

TEST_F(WindowDisplayTest, AltEnterTogglesFullScreenAndBackUnderAWindowManager) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox is not installed";
  UseStillPicture();
  ASSERT_NO_FATAL_FAILURE(StartDemo());
  Type("alt+Return");
  // The whole 1280 x 1024 screen, the picture at 2x between black bands of 32 rows.
  EXPECT_EQ(WaitForSize(1280, 1024), std::make_pair(1280, 1024));
  EXPECT_TRUE(WaitForBanner()) << BannerFaults(Capture(), CurrentPlacement());
  EXPECT_EQ(BannerFaults(Capture(), {2, 0, 32}), "");
  Type("alt+Return");
  EXPECT_EQ(WaitForSize(1280, 960), std::make_pair(1280, 960));
  EXPECT_TRUE(WaitForBanner()) << BannerFaults(Capture(), CurrentPlacement());
  ASSERT_TRUE(demo_->Running());
  Type("a");
  EXPECT_EQ(demo_->WaitForExit(1s), 0) << Output();
}

TEST_F(WindowDisplayTest, ClosingTheWindowEndsTheDemoNormally) {
  ASSERT_NO_FATAL_FAILURE(StartDemo());
  RequestClose();
  EXPECT_EQ(demo_->WaitForExit(1s), 0) << Output();
}

TEST_F(WindowDisplayTest, ResizedWindowShowsThePictureAgainAtAWholeScaleWithBlackBorders) {
  UseStillPicture();
  ASSERT_NO_FATAL_FAILURE(StartDemo());
  // 1100 x 700 holds the screen once, with borders of 230 and 110 pixels.
  XDoTool({"windowsize", "--sync", std::to_string(window_), "1100", "700"});
  ASSERT_TRUE(WaitForBanner()) << BannerFaults(Capture(), CurrentPlacement());
  const Screenshot shot = Capture();
  ASSERT_EQ(shot.Width, 1100);
  ASSERT_EQ(shot.Height, 700);
  EXPECT_EQ(BannerFaults(shot, {1, 230, 110}), "");
  for (int y = 0; y < shot.Height; ++y) {
    for (const int x : {0, 229, 870, 1099}) {
      ASSERT_EQ(shot.At(x, y), Black) << "border pixel (" << x << "," << y << ")";
    }
  }
  for (int x = 0; x < shot.Width; ++x) {
    for (const int y : {0, 109, 590, 699}) {
      ASSERT_EQ(shot.At(x, y), Black) << "border pixel (" << x << "," << y << ")";
    }
  }
}

}  // namespace
