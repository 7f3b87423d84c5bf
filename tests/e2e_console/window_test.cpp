// The demo program in an SDL window under Xvfb: its picture, its keys, closing it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#ifdef HAVE_X11
#include <X11/Xlib.h>
#endif

#include "demo_screen.h"
#include "e2e_util.h"
#include "platform/console_model.h"

namespace zeltra::e2e {
namespace {

// An X server of our own on the first free display number from 90.
class Xvfb {
 public:
  explicit Xvfb(const char* screen = "1280x1024x24") {
    for (int n = 90; n < 140; ++n) {
      const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
      struct stat st {};
      // Either the lock file or the socket is enough to count a number as taken.
      if (stat(lock.c_str(), &st) == 0 || stat(sock.c_str(), &st) == 0) continue;
      // assign starts the name afresh, so a second attempt gives ":91" and not ":90:91".
      display_.assign(1, ':').append(std::to_string(n));
      pid_ = fork();
      if (pid_ == 0) {
        // -noreset: without it the server resets whenever its last client leaves, and SDL
        // opens a display once to probe and again to use it, the second time into the reset.
        execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", screen, "-nolisten",
               "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
      }
      // A server that does not become ready within 10 seconds is stopped, and the loop goes on to
      // the next number.
      if (wait_for([&] { return stat(sock.c_str(), &st) == 0 && accepts_clients(); }, 10)) return;
      stop();
    }
  }
  ~Xvfb() { stop(); }
  // Stays false when no number led to a running server, because stop() puts pid_ back to -1 after
  // each failed attempt.
  bool ok() const { return pid_ > 0; }
  const std::string& display() const { return display_; }

 private:
  // Also waits for the server to end, and may be called repeatedly: with pid_ at -1 it does
  // nothing.
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  // The socket appears before the server takes clients; ready is when one can connect.
  bool accepts_clients() const {
#ifdef HAVE_X11
    Display* dpy = XOpenDisplay(display_.c_str());
    if (dpy == nullptr) return false;
    XCloseDisplay(dpy);
#endif
    // Built without Xlib there is no connection to try, so the socket's presence alone has to
    // count as ready.
    return true;
  }

  pid_t pid_ = -1;
  std::string display_;
};

// Pixels are stored row by row from the top. at() does no range check, so callers compare the
// coordinates with width and height first.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB
  uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
};

// Reads four bytes, most significant first. The cast to uint8_t comes before widening because a
// plain char of 0xFF may be negative and would fill the upper bits with ones.
uint32_t be32(const std::string& d, std::size_t off) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(d[off])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(d[off + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(d[off + 2])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(d[off + 3]));
}

// A 24- or 32-bit TrueColor XWD dump (what xwd writes for Xvfb's default screen).
bool parse_xwd(const std::string& d, Image& img) {
  // The header fields read below end at byte 80, so this bound covers them all; an empty dump from
  // a failed xwd stops here too.
  if (d.size() < 100) return false;
  const uint32_t header = be32(d, 0);
  const uint32_t byte_order = be32(d, 28);
  const uint32_t bpl = be32(d, 48);
  const uint32_t ncolors = be32(d, 76);
  img.width = static_cast<int>(be32(d, 16));
  img.height = static_cast<int>(be32(d, 20));
    const uint32_t bytes_pp = be32(d, 44) / 8;  // Xvfb's depth 24: 3 bytes a pixel, padded lines
  // Lines may be longer than width times pixel size because of padding, but never shorter.
  if (img.width <= 0 || img.height <= 0 || (bytes_pp != 3 && bytes_pp != 4) ||
      bpl < static_cast<uint32_t>(img.width) * bytes_pp) {
    return false;
  }
  // The pixels follow the header, whose first field is its own length, and a colour table of 12
  // bytes per entry.
  const std::size_t data = header + ncolors * 12u;
  if (d.size() < data + static_cast<std::size_t>(bpl) * static_cast<std::size_t>(img.height)) return false;
  img.rgb.resize(static_cast<std::size_t>(img.width * img.height));
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const std::size_t o = data + static_cast<std::size_t>(y) * bpl + static_cast<std::size_t>(x) * bytes_pp;
      const auto b = [&](int k) { return static_cast<uint32_t>(static_cast<uint8_t>(d[o + static_cast<std::size_t>(k)])); };
      uint32_t v = 0;
      for (uint32_t k = 0; k < bytes_pp; ++k) {
        // Byte order 0 means least significant byte first: the bytes 10 20 30 give 0x302010, and
        // in the other order 0x102030.
        v |= b(static_cast<int>(byte_order == 0 ? k : bytes_pp - 1 - k)) << (8 * k);
      }
      // A 4-byte pixel carries an extra top byte, which is masked off so that the value compares
      // with a 0xRRGGBB colour.
      img.rgb[static_cast<std::size_t>(y * img.width + x)] = v & 0xFFFFFF;
    }
  }
  return true;
}

#ifdef HAVE_X11
// What a window manager sends when the user closes the window.
bool send_close(const std::string& display, unsigned long window) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return false;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  // With an empty event mask X delivers the event to the client that created the window, here the
  // demo.
  const bool ok = XSendEvent(dpy, window, False, NoEventMask, &ev) != 0;
  XFlush(dpy);
  XCloseDisplay(dpy);
  return ok;
}
#endif

// Compares the real window, pixel by pixel, with a Console drawn in this process by the same
// draw_demo_screen(), then sends keys through the X server and finally closes the window. The
// demo's key file shows what arrived.
TEST(WindowPresenterXvfb, ShowsTheConsoleScaledTwiceTakesKeysAndClosesAsF7) {
  for (const char* tool : {"Xvfb", "xwd", "xdotool"}) {
    if (!tool_available(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  Xvfb x;
  ASSERT_TRUE(x.ok()) << "no free X display";
  const std::string dir = temp_dir();
  const pid_t demo = fork();
  if (demo == 0) {
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("ZELTRA_DISPLAY", "window", 1);
    // The X and D-Bus client libraries keep allocations until exit that LeakSanitizer reports.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    // The Console it is compared with is drawn without a text cursor, so a visible one would count
    // as wrong pixels.
    setenv("ZELTRA_DEMO_NO_CURSOR", "1", 1);
    setenv("ZELTRA_DEMO_KEYS", (dir + "/keys").c_str(), 1);
    execl(CONSOLE_DEMO_PATH, CONSOLE_DEMO_PATH, static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string env = "DISPLAY=" + x.display() + " ";
  std::string window;
  ASSERT_TRUE(wait_for([&] {
    window = run(env + "xdotool search --name ZELTRA 2>/dev/null | head -1");
    return !window.empty();
  }));
  // The id goes into the middle of further shell commands, where the newline from head would cut
  // them in two.
  window.erase(window.find_last_not_of("\n") + 1);
  const std::string geometry = run(env + "xdotool getwindowgeometry --shell " + window);
  // Picks a number out of the KEY=value lines printed by --shell; the + 1 steps over the equals
  // sign, and a missing key gives -1.
  auto field = [&](const std::string& key) {
    const std::size_t p = geometry.find(key + "=");
    return p == std::string::npos ? -1 : std::atoi(geometry.c_str() + p + key.size() + 1);
  };
  const int wx = field("X"), wy = field("Y"), ww = field("WIDTH"), wh = field("HEIGHT");
  ASSERT_EQ(ww, 2 * Console::kWidth) << geometry;
  ASSERT_EQ(wh, 2 * Console::kHeight) << geometry;

  Console expected;
  expected.set_video_mode(3);
  demo::draw_demo_screen(expected);
  auto mismatches = [&](const Image& img) {
    int bad = 0;
    for (int y = 0; y < Console::kHeight; ++y) {
      for (int x = 0; x < Console::kWidth; ++x) {
        const uint32_t want = kVgaPalette[expected.pixel(x, y)];
        for (int k = 0; k < 4; ++k) {
          // Each console pixel covers a 2 x 2 block, and k walks through it: bit 0 is the step
          // right, bit 1 the step down, so k = 2 is the lower left. The dump shows the whole root
          // window, hence the offset by the window's position.
          const int sx = wx + 2 * x + (k & 1), sy = wy + 2 * y + (k >> 1);
          if (sx >= img.width || sy >= img.height || img.at(sx, sy) != want) {
            ++bad;
          }
        }
      }
    }
    return bad;
  };
  // Still -1 in the failure message means that no dump could be parsed at all.
  int bad = -1;
  // The window can be found before its first picture is on the screen, so dumps are taken until
  // one matches completely.
  EXPECT_TRUE(wait_for([&] {
    Image img;
    if (!parse_xwd(run(env + "xwd -root -silent"), img)) return false;
    bad = mismatches(img);
    return bad == 0;
  }, 15)) << bad << " screen pixels differ from the console";

  // No window manager is started on this display, so nothing hands the window the keyboard; X by
  // default then sends keys to the window under the pointer. --sync waits until the pointer has
  // moved.
  run(env + "xdotool mousemove --sync " + std::to_string(wx + 100) + " " + std::to_string(wy + 100));
  run(env + "xdotool key F1 alt+b alt+1 Home Down Escape BackSpace Return a");
  // F1, the Alt pairs, Home and Down each log a 0 before their code; Escape, BackSpace, Return and
  // "a" log a single number.
  const std::string want = "0\n59\n0\n48\n0\n120\n0\n71\n0\n80\n27\n8\n13\n97\n";
  EXPECT_TRUE(wait_for([&] { return read_file(dir + "/keys").size() >= want.size(); }, 10));
  EXPECT_EQ(read_file(dir + "/keys"), want);

#ifdef HAVE_X11
  ASSERT_TRUE(send_close(x.display(), std::stoul(window)));
#else
  run(env + "xdotool key F7");
#endif
  int status = -1;
  const bool ended = wait_for([&] { return waitpid(demo, &status, WNOHANG) == demo; }, 15);
  // A demo that hangs is killed and reaped here, before the Xvfb destructor stops its display.
  if (!ended) {
    kill(demo, SIGKILL);
    waitpid(demo, &status, 0);
  }
  EXPECT_TRUE(ended);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // Past the codes already checked, only the pair for F7 may follow: closing the window reaches
  // the program as that key, and the demo leaves its loop on it.
  EXPECT_EQ(read_file(dir + "/keys").substr(want.size()), "0\n65\n");
  run("rm -rf " + dir);
}

// On a screen without room for 1280 x 960 the window opens at 1x, whole on the screen.
TEST(WindowPresenterXvfb, OpensAtOnceOnASmallScreen) {
  for (const char* tool : {"Xvfb", "xdotool"}) {
    if (!tool_available(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  Xvfb x("1024x768x24");
  ASSERT_TRUE(x.ok()) << "no free X display";
  const pid_t demo = fork();
  if (demo == 0) {
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("ZELTRA_DISPLAY", "window", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    execl(CONSOLE_DEMO_PATH, CONSOLE_DEMO_PATH, static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string env = "DISPLAY=" + x.display() + " ";
  std::string window;
  // EXPECT rather than ASSERT, so that the demo is still ended and reaped below when no window
  // turns up.
  EXPECT_TRUE(wait_for([&] {
    window = run(env + "xdotool search --name ZELTRA 2>/dev/null | head -1");
    return !window.empty();
  }));
  // For an empty string npos + 1 wraps round to 0, and the erase does nothing.
  window.erase(window.find_last_not_of("\n") + 1);
  const std::string geometry =
      window.empty() ? "" : run(env + "xdotool getwindowgeometry --shell " + window);
  // The geometry is already in hand, so the demo can go before the checks; SIGTERM lets it leave
  // its loop, and SIGKILL follows only after 15 seconds.
  kill(demo, SIGTERM);
  int status = -1;
  if (!wait_for([&] { return waitpid(demo, &status, WNOHANG) == demo; }, 15)) {
    kill(demo, SIGKILL);
    waitpid(demo, &status, 0);
  }
  // The newline in the pattern makes the match exact: WIDTH=6400 would not pass.
  EXPECT_NE(geometry.find("WIDTH=640\n"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("HEIGHT=480\n"), std::string::npos) << geometry;
}

// Without any display SDL would pick its invisible off-screen driver: a program nobody can
// see or type into. The window must refuse, and say why.
TEST(WindowPresenterNoDisplay, FailsAndSaysWhyInsteadOfRunningUnseen) {
  // run() captures standard output only, so 2>&1 brings the error message in as well. If the demo
  // kept running, timeout would end it after 20 seconds and report 124, which the check for rc=1
  // tells apart from a refusal.
  const std::string out = run(
      "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ZELTRA_DISPLAY=window "
      "ASAN_OPTIONS=detect_leaks=0 timeout 20 " CONSOLE_DEMO_PATH " </dev/null 2>&1; echo rc=$?");
  EXPECT_NE(out.find("rc=1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("zeltra: no window"), std::string::npos) << out;
}

}  // namespace
}  // namespace zeltra::e2e
