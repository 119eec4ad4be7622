// Helpers for tests that run the real velmora program in a real X server: start
// it (optionally under the Allegro spy), find its window, press keys with
// xdotool, capture the window's pixels, and wait for the program to end.
#ifndef VELMORA_TESTS_VELMORA_PROCESS_H
#define VELMORA_TESTS_VELMORA_PROCESS_H

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch.h"

// The X types used here, as Xlib defines them, without Xlib's macros (None,
// Bool, ...) that would clash with GoogleTest's names.
typedef struct _XDisplay Display;
typedef unsigned long Window;

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

std::string read_file(const std::string &path);
std::vector<std::string> read_lines(const std::string &path);

// How to start the program.
struct Launch {
   // Extra environment, such as VELMORA_SPY_* settings for the spy.
   std::map<std::string, std::string> env;
   // Every blit to the screen waits for gate_file() to appear.
   bool hold_blits = false;
   // A command to run the program under (valgrind, say), or none. The spy is
   // left out then.
   std::vector<std::string> wrapper;
   // Another program than velmora (such as velmora-edit), with its
   // arguments, and the folder to start it in ("": this one).
   std::string program;
   std::vector<std::string> args;
   std::string working_dir;
};

Launch with_env(std::map<std::string, std::string> env);
Launch holding_blits();

// One run of the velmora binary. Killed at the end of the test if still running.
struct VelmoraProcess {
   // The program runs under the Allegro spy (see allegro_spy.c), which records
   // its calls into calls(). The stand-in xmessage is first on PATH and records
   // into xmessages().
   explicit VelmoraProcess(const Launch &launch = {});
   VelmoraProcess(const VelmoraProcess &) = delete;
   VelmoraProcess &operator=(const VelmoraProcess &) = delete;
   ~VelmoraProcess();

   // The exit status once the program has ended, or nothing after the timeout.
   std::optional<int> wait_exit(Millis timeout = 10s);
   bool running();

   std::string out() const { return read_file(dir.file("stdout")); }
   std::string err() const { return read_file(dir.file("stderr")); }
   std::string xmessages() const { return read_file(dir.file("xmessage")); }
   std::vector<std::string> calls() const { return read_lines(dir.file("calls")); }
   std::string gate_file() const { return dir.file("blit-gate"); }

   Scratch dir;
   int pid = -1;
   std::optional<int> status;
};

// A frame of 0xRRGGBB pixels.
struct Frame {
   int w = 0, h = 0;
   std::vector<std::uint32_t> pixels;
   std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * w + x]; }
};

// Where two frames first differ ("" if equal), with a count of differing pixels.
std::string frame_difference(const Frame &got, const Frame &expected);

// The X server named by $DISPLAY, shared by the tests.
Display *x_display();

// The top-level window with this title, or 0 after the timeout.
Window find_window(const std::string &title, Millis timeout = 10s);

std::string window_title(Window w);

// The window's current content.
Frame capture(Window w);

// Captures until the window shows the expected frame or the timeout passes;
// returns "" or the last difference.
std::string wait_for_frame(Window w, const Frame &expected, Millis timeout = 10s);

// Real key events through the X server's XTest extension (xdotool), to the
// focused window. Keys are X keysym names: "space", "Escape".
void focus(Window w);
void key_down(const std::string &keysym);
void key_up(const std::string &keysym);
void tap_key(const std::string &keysym, Millis hold = 150ms);

void sleep_for(Millis ms);

// Real pointer events (xdotool): positions are the window's own pixels,
// buttons are X's (1 left, 3 right, 4 and 5 the wheel up and down).
void move_pointer(Window w, int x, int y);
void button_down(int button);
void button_up(int button);
void click(int button, Millis hold = 100ms);

// Asks the window to close, as a window manager's close button does: a
// WM_DELETE_WINDOW message of the WM_PROTOCOLS kind.
void send_close_request(Window w);

extern const char *const VELMORA_TITLE;

// A running demonstration with its window found and focused.
struct Demo {
   VelmoraProcess process;
   Window window = 0;

   explicit Demo(const Launch &launch = {}, Millis startup = 10s);

   // Waits for the window to show the frame; "" or the last difference.
   std::string shows(const Frame &expected, Millis timeout = 10s);

   // Whether the window keeps showing the frame for a while; "" or the difference.
   std::string keeps_showing(const Frame &expected, Millis duration = 400ms);

   // With blits held: lets the held blit through.
   void open_gate();
};

#endif // VELMORA_TESTS_VELMORA_PROCESS_H
