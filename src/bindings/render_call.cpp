// vb_render(): a flat list of sources into RGB or RGBA, through the public
// canvas calls: at depth 8 render_gradient_canvas_options() (the classic
// arithmetic, or the fine one dithered or rounded), at depth 16
// render_gradient_canvas16(), which writes RGB or RGBA channels in place.
//
// The 8-bit canvas writes 32-bit pixels. Packed so that their bytes in memory are
// red, green, blue, alpha, they are RGBA as they stand. For RGB the picture
// is rendered a tile at a time (a band of rows, or part of a row for very
// wide pictures) into scratch memory that stays in the processor's cache,
// and each tile's pixels are packed into three bytes apiece as they come:
// the tiles cost the canvas call next to nothing more than one call for the
// whole picture, and no second picture-sized buffer is read or written.
//
// A renderer (VB_RENDERER) keeps the list and that scratch memory for the
// bands a long picture is rendered in, so that a band costs no set-up (fresh
// scratch memory costs page faults on every call). The same renderer lays its
// light over a picture of the caller's (render_gradient_over()), or writes it
// as a transparent layer (render_gradient_layer()), region by region.

#include "bindings/bindings.h"
#include "bindings/pack_rgb.h"

#include <velmora/gradient.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

// The sources as a list, ready for the canvas calls, and what they need.
struct VB_RENDERER {
   GRADIENT_LIST list;
   GRADIENT_OPTIONS options;
   VB_MODE mode;
   int channels;
   std::uint32_t *scratch; // TILE_PIXELS pixels for RGB at depth 8, or nullptr
};

namespace {

// The modes this build renders in, the first one the classic arithmetic; the
// others are the fine arithmetic's (linear light needs it, and 16-bit
// channels are never dithered).
const VB_MODE AVAILABLE_MODES[] = {
   {8, 0, 0}, {8, 1, 0}, {8, 1, 1}, {8, 0, 1}, {16, 0, 0}, {16, 0, 1},
};

// Pixels of one RGB tile: 512 KiB of scratch memory, which a processor's
// second-level cache is likely to hold. Without that memory,
// tiles of a few pixels on the stack (more calls, each with its own set-up).
const int TILE_PIXELS = 131072;
const int FALLBACK_TILE_PIXELS = 1024;

bool same_mode(const VB_MODE &a, const VB_MODE &b)
{
   return a.depth == b.depth && (a.dither != 0) == (b.dither != 0) &&
          (a.linear_light != 0) == (b.linear_light != 0);
}

// The library's options for a mode this build has.
GRADIENT_OPTIONS options_for(const VB_MODE &mode)
{
   GRADIENT_OPTIONS options = {};
   const bool classic = mode.depth == 8 && !mode.dither && !mode.linear_light;
   options.arithmetic = classic ? GRADIENT_CLASSIC : GRADIENT_FINE;
   options.dither = mode.dither ? 1 : 0;
   options.light = mode.linear_light ? GRADIENT_LIGHT_LINEAR : GRADIENT_LIGHT_SRGB;
   return options;
}

bool little_endian()
{
   const std::uint32_t probe = 1;
   unsigned char first;
   std::memcpy(&first, &probe, 1);
   return first == 1;
}

// A canvas whose pixels' bytes in memory are red, green, blue, alpha 255,
// whatever the machine's byte order.
GRADIENT_CANVAS rgba_canvas(std::uint32_t *pixels, int width, int height, int left, int top)
{
   GRADIENT_CANVAS canvas = {};
   canvas.pixels = pixels;
   canvas.width = canvas.stride = width;
   canvas.height = height;
   canvas.left = left;
   canvas.top = top;
   const bool le = little_endian();
   canvas.red_shift = le ? 0 : 24;
   canvas.green_shift = le ? 8 : 16;
   canvas.blue_shift = le ? 16 : 8;
   canvas.fill_bits = le ? 0xFF000000u : 0x000000FFu;
   return canvas;
}

// The picture as RGB, tile by tile through scratch of tile_pixels pixels.
void render_rgb_tiles(const GRADIENT_LIST &list, const GRADIENT_OPTIONS &options, int width,
                      int height, int left, int top, unsigned char *rgb, std::uint32_t *scratch,
                      int tile_pixels)
{
   VB_TILE t = {};
   while (vb_next_tile(width, height, unsigned(tile_pixels), &t)) {
      const GRADIENT_CANVAS tile = rgba_canvas(scratch, t.width, t.height, left + t.x, top + t.y);
      render_gradient_canvas_options(&tile, &list, &options);
      const unsigned char *packed = reinterpret_cast<const unsigned char *>(scratch);
      velmora::pack_rgb(packed, std::size_t(t.width) * std::size_t(t.height), rgb + 3 * std::size_t(t.first));
   }
}

// 8-bit channels. The region is valid (region_valid()); scratch holds
// TILE_PIXELS pixels, or is nullptr when that memory could not be had.
void render_8(const GRADIENT_LIST &list, const GRADIENT_OPTIONS &options, int width, int height,
              int left, int top, int channels, void *pixels, std::uint32_t *scratch)
{
   if (width == 0 || height == 0)
      return;
   if (channels == 4) {
      const GRADIENT_CANVAS canvas =
         rgba_canvas(static_cast<std::uint32_t *>(pixels), width, height, left, top);
      render_gradient_canvas_options(&canvas, &list, &options);
      return;
   }
   unsigned char *rgb = static_cast<unsigned char *>(pixels);
   if (scratch) {
      render_rgb_tiles(list, options, width, height, left, top, rgb, scratch, TILE_PIXELS);
      return;
   }
   std::uint32_t fallback[FALLBACK_TILE_PIXELS];
   render_rgb_tiles(list, options, width, height, left, top, rgb, fallback, FALLBACK_TILE_PIXELS);
}

// 16-bit channels, straight into the buffer (a row's values fit an int: see
// vb_render_buffer_size()); with 4 channels the alpha the canvas leaves alone
// is made opaque.
void render_16(const GRADIENT_LIST &list, const GRADIENT_OPTIONS &options, int width, int height,
               int left, int top, int channels, void *pixels)
{
   if (width == 0 || height == 0)
      return;
   GRADIENT_CANVAS16 canvas = {};
   canvas.channels = static_cast<std::uint16_t *>(pixels);
   canvas.width = width;
   canvas.height = height;
   canvas.stride = width * channels;
   canvas.left = left;
   canvas.top = top;
   canvas.pixel_step = channels;
   canvas.red_offset = 0;
   canvas.green_offset = 1;
   canvas.blue_offset = 2;
   render_gradient_canvas16(&canvas, &list, &options);
   if (channels == 4)
      for (std::size_t i = 3; i < std::size_t(width) * std::size_t(height) * 4; i += 4)
         canvas.channels[i] = 0xFFFF;
}

bool region_valid(int width, int height, int left, int top)
{
   return width >= 0 && height >= 0 && std::int64_t{left} + width <= INT_MAX &&
          std::int64_t{top} + height <= INT_MAX;
}

// The list of the sources, each with its curve, and, for RGB at depth 8, the
// scratch tile (asked for first); what it holds is released by release()
// whatever it returns. The engine judges the curves: VB_INVALID for one it
// refuses.
int prepare(VB_RENDERER &r, const int *sources, size_t count, int channels, const VB_MODE &mode)
{
   r.mode = mode;
   r.channels = channels;
   r.options = options_for(mode);
   const bool tiled = mode.depth == 8 && channels == 3;
   r.scratch = tiled ? new (std::nothrow) std::uint32_t[TILE_PIXELS] : nullptr;
   init_gradient_list(&r.list);
   for (size_t i = 0; i < count; i++) {
      const int *s = sources + i * VB_SOURCE_FIELDS;
      if (add_gradient_source(&r.list, s[0], s[1], s[2], s[3], s[4], s[5], s[6]) != 0)
         return VB_NO_MEMORY;
      if (set_gradient_source_curve(r.list.first, s[7]) != 0)
         return VB_INVALID;
   }
   return VB_OK;
}

// A valid region (region_valid()) into pixels.
void render_with(const VB_RENDERER &r, int width, int height, int left, int top, void *pixels)
{
   if (r.mode.depth == 8)
      render_8(r.list, r.options, width, height, left, top, r.channels, pixels, r.scratch);
   else
      render_16(r.list, r.options, width, height, left, top, r.channels, pixels);
}

void release(VB_RENDERER &r)
{
   free_gradient_list(&r.list);
   delete[] r.scratch;
   r.scratch = nullptr;
}

} // namespace

int vb_mode_available(const VB_MODE *mode)
{
   if (!mode)
      return 0;
   for (const VB_MODE &m : AVAILABLE_MODES)
      if (same_mode(m, *mode))
         return 1;
   return 0;
}

int vb_modes(VB_MODE *modes, int capacity)
{
   const int count = int(sizeof AVAILABLE_MODES / sizeof AVAILABLE_MODES[0]);
   for (int i = 0; i < count && i < capacity; i++)
      modes[i] = AVAILABLE_MODES[i];
   return count;
}

int vb_render_buffer_size(int width, int height, int channels, const VB_MODE *mode, size_t *bytes)
{
   if (!mode || !bytes || width < 0 || height < 0 || (channels != 3 && channels != 4))
      return VB_INVALID;
   if (!vb_mode_available(mode))
      return VB_UNAVAILABLE;
   // The 16-bit canvas counts a row's values in an int.
   if (mode->depth == 16 && width > INT_MAX / channels)
      return VB_INVALID;
   const std::size_t pixel_bytes = std::size_t(channels) * std::size_t(mode->depth / 8);
   const std::size_t w = std::size_t(width), h = std::size_t(height);
   if (h != 0 && w > SIZE_MAX / pixel_bytes / h)
      return VB_INVALID;
   *bytes = w * h * pixel_bytes;
   return VB_OK;
}

int vb_renderer_new(const int *sources, size_t count, int channels, const VB_MODE *mode,
                    VB_RENDERER **renderer)
{
   size_t bytes = 0;
   const int sized = vb_render_buffer_size(0, 0, channels, mode, &bytes);
   if (sized != VB_OK)
      return sized;
   if (!renderer || (count != 0 && !sources))
      return VB_INVALID;
   VB_RENDERER prepared;
   const int result = prepare(prepared, sources, count, channels, *mode);
   VB_RENDERER *made = result == VB_OK ? new (std::nothrow) VB_RENDERER(prepared) : nullptr;
   if (!made) {
      release(prepared);
      return result == VB_OK ? VB_NO_MEMORY : result;
   }
   *renderer = made;
   return VB_OK;
}

int vb_renderer_render(VB_RENDERER *renderer, int width, int height, int left, int top,
                       void *pixels)
{
   size_t bytes = 0;
   if (!renderer ||
       vb_render_buffer_size(width, height, renderer->channels, &renderer->mode, &bytes) != VB_OK ||
       !pixels || !region_valid(width, height, left, top))
      return VB_INVALID;
   render_with(*renderer, width, height, left, top, pixels);
   return VB_OK;
}

void vb_renderer_free(VB_RENDERER *renderer)
{
   if (!renderer)
      return;
   release(*renderer);
   delete renderer;
}

int vb_render(const int *sources, size_t count, int width, int height, int left, int top,
              int channels, const VB_MODE *mode, void *pixels)
{
   size_t bytes = 0;
   const int sized = vb_render_buffer_size(width, height, channels, mode, &bytes);
   if (sized != VB_OK)
      return sized;
   if (!pixels || (count != 0 && !sources) || !region_valid(width, height, left, top))
      return VB_INVALID;
   VB_RENDERER renderer;
   const int result = prepare(renderer, sources, count, channels, *mode);
   if (result == VB_OK)
      render_with(renderer, width, height, left, top, pixels);
   release(renderer);
   return result;
}

// Light over pictures: a region of the renderer's light through
// render_gradient_over() or render_gradient_layer(). The library refuses the
// same arguments as these checks; a refusal after them is memory it could
// not have.
namespace {

bool region_rows_fit(int width, int channels)
{
   return width <= INT_MAX / channels; // a row's values, counted in an int by GRADIENT_PICTURE
}

GRADIENT_PICTURE picture_of(void *values, int width, int height, int depth, int channels)
{
   GRADIENT_PICTURE p = {};
   p.values = values;
   p.width = width;
   p.height = height;
   p.stride = width * channels;
   p.depth = depth;
   p.channels = channels;
   return p;
}

bool blend_known(int blend)
{
   return blend == GRADIENT_BLEND_ADD || blend == GRADIENT_BLEND_MULTIPLY || blend == GRADIENT_BLEND_SCREEN;
}

bool region_takes(const VB_RENDERER *r, int width, int height, int left, int top, const void *pixels)
{
   return r && pixels && region_valid(width, height, left, top) && region_rows_fit(width, r->channels);
}

} // namespace

int vb_renderer_over(VB_RENDERER *renderer, const void *under, int under_depth, int under_channels,
                     int blend, int width, int height, int left, int top, void *pixels)
{
   if (!region_takes(renderer, width, height, left, top, pixels) || !under ||
       (under_depth != 8 && under_depth != 16) || under_channels < 1 || under_channels > 4 ||
       renderer->channels != (under_channels % 2 == 0 ? 4 : 3) || !blend_known(blend) ||
       (renderer->mode.linear_light && under_depth != 8))
      return VB_INVALID;
   const GRADIENT_PICTURE result = picture_of(pixels, width, height, renderer->mode.depth, renderer->channels);
   const GRADIENT_PICTURE picture =
      picture_of(const_cast<void *>(under), width, height, under_depth, under_channels);
   if (render_gradient_over(&result, &picture, left, top, &renderer->list, &renderer->options, blend) != 0)
      return VB_NO_MEMORY;
   return VB_OK;
}

int vb_renderer_layer(VB_RENDERER *renderer, int width, int height, int left, int top, void *pixels)
{
   if (!region_takes(renderer, width, height, left, top, pixels) || renderer->channels != 4 ||
       renderer->mode.dither)
      return VB_INVALID;
   const GRADIENT_PICTURE result = picture_of(pixels, width, height, renderer->mode.depth, 4);
   if (render_gradient_layer(&result, left, top, &renderer->list, &renderer->options) != 0)
      return VB_NO_MEMORY;
   return VB_OK;
}
