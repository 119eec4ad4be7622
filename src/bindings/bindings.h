/* The engine and the sources layer in plain C calls, for the Python module
   (python/) and the WebAssembly package (js/): sources as flat arrays of ints,
   pictures as bytes, text as bytes, no C++ types and no structs to lay out on
   the other side. Nothing here keeps state between calls; every call may be
   made from any thread.

   A source is VB_SOURCE_FIELDS ints in a row: the arguments of one
   add_gradient_source() call, kind, x, y, r, g, b, radius, and its fall-off
   curve (GRADIENT_CURVE_..., 0 for linear), which set_gradient_source_curve()
   gives it. A list of them is in the order the sources are added (the last
   one is applied first). */
#ifndef VELMORA_BINDINGS_H
#define VELMORA_BINDINGS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { VB_SOURCE_FIELDS = 8 };

/* What the calls return. */
enum {
   VB_OK = 0,
   VB_INVALID = -1,    /* arguments the engine refuses (see render_gradient_canvas()) */
   VB_NO_MEMORY = -2,  /* the list could not be built */
   VB_UNAVAILABLE = -3, /* a mode this build of the engine does not have */
   VB_STOPPED = -4,     /* the caller's report asked to stop (vb_self_test()) */
   VB_NOT_WRITTEN = -5  /* a file could not be written (vb_save_png()) */
};

/* How the picture is computed and written. The classic arithmetic is depth 8,
   no dithering, sRGB light. */
typedef struct VB_MODE {
   int depth;        /* bits a channel: 8 or 16 */
   int dither;       /* nonzero: 8-bit output dithered from the fine sums */
   int linear_light; /* nonzero: the sources add up in linear light */
} VB_MODE;

/* Whether this build renders in the mode: 1 or 0. */
int vb_mode_available(const VB_MODE *mode);

/* The modes this build renders in, the classic one first: writes the first
   `capacity` of them to modes and returns how many there are. */
int vb_modes(VB_MODE *modes, int capacity);

/* Sets *bytes to the size of the buffer vb_render() needs for a picture of
   width x height with the given channels a pixel (3: RGB, 4: RGBA) in the
   mode. Returns VB_OK, VB_INVALID (a negative size, channels other than 3 or
   4, a buffer beyond size_t, or at depth 16 a row of more than INT_MAX
   channels) or VB_UNAVAILABLE. */
int vb_render_buffer_size(int width, int height, int channels, const VB_MODE *mode, size_t *bytes);

/* Renders the count sources over the region of the plane whose top left
   corner is (left, top) into pixels, which holds vb_render_buffer_size()
   bytes, aligned to 4 bytes for RGBA at depth 8 (32-bit pixels), to 2 at
   depth 16 and to none for RGB at depth 8: width * height * channels channels
   (uint8_t at depth 8, uint16_t in the machine's byte order at depth 16),
   row after row, each pixel red, green, blue, and with 4 channels an opaque
   alpha (255 or 65535). Returns VB_OK, VB_INVALID (nothing written; also
   for a curve that set_gradient_source_curve() refuses: one that is none of
   the GRADIENT_CURVE_ codes, or one other than linear on ambient light),
   VB_NO_MEMORY (the list could not be built) or VB_UNAVAILABLE. */
int vb_render(const int *sources, size_t count, int width, int height, int left, int top,
              int channels, const VB_MODE *mode, void *pixels);

/* The sources made ready to render region after region (the bands of a
   picture) in one mode and number of channels, the list and the scratch
   memory made once for all of them. One thread at a time may use it. */
typedef struct VB_RENDERER VB_RENDERER;

/* Makes *renderer for the count sources. Returns VB_OK, VB_INVALID (channels
   other than 3 or 4, no sources where count is not 0, a curve refused as by
   vb_render()), VB_NO_MEMORY or VB_UNAVAILABLE; *renderer is set only for
   VB_OK. */
int vb_renderer_new(const int *sources, size_t count, int channels, const VB_MODE *mode,
                    VB_RENDERER **renderer);

/* Renders a region as vb_render() does, with the renderer's sources, mode and
   channels: VB_OK, or VB_INVALID (nothing written). */
int vb_renderer_render(VB_RENDERER *renderer, int width, int height, int left, int top,
                       void *pixels);

void vb_renderer_free(VB_RENDERER *renderer);

/* Light over pictures, through render_gradient_over() and
   render_gradient_layer() (gradient.h has the formulas): a renderer's light
   laid over a region of a picture of the caller's, or written as a
   transparent layer, region after region as vb_renderer_render() renders.
   The blends are GRADIENT_BLEND_ADD, GRADIENT_BLEND_MULTIPLY and
   GRADIENT_BLEND_SCREEN of gradient.h. */

/* Lays the renderer's light over `under` and writes the blend into pixels,
   pixel (i, j) of both at plane position (left + i, top + j). under holds
   the region's width * height pixels of under_channels values (1 grey, 2 grey
   and alpha, 3 RGB, 4 RGBA), uint8_t at under_depth 8 or uint16_t in the
   machine's byte order at 16, row after row; pixels the result's, as
   vb_renderer_render() writes them (the renderer's depth and channels: 4
   where the picture has alpha, which is kept, 3 where it has none). Returns
   VB_OK; VB_INVALID (nothing written) for a NULL pointer, a depth other
   than 8 or 16, channels that do not fit the renderer's, a blend other than
   the three, linear light over a 16-bit picture, a region as
   vb_renderer_render() refuses it, or one whose row holds more than INT_MAX
   values; VB_NO_MEMORY when the engine's working memory cannot be had. */
int vb_renderer_over(VB_RENDERER *renderer, const void *under, int under_depth, int under_channels,
                     int blend, int width, int height, int left, int top, void *pixels);

/* Writes the renderer's light as a transparent layer into pixels: RGBA (the
   renderer's channels must be 4) at its depth, colour and alpha as
   render_gradient_layer() makes them. VB_OK; VB_INVALID (nothing written)
   for a renderer of 3 channels or of a dithered mode (the layer is never
   dithered), or a region refused as by vb_renderer_over(); VB_NO_MEMORY. */
int vb_renderer_layer(VB_RENDERER *renderer, int width, int height, int left, int top, void *pixels);

/* A piece of a picture that one call renders: whole rows, or part of one
   row. Its pixels lie together in the picture's buffer, row after row, from
   pixel `first` (counted from the picture's first pixel, row after row). */
typedef struct VB_TILE {
   int x, y;                 /* its top left pixel in the picture */
   int width, height;        /* in pixels */
   unsigned long long first; /* y * the picture's width + x */
} VB_TILE;

/* Steps *tile on to the next tile of a width x height picture, one of at most
   `most` pixels (1 or more): whole rows where it begins a row and a row
   fits, else as much of its row as fits. A tile of all zeros comes before
   the first. Returns 1, or 0 after the last tile (and for a picture without
   pixels, or `most` 0). The tiles cover every pixel once, in order, whatever
   the picture's size; `most` may change from one step to the next. */
int vb_next_tile(int width, int height, unsigned long long most, VB_TILE *tile);

/* Sources read from text by the sources reader (sources_reader.h): its rules,
   its messages. */
typedef struct VB_PARSED VB_PARSED;

/* Reads the text, length bytes (it need not end in a NUL byte). Returns NULL
   when memory runs out. */
VB_PARSED *vb_parse_text(const char *text, size_t length);

/* Reads the file at path. Returns NULL when memory runs out; a file that
   cannot be read gives a result whose vb_parsed_error() says why. */
VB_PARSED *vb_read_file(const char *path);

/* The errno value of a file that could not be opened or read, or 0. */
int vb_parsed_error(const VB_PARSED *parsed);

/* The line (from 1) of the text's first mistake, or 0 if it has none; its
   message ("" when none). The sources before that line are still there. */
size_t vb_parsed_mistake_line(const VB_PARSED *parsed);
const char *vb_parsed_mistake(const VB_PARSED *parsed);

/* The sources read, in the order of their lines: count * VB_SOURCE_FIELDS ints
   (each with its curve, linear where its line names none), and the line each
   one is on. */
size_t vb_parsed_count(const VB_PARSED *parsed);
const int *vb_parsed_sources(const VB_PARSED *parsed);
size_t vb_parsed_line(const VB_PARSED *parsed, size_t index);

/* The size line's WIDTH and HEIGHT (each 1 or more), the size the sources
   were made for: 1 with *width and *height set, or 0 where the text has no
   size line (or its mistake came before it). */
int vb_parsed_size(const VB_PARSED *parsed, int *width, int *height);

void vb_parsed_free(VB_PARSED *parsed);

/* How many examples there are (numbered from 1). */
int vb_example_count(void);

/* The number of sources of example `number` (0 for no such example); writes
   the first `capacity` of them to sources (capacity * VB_SOURCE_FIELDS ints). */
size_t vb_example(int number, int *sources, size_t capacity);

/* The name sources files give the kind ("ambient", "point", "hline",
   "vline"), or NULL for a kind written as its number. */
const char *vb_kind_name(int kind);

/* The name sources files give a fall-off curve ("linear", "smooth", "sharp",
   "soft", "light"), or NULL for a code that is none. The codes run from 0
   (GRADIENT_CURVE_LINEAR) without a gap: the first code with no name is past
   the last curve. */
const char *vb_curve_name(int curve);

/* The engine's conformance self-test (docs/conformance.md), as
   velmora-render --self-test runs it: every picture of the corpus and the
   random lists' checksum, on every kernel set this build has and this
   processor runs, each on 1, 2 and as many threads as there are processors
   (on one alone where the build has no threads, as in WebAssembly), held
   against the published digests. */

/* One check done. The texts last until the report returns. */
typedef struct VB_SELF_TEST_CHECK {
   const char *what;      /* the case: "example 2, --dither", "random lists (20000)" */
   const char *kernels;   /* the kernel set: "portable", "avx2", ... */
   int threads;           /* the threads it was rendered on */
   int passed;            /* 1 when got is the published digest, else 0 */
   const char *got;       /* the digest of what was rendered (hexadecimal) */
   const char *published; /* the published one */
   const char *line;      /* velmora-render's line for it: "ok      example 2, --dither: avx2, 2 threads" */
} VB_SELF_TEST_CHECK;

/* Called after each check, on the calling thread; nonzero stops the test. */
typedef int (*VB_SELF_TEST_REPORT)(const VB_SELF_TEST_CHECK *check, void *context);

/* Runs the self-test, the short random checksum or with full the one of a
   million lists (minutes), calling report after each check. Returns how
   many checks differ from what is published (0: all match), VB_STOPPED when
   report asked to stop, VB_NO_MEMORY, or VB_INVALID for a wrong `planted`
   (or, were it to happen, a picture of the corpus that the engine refused:
   the test was not done).

   planted is -1, except in the bindings' own tests, which show that a
   difference is reported: then the published digest of the corpus's
   picture number `planted` (from 0, in the order its checks come) is
   replaced by a wrong one for this run. */
int vb_self_test(int full, int planted, VB_SELF_TEST_REPORT report, void *context);
/* A picture as a PNG file at path, by velmora-render's PNG encoder with its
   compression level (6) and band size, so a picture's file has the bytes of
   the program's: values holds width * height pixels (each 1 or more) of
   `channels` values, 3 (RGB) or 4 (RGBA), uint8_t at depth 8 or uint16_t in
   the machine's byte order at depth 16, row after row from the top. The file
   is replaced safely (src/files/safe_file.h): written beside the target,
   synced and renamed into place, nothing left where it fails. Returns VB_OK;
   VB_INVALID for arguments that are none of these (nothing written);
   VB_NO_MEMORY; VB_NOT_WRITTEN with why in problem (capacity bytes, ending
   in a NUL byte; "" otherwise): "Permission denied", "No space left on
   device", ... Not in the WebAssembly package, which has no files. */
int vb_save_png(const char *path, const void *values, int width, int height, int channels, int depth,
                char *problem, size_t capacity);

#ifdef __cplusplus
}
#endif

#endif /* VELMORA_BINDINGS_H */
