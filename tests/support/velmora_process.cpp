#include "support/velmora_process.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> current_environment()
{
   std::vector<std::string> env;
   for (char **e = environ; *e; e++)
      env.emplace_back(*e);
   return env;
}

void set_variable(std::vector<std::string> &env, const std::string &name, const std::string &value)
{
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
   return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ignore_x_errors(Display *, XErrorEvent *) { return 0; }

} // namespace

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

VelmoraProcess::VelmoraProcess(const Launch &launch)
{
   std::vector<std::string> env = current_environment();
   set_variable(env, "PATH", std::string(STAND_IN_DIR) + ":" + variable("PATH"));
   set_variable(env, "VELMORA_XMESSAGE_LOG", dir.file("xmessage"));
   if (launch.wrapper.empty()) {
      set_variable(env, "VELMORA_SPY_LOG", dir.file("calls"));
      set_variable(env, "LD_PRELOAD", ALLEGRO_SPY_LIBRARY);
      // A sanitized build wants its runtime first; the spy only forwards calls.
      set_variable(env, "ASAN_OPTIONS", variable("ASAN_OPTIONS") + ":verify_asan_link_order=0");
   }
   if (launch.hold_blits)
      set_variable(env, "VELMORA_SPY_BLIT_GATE", gate_file());
   for (const auto &[name, value] : launch.env)
      set_variable(env, name, value);

   std::vector<char *> envp;
   for (std::string &e : env)
      envp.push_back(e.data());
   envp.push_back(nullptr);

   posix_spawn_file_actions_t io;
   posix_spawn_file_actions_init(&io);
   posix_spawn_file_actions_addopen(&io, 0, "/dev/null", O_RDONLY, 0);
   const std::string out = dir.file("stdout"), err = dir.file("stderr");
   posix_spawn_file_actions_addopen(&io, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
   posix_spawn_file_actions_addopen(&io, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
   if (!launch.working_dir.empty())
      posix_spawn_file_actions_addchdir_np(&io, launch.working_dir.c_str());
   std::vector<std::string> args = launch.wrapper;
   args.push_back(launch.program.empty() ? VELMORA_BINARY : launch.program);
   args.insert(args.end(), launch.args.begin(), launch.args.end());
   std::vector<char *> argv;
   for (std::string &a : args)
      argv.push_back(a.data());
   argv.push_back(nullptr);
   const int failed = posix_spawnp(&pid, argv[0], &io, nullptr, argv.data(), envp.data());
   posix_spawn_file_actions_destroy(&io);
   if (failed)
      throw std::runtime_error("cannot start " + args[0]);
}

VelmoraProcess::~VelmoraProcess()
{
   if (running()) {
      kill(pid, SIGKILL);
      wait_exit(5s);
   }
}

std::optional<int> VelmoraProcess::wait_exit(Millis timeout)
{
   const auto deadline = Clock::now() + timeout;
   while (!status) {
      int st = 0;
      const pid_t r = waitpid(pid, &st, WNOHANG);
      if (r == pid)
         status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      else if (Clock::now() >= deadline)
         break;
      else
         sleep_for(5ms);
   }
   return status;
}

bool VelmoraProcess::running()
{
   return !wait_exit(0ms).has_value();
}

std::string frame_difference(const Frame &got, const Frame &expected)
{
   std::ostringstream out;
   if (got.w != expected.w || got.h != expected.h) {
      out << "size " << got.w << "x" << got.h << ", expected " << expected.w << "x" << expected.h;
      return out.str();
   }
   long differing = 0;
   int fx = -1, fy = -1;
   for (int y = 0; y < got.h; y++)
      for (int x = 0; x < got.w; x++)
         if (got.at(x, y) != expected.at(x, y) && differing++ == 0) {
            fx = x;
            fy = y;
         }
   if (differing == 0)
      return "";
   out << differing << " pixels differ, first at (" << fx << ", " << fy << "): 0x" << std::hex
       << got.at(fx, fy) << ", expected 0x" << expected.at(fx, fy);
   return out.str();
}

Display *x_display()
{
   static Display *display = [] {
      Display *d = XOpenDisplay(nullptr);
      if (!d)
         throw std::runtime_error("cannot open X display '" + variable("DISPLAY") + "'");
      XSetErrorHandler(ignore_x_errors);
      return d;
   }();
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

Window find_window(const std::string &title, Millis timeout)
{
   Display *d = x_display();
   const auto deadline = Clock::now() + timeout;
   do {
      Window root, parent, *children = nullptr;
      unsigned count = 0;
      Window found = 0;
      if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
         for (unsigned i = 0; i < count && !found; i++) {
            if (window_title(children[i]) == title)
               found = children[i];
         }
         if (children)
            XFree(children);
      }
      if (found)
         return found;
      sleep_for(20ms);
   } while (Clock::now() < deadline);
   return 0;
}

Frame capture(Window w)
{
   Display *d = x_display();
   Frame frame;
   XWindowAttributes a;
   if (!XGetWindowAttributes(d, w, &a))
      return frame;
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
   const auto deadline = Clock::now() + timeout;
   std::string difference;
   do {
      difference = frame_difference(capture(w), expected);
      if (difference.empty())
         return "";
      sleep_for(20ms);
   } while (Clock::now() < deadline);
   return difference;
}

void focus(Window w)
{
   Display *d = x_display();
   XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
   XSync(d, False);
}

void key_down(const std::string &keysym)
{
   if (run({"xdotool", "keydown", keysym}) != 0)
      throw std::runtime_error("xdotool keydown " + keysym + " failed");
}

void key_up(const std::string &keysym)
{
   if (run({"xdotool", "keyup", keysym}) != 0)
      throw std::runtime_error("xdotool keyup " + keysym + " failed");
}

void tap_key(const std::string &keysym, Millis hold)
{
   key_down(keysym);
   sleep_for(hold);
   key_up(keysym);
}

void sleep_for(Millis ms)
{
   std::this_thread::sleep_for(ms);
}

void move_pointer(Window w, int x, int y)
{
   if (run({"xdotool", "mousemove", "--window", std::to_string(w), std::to_string(x), std::to_string(y)}) != 0)
      throw std::runtime_error("xdotool mousemove failed");
}

void button_down(int button)
{
   if (run({"xdotool", "mousedown", std::to_string(button)}) != 0)
      throw std::runtime_error("xdotool mousedown failed");
}

void button_up(int button)
{
   if (run({"xdotool", "mouseup", std::to_string(button)}) != 0)
      throw std::runtime_error("xdotool mouseup failed");
}

void click(int button, Millis hold)
{
   button_down(button);
   sleep_for(hold);
   button_up(button);
}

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
   XSendEvent(d, w, False, NoEventMask, &event);
   XSync(d, False);
}

const char *const VELMORA_TITLE = "Velmora (03/Aug/2005) -Tarquel-";

Demo::Demo(const Launch &launch, Millis startup) : process(launch)
{
   window = find_window(VELMORA_TITLE, startup);
   if (window)
      focus(window);
}

std::string Demo::shows(const Frame &expected, Millis timeout)
{
   return wait_for_frame(window, expected, timeout);
}

std::string Demo::keeps_showing(const Frame &expected, Millis duration)
{
   sleep_for(duration);
   return frame_difference(capture(window), expected);
}

void Demo::open_gate()
{
   std::ofstream(process.gate_file()).put('\n');
}
