// Helpers for tests that run velmora's programs in a real X server: start one
// (under the Allegro spy), find its window, press keys and buttons with
// xdotool, capture the window's pixels, and wait for the program to end.
//
// Every wait here is for something that can be seen: a line the spy writes
// when the program has seen a key or the mouse, a frame in the window, a file,
// the program's end; each has a generous deadline and fails the test when it
// passes. Nothing waits a fixed time in the hope that the program has caught
// up (docs/testing.md).
//
// Each test program starts an X server of its own (Xvfb) before its first test
// and stops it after the last, so that nothing else shares its windows.
#ifndef VELMORA_TESTS_VELMORA_PROCESS_H
#define VELMORA_TESTS_VELMORA_PROCESS_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/frame.h"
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
   // Extra environment, such as VELMORA_SPY_* settings for the spy; an
   // LD_PRELOAD's libraries are loaded after the spy.
   std::map<std::string, std::string> env;
   // Every blit to the screen waits for gate_file() to appear.
   bool hold_blits = false;
   // A command to run the program under (valgrind, say), or none.
   std::vector<std::string> wrapper;
   // Another program than velmora (such as velmora-edit), with its
   // arguments, and the folder to start it in ("": this one).
   std::string program;
   std::vector<std::string> args;
   std::string working_dir;
   // How long any one wait may take before the test fails (longer under
   // valgrind, where everything runs tens of times slower).
   Millis patience = 30s;
};

Launch with_env(std::map<std::string, std::string> env);
Launch holding_blits();

// One run of a program. Killed at the end of the test if still running.
struct VelmoraProcess {
   // The program runs under the Allegro spy (see allegro_spy.c), which records
   // its calls into calls() and what it saw and did into events(). The
   // stand-in xmessage is first on PATH and records into xmessages().
   explicit VelmoraProcess(const Launch &launch = {});
   VelmoraProcess(const VelmoraProcess &) = delete;
   VelmoraProcess &operator=(const VelmoraProcess &) = delete;
   ~VelmoraProcess();

   // The exit status once the program has ended, or nothing after the timeout.
   std::optional<int> wait_exit(Millis timeout);
   std::optional<int> wait_exit() { return wait_exit(patience); }
   bool running();

   std::string out() const { return read_file(dir.file("stdout")); }
   std::string err() const { return read_file(dir.file("stderr")); }
   std::string xmessages() const { return read_file(dir.file("xmessage")); }
   std::vector<std::string> calls() const { return read_lines(dir.file("calls")); }
   std::string gate_file() const { return dir.file("blit-gate"); }

   // The spy's events so far, in order (allegro_spy.c lists them).
   std::vector<std::string> events() const { return read_lines(dir.file("events")); }
   std::size_t event_count() const { return events().size(); }
   // Waits for an event at index `from` or later that `wanted` accepts (or
   // that equals `line`) and returns its index. Fails the test (throws) when
   // none comes within the patience or the program ends without it.
   std::size_t wait_event(const std::function<bool(const std::string &)> &wanted, std::size_t from,
                          const std::string &what);
   std::size_t wait_event(const std::string &line, std::size_t from);
   // The index of the first event at `from` or later that equals `line`, if any.
   std::optional<std::size_t> find_event(const std::string &line, std::size_t from = 0) const;

   // The processor time the program's main thread has had so far.
   std::chrono::nanoseconds main_thread_time() const;
   // Waits until the main thread has run for at least `time` after this call
   // began (throws when it does not within the patience). A program that spins
   // on the key state has looked at it again and again by then.
   void runs_for(std::chrono::nanoseconds time);

   Scratch dir;
   int pid = -1;
   Millis patience;
   std::optional<int> status;
};

// Waits until the condition holds or the time is up; returns whether it held.
bool eventually(const std::function<bool()> &condition, Millis timeout = 30s);

// The test program's own X server (started before the first test).
Display *x_display();

// The top-level window of process `pid` (by its _NET_WM_PID) once it has this
// title, or 0 after the timeout.
Window find_window(int pid, const std::string &title, Millis timeout = 30s);

std::string window_title(Window w);

// The window's current content.
Frame capture(Window w);

// Captures until the window shows the expected frame or the timeout passes;
// returns "" or the last difference.
std::string wait_for_frame(Window w, const Frame &expected, Millis timeout = 30s);

void focus(Window w);

// Real key events through the X server's XTest extension (xdotool), to the
// focused window. Keys are X keysym names: "space", "Escape", "Control_L".
// The X server repeats no key: a key held is one press.
//
// For a program that looks at the key state (key[], as the demo does):
// put_key_down() returns once the library has the press (key[] shows it),
// press_key() once the program's main thread has also run since, so that it
// has seen the key down; release_key() once the library has the release.
// tap_key() is press_key() and release_key().
void put_key_down(VelmoraProcess &p, const std::string &keysym);
void press_key(VelmoraProcess &p, const std::string &keysym);
void release_key(VelmoraProcess &p, const std::string &keysym);
void tap_key(VelmoraProcess &p, const std::string &keysym);
// For a program that reads keys from the key buffer (as the editor and the
// library's dialogs do): holds the modifiers ("Control_L", "Shift_L") and the
// key down until the key has been read and acted on, then lets go of them.
void type_key(VelmoraProcess &p, const std::string &keysym, const std::vector<std::string> &modifiers = {});

// The X server's own key events, without waiting for the program (for a key
// put down before the program looks, say).
void key_down(const std::string &keysym);
void key_up(const std::string &keysym);

// Real pointer events (xdotool), each held until the program has seen it:
// positions are the window's own pixels, buttons are X's (1 left, 3 right, 4
// and 5 the wheel up and down).
void point_at(VelmoraProcess &p, Window w, int x, int y);
void press_button(VelmoraProcess &p, int button);
void release_button(VelmoraProcess &p, int button);
void click(VelmoraProcess &p, int button);

// Asks the window to close, as a window manager's close button does: a
// WM_DELETE_WINDOW message of the WM_PROTOCOLS kind.
void send_close_request(Window w);

extern const char *const VELMORA_TITLE;

// A running demonstration with its window found and focused.
struct Demo {
   VelmoraProcess process;
   Window window = 0;

   explicit Demo(const Launch &launch = {});

   // Waits for the window to show the frame; "" or the last difference.
   std::string shows(const Frame &expected);

   // With blits held: lets the held blit through.
   void open_gate();
};

#endif // VELMORA_TESTS_VELMORA_PROCESS_H
