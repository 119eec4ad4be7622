/* allegro_spy.c - an LD_PRELOAD library for testing the velmora process.

   It sits between the program and the real Allegro library. Every call defined
   below that the program itself makes (not the library internally, nor its exit
   handler) is recorded, one line each, and passed on to the real function,
   unless the test asked for that call to fail. set_window_title() is inline in
   Allegro's headers; it is recorded by wrapping the system driver's method.

   Besides the calls, it records what the program has seen and done, so that a
   test can wait for it instead of waiting for a while (docs/testing.md):

     key down N, key up N   the library took key N's press or release (an
                            Allegro scancode); key[N] already shows it
     key read N             key N was taken from the key buffer (by the
                            program or by one of the library's dialogs)
     waiting for keys       the program found the key buffer empty: every key
                            before was read and acted on ("dialog waiting for
                            keys" when a dialog of the library's asked)
     mouse X Y buttons B wheel Z
                            the program looked at the mouse and saw this; it
                            is written at the program's next look, so that
                            the program has acted on it by then
     frame                  a blit to the screen finished
     text T                 text T was drawn centred on the screen

   Environment:

     VELMORA_SPY_LOG=FILE       append "name args -> result" lines to FILE
     VELMORA_SPY_EVENTS=FILE    append the calls and what the program saw and
                                did, in the order they happened, to FILE
     VELMORA_SPY_FAIL=A,B,...   make these fail without calling the library:
                                allegro_init, install_keyboard, windowed,
                                fullscreen, create_bitmap_ex
     VELMORA_SPY_MODE_SIZE=WxH  a display that grants another size: the real
                                set_gfx_mode() is asked for WxH instead
     VELMORA_SPY_BLIT_GATE=FILE hold every blit() to the screen until FILE exists
                                (at most 20 s), so that a test can look at what
                                the screen showed just before
     VELMORA_SPY_FAIL_NEW=N     make the program's Nth allocation with
                                new (std::nothrow) fail (counted from 1)
     VELMORA_SPY_LOG_BLITS=1    also record every blit() to the screen

   Every top-level window the program creates is given the _NET_WM_PID
   property (spy_window.c), which Allegro does not set, so that a test finds
   the window of its own process.
*/
#define _GNU_SOURCE
#include <allegro.h>

#include <dlfcn.h>
#include <link.h>
#include <stdint.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void *real(const char *name)
{
   void *f = dlsym(RTLD_NEXT, name);
   if (!f) {
      fprintf(stderr, "allegro_spy: no real %s\n", name);
      abort();
   }
   return f;
}

/* Whether an address lies in the program's own code: the first object that
   dl_iterate_phdr() reports is the main program. */
static int in_main_program(struct dl_phdr_info *info, size_t size, void *data)
{
   uintptr_t address = (uintptr_t)((void **)data)[0];
   int i;
   (void)size;
   for (i = 0; i < info->dlpi_phnum; i++) {
      const ElfW(Phdr) *ph = &info->dlpi_phdr[i];
      uintptr_t start = info->dlpi_addr + ph->p_vaddr;
      if (ph->p_type == PT_LOAD && address >= start && address < start + ph->p_memsz)
         ((void **)data)[1] = (void *)1;
   }
   return 1; /* only the first object */
}

/* Whether a call comes from the program rather than from the library itself or
   from the C library's exit handlers. */
static int called_by_program(void *return_address)
{
   void *data[2] = {return_address, NULL};
   dl_iterate_phdr(in_main_program, data);
   return data[1] != NULL;
}

static int asked_to_fail(const char *what)
{
   const char *list = getenv("VELMORA_SPY_FAIL");
   size_t n = strlen(what);
   while (list && *list) {
      if (strncmp(list, what, n) == 0 && (list[n] == ',' || list[n] == '\0'))
         return 1;
      list = strchr(list, ',');
      if (list)
         list++;
   }
   return 0;
}

static void append_line(const char *path, const char *line, int len)
{
   int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
   if (fd >= 0) {
      if (write(fd, line, len) != len)
         fputs("allegro_spy: short write\n", stderr);
      close(fd);
   }
}

/* Lines come from the program's thread and from the library's input thread:
   one at a time, so that the order in the file is the order of events. */
static pthread_mutex_t log_lock = PTHREAD_MUTEX_INITIALIZER;

/* Who last found the key buffer empty, if nothing else was written since:
   0 a dialog of the library's, 1 the program, -1 nobody. */
static int waiting_written = -1;

enum { CALL = 1, EVENT = 2 };

/* Writes one line to the calls (where & CALL) and to the events. */
static void write_line(int where, int waiting, const char *text)
{
   const char *calls = getenv("VELMORA_SPY_LOG"), *events = getenv("VELMORA_SPY_EVENTS");
   char line[320];
   int len = snprintf(line, sizeof line - 1, "%s", text);
   if (len > (int)sizeof line - 2)
      len = sizeof line - 2;
   line[len++] = '\n';
   pthread_mutex_lock(&log_lock);
   if (calls && (where & CALL))
      append_line(calls, line, len);
   if (events)
      append_line(events, line, len);
   waiting_written = waiting;
   pthread_mutex_unlock(&log_lock);
}

static void write_formatted(int where, const char *format, va_list ap)
{
   char text[320];
   if (vsnprintf(text, sizeof text, format, ap) >= 0)
      write_line(where, -1, text);
}

/* A call of the program's: in the calls and in the events. */
static void record(const char *format, ...)
{
   va_list ap;
   va_start(ap, format);
   write_formatted(CALL | EVENT, format, ap);
   va_end(ap);
}

/* Something the program saw or did: in the events only. */
static void event(const char *format, ...)
{
   va_list ap;
   if (!getenv("VELMORA_SPY_EVENTS"))
      return;
   va_start(ap, format);
   write_formatted(EVENT, format, ap);
   va_end(ap);
}

/* The key buffer found empty: written once, until something else happens. */
static void waiting_for_keys(int by_program)
{
   static const char *const who[2] = {"dialog waiting for keys", "waiting for keys"};
   int written;
   if (!getenv("VELMORA_SPY_EVENTS"))
      return;
   pthread_mutex_lock(&log_lock);
   written = waiting_written;
   pthread_mutex_unlock(&log_lock);
   if (written != by_program)
      write_line(EVENT, by_program, who[by_program]);
}

static const char *card_name(int card)
{
   switch (card) {
   case GFX_AUTODETECT_WINDOWED: return "GFX_AUTODETECT_WINDOWED";
   case GFX_AUTODETECT_FULLSCREEN: return "GFX_AUTODETECT_FULLSCREEN";
   case GFX_TEXT: return "GFX_TEXT";
   default: return "other";
   }
}

/* set_window_title() is an inline function of Allegro's headers that calls the
   system driver, so the spy wraps the driver's method once the library has started. */
static void (*real_set_window_title)(AL_CONST char *name);

static void recorded_set_window_title(AL_CONST char *name)
{
   record("set_window_title %s", name);
   real_set_window_title(name);
}

int _install_allegro_version_check(int system_id, int *errno_ptr,
                                   int (*atexit_ptr)(void (*func)(void)), int version)
{
   int (*f)(int, int *, int (*)(void (*)(void)), int) = real("_install_allegro_version_check");
   int from_program = called_by_program(__builtin_return_address(0));
   int result = (from_program && asked_to_fail("allegro_init"))
                   ? -1 : f(system_id, errno_ptr, atexit_ptr, version);
   if (from_program)
      record("allegro_init -> %d", result);
   if (result == 0 && system_driver && system_driver->set_window_title &&
       system_driver->set_window_title != recorded_set_window_title) {
      real_set_window_title = system_driver->set_window_title;
      system_driver->set_window_title = recorded_set_window_title;
   }
   return result;
}

/* Called by the library's input thread for every key it takes, once key[]
   shows it (scancode + 128: a release). */
static void key_taken(int scancode)
{
   event("key %s %d", scancode & 0x80 ? "up" : "down", scancode & 0x7f);
}

int install_keyboard(void)
{
   int (*f)(void) = real("install_keyboard");
   int from_program = called_by_program(__builtin_return_address(0));
   int result = (from_program && asked_to_fail("install_keyboard")) ? -1 : f();
   if (from_program)
      record("install_keyboard -> %d", result);
   if (from_program && result == 0)
      keyboard_lowlevel_callback = key_taken;
   return result;
}

/* keypressed() and ureadkey() are followed from every caller: the library's
   dialogs (the file selector, alert()) read keys through them too. */
int keypressed(void)
{
   int (*f)(void) = real("keypressed");
   int result = f();
   if (!result)
      waiting_for_keys(called_by_program(__builtin_return_address(0)));
   return result;
}

int ureadkey(int *scancode)
{
   int (*f)(int *) = real("ureadkey");
   int code = 0;
   int result = f(&code);
   if (scancode)
      *scancode = code;
   event("key read %d", code);
   return result;
}

/* The program reads mouse_x, mouse_y, mouse_b and mouse_z (and key_shifts)
   right after asking whether the mouse needs polling. What it saw is written
   at its next look, once it has acted on it, and only when it changed. */
int mouse_needs_poll(void)
{
   static struct { int x, y, b, z, valid; } seen, written;
   int (*f)(void) = real("mouse_needs_poll");
   if (called_by_program(__builtin_return_address(0))) {
      if (seen.valid && (!written.valid || seen.x != written.x || seen.y != written.y ||
                         seen.b != written.b || seen.z != written.z)) {
         event("mouse %d %d buttons %d wheel %d", seen.x, seen.y, seen.b, seen.z);
         written = seen;
      }
      seen.x = mouse_x;
      seen.y = mouse_y;
      seen.b = mouse_b;
      seen.z = mouse_z;
      seen.valid = 1;
   }
   return f();
}

void set_color_depth(int depth)
{
   void (*f)(int) = real("set_color_depth");
   if (called_by_program(__builtin_return_address(0)))
      record("set_color_depth %d", depth);
   f(depth);
}

int set_gfx_mode(int card, int w, int h, int v_w, int v_h)
{
   int (*f)(int, int, int, int, int) = real("set_gfx_mode");
   int from_program = called_by_program(__builtin_return_address(0));
   const char *size = getenv("VELMORA_SPY_MODE_SIZE");
   int real_w = w, real_h = h, result;

   if (from_program && card != GFX_TEXT && size)
      sscanf(size, "%dx%d", &real_w, &real_h);
   if (from_program && ((card == GFX_AUTODETECT_WINDOWED && asked_to_fail("windowed")) ||
                        (card == GFX_AUTODETECT_FULLSCREEN && asked_to_fail("fullscreen"))))
      result = -1;
   else
      result = f(card, real_w, real_h, v_w, v_h);
   if (from_program)
      record("set_gfx_mode %s %d %d -> %d", card_name(card), w, h, result);
   return result;
}

BITMAP *create_bitmap_ex(int depth, int w, int h)
{
   BITMAP *(*f)(int, int, int) = real("create_bitmap_ex");
   int from_program = called_by_program(__builtin_return_address(0));
   BITMAP *result = (from_program && asked_to_fail("create_bitmap_ex")) ? NULL : f(depth, w, h);
   if (from_program)
      record("create_bitmap_ex %d %d %d -> %s", depth, w, h, result ? "bitmap" : "NULL");
   return result;
}

void destroy_bitmap(BITMAP *bmp)
{
   void (*f)(BITMAP *) = real("destroy_bitmap");
   if (called_by_program(__builtin_return_address(0)))
      record("destroy_bitmap");
   f(bmp);
}

int install_mouse(void)
{
   int (*f)(void) = real("install_mouse");
   int result = f();
   if (called_by_program(__builtin_return_address(0)))
      record("install_mouse -> %s", result < 0 ? "-1" : "buttons");
   return result;
}

int install_timer(void)
{
   int (*f)(void) = real("install_timer");
   int result = f();
   if (called_by_program(__builtin_return_address(0)))
      record("install_timer -> %d", result);
   return result;
}

int set_close_button_callback(void (*proc)(void))
{
   int (*f)(void (*)(void)) = real("set_close_button_callback");
   int result = f(proc);
   if (called_by_program(__builtin_return_address(0)))
      record("set_close_button_callback %s -> %d", proc ? "set" : "NULL", result);
   return result;
}

int show_os_cursor(int cursor)
{
   int (*f)(int) = real("show_os_cursor");
   int result = f(cursor);
   if (called_by_program(__builtin_return_address(0)))
      record("show_os_cursor %d", cursor);
   return result;
}

void remove_mouse(void)
{
   void (*f)(void) = real("remove_mouse");
   if (called_by_program(__builtin_return_address(0)))
      record("remove_mouse");
   f();
}

void remove_timer(void)
{
   void (*f)(void) = real("remove_timer");
   if (called_by_program(__builtin_return_address(0)))
      record("remove_timer");
   f();
}

void remove_keyboard(void)
{
   void (*f)(void) = real("remove_keyboard");
   if (called_by_program(__builtin_return_address(0)))
      record("remove_keyboard");
   f();
}

void allegro_exit(void)
{
   void (*f)(void) = real("allegro_exit");
   if (called_by_program(__builtin_return_address(0)))
      record("allegro_exit");
   f();
}

void blit(BITMAP *source, BITMAP *dest, int sx, int sy, int dx, int dy, int w, int h)
{
   void (*f)(BITMAP *, BITMAP *, int, int, int, int, int, int) = real("blit");
   const char *gate = getenv("VELMORA_SPY_BLIT_GATE");
   if (dest == screen && getenv("VELMORA_SPY_LOG_BLITS") && called_by_program(__builtin_return_address(0)))
      record("blit to screen %d %d", w, h);
   if (gate && dest == screen && called_by_program(__builtin_return_address(0))) {
      struct timespec tick = {0, 5 * 1000 * 1000};
      int waited;
      for (waited = 0; waited < 4000 && access(gate, F_OK) != 0; waited++)
         nanosleep(&tick, NULL);
      unlink(gate);
   }
   f(source, dest, sx, sy, dx, dy, w, h);
   if (dest == screen && called_by_program(__builtin_return_address(0)))
      event("frame");
}

void textout_centre_ex(BITMAP *bmp, AL_CONST FONT *f, AL_CONST char *str, int x, int y, int color, int bg)
{
   void (*g)(BITMAP *, AL_CONST FONT *, AL_CONST char *, int, int, int, int) = real("textout_centre_ex");
   g(bmp, f, str, x, y, color, bg);
   if (bmp == screen && called_by_program(__builtin_return_address(0)))
      event("text %s", str);
}

/* operator new(std::size_t, const std::nothrow_t &), by its mangled name: the
   allocation of the program's gradient sources. */
void *_ZnwmRKSt9nothrow_t(size_t size, const void *tag)
{
   void *(*f)(size_t, const void *) = real("_ZnwmRKSt9nothrow_t");
   static int count = 0;
   const char *fail = getenv("VELMORA_SPY_FAIL_NEW");
   if (fail && called_by_program(__builtin_return_address(0)) && ++count == atoi(fail)) {
      record("new (nothrow) %zu -> NULL", size);
      return NULL;
   }
   return f(size, tag);
}
