/* gradient.h - full-screen colour gradients from a short list of colour sources.

   A gradient is a list of sources. Each source has a kind, a position, a colour
   and a radius; its weight at a pixel falls off linearly from 1 at the source to
   0 at the radius. render_gradient() adds up the weighted colours of all sources
   that reach a pixel, truncating the running sums to integers after every source,
   clamps each channel to 0..255 and writes the pixel with putpixel().

   The arithmetic is exact and part of the contract: IEEE double precision, every
   operation rounded on its own (never fused), every conversion to an integer
   truncated toward zero. The same list and bitmap always give the same pixels.

   Typical use:

       GRADIENT_LIST list;
       init_gradient_list(&list);
       add_gradient_source(&list, GS_POINT, 320, 240, 0, 0, 255, 500);
       add_gradient_source(&list, GS_AMBIENT, 40, 0, 255, 255, 255, 0);
       render_gradient(bitmap, &list);
       free_gradient_list(&list);
*/
#ifndef VELMORA_GRADIENT_H
#define VELMORA_GRADIENT_H

#ifdef __cplusplus
extern "C" {
#endif

struct BITMAP; /* Allegro's bitmap; include <allegro.h> to work with one. */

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

/* Makes the list empty without releasing anything (use on a new or freed list). Returns 0. */
int init_gradient_list(GRADIENT_LIST *list);

/* Adds a source at the front of the list. For GS_AMBIENT, x is the intensity in
   percent (outside 0..100 it gives weight 0) and radius is ignored. Any other
   radius is stored as its absolute value (saturated at INT_MAX). Returns 0, or
   -1 when no record could be allocated; the list is then unchanged. */
int add_gradient_source(GRADIENT_LIST *list, int kind, int x, int y, int r, int g, int b,
                        int radius);

/* Releases every record and leaves the list empty and ready to be filled again. Returns 0. */
int free_gradient_list(GRADIENT_LIST *list);

/* Returns the distance from pixel (px, py) to the source, by its kind; 0.0 for an
   unknown kind. Point sources hold dx and dy as single-precision floats. */
double get_source_distance(int px, int py, const GRADIENT_SOURCE *source);

/* Draws every pixel of the bitmap from the list, in rows from the top, with
   makecol() at the current colour depth and putpixel(). Sources apply in list
   order (newest first); each reaches pixels within its radius with weight
   1 - distance / radius, and a source of radius 0 gives its full colour to the
   pixels at distance 0. Channels are clamped to 0..255. After every pixel it
   reads key[KEY_ESC]: when set, the rest of that row is skipped (later rows still
   get their first pixel). Does nothing if either argument is NULL. */
void render_gradient(struct BITMAP *bitmap, const GRADIENT_LIST *list);

#ifdef __cplusplus
}
#endif

#endif /* VELMORA_GRADIENT_H */
