// The pictures that the Python module, the WebAssembly package and the
// playground must give, byte for byte, rendered here by the C library's own
// canvas calls: reference_renders DIR writes DIR/cases.txt, one line a picture,
//
//     NAME SOURCES WIDTH HEIGHT LEFT TOP DEPTH DITHER LIGHT
//
// where SOURCES is the number of an example or the name of a sources file in
// DIR, and each picture as DIR/NAME.rgb: its rows from the top, each pixel
// red, green, blue, one byte a channel at DEPTH 8, two (little-endian) at 16.
// Every example in every mode, a region of example 2 that lies partly off its
// picture, for where the region lies on the plane, and the galleries of every
// fall-off curve (curve_gallery.h), each written as DIR/NAME.txt.
//
// And DIR/sources-mistakes.json: the mistakes in sources files that
// velmora-render and velmora-edit are tested with (support/sources_mistakes.h),
// [{"what", "text", "line", "reason"}, ...], for the bindings' readers.

#include <velmora/gradient.h>
#include "bindings/curve_gallery.h"
#include "sources/examples.h"
#include "sources/sources_writer.h"
#include "support/sources_mistakes.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct MODE {
   const char *suffix; // of the case's name ("" for the classic arithmetic)
   int depth;
   bool dither;
   bool linear;
};

const MODE MODES[] = {
   {"", 8, false, false},
   {"-dither", 8, true, false},
   {"-dither-linear", 8, true, true},
   {"-linear", 8, false, true},
   {"-16", 16, false, false},
   {"-16-linear", 16, false, true},
};

struct CASE {
   std::string name;
   std::string sources_name; // the example's number, or the sources file's name
   std::vector<velmora::SOURCE> sources;
   int width, height, left, top;
   MODE mode;
};

std::vector<CASE> cases()
{
   std::vector<CASE> all;
   for (const MODE &m : MODES) {
      for (int n = 1; n <= velmora::EXAMPLE_COUNT; n++)
         all.push_back({"example-" + std::to_string(n) + m.suffix, std::to_string(n),
                        velmora::example_sources(n), 640, 480, 0, 0, m});
      all.push_back({std::string("example-2-region") + m.suffix, "2", velmora::example_sources(2), 333, 77,
                     -37, 431, m});
      for (const CurveGallery &g : CURVE_GALLERIES)
         all.push_back({g.name + m.suffix, g.name + ".txt", g.sources, 640, 480, 0, 0, m});
   }
   return all;
}

GRADIENT_OPTIONS options_of(const MODE &m)
{
   GRADIENT_OPTIONS o = {};
   o.arithmetic = m.depth == 8 && !m.dither && !m.linear ? GRADIENT_CLASSIC : GRADIENT_FINE;
   o.dither = m.dither;
   o.light = m.linear ? GRADIENT_LIGHT_LINEAR : GRADIENT_LIGHT_SRGB;
   return o;
}

// 8-bit: through XRGB pixels (0x00RRGGBB), taken apart here.
bool render_8(const CASE &c, const GRADIENT_LIST &list, std::vector<unsigned char> *rgb)
{
   std::vector<std::uint32_t> pixels(std::size_t(c.width) * std::size_t(c.height));
   GRADIENT_CANVAS canvas = {};
   canvas.pixels = pixels.data();
   canvas.width = canvas.stride = c.width;
   canvas.height = c.height;
   canvas.left = c.left;
   canvas.top = c.top;
   canvas.red_shift = 16;
   canvas.green_shift = 8;
   canvas.blue_shift = 0;
   const GRADIENT_OPTIONS options = options_of(c.mode);
   if (render_gradient_canvas_options(&canvas, &list, &options) != 0)
      return false;
   for (const std::uint32_t p : pixels)
      rgb->insert(rgb->end(), {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p});
   return true;
}

// 16-bit: through BGRA channels, written out little-endian here.
bool render_16(const CASE &c, const GRADIENT_LIST &list, std::vector<unsigned char> *rgb)
{
   std::vector<std::uint16_t> channels(std::size_t(c.width) * std::size_t(c.height) * 4);
   GRADIENT_CANVAS16 canvas = {};
   canvas.channels = channels.data();
   canvas.width = c.width;
   canvas.height = c.height;
   canvas.stride = c.width * 4;
   canvas.left = c.left;
   canvas.top = c.top;
   canvas.pixel_step = 4;
   canvas.red_offset = 2;
   canvas.green_offset = 1;
   canvas.blue_offset = 0;
   const GRADIENT_OPTIONS options = options_of(c.mode);
   if (render_gradient_canvas16(&canvas, &list, &options) != 0)
      return false;
   for (std::size_t i = 0; i < channels.size(); i += 4)
      for (const int k : {2, 1, 0})
         rgb->insert(rgb->end(), {(unsigned char)(channels[i + k] & 0xFF), (unsigned char)(channels[i + k] >> 8)});
   return true;
}

bool render(const CASE &c, std::vector<unsigned char> *rgb)
{
   GRADIENT_LIST list;
   init_gradient_list(&list);
   bool rendered = velmora::fill_gradient_list(&list, c.sources) == 0;
   if (rendered)
      rendered = c.mode.depth == 8 ? render_8(c, list, rgb) : render_16(c, list, rgb);
   free_gradient_list(&list);
   return rendered;
}

// Whether the bytes are UTF-8, as the text of a JSON string must be: each
// sequence whole, none overlong, no surrogate, nothing past U+10FFFF.
bool is_utf8(const std::string &text)
{
   std::size_t i = 0;
   while (i < text.size()) {
      const unsigned char c = (unsigned char)text[i++];
      std::size_t more = 0;           // continuation bytes to follow
      unsigned char low = 0x80, high = 0xBF; // the first one's range
      if (c >= 0xC2 && c <= 0xDF) {
         more = 1;
      } else if (c >= 0xE0 && c <= 0xEF) {
         more = 2;
         low = c == 0xE0 ? 0xA0 : 0x80;
         high = c == 0xED ? 0x9F : 0xBF;
      } else if (c >= 0xF0 && c <= 0xF4) {
         more = 3;
         low = c == 0xF0 ? 0x90 : 0x80;
         high = c == 0xF4 ? 0x8F : 0xBF;
      } else if (c >= 0x80) {
         return false;
      }
      if (text.size() - i < more)
         return false;
      for (std::size_t k = 0; k < more; k++, i++) {
         const unsigned char b = (unsigned char)text[i];
         if (b < (k == 0 ? low : 0x80) || b > (k == 0 ? high : 0xBF))
            return false;
      }
   }
   return true;
}

// The UTF-8 text as a JSON string.
std::string json_string(const std::string &text)
{
   std::string out = "\"";
   for (const char c : text) {
      if (c == '"' || c == '\\') {
         out += '\\';
         out += c;
      } else if ((unsigned char)c < 0x20) {
         char escape[8];
         std::snprintf(escape, sizeof escape, "\\u%04x", (unsigned)(unsigned char)c);
         out += escape;
      } else {
         out += c;
      }
   }
   return out + "\"";
}

// The shared list of sources-file mistakes as JSON, each message ("3: unknown
// kind ...") split into its line and its reason; false if a text is not UTF-8
// or a message names no line.
bool mistakes_json(std::string *json)
{
   *json = "[\n";
   for (const SourcesMistake &m : SOURCES_MISTAKES) {
      const std::size_t colon = m.message.find(": ");
      const unsigned long line = std::strtoul(m.message.c_str(), nullptr, 10);
      if (!is_utf8(m.text) || colon == std::string::npos || line == 0) {
         std::fprintf(stderr, "reference_renders: the mistake %s cannot be written as JSON\n", m.what);
         return false;
      }
      *json += std::string(json->size() > 2 ? ",\n" : "") + "{\"what\": " + json_string(m.what) +
               ", \"text\": " + json_string(m.text) + ", \"line\": " + std::to_string(line) +
               ", \"reason\": " + json_string(m.message.substr(colon + 2)) + "}";
   }
   *json += "\n]\n";
   return true;
}

bool write_file(const std::string &path, const void *bytes, std::size_t count)
{
   FILE *f = std::fopen(path.c_str(), "wb");
   if (!f || std::fwrite(bytes, 1, count, f) != count) {
      std::fprintf(stderr, "reference_renders: %s: %s\n", path.c_str(), std::strerror(errno));
      if (f)
         std::fclose(f);
      return false;
   }
   if (std::fclose(f) != 0) {
      std::fprintf(stderr, "reference_renders: %s: %s\n", path.c_str(), std::strerror(errno));
      return false;
   }
   return true;
}

bool write_text(const std::string &path, const std::string &text)
{
   return write_file(path, text.data(), text.size());
}

// Each case's picture, and the manifest of them all.
bool write_renders(const std::string &dir)
{
   std::string manifest;
   for (const CASE &c : cases()) {
      std::vector<unsigned char> rgb;
      if (!render(c, &rgb)) {
         std::fprintf(stderr, "reference_renders: %s could not be rendered\n", c.name.c_str());
         return false;
      }
      if (!write_file(dir + "/" + c.name + ".rgb", rgb.data(), rgb.size()))
         return false;
      char line[256];
      std::snprintf(line, sizeof line, "%s %s %d %d %d %d %d %d %s\n", c.name.c_str(), c.sources_name.c_str(),
                    c.width, c.height, c.left, c.top, c.mode.depth, c.mode.dither ? 1 : 0,
                    c.mode.linear ? "linear" : "srgb");
      manifest += line;
   }
   return write_text(dir + "/cases.txt", manifest);
}

} // namespace

int main(int argc, char **argv)
{
   if (argc != 2) {
      std::fprintf(stderr, "usage: reference_renders DIR\n");
      return 2;
   }
   const std::string dir = argv[1];
   for (const CurveGallery &g : CURVE_GALLERIES)
      if (!write_text(dir + "/" + g.name + ".txt", velmora::sources_text(g.sources)))
         return 1;
   std::string mistakes;
   if (!mistakes_json(&mistakes) || !write_text(dir + "/sources-mistakes.json", mistakes))
      return 1;
   return write_renders(dir) ? 0 : 1;
}
