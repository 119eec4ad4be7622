/* gradient.h - exact colour gradients from a short list of colour sources.

   velmora's gradient engine, a small C library (usable from C89 and C++).

   A gradient is a list of sources. Each source has a kind, a position, a colour
   and a radius; its weight at a pixel falls off linearly from 1 at the source to
   0 at the radius. The renderers add up the weighted colours of all sources
   that reach a pixel, truncating the running sums to integers after every
   source, and clamp each channel to 0..255.

   The arithmetic is exact and part of the contract: IEEE double precision, every
   operation rounded on its own (never fused), every conversion to an integer
   truncated toward zero. The same list always gives the same pixels, on every
   processor and with every compiler flag the library accepts.

   Typical use, into a pixel buffer of your own (no other library needed):

       static uint32_t pixels[640 * 480];
       GRADIENT_CANVAS canvas = {0};
       GRADIENT_LIST list;

       canvas.pixels = pixels;
       canvas.width = canvas.stride = 640;
       canvas.height = 480;
       canvas.red_shift = 16;            (XRGB: 0x00RRGGBB)
       canvas.green_shift = 8;
       canvas.blue_shift = 0;
       canvas.fill_bits = 0xFF000000u;   (opaque alpha)

       init_gradient_list(&list);
       add_gradient_source(&list, GS_POINT, 320, 240, 0, 0, 255, 500);
       add_gradient_source(&list, GS_AMBIENT, 40, 0, 255, 255, 255, 0);
       render_gradient_canvas(&canvas, &list);
       free_gradient_list(&list);

   With Allegro 4, render_gradient() draws into a BITMAP instead.

   Link with pkg-config velmora-gradient, or in CMake with
   find_package(velmora CONFIG) and the target velmora::gradient.
*/
#ifndef VELMORA_GRADIENT_H
#define VELMORA_GRADIENT_H

#include <stdint.h>

#include "gradient_config.h" /* the version, and whether the Allegro layer is built */

/* Marks the library's public functions; everything else in it stays hidden. */
#ifndef VELMORA_GRADIENT_API
#if defined(__GNUC__) && __GNUC__ >= 4
#define VELMORA_GRADIENT_API __attribute__((visibility("default")))
#else
#define VELMORA_GRADIENT_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Source kinds, stored as plain integer codes. Any other code is accepted and
   counts as distance 0 at every pixel: its full colour reaches everywhere. */
enum {
   GS_AMBIENT = 0, /* the same weight everywhere: x holds 100 - intensity in percent */
   GS_POINT = 1,   /* a point at (x, y); Euclidean distance */
   GS_HLINE = 2,   /* a horizontal line at row y; distance is the row difference */
   GS_VLINE = 3    /* a vertical line at column x; distance is the column difference */
};

/* One colour source, one heap block each, linked newest first. */
typedef struct GRADIENT_SOURCE {
   int kind;                     /* GS_AMBIENT, GS_POINT, GS_HLINE, GS_VLINE or another code */
   int x;                        /* column in pixels; for GS_AMBIENT, 100 - intensity (0..100) */
   int y;                        /* row in pixels */
   int r;                        /* red component, meant to be 0..255, stored unchanged */
   int g;                        /* green component */
   int b;                        /* blue component */
   int radius;                   /* reach in pixels, never negative; always 100 for GS_AMBIENT */
   struct GRADIENT_SOURCE *next; /* the source added before this one, or NULL */
} GRADIENT_SOURCE;

/* A list of sources. The list owns its records; the caller owns the list. */
typedef struct GRADIENT_LIST {
   int count;              /* number of records reachable from first */
   GRADIENT_SOURCE *first; /* the source added last, or NULL when empty */
} GRADIENT_LIST;

/* Makes the list empty without releasing anything (use on a new or freed list).
   Returns 0, or -1 for a NULL list. */
VELMORA_GRADIENT_API int init_gradient_list(GRADIENT_LIST *list);

/* Adds a source at the front of the list. For GS_AMBIENT, x is the intensity in
   percent (outside 0..100 it gives weight 0) and radius is ignored. Any other
   radius is stored as its absolute value (saturated at INT_MAX). Returns 0, or
   -1 when no record could be allocated, the list already holds INT_MAX sources
   or is NULL; the list is then unchanged. */
VELMORA_GRADIENT_API int add_gradient_source(GRADIENT_LIST *list, int kind, int x, int y, int r,
                                             int g, int b, int radius);

/* Releases every record and leaves the list empty and ready to be filled again.
   Returns 0, or -1 for a NULL list (and touches nothing). */
VELMORA_GRADIENT_API int free_gradient_list(GRADIENT_LIST *list);

/* Returns the distance from pixel (px, py) to the source, by its kind; 0.0 for an
   unknown kind or a NULL source. Point sources hold dx and dy as single-precision
   floats. */
VELMORA_GRADIENT_API double get_source_distance(int px, int py, const GRADIENT_SOURCE *source);

/* A rectangle of 32-bit pixels in memory of the caller's, and where it lies on
   the gradient's plane. Each pixel is written as
       red << red_shift | green << green_shift | blue << blue_shift | fill_bits
   with every channel 0..255. */
typedef struct GRADIENT_CANVAS {
   uint32_t *pixels;      /* the region's first pixel (top left) */
   int width, height;     /* the region's size in pixels */
   int stride;            /* pixels from the start of one row to the next, >= width */
   int left, top;         /* where the region lies on the gradient's plane */
   int red_shift, green_shift, blue_shift; /* bit position of each 8-bit channel */
   uint32_t fill_bits;    /* OR-ed into every pixel, e.g. 0xFF000000 for opaque alpha */
} GRADIENT_CANVAS;

/* Renders the list into the canvas; pixel (i, j) gets the colour of plane position
   (left + i, top + j), the same bits as render_gradient() draws there into a
   32-bit bitmap. Sources apply in list order (newest first); each reaches pixels
   within its radius with weight 1 - distance / radius, and a source of radius 0
   gives its full colour to the pixels at distance 0. Only the canvas's pixels are
   written (not the gaps between rows); a canvas of width or height 0 gets nothing.

   Reads no global state and keeps nothing: several threads may render the same
   list into disjoint canvases at once. Takes scratch memory in proportion to
   the sources that reach the canvas and to the canvas's width (up to 32768
   columns at a time: wider canvases are rendered in strips), plus at most
   8 MiB of weight tables; frees it all before it returns; without any, it
   still renders, pixel by pixel. Time grows with the pixels and with the
   sources that reach them, whatever the components' sizes: a source that
   reaches no pixel of the canvas costs next to nothing.

   Returns 0, or -1 (and writes nothing) for invalid arguments: a NULL canvas,
   list or pixels, a negative width or height, a stride below the width, a shift
   outside 0..24, or left + width or top + height beyond INT_MAX. */
VELMORA_GRADIENT_API int render_gradient_canvas(const GRADIENT_CANVAS *canvas,
                                                const GRADIENT_LIST *list);

#if VELMORA_GRADIENT_ALLEGRO

struct BITMAP; /* Allegro 4's bitmap; include <allegro.h> to work with one. */

/* Draws every pixel of an Allegro 4 bitmap from the list, in rows from the top,
   with makecol() at the current colour depth and putpixel() (a plain 32-bit
   memory bitmap in solid drawing mode has its lines written directly, to the
   same effect). Pixel (x, y) gets the colour of plane position (x, y). Esc
   cuts the drawing short: the bitmap ends up as if key[KEY_ESC] were read
   after every pixel and, when set, the rest of that row skipped (later rows
   still get their first pixel). It is read after every pixel where putpixel()
   is used; on the direct path, once a row, and after each pixel of a row once
   seen set. Does nothing if either argument is NULL. */
VELMORA_GRADIENT_API void render_gradient(struct BITMAP *bitmap, const GRADIENT_LIST *list);

#endif /* VELMORA_GRADIENT_ALLEGRO */

#ifdef __cplusplus
}
#endif

#endif /* VELMORA_GRADIENT_H */
