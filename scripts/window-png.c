/* window-png.c - writes what an X window shows to a PNG file, for the
   README's screenshots (scripts/gallery.sh builds and runs it).

       window-png WINDOW_ID OUT.png

   WINDOW_ID as xdotool prints it. Exit status 0, or 1 with a message. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Brings one colour's bits of a pixel down to bit 0 and scales them to 0..255, so masks of any
   width give 8-bit values: with mask 0xF800, a field of 16 out of 31 gives 16 * 255 / 31 = 131. A
   zero mask has to return early, since the shifting loop would never find a set bit. */
static unsigned channel(unsigned long pixel, unsigned long mask)
{
   if (!mask)
      return 0;
   while (!(mask & 1)) {
      mask >>= 1;
      pixel >>= 1;
   }
   return (unsigned)((pixel & mask) * 255 / mask);
}

int main(int argc, char **argv)
{
   Display *display;
   Window window;
   XWindowAttributes attributes;
   XImage *image;
   png_image png;
   unsigned char *rgb;
   int x, y, ok;

   if (argc != 3) {
      fprintf(stderr, "usage: window-png WINDOW_ID OUT.png\n");
      return 1;
   }
   display = XOpenDisplay(NULL);
   if (!display) {
      fprintf(stderr, "window-png: cannot open the X display\n");
      return 1;
   }
   /* Base 0 takes decimal as well as 0x-prefixed hexadecimal. */
   window = (Window)strtoul(argv[1], NULL, 0);
   /* The attributes must come first, because their width and height size the image request. */
   if (!XGetWindowAttributes(display, window, &attributes) ||
       !(image = XGetImage(display, window, 0, 0, (unsigned)attributes.width,
                           (unsigned)attributes.height, AllPlanes, ZPixmap))) {
      fprintf(stderr, "window-png: cannot read window %s\n", argv[1]);
      return 1;
   }
   rgb = malloc((size_t)attributes.width * (size_t)attributes.height * 3);
   if (!rgb) {
      fprintf(stderr, "window-png: not enough memory\n");
      return 1;
   }
   for (y = 0; y < attributes.height; y++)
      for (x = 0; x < attributes.width; x++) {
         unsigned long p = XGetPixel(image, x, y);
         /* Widened to size_t before multiplying, so large windows don't overflow int; at width
            100, pixel (5, 2) starts at byte 615. */
         unsigned char *out = rgb + ((size_t)y * (size_t)attributes.width + (size_t)x) * 3;
         out[0] = (unsigned char)channel(p, image->red_mask);
         out[1] = (unsigned char)channel(p, image->green_mask);
         out[2] = (unsigned char)channel(p, image->blue_mask);
      }
   /* libpng's simplified API expects a zeroed structure with its version set. */
   memset(&png, 0, sizeof png);
   png.version = PNG_IMAGE_VERSION;
   png.width = (png_uint_32)attributes.width;
   png.height = (png_uint_32)attributes.height;
   png.format = PNG_FORMAT_RGB;
   /* Row stride 0 means rows packed without padding, as the loop above fills them. */
   ok = png_image_write_to_file(&png, argv[2], 0, rgb, 0, NULL);
   if (!ok)
      fprintf(stderr, "window-png: %s: %s\n", argv[2], png.message);
   free(rgb);
   XDestroyImage(image);
   XCloseDisplay(display);
   return ok ? 0 : 1;
}
