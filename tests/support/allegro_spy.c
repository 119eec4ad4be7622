/* allegro_spy.c - an LD_PRELOAD library for testing the velmora process.

   It sits between the program and the real Allegro library. Every call defined
   below that the program itself makes (not the library internally, nor its exit
   handler) is recorded, one line each, and passed on to the real function,
   unless the test asked for that call to fail. set_window_title() is inline in
   Allegro's headers; it is recorded by wrapping the system driver's method.
   Environment:

     VELMORA_SPY_LOG=FILE       append "name args -> result" lines to FILE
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
*/
#define _GNU_SOURCE
#include <allegro.h>

#include <dlfcn.h>
#include <link.h>
#include <stdint.h>
#include <fcntl.h>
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

static void record(const char *format, ...)
{
   const char *path = getenv("VELMORA_SPY_LOG");
   char line[256];
   va_list ap;
   int fd, len;
   if (!path)
      return;
   va_start(ap, format);
   len = vsnprintf(line, sizeof line - 1, format, ap);
   va_end(ap);
   if (len < 0)
      return;
   if (len > (int)sizeof line - 2)
      len = sizeof line - 2;
   line[len++] = '\n';
   fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
   if (fd >= 0) {
      if (write(fd, line, len) != len)
         fputs("allegro_spy: short write\n", stderr);
      close(fd);
   }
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

int install_keyboard(void)
{
   int (*f)(void) = real("install_keyboard");
   int from_program = called_by_program(__builtin_return_address(0));
   int result = (from_program && asked_to_fail("install_keyboard")) ? -1 : f();
   if (from_program)
      record("install_keyboard -> %d", result);
   return result;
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
