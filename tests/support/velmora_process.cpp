/*
 * Starts the program as a child process with a spy library preloaded, sends it keys, mouse actions
 * and window messages on a private X server, and compares what its window shows with expected
 * frames. The input helpers share one pattern: note the event count, send the input, then wait for
 * a matching event from that index on, so that an older event cannot pass for the answer. The X
 * server must be up first, because both the child and this program's own X connection take its
 * address from DISPLAY. That connection is opened on first use and shared by the window helpers.
 * Waits poll against a deadline.
 */
#include "support/velmora_process.h"

// GoogleTest before Xlib, whose macros (None, Bool) would break its names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/allegro_keys.h"

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks again.
const Millis POLL = 5ms;

void pause_briefly()
{
   std::this_thread::sleep_for(POLL);
}

// Copied at the time of the call, so a program launched after the X server's start inherits the
// DISPLAY set there.
std::vector<std::string> current_environment()
{
   std::vector<std::string> env;
   for (char **e = environ; *e; e++)
      env.emplace_back(*e);
   return env;
}

void set_variable(std::vector<std::string> &env, const std::string &name, const std::string &value)
{
   // The comparison takes in the "=", so that setting PATH leaves a variable such as PATH_EXTRA
   // alone. Replacing the entry in place avoids two entries with one name, of which the child
   // might read the old one.
   for (std::string &entry : env)
      if (entry.compare(0, name.size() + 1, name + "=") == 0) {
         entry = name + "=" + value;
         return;
      }
   env.push_back(name + "=" + value);
}

std::string variable(const char *name)
{
   const char *v = std::getenv(name);
   return v ? v : "";
}

// Runs a command to its end and returns its exit status.
int run(const std::vector<std::string> &args)
{
   std::vector<char *> argv;
   for (const std::string &a : args)
      argv.push_back(const_cast<char *>(a.c_str()));
   argv.push_back(nullptr);
   pid_t pid;
   if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
      throw std::runtime_error("cannot run " + args[0]);
   int status = 0;
   waitpid(pid, &status, 0);
   // A command ended by a signal has no exit status; -1 stands for that and counts as a failure in
   // xdotool().
   return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void xdotool(const std::vector<std::string> &args)
{
   std::vector<std::string> command = {"xdotool"};
   command.insert(command.end(), args.begin(), args.end());
   if (run(command) != 0) {
      std::string line;
      for (const std::string &a : command)
         line += a + " ";
      throw std::runtime_error(line + "failed");
   }
}

// Xlib's default handler ends the whole program on an error. A window can vanish between being
// listed and being asked about, so errors are dropped here and the callers go by what the calls
// return.
int ignore_x_errors(Display *, XErrorEvent *) { return 0; }

// The X server of this test program: an Xvfb on a display number of its
// choosing, which it tells through a pipe once it is ready. Its key events
// never repeat (-r): a key held down is one press, however long.
class OwnXServer : public ::testing::Environment {
 public:
   void SetUp() override
   {
      int ready[2];
      // Close-on-exec keeps both ends out of the programs started later; the server gets a
      // duplicate of the write end without that flag.
      ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
      server_ = fork();
      ASSERT_GE(server_, 0);
      if (server_ == 0)
         start_server(ready[1]);
      // With this copy of the write end still open, a server that died early would give no end of
      // file, and the read below would wait out its full 60 s.
      close(ready[1]);
      const std::string number = read_display_number(ready[0]);
      close(ready[0]);
      ASSERT_FALSE(number.empty()) << "Xvfb did not start";
      setenv("DISPLAY", (":" + number).c_str(), 1);
   }

   void TearDown() override;

 private:
   [[noreturn]] static void start_server(int ready)
   {
      prctl(PR_SET_PDEATHSIG, SIGTERM); // gone with the test program, however it ends
      const int fd = dup(ready);        // without close-on-exec
      const int quiet = open("/dev/null", O_RDWR);
      dup2(quiet, 1);
      dup2(quiet, 2);
      const std::string fd_text = std::to_string(fd);
      execlp("Xvfb", "Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", "-noreset", "-r", static_cast<char *>(nullptr));
      _exit(127);
   }

   static std::string read_display_number(int fd)
   {
      std::string number;
      const auto deadline = Clock::now() + 60s;
      while (Clock::now() < deadline) {
         // Polling for 100 ms at a time lets the loop check its deadline even if the server stays
         // silent.
         pollfd p = {fd, POLLIN, 0};
         if (poll(&p, 1, 100) <= 0)
            continue;
         char c;
         if (read(fd, &c, 1) != 1)
            break; // the server ended
         // The newline marks the number as complete: the bytes "9", "9", newline give "99". A
         // number cut off by the end of the pipe or the deadline is dropped, and the caller sees
         // "".
         if (c == '\n')
            return number;
         number += c;
      }
      return "";
   }

   pid_t server_ = -1;
};

// The shared X connection, null until x_display() opens it. It is defined before TearDown(), which
// closes it.
Display *display = nullptr;

void OwnXServer::TearDown()
{
   // The connection is closed while the server still runs: Xlib ends the program when it finds its
   // server gone.
   if (display)
      XCloseDisplay(display);
   display = nullptr;
   if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
   }
}

::testing::Environment *const own_x_server = ::testing::AddGlobalTestEnvironment(new OwnXServer);

std::string describe_recent(const std::vector<std::string> &events)
{
   std::string out = "the spy's last events:";
   // At most the last 12 events, with their indexes in the whole log: of 20 events, those from 8
   // to 19. Sizes are unsigned, so subtracting 12 from a shorter list would wrap round; such a
   // list starts at 0.
   for (std::size_t i = events.size() > 12 ? events.size() - 12 : 0; i < events.size(); i++)
      out += "\n   " + std::to_string(i) + ": " + events[i];
   return out;
}

// The program's view of the mouse in a "mouse X Y buttons B wheel Z" line.
struct MouseSeen {
   int x, y, buttons, wheel;
};

std::optional<MouseSeen> mouse_line(const std::string &line)
{
   MouseSeen m;
   // Only a line that yields all four numbers counts as a mouse report.
   if (std::sscanf(line.c_str(), "mouse %d %d buttons %d wheel %d", &m.x, &m.y, &m.buttons, &m.wheel) == 4)
      return m;
   return std::nullopt;
}

// Allegro's mouse_b bit for an X button (left 1, right 2, middle 4), 0 for the wheel.
int button_bit(int button)
{
   switch (button) {
   case 1: return 1;
   case 2: return 4;
   case 3: return 2;
   default: return 0;
   }
}

// The last view of the mouse that the program reported, waiting for a first.
MouseSeen last_mouse(VelmoraProcess &p)
{
   const std::size_t at = p.wait_event([](const std::string &e) { return mouse_line(e).has_value(); }, 0,
                                       "the program's first look at the mouse");
   const std::vector<std::string> events = p.events();
   MouseSeen seen = *mouse_line(events[at]);
   // The wait returns the first report in the log, so the rest is scanned for the newest.
   for (std::size_t i = at; i < events.size(); i++)
      if (const auto m = mouse_line(events[i]))
         seen = *m;
   return seen;
}

} // namespace

// A file that cannot be opened reads as "".
std::string read_file(const std::string &path)
{
   std::ifstream in(path, std::ios::binary);
   std::ostringstream s;
   s << in.rdbuf();
   return s.str();
}

std::vector<std::string> read_lines(const std::string &path)
{
   std::vector<std::string> lines;
   std::ifstream in(path);
   for (std::string line; std::getline(in, line);)
      lines.push_back(line);
   return lines;
}

Launch with_env(std::map<std::string, std::string> env)
{
   Launch launch;
   launch.env = std::move(env);
   return launch;
}

Launch holding_blits()
{
   Launch launch;
   launch.hold_blits = true;
   return launch;
}

VelmoraProcess::VelmoraProcess(const Launch &launch) : patience(launch.patience)
{
   std::vector<std::string> env = current_environment();
   set_variable(env, "PATH", std::string(STAND_IN_DIR) + ":" + variable("PATH"));
   set_variable(env, "VELMORA_XMESSAGE_LOG", dir.file("xmessage"));
   set_variable(env, "VELMORA_SPY_LOG", dir.file("calls"));
   set_variable(env, "VELMORA_SPY_EVENTS", dir.file("events"));
   set_variable(env, "LD_PRELOAD", ALLEGRO_SPY_LIBRARY);
   // A sanitized build wants its runtime first; the spy only forwards calls.
   set_variable(env, "ASAN_OPTIONS", variable("ASAN_OPTIONS") + ":verify_asan_link_order=0");
   if (launch.hold_blits)
      set_variable(env, "VELMORA_SPY_BLIT_GATE", gate_file());
   // The caller's variables are applied last and so replace those set above, except LD_PRELOAD,
   // where the spy keeps the first place.
   for (const auto &[name, value] : launch.env) // a library to preload goes beside the spy
      set_variable(env, name, name == "LD_PRELOAD" ? std::string(ALLEGRO_SPY_LIBRARY) + " " + value : value);

   std::vector<char *> envp;
   // The pointers lead into the strings of env, which must not change or go away before the spawn.
   for (std::string &e : env)
      envp.push_back(e.data());
   envp.push_back(nullptr);

   // The child carries these actions out in the order they are added: its streams are opened
   // before it changes folder.
   posix_spawn_file_actions_t io;
   posix_spawn_file_actions_init(&io);
   posix_spawn_file_actions_addopen(&io, 0, "/dev/null", O_RDONLY, 0);
   const std::string out = dir.file("stdout"), err = dir.file("stderr");
   posix_spawn_file_actions_addopen(&io, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
   posix_spawn_file_actions_addopen(&io, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
   if (!launch.working_dir.empty())
      posix_spawn_file_actions_addchdir_np(&io, launch.working_dir.c_str());
   // A wrapper's words come before the program and its arguments. The process started is then the
   // wrapper, and pid is the wrapper's.
   std::vector<std::string> args = launch.wrapper;
   args.push_back(launch.program.empty() ? VELMORA_BINARY : launch.program);
   args.insert(args.end(), launch.args.begin(), launch.args.end());
   std::vector<char *> argv;
   for (std::string &a : args)
      argv.push_back(a.data());
   argv.push_back(nullptr);
   const int failed = posix_spawnp(&pid, argv[0], &io, nullptr, argv.data(), envp.data());
   // Freed before the check, so that the throw does not leak it. No destructor runs after a throw
   // from here, so nothing tries to kill a child that was not started.
   posix_spawn_file_actions_destroy(&io);
   if (failed)
      throw std::runtime_error("cannot start " + args[0]);
}

VelmoraProcess::~VelmoraProcess()
{
   // Asking first also collects a child that has already ended, whose pid the system may since
   // have given to another process. After the kill, the wait collects the child so that no zombie
   // stays behind.
   if (running()) {
      kill(pid, SIGKILL);
      wait_exit(patience);
   }
}

std::optional<int> VelmoraProcess::wait_exit(Millis timeout)
{
   const auto deadline = Clock::now() + timeout;
   // A child can be waited for successfully just once, so its status is kept and later calls
   // return it at once. The child is looked at before the clock, which makes a timeout of 0 a
   // single check without a pause.
   while (!status) {
      int st = 0;
      const pid_t r = waitpid(pid, &st, WNOHANG);
      // A program ended by a signal gives 128 plus its number, so SIGKILL (9) gives 137.
      if (r == pid)
         status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      else if (Clock::now() >= deadline)
         break;
      else
         pause_briefly();
   }
   return status;
}

bool VelmoraProcess::running()
{
   return !wait_exit(0ms).has_value();
}

std::size_t VelmoraProcess::wait_event(const std::function<bool(const std::string &)> &wanted,
                                       std::size_t from, const std::string &what)
{
   const auto deadline = Clock::now() + patience;
   for (;;) {
      const bool ended = !running(); // before reading: every event of an ended program is in
      const std::vector<std::string> all = events();
      // The index returned counts from the start of the log, not from `from`, so a caller can look
      // for what follows by passing it plus one.
      for (std::size_t i = from; i < all.size(); i++)
         if (wanted(all[i]))
            return i;
      // Checked after the log has been searched, so an event that came just before the end or the
      // deadline is still found.
      if (ended || Clock::now() >= deadline)
         throw std::runtime_error("waited in vain for " + what + " (from event " + std::to_string(from) +
                                  (ended ? "; the program ended" : "") + ")\n" + describe_recent(all));
      pause_briefly();
   }
}

std::size_t VelmoraProcess::wait_event(const std::string &line, std::size_t from)
{
   // The whole line must match: a wait for "key down 1" is not met by "key down 10".
   return wait_event([&line](const std::string &e) { return e == line; }, from, "'" + line + "'");
}

std::optional<std::size_t> VelmoraProcess::find_event(const std::string &line, std::size_t from) const
{
   const std::vector<std::string> all = events();
   for (std::size_t i = from; i < all.size(); i++)
      if (all[i] == line)
         return i;
   return std::nullopt;
}

std::chrono::nanoseconds VelmoraProcess::main_thread_time() const
{
   // The main thread's task id is the process id; its first schedstat field
   // is its time on a processor in nanoseconds.
   std::ifstream stat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
   // Stays -1 if the file cannot be opened or is empty, which runs_for() takes as the end of the
   // program.
   long long on_cpu = -1;
   stat >> on_cpu;
   return std::chrono::nanoseconds(on_cpu);
}

// Waits until the main thread has spent this much time on a processor, not on the clock: on a busy
// machine the wait grows longer, and the program still gets its share.
void VelmoraProcess::runs_for(std::chrono::nanoseconds time)
{
   // The kernel brings a running thread's time up to date now and then: the
   // first change seen may include time before this call, so the time is
   // counted from there.
   const auto deadline = Clock::now() + patience;
   const std::chrono::nanoseconds at_call = main_thread_time();
   std::chrono::nanoseconds start{-1};
   for (;;) {
      const std::chrono::nanoseconds now = main_thread_time();
      if (now.count() < 0 || !running())
         throw std::runtime_error("the program ended while it was to run " + std::to_string(time.count()) +
                                  " ns");
      // If the time is 10 ms at the call, stays there and then jumps to 14 ms, counting starts at
      // 14, and a wait for 1 ms ends at 15 or more.
      if (start.count() < 0 && now > at_call)
         start = now;
      if (start.count() >= 0 && now - start >= time)
         return;
      if (Clock::now() >= deadline)
         throw std::runtime_error("the program's main thread did not run for " + std::to_string(time.count()) +
                                  " ns in time");
      pause_briefly();
   }
}

bool eventually(const std::function<bool()> &condition, Millis timeout)
{
   const auto deadline = Clock::now() + timeout;
   // Tested before the clock is looked at, so the condition runs at least once even with a timeout
   // of 0. It may run many times, and callers use it to store their latest result.
   while (!condition()) {
      if (Clock::now() >= deadline)
         return false;
      pause_briefly();
   }
   return true;
}

Display *x_display()
{
   if (!display) {
      display = XOpenDisplay(nullptr);
      if (!display)
         throw std::runtime_error("cannot open X display '" + variable("DISPLAY") + "'");
      // The handler holds for the whole process, not just for this connection.
      XSetErrorHandler(ignore_x_errors);
   }
   return display;
}

std::string window_title(Window w)
{
   char *name = nullptr;
   std::string title;
   if (XFetchName(x_display(), w, &name) && name)
      title = name;
   if (name)
      XFree(name);
   return title;
}

namespace {

// The process id in a window's _NET_WM_PID, or -1.
long window_pid(Display *d, Window w)
{
   Atom type;
   int format;
   unsigned long count, after;
   unsigned char *data = nullptr;
   long pid = -1;
   // Asks for a single 32-bit item. Xlib hands such items over as longs, even where a long has 64
   // bits, so the value is read as a long. A property that is absent or of another type fails the
   // checks and leaves -1.
   if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                          &format, &count, &after, &data) == Success &&
       data && format == 32 && count == 1)
      pid = *reinterpret_cast<long *>(data);
   if (data)
      XFree(data);
   return pid;
}

// The first window under `parent` (itself included) of the process with the title.
Window search_windows(Display *d, Window parent, long pid, const std::string &title)
{
   // Both must match: the pid tells this program from others with the same title, and the title
   // tells its main window from its other windows.
   if (window_pid(d, parent) == pid && window_title(parent) == title)
      return parent;
   Window root, up, *children = nullptr;
   unsigned count = 0;
   Window found = 0;
   if (XQueryTree(d, parent, &root, &up, &children, &count)) {
      // The loop stops on a find instead of returning, so that the list of children is still
      // freed.
      for (unsigned i = 0; i < count && !found; i++)
         found = search_windows(d, children[i], pid, title);
      if (children)
         XFree(children);
   }
   return found;
}

} // namespace

Window find_window(int pid, const std::string &title, Millis timeout)
{
   Display *d = x_display();
   Window found = 0;
   // The lambda stores what it finds as well as testing it. If time runs out, the result is 0,
   // which is no window.
   eventually([&] { return (found = search_windows(d, DefaultRootWindow(d), pid, title)) != 0; }, timeout);
   return found;
}

Frame capture(Window w)
{
   Display *d = x_display();
   Frame frame;
   XWindowAttributes a;
   if (!XGetWindowAttributes(d, w, &a))
      return frame;
   // Fails for a window that is not on screen, for instance; the caller then gets the default
   // Frame, as it does when the window is gone.
   XImage *image = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
   if (!image)
      return frame;
   frame.w = a.width;
   frame.h = a.height;
   frame.pixels.resize(std::size_t(frame.w) * frame.h);
   for (int y = 0; y < frame.h; y++)
      for (int x = 0; x < frame.w; x++) {
         const unsigned long p = XGetPixel(image, x, y);
         auto channel = [p](unsigned long mask) {
            // Shifts the channel down by the zero bits below its mask: with a red mask of 0xff0000
            // that is 16, and pixel 0x123456 gives 0x12. The three channels are then packed as
            // 0xRRGGBB, whatever order the server uses.
            return unsigned((p & mask) >> __builtin_ctzl(mask)) & 0xff;
         };
         frame.pixels[std::size_t(y) * frame.w + x] = channel(image->red_mask) << 16 |
                                                      channel(image->green_mask) << 8 |
                                                      channel(image->blue_mask);
      }
   XDestroyImage(image);
   return frame;
}

std::string wait_for_frame(Window w, const Frame &expected, Millis timeout)
{
   std::string difference;
   // Keeps the latest difference, so a timeout returns what was still wrong at the last look, and
   // a match returns "".
   eventually([&] { return (difference = frame_difference(capture(w), expected)).empty(); }, timeout);
   return difference;
}

void focus(Window w)
{
   Display *d = x_display();
   XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
   // xdotool has its own connection to the server. Without the sync, the focus request could still
   // lie in this program's buffer when the first key is sent.
   XSync(d, False);
}

void key_down(const std::string &keysym)
{
   xdotool({"keydown", keysym});
}

void key_up(const std::string &keysym)
{
   xdotool({"keyup", keysym});
}

namespace {

// Puts the key down or up and waits until the library has taken it. A
// program that ends meanwhile needs no release (and its library lets go of
// every key as it closes its window).
void key_taken(VelmoraProcess &p, const std::string &keysym, bool down)
{
   const std::string line = std::string(down ? "key down " : "key up ") + std::to_string(allegro_scancode(keysym));
   // Taken before the key is sent: the same key may have been pressed earlier, and that event must
   // not count.
   const std::size_t from = p.event_count();
   (down ? key_down : key_up)(keysym);
   if (down) {
      p.wait_event(line, from);
      return;
   }
   if (!eventually([&] { return !p.running() || p.find_event(line, from); }, p.patience))
      throw std::runtime_error("waited in vain for '" + line + "'\n" + describe_recent(p.events()));
}

} // namespace

// Returns once the library has recorded the key, which does not yet mean that the program has
// looked at it; press_key() adds time for that.
void put_key_down(VelmoraProcess &p, const std::string &keysym)
{
   key_taken(p, keysym, true);
}

void press_key(VelmoraProcess &p, const std::string &keysym)
{
   put_key_down(p, keysym);
   // A program that spins on key[] looks at it many times a microsecond.
   p.runs_for(1ms);
}

void release_key(VelmoraProcess &p, const std::string &keysym)
{
   key_taken(p, keysym, false);
}

void tap_key(VelmoraProcess &p, const std::string &keysym)
{
   // The press includes a millisecond of the program's own running time. A release straight after
   // the library's event could come before a program that polls the key state has seen the key
   // down.
   press_key(p, keysym);
   release_key(p, keysym);
}

void type_key(VelmoraProcess &p, const std::string &keysym, const std::vector<std::string> &modifiers)
{
   // The modifiers go down one by one before the key, and each is confirmed first, so that the key
   // is read with all of them held.
   for (const std::string &m : modifiers)
      key_taken(p, m, true);
   const std::size_t from = p.event_count();
   // Not key_taken(): here the wait is for the program to read the key, a later step than the
   // library taking it.
   key_down(keysym);
   // Read, and then the buffer found empty (or the program ended, as Esc may
   // end it): the modifiers were looked at right after the read, and the key
   // was acted on.
   const std::size_t read = p.wait_event("key read " + std::to_string(allegro_scancode(keysym)), from);
   const bool acted = eventually([&] {
      const bool ended = !p.running();
      const std::vector<std::string> events = p.events();
      // Starts after the read, since a "waiting" event from before it says nothing about this key.
      for (std::size_t i = read + 1; i < events.size(); i++)
         if (events[i] == "waiting for keys" || events[i] == "dialog waiting for keys")
            return true;
      return ended;
   }, p.patience);
   if (!acted)
      throw std::runtime_error("the program did not finish with " + keysym + " in time\n" +
                               describe_recent(p.events()));
   key_taken(p, keysym, false);
   // Let go in reverse order, as a hand would. A program that the key has ended needs no release
   // events, and key_taken() allows for that.
   for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
      key_taken(p, *m, false);
}

void point_at(VelmoraProcess &p, Window w, int x, int y)
{
   const std::size_t from = p.event_count();
   // The coordinates count from the window's top left corner, and the program must report the same
   // numbers.
   xdotool({"mousemove", "--window", std::to_string(w), std::to_string(x), std::to_string(y)});
   p.wait_event([&](const std::string &e) {
      const auto m = mouse_line(e);
      return m && m->x == x && m->y == y;
   }, from, "the program to see the pointer at " + std::to_string(x) + ", " + std::to_string(y));
}

namespace {

// Puts a button down or up and waits until the program has seen it so.
void button_seen(VelmoraProcess &p, int button, bool down)
{
   const int bit = button_bit(button);
   // The wheel has no bit that stays set, so there is no down or up to wait for.
   if (!bit)
      throw std::invalid_argument("button " + std::to_string(button) + " is the wheel: click() it");
   const std::size_t from = p.event_count();
   xdotool({down ? "mousedown" : "mouseup", std::to_string(button)});
   p.wait_event([&](const std::string &e) {
      const auto m = mouse_line(e);
      // Only this button's bit is compared, so others may be held meanwhile. For the middle button
      // the mask leaves 4 or 0, which bool turns into true or false.
      return m && bool(m->buttons & bit) == down;
   }, from, "the program to see button " + std::to_string(button) + (down ? " down" : " up"));
}

} // namespace

void press_button(VelmoraProcess &p, int button)
{
   button_seen(p, button, true);
}

void release_button(VelmoraProcess &p, int button)
{
   button_seen(p, button, false);
}

void click(VelmoraProcess &p, int button)
{
   if (button_bit(button)) {
      press_button(p, button);
      release_button(p, button);
      return;
   }
   // The wheel: a notch up (4) or down (5) turns the wheel's count by one.
   const int before = last_mouse(p).wheel, after = before + (button == 4 ? 1 : -1);
   const std::size_t from = p.event_count();
   xdotool({"click", std::to_string(button)});
   p.wait_event([&](const std::string &e) {
      const auto m = mouse_line(e);
      return m && m->wheel == after;
   }, from, "the program to see the wheel at " + std::to_string(after));
}

// Asks the window to close the way a window manager does, with a WM_DELETE_WINDOW message. It does
// not wait for the program to act on it.
void send_close_request(Window w)
{
   Display *d = x_display();
   XEvent event = {};
   event.xclient.type = ClientMessage;
   event.xclient.window = w;
   event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
   event.xclient.format = 32;
   event.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
   event.xclient.data.l[1] = CurrentTime;
   // With no event mask, the server delivers the event to the client that created the window.
   XSendEvent(d, w, False, NoEventMask, &event);
   XSync(d, False);
}

// find_window() compares titles in full, so this must equal the program's title to the letter.
const char *const VELMORA_TITLE = "Velmora (03/Aug/2005) -Tarquel-";

Demo::Demo(const Launch &launch) : process(launch)
{
   // A window that does not appear in time leaves 0 here and throws nothing, so a test should
   // check it before using it.
   window = find_window(process.pid, VELMORA_TITLE, process.patience);
   if (window)
      focus(window);
}

std::string Demo::shows(const Frame &expected)
{
   return wait_for_frame(window, expected, process.patience);
}

void Demo::open_gate()
{
   // This is the file named in VELMORA_SPY_BLIT_GATE, which the child is given when launched with
   // hold_blits.
   std::ofstream(process.gate_file()).put('\n');
}
