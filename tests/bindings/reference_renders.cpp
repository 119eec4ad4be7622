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
// Light over pictures: DIR/pictures.txt, one line a picture,
//
//     NAME WIDTH HEIGHT DEPTH CHANNELS
//
// each as DIR/NAME.raw (its values row after row, 16-bit ones little-endian;
// over_pictures.h makes them), and DIR/over-cases.txt, one line a result,
//
//     NAME SOURCES WIDTH HEIGHT LEFT TOP DEPTH DITHER LIGHT PICTURE BLEND CHANNELS
//
// the light of SOURCES laid over PICTURE by BLEND (add, multiply, screen),
// or with PICTURE "-" and BLEND "layer" written as a transparent layer, as
// render_gradient_over() and render_gradient_layer() make them, in DIR/NAME.raw
// (CHANNELS a pixel, 3 or 4, at DEPTH, 16 bits little-endian): the light of
// example 3 over every kind of picture in every blend, in the classic
// arithmetic and into 16 bits, over the 8-bit ones in linear light too and
// over RGBA in every mode; example 2's layer in every mode it has; and
// example 3 over an opaque RGB picture of 640 x 480 for the playground.
//
// And DIR/sources-mistakes.json: the mistakes in sources files that
// velmora-render and velmora-edit are tested with (support/sources_mistakes.h),
// [{"what", "text", "line", "reason"}, ...], for the bindings' readers.

#include <velmora/gradient.h>
#include "bindings/curve_gallery.h"
#include "bindings/over_pictures.h"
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


// Light over pictures.

struct PICTURE {
   std::string name;
   int width, height, depth, channels;
};

const PICTURE SMALL_PICTURE = {"", 200, 150, 0, 0}; // each kind at this size
const PICTURE PLAYGROUND_PICTURE = {"rgb8-640", 640, 480, 8, 3};
const char *const BLEND_NAMES[] = {"add", "multiply", "screen"}; // at their GRADIENT_BLEND_ codes

struct OVER_CASE {
   std::string name;
   int example, left, top;
   MODE mode;
   PICTURE picture; // no name: the layer
   int blend;
};

std::vector<PICTURE> pictures()
{
   std::vector<PICTURE> all;
   for (const OverPictureKind &k : OVER_PICTURE_KINDS)
      all.push_back({k.name, SMALL_PICTURE.width, SMALL_PICTURE.height, k.depth, k.channels});
   all.push_back(PLAYGROUND_PICTURE);
   return all;
}

std::vector<OVER_CASE> over_cases()
{
   const MODE &classic = MODES[0], &linear = MODES[3], &deep = MODES[4];
   std::vector<OVER_CASE> all;
   const auto add = [&](const PICTURE &p, const MODE &m, int blend) {
      all.push_back({"over-" + p.name + "-" + BLEND_NAMES[blend] + m.suffix, 3, 220, 165, m, p, blend});
   };
   for (const PICTURE &p : pictures()) {
      if (p.name == PLAYGROUND_PICTURE.name)
         continue;
      for (int blend = 0; blend < 3; blend++) {
         add(p, classic, blend);
         add(p, deep, blend);
         if (p.depth == 8)
            add(p, linear, blend);
         if (p.name == "rgba8")
            for (const MODE &m : MODES)
               if (m.dither || (m.depth == 16 && m.linear))
                  add(p, m, blend);
      }
   }
   for (const MODE &m : MODES)
      if (!m.dither)
         all.push_back({std::string("layer") + m.suffix, 2, 150, 300, m, {"", 200, 150, 0, 0}, 0});
   for (int blend = 0; blend < 3; blend++)
      all.push_back({std::string("playground-") + BLEND_NAMES[blend], 3, 0, 0, classic, PLAYGROUND_PICTURE, blend});
   all.push_back({"playground-multiply-dither", 3, 0, 0, MODES[1], PLAYGROUND_PICTURE, GRADIENT_BLEND_MULTIPLY});
   return all;
}

int result_channels(const OVER_CASE &c)
{
   return c.picture.name.empty() || c.picture.channels % 2 == 0 ? 4 : 3;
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

// The case's result, as a file holds it (16-bit values little-endian).
bool render_over(const OVER_CASE &c, std::vector<unsigned char> *file_bytes)
{
   const PICTURE &p = c.picture;
   const int channels = result_channels(c);
   std::vector<std::uint16_t> out(std::size_t(p.width) * std::size_t(p.height) * std::size_t(channels));
   const GRADIENT_PICTURE result = picture_of(out.data(), p.width, p.height, c.mode.depth, channels);
   GRADIENT_LIST list;
   init_gradient_list(&list);
   const GRADIENT_OPTIONS options = options_of(c.mode);
   bool rendered = velmora::fill_gradient_list(&list, velmora::example_sources(c.example)) == 0;
   if (rendered && p.name.empty()) {
      rendered = render_gradient_layer(&result, c.left, c.top, &list, &options) == 0;
   } else if (rendered) {
      std::vector<unsigned char> values = over_picture_bytes(p.width, p.height, p.depth, p.channels);
      const GRADIENT_PICTURE under = picture_of(values.data(), p.width, p.height, p.depth, p.channels);
      rendered = render_gradient_over(&result, &under, c.left, c.top, &list, &options, c.blend) == 0;
   }
   free_gradient_list(&list);
   const unsigned char *bytes = reinterpret_cast<const unsigned char *>(out.data());
   if (c.mode.depth == 8) {
      for (std::size_t i = 0; i < out.size(); i++)
         file_bytes->push_back(bytes[i]);
   } else {
      for (const std::uint16_t v : out)
         file_bytes->insert(file_bytes->end(), {(unsigned char)(v & 0xFF), (unsigned char)(v >> 8)});
   }
   return rendered;
}

bool write_pictures(const std::string &dir)
{
   std::string manifest;
   for (const PICTURE &p : pictures()) {
      const std::vector<unsigned char> bytes = over_picture_file_bytes(p.width, p.height, p.depth, p.channels);
      if (!write_file(dir + "/" + p.name + ".raw", bytes.data(), bytes.size()))
         return false;
      manifest += p.name + " " + std::to_string(p.width) + " " + std::to_string(p.height) + " " +
                  std::to_string(p.depth) + " " + std::to_string(p.channels) + "\n";
   }
   return write_text(dir + "/pictures.txt", manifest);
}

bool write_over_renders(const std::string &dir)
{
   if (!write_pictures(dir))
      return false;
   std::string manifest;
   for (const OVER_CASE &c : over_cases()) {
      std::vector<unsigned char> bytes;
      if (!render_over(c, &bytes)) {
         std::fprintf(stderr, "reference_renders: %s could not be rendered\n", c.name.c_str());
         return false;
      }
      if (!write_file(dir + "/" + c.name + ".raw", bytes.data(), bytes.size()))
         return false;
      const bool layer = c.picture.name.empty();
      char line[256];
      std::snprintf(line, sizeof line, "%s %d %d %d %d %d %d %d %s %s %s %d\n", c.name.c_str(), c.example,
                    c.picture.width, c.picture.height, c.left, c.top, c.mode.depth, c.mode.dither ? 1 : 0,
                    c.mode.linear ? "linear" : "srgb", layer ? "-" : c.picture.name.c_str(),
                    layer ? "layer" : BLEND_NAMES[c.blend], result_channels(c));
      manifest += line;
   }
   return write_text(dir + "/over-cases.txt", manifest);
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
   return write_renders(dir) && write_over_renders(dir) ? 0 : 1;
}
