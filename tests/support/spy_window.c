/* spy_window.c - part of the Allegro spy (allegro_spy.c): every top-level
   window the program creates gets the _NET_WM_PID property, the id of the
   process that owns it, as window managers expect of their clients. Allegro 4
   does not set it; with it, a test finds its own program's window among
   others, whatever their titles. Kept apart from allegro_spy.c because Xlib's
   names and Allegro's do not mix in one file. */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

typedef Window (*CREATE_WINDOW)(Display *, Window, int, int, unsigned, unsigned, unsigned, int,
                                unsigned, Visual *, unsigned long, XSetWindowAttributes *);

Window XCreateWindow(Display *display, Window parent, int x, int y, unsigned width, unsigned height,
                     unsigned border_width, int depth, unsigned window_class, Visual *visual,
                     unsigned long value_mask, XSetWindowAttributes *attributes)
{
   CREATE_WINDOW create = (CREATE_WINDOW)dlsym(RTLD_NEXT, "XCreateWindow");
   Window window;
   int screen;
   if (!create) {
      fprintf(stderr, "allegro_spy: no real XCreateWindow\n");
      abort();
   }
   window = create(display, parent, x, y, width, height, border_width, depth, window_class, visual,
                   value_mask, attributes);
   for (screen = 0; window && screen < ScreenCount(display); screen++)
      if (parent == RootWindow(display, screen)) {
         const long pid = (long)getpid();
         XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                         PropModeReplace, (const unsigned char *)&pid, 1);
      }
   return window;
}
