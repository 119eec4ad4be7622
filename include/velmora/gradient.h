/* gradient.h - exact colour gradients from a short list of colour sources.

   velmora's gradient engine, a small C library (usable from C89 and C++).

   A gradient is a list of sources. Each source has a kind, a position, a colour
   and a radius; its weight at a pixel falls off from 1 at the source to 0 at
   the radius, linearly unless the source is given another fall-off curve
   (set_gradient_source_curve()). The renderers add up the weighted colours of all sources
   that reach a pixel, truncating the running sums to integers after every
   source, and clamp each channel to 0..255. The fine arithmetic (further
   down) keeps the sums whole instead, for smooth 16-bit or dithered 8-bit
   channels, optionally added in linear light.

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

/* A list of sources. The list owns its records, which add_gradient_source()
   makes (the renderers read a curve kept beside each); the caller owns the
   list. */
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

/* Fall-off curves: how a source's weight falls from 1 at the source to 0 at
   its radius. With q = d / radius, the distance divided by the radius exactly
   as the renderers divide it (a source of radius 0 still weighs 1 at distance
   0 and nothing elsewhere), each curve is this sequence of IEEE double
   operations, each rounded on its own, evaluated as written, never fused:

     GRADIENT_CURVE_LINEAR  f = 1.0 - q                                (the default)
     GRADIENT_CURVE_SMOOTH  w = 1.0 - q; f = (w * w) * (3.0 - 2.0 * w)
     GRADIENT_CURVE_SHARP   w = 1.0 - q; f = w * w
     GRADIENT_CURVE_SOFT    f = 1.0 - q * q
     GRADIENT_CURVE_LIGHT   a = q * q; b = 1.0 - a; f = (b * b) / (1.0 + 15.0 * a)

   f takes the place of 1 - d / radius in both arithmetics: in the classic
   one t = f * component, t = t + sum, sum = (int) t; in the fine one
   s = s + f * component. Beyond the radius a source adds nothing, whatever
   its curve; every curve gives 1 at q = 0 and 0 at q = 1. A list whose
   sources all fall off linearly gives the same pixels as before curves
   existed. Ambient light has no fall-off (its weight is its intensity). */
#define GRADIENT_CURVES 1 /* this header has the curves: for code that builds against older ones too */
enum {
   GRADIENT_CURVE_LINEAR = 0,
   GRADIENT_CURVE_SMOOTH = 1, /* no slope at the source nor at the radius: no ring at the edge */
   GRADIENT_CURVE_SHARP = 2,  /* falls fast near the source */
   GRADIENT_CURVE_SOFT = 3,   /* stays bright, then falls near the radius */
   GRADIENT_CURVE_LIGHT = 4   /* an inverse-square glow that reaches 0 at the radius */
};

/* Gives a source its fall-off curve, typically the one just added:
       add_gradient_source(&list, GS_POINT, 320, 240, 255, 160, 40, 300);
       set_gradient_source_curve(list.first, GRADIENT_CURVE_SMOOTH);
   The record must be one that add_gradient_source() made (the renderers read
   its curve beside it). Returns 0, or -1 (and changes nothing) for a NULL
   source, a curve that is none of the GRADIENT_CURVE_ codes, or a curve other
   than GRADIENT_CURVE_LINEAR on an ambient source (GS_AMBIENT). */
VELMORA_GRADIENT_API int set_gradient_source_curve(GRADIENT_SOURCE *source, int curve);

/* The source's fall-off curve: GRADIENT_CURVE_LINEAR unless one was set, and
   for a NULL source. The record must be one that add_gradient_source() made. */
VELMORA_GRADIENT_API int get_gradient_source_curve(const GRADIENT_SOURCE *source);

/* Where a source can change a picture: sets *x0, *y0, *x1 and *y1 to the
   columns x0 .. x1 and rows y0 .. y1 (inclusive) of the plane outside which
   the source changes no pixel, in any arithmetic, and returns 1; returns 0
   (and sets nothing) where it changes no pixel at all: all three components
   0, a negative radius (a record not made by add_gradient_source()), or
   ambient light of weight 0. The bounds are those of the per-pixel
   arithmetic's own distances (a point's dx and dy held as floats, which
   beyond 2^24 reaches a little further than the radius), clipped to int:
   a point reaches the square around it, a horizontal line the rows within
   its radius and every column, a vertical line the columns within it and
   every row, ambient light and unknown kinds every position. Pixels inside
   may still be left as they are (at the radius the weight is 0). Returns -1
   (and sets nothing) for a NULL argument. For a program that repaints only
   what a changed source touched. */
VELMORA_GRADIENT_API int get_source_bounds(const GRADIENT_SOURCE *source, int *x0, int *y0, int *x1,
                                           int *y1);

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
   within its radius with weight 1 - distance / radius (or as its fall-off curve
   has it), and a source of radius 0 gives its full colour to the pixels at
   distance 0. Only the canvas's pixels are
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

/* The fine arithmetic: smooth gradients, still exact.

   The classic arithmetic above truncates each channel's sum after every
   source: exact, but a slow ramp shows steps, and every source that overlaps
   another loses up to one level. The fine arithmetic keeps the sums whole:

     - For each channel a double sum s starts at 0.0; for each source in list
       order that reaches the pixel (the same reach as above), s = s + (weight
       * component), with the weight formed exactly as above (1 - d / radius
       or the source's curve, every step rounded on its own; radius 0 gives 1
       at distance 0). Nothing
       is truncated between sources. Then v = min(max(s, 0), 255).
     - 16-bit channels (render_gradient_canvas16()): the code is v * 257.0
       (one rounded multiply) rounded to the nearest whole number, ties to
       even: 0 .. 65535.
     - 8-bit channels (render_gradient_canvas_options()) with dither = 1: the
       code is min(255, floor(v + t)), the sum v + t rounded once, where t is
       the threshold of the pixel's plane position (x, y) in velmora's dither
       tile: 64 x 64 cells of blue noise, each with its own threshold
       (k + 0.5) / 4096, k = 0 .. 4095, at cell (x mod 64, y mod 64), the same
       for red, green and blue. Each channel is floor(v) or floor(v) + 1, and
       over a tile of equal v the codes average v (within 1/4096). The tile
       follows the plane, not the canvas: a picture rendered whole, in bands,
       in strips or on several threads gets the same codes.
     - 8-bit channels with dither = 0: min(255, floor(v + 0.5)), the nearest
       code (halves up).
     - Linear light (light = GRADIENT_LIGHT_LINEAR): each component is taken
       as an sRGB code, clamped to 0 .. 255 first, and decoded to linear light
       (0 .. 1); the weighted components are added as above; the sum is
       clamped to [0, 1] and encoded back to sRGB as v = 255 E(s), E the sRGB
       encoding (its power worked out by a polynomial on each octave), then
       v = min(v, 255), and v becomes a code as above: within 0.02 of a
       16-bit code of the exact encoding. Decoding is a table of doubles,
       encoding a fixed sequence of IEEE operations (no pow() or other
       library function whose last bit may vary): the same bits on every
       processor.

   The same list, options and plane position always give the same codes, with
   every compiler flag, processor and number of threads, like the classic
   arithmetic. docs/engine.md describes the tile and the tables. */

/* The arithmetic: the classic one (integer sums, truncated after every
   source, the pixels of render_gradient_canvas()) or the fine one. */
enum {
   GRADIENT_CLASSIC = 0,
   GRADIENT_FINE = 1
};

/* Where the fine sums are added. */
enum {
   GRADIENT_LIGHT_SRGB = 0,  /* the components as they are, 0 .. 255 */
   GRADIENT_LIGHT_LINEAR = 1 /* decoded from sRGB to linear light, added, encoded back */
};

/* How to render: all zero (or a NULL pointer) is the classic arithmetic. */
typedef struct GRADIENT_OPTIONS {
   int arithmetic; /* GRADIENT_CLASSIC or GRADIENT_FINE */
   int dither;     /* fine sums into 8-bit channels: 1 dithers with the tile, 0 rounds to nearest */
   int light;      /* GRADIENT_LIGHT_SRGB or GRADIENT_LIGHT_LINEAR (fine only) */
} GRADIENT_OPTIONS;

/* Renders the list into a canvas of 32-bit pixels, like
   render_gradient_canvas(), with the given arithmetic: GRADIENT_CLASSIC gives
   exactly render_gradient_canvas()'s pixels; GRADIENT_FINE the fine
   arithmetic's 8-bit codes, dithered or nearest. Only the canvas's pixels are
   written, each whole, with fill_bits as there. Memory, time and threads as
   for render_gradient_canvas(), and at most 8 MiB of weight tables.

   Returns 0, or -1 (and writes nothing) for the invalid arguments of
   render_gradient_canvas(), and for options other than: arithmetic
   GRADIENT_CLASSIC with dither 0 and light GRADIENT_LIGHT_SRGB, or
   GRADIENT_FINE with dither 0 or 1 and either light. */
VELMORA_GRADIENT_API int render_gradient_canvas_options(const GRADIENT_CANVAS *canvas,
                                                        const GRADIENT_LIST *list,
                                                        const GRADIENT_OPTIONS *options);

/* A rectangle of 16-bit channels in memory of the caller's, and where it lies
   on the gradient's plane. Pixel (i, j) is the pixel_step values from
   channels + j * stride + i * pixel_step; its red, green and blue go to the
   values red_offset, green_offset and blue_offset among them (in the
   processor's byte order), each 0 .. 65535. The pixel's other values (alpha,
   padding) are never written. */
typedef struct GRADIENT_CANVAS16 {
   uint16_t *channels;    /* the region's first pixel (top left) */
   int width, height;     /* the region's size in pixels */
   int stride;            /* values from the start of one row to the next, >= width * pixel_step */
   int left, top;         /* where the region lies on the gradient's plane */
   int pixel_step;        /* values from one pixel to the next: 3 for RGB, 4 for RGBA, ... */
   int red_offset, green_offset, blue_offset; /* 0 .. pixel_step - 1, all different */
} GRADIENT_CANVAS16;

/* Renders the list into a canvas of 16-bit channels with the fine arithmetic
   (16-bit codes, v * 257 rounded; in linear light if asked): pixel (i, j) gets
   the colour of plane position (left + i, top + j). Only the canvas's red,
   green and blue values are written. Memory, time and threads as for
   render_gradient_canvas_options().

   Returns 0, or -1 (and writes nothing) for invalid arguments: a NULL canvas,
   list, channels or options, a negative width or height, a pixel_step below 3,
   offsets outside 0 .. pixel_step - 1 or not all different, a stride below
   width * pixel_step, left + width or top + height beyond INT_MAX, or options
   other than arithmetic GRADIENT_FINE with dither 0 (a dither is for 8-bit
   channels) and either light. */
VELMORA_GRADIENT_API int render_gradient_canvas16(const GRADIENT_CANVAS16 *canvas,
                                                  const GRADIENT_LIST *list,
                                                  const GRADIENT_OPTIONS *options);

/* Light over pictures: the list's light laid over a picture of the caller's,
   or written as a transparent layer, exactly.

   The light g of a pixel, per channel on 0 .. 255: with the classic
   arithmetic the classic channel (the whole number 0 .. 255 the canvas call
   writes); with the fine arithmetic the fine sum s clamped to [0, 255].
   The picture's channel i on 0 .. 255: an 8-bit value as it is, a 16-bit
   value divided by 257.0; a grey picture gives its one value to red, green
   and blue. Blends, in double, each operation rounded on its own:

     GRADIENT_BLEND_ADD       v = min(i + g, 255.0)
     GRADIENT_BLEND_MULTIPLY  v = (i * g) / 255.0          (a light map)
     GRADIENT_BLEND_SCREEN    v = (i + g) - ((i * g) / 255.0)

   In linear light (GRADIENT_LIGHT_LINEAR, fine arithmetic), i is decoded to
   linear light as the fine arithmetic decodes a component (the picture must
   be of 8 bits), g is the fine sum clamped to [0, 1], the blend is done on
   [0, 1] (add: min(i + g, 1.0); multiply: i * g; screen: (i + g) - (i * g))
   and the result encoded back as the fine arithmetic encodes a sum.

   The result's codes: 8 bits, v rounded to the nearest whole number, ties to
   even (the fine arithmetic without dither: min(255, floor(v + 0.5)), as its
   own codes are), or with dither = 1 min(255, floor(v + t)), t the dither
   tile's threshold of the pixel's plane position; 16 bits, v * 257.0 rounded
   to the nearest, ties to even. A picture's alpha is kept as it is (8 to 16 bits:
   times 257; 16 to 8 bits: a / 257.0 rounded to the nearest, ties to even).
   Adding over black and multiplying over white give the light's own codes. */
enum {
   GRADIENT_BLEND_ADD = 0,
   GRADIENT_BLEND_MULTIPLY = 1,
   GRADIENT_BLEND_SCREEN = 2
};

/* Pixels of 8- or 16-bit values, interleaved, as image files hold them:
   pixel (i, j) is the `channels` values from values + j * stride + i *
   channels (uint8_t at depth 8, uint16_t in the processor's byte order at
   depth 16). */
typedef struct GRADIENT_PICTURE {
   void *values;      /* the first pixel (top left); only read where it is the picture under */
   int width, height; /* in pixels */
   int stride;        /* values from the start of one row to the next, >= width * channels */
   int depth;         /* 8 or 16 bits a value */
   int channels;      /* 1 grey, 2 grey and alpha, 3 red green blue, 4 red green blue alpha */
} GRADIENT_PICTURE;

/* Lays the list's light over `picture` and writes the blend into `result`:
   pixel (i, j) of both is plane position (left + i, top + j). result has the
   picture's width and height, 3 channels where the picture has no alpha (1 or
   3 channels) and 4 where it has (2 or 4: the alpha kept), and a depth of 8
   or 16 of its own. Memory, time and threads as for the canvas calls, and a
   few rows of light at a time.

   Returns 0, or -1 (and writes nothing) for invalid arguments: a NULL
   pointer, sizes that differ or are negative, a depth other than 8 or 16,
   channels that do not fit the picture's, a stride too small, left + width
   or top + height beyond INT_MAX, a blend other than the three, options the
   canvas calls refuse, dither = 1 for a 16-bit result, or linear light over
   a 16-bit picture. */
VELMORA_GRADIENT_API int render_gradient_over(const GRADIENT_PICTURE *result, const GRADIENT_PICTURE *picture,
                                              int left, int top, const GRADIENT_LIST *list,
                                              const GRADIENT_OPTIONS *options, int blend);

/* Writes the list's light as a transparent layer into `result` (4 channels,
   red, green, blue and alpha, 8 or 16 bits): with g on 0 .. 255 as above (in
   linear light the fine sum clamped to [0, 1] and encoded back to 0 .. 255),
   A = max(g red, g green, g blue); where A is 0 the pixel is (0, 0, 0, 0),
   else each colour is C = (g * 255.0) / A. 8 bits: A and each C rounded to
   the nearest, ties to even; 16 bits: A * 257.0 and C * 257.0 so rounded.
   Laid "over" black it gives the opaque light back, within rounding.
   Returns 0, or -1 (and writes nothing) for invalid arguments, as
   render_gradient_over() has them, and for dither = 1. */
VELMORA_GRADIENT_API int render_gradient_layer(const GRADIENT_PICTURE *result, int left, int top,
                                               const GRADIENT_LIST *list, const GRADIENT_OPTIONS *options);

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
