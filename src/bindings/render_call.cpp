// vb_render(): a flat list of sources into RGB or RGBA bytes, through the
// public canvas call.
//
// The canvas writes 32-bit pixels. Packed so that their bytes in memory are
// red, green, blue, alpha, they are RGBA as they stand; for RGB each row's
// pixels are then moved down to three bytes apiece, in the same buffer,
// which costs less than rendering into a second one.

#include "bindings/bindings.h"

#include <velmora/gradient.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace {

// The modes this build renders in, the first one the classic arithmetic.
const VB_MODE AVAILABLE_MODES[] = {
   {8, 0, 0},
};

bool same_mode(const VB_MODE &a, const VB_MODE &b)
{
   return a.depth == b.depth && (a.dither != 0) == (b.dither != 0) &&
          (a.linear_light != 0) == (b.linear_light != 0);
}

// Where each channel goes in a 32-bit pixel so that its bytes in memory are
// red, green, blue, alpha, whatever the machine's byte order.
struct BYTE_ORDER_SHIFTS {
   int red, green, blue;
   std::uint32_t alpha_bits;
};

BYTE_ORDER_SHIFTS rgba_shifts()
{
   const std::uint32_t probe = 1;
   unsigned char first;
   std::memcpy(&first, &probe, 1);
   if (first == 1) // little-endian: the low byte comes first
      return {0, 8, 16, 0xFF000000u};
   return {24, 16, 8, 0x000000FFu};
}

// Moves each of the count 4-byte pixels at rgba down to its 3 bytes of RGB,
// front to back (a pixel's new place never lies past its old one).
void pack_rgb_in_place(unsigned char *rgba, std::size_t count)
{
   unsigned char *rgb = rgba;
   for (std::size_t i = 0; i < count; i++) {
      const unsigned char r = rgba[4 * i], g = rgba[4 * i + 1], b = rgba[4 * i + 2];
      rgb[3 * i] = r;
      rgb[3 * i + 1] = g;
      rgb[3 * i + 2] = b;
   }
}

int render_classic(const GRADIENT_LIST &list, int width, int height, int left, int top,
                   int channels, void *pixels)
{
   const BYTE_ORDER_SHIFTS shifts = rgba_shifts();
   GRADIENT_CANVAS canvas = {};
   canvas.pixels = static_cast<std::uint32_t *>(pixels);
   canvas.width = canvas.stride = width;
   canvas.height = height;
   canvas.left = left;
   canvas.top = top;
   canvas.red_shift = shifts.red;
   canvas.green_shift = shifts.green;
   canvas.blue_shift = shifts.blue;
   canvas.fill_bits = shifts.alpha_bits;
   if (render_gradient_canvas(&canvas, &list) != 0)
      return VB_INVALID;
   if (channels == 3)
      pack_rgb_in_place(static_cast<unsigned char *>(pixels), std::size_t(width) * std::size_t(height));
   return VB_OK;
}

bool region_valid(int width, int height, int left, int top)
{
   return width >= 0 && height >= 0 && std::int64_t{left} + width <= INT_MAX &&
          std::int64_t{top} + height <= INT_MAX;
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
   // Depth 8 is rendered as 4 bytes a pixel, whatever the channels kept.
   const std::size_t pixel_bytes = 4;
   const std::size_t w = std::size_t(width), h = std::size_t(height);
   if (h != 0 && w > SIZE_MAX / pixel_bytes / h)
      return VB_INVALID;
   *bytes = w * h * pixel_bytes;
   return VB_OK;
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
   GRADIENT_LIST list;
   init_gradient_list(&list);
   int result = VB_OK;
   for (size_t i = 0; i < count && result == VB_OK; i++) {
      const int *s = sources + i * VB_SOURCE_FIELDS;
      if (add_gradient_source(&list, s[0], s[1], s[2], s[3], s[4], s[5], s[6]) != 0)
         result = VB_NO_MEMORY;
   }
   if (result == VB_OK)
      result = render_classic(list, width, height, left, top, channels, pixels);
   free_gradient_list(&list);
   return result;
}
