// velmora-render - the gradient engine on the command line: renders one of the
// demonstration's examples, or sources read from a text file, to an image file.
//
//   velmora-render --example N -o OUT [--size WxH]
//   velmora-render SOURCES -o OUT [--size WxH]      (SOURCES may be - for standard input)
//
// Exit status: 0 when the image is written, 2 for a mistake in the command or
// the sources, 1 when a file cannot be read or written or memory runs out.

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "examples.h"
#include "gradient.h"
#include "image_file.h"
#include "sources_file.h"

namespace {

const char *const PROGRAM = "velmora-render";

const int EXIT_MISTAKE = 2; // in the command line or the sources
const int EXIT_IO = 1;      // a file that cannot be read or written, or no memory

// The largest image: each side, and all its pixels (4 bytes each).
const long MAX_SIDE = 16384;
const long MAX_PIXELS = 64L << 20;

const char *const USAGE =
   "usage: velmora-render --example N -o OUT [--size WxH]\n"
   "       velmora-render SOURCES -o OUT [--size WxH]\n"
   "\n"
   "Renders a gradient to an image file: one of the demonstration's five examples\n"
   "(N from 1 to 5), or the sources in the text file SOURCES (- reads standard\n"
   "input). OUT ends in .png, .bmp or .tga. The size is 640x480 unless given.\n"
   "\n"
   "A sources file has one source a line, applied from the last line to the first:\n"
   "    KIND X Y R G B RADIUS\n"
   "KIND is ambient, point, hline, vline or a number; R, G and B are 0..255. For\n"
   "ambient light X is the intensity in percent and RADIUS is ignored. Blank lines\n"
   "and everything after a # are ignored.\n"
   "\n"
   "  -o, --output OUT   the image file to write (replaced only once complete)\n"
   "  --example N        render example N of the demonstration\n"
   "  --size WxH         the image's width and height in pixels\n"
   "  --help             show this text\n"
   "  --version          show the version\n";

struct OPTIONS {
   int example = 0; // 1..5, or 0 when rendering a sources file
   std::string sources;
   std::string output;
   int width = 640, height = 480;
};

// Reports a problem as one line on stderr and gives the exit status.
int fail(int status, const std::string &problem)
{
   std::fprintf(stderr, "%s: %s\n", PROGRAM, problem.c_str());
   return status;
}

// Parses "WxH" within the limits; "" or what is wrong.
std::string parse_size(const std::string &text, int *width, int *height)
{
   long w = 0, h = 0;
   char x = 0, extra = 0;
   if (std::sscanf(text.c_str(), "%ld%c%ld%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X'))
      return "--size '" + text + "' is not WIDTHxHEIGHT, such as 640x480";
   if (w < 1 || h < 1)
      return "--size " + text + ": width and height must be at least 1";
   if (w > MAX_SIDE || h > MAX_SIDE || w * h > MAX_PIXELS)
      return "--size " + text + " is too large (at most " + std::to_string(MAX_SIDE) +
             " a side and " + std::to_string(MAX_PIXELS) + " pixels)";
   *width = int(w);
   *height = int(h);
   return "";
}

// Reads the command line into options; "" or what is wrong.
std::string parse_options(int argc, char **argv, OPTIONS *o, bool *done)
{
   std::vector<std::string> inputs;
   for (int i = 1; i < argc; i++) {
      const std::string arg = argv[i];
      auto value = [&](std::string *out) {
         if (i + 1 >= argc)
            return false;
         *out = argv[++i];
         return true;
      };
      std::string v;
      if (arg == "--help" || arg == "-h") {
         std::fputs(USAGE, stdout);
         *done = true;
         return "";
      } else if (arg == "--version") {
         std::printf("%s %s\n", PROGRAM, VELMORA_GRADIENT_VERSION_STRING);
         *done = true;
         return "";
      } else if (arg == "-o" || arg == "--output") {
         if (!value(&o->output))
            return arg + " needs a file name";
      } else if (arg == "--example") {
         if (!value(&v))
            return "--example needs a number from 1 to " + std::to_string(EXAMPLE_COUNT);
         char *end = nullptr;
         const long n = std::strtol(v.c_str(), &end, 10);
         if (v.empty() || *end || n < 1 || n > EXAMPLE_COUNT)
            return "--example '" + v + "' is not a number from 1 to " + std::to_string(EXAMPLE_COUNT);
         o->example = int(n);
      } else if (arg == "--size") {
         if (!value(&v))
            return "--size needs WIDTHxHEIGHT";
         const std::string problem = parse_size(v, &o->width, &o->height);
         if (!problem.empty())
            return problem;
      } else if (arg.size() > 1 && arg[0] == '-') {
         return "unknown option '" + arg + "'";
      } else {
         inputs.push_back(arg);
      }
   }
   if (o->output.empty())
      return "no output file: give -o OUT";
   if (!image_extension_known(file_extension(o->output)))
      return o->output + ": unknown image format '." + file_extension(o->output) +
             "' (use .png, .bmp or .tga)";
   if (o->example && !inputs.empty())
      return "give either --example N or a sources file, not both";
   if (!o->example && inputs.size() != 1)
      return inputs.empty() ? "nothing to render: give --example N or a sources file"
                            : "more than one sources file";
   if (!o->example)
      o->sources = inputs[0];
   return "";
}

// The sources to render, in the order they are added.
int load_sources(const OPTIONS &o, std::vector<SOURCE_LINE> *sources)
{
   if (o.example) {
      const EXAMPLE &e = examples[o.example - 1];
      for (int i = 0; i < e.count; i++) {
         const EXAMPLE_SOURCE &s = e.sources[i];
         sources->push_back({s.kind, s.x, s.y, s.r, s.g, s.b, s.radius});
      }
      return 0;
   }
   const bool from_stdin = o.sources == "-";
   const std::string name = from_stdin ? "<stdin>" : o.sources;
   std::ifstream file;
   if (!from_stdin) {
      file.open(o.sources);
      if (!file)
         return fail(EXIT_IO, name + ": cannot read: " + std::strerror(errno));
   }
   const SOURCES_PROBLEM p = read_sources(from_stdin ? std::cin : file, sources);
   if (p.problem.empty())
      return 0;
   if (p.line == 0)
      return fail(EXIT_IO, name + ": " + p.problem);
   return fail(EXIT_MISTAKE, name + ":" + std::to_string(p.line) + ": " + p.problem);
}

} // namespace

int main(int argc, char **argv)
{
   OPTIONS options;
   bool done = false;
   const std::string problem = parse_options(argc, argv, &options, &done);
   if (!problem.empty())
      return fail(EXIT_MISTAKE, problem + " (see " + PROGRAM + " --help)");
   if (done)
      return 0;

   std::vector<SOURCE_LINE> sources;
   if (const int status = load_sources(options, &sources))
      return status;

   // Allegro without a display: memory bitmaps only.
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
      return fail(EXIT_IO, std::string("cannot start Allegro: ") + allegro_error);
   set_color_depth(32);
   BITMAP *image = create_bitmap_ex(32, options.width, options.height);
   if (!image)
      return fail(EXIT_IO, "not enough memory for a " + std::to_string(options.width) + "x" +
                              std::to_string(options.height) + " image");

   GRADIENT_LIST list;
   init_gradient_list(&list);
   for (const SOURCE_LINE &s : sources)
      if (add_gradient_source(&list, s.kind, s.x, s.y, s.r, s.g, s.b, s.radius) != 0) {
         free_gradient_list(&list);
         destroy_bitmap(image);
         return fail(EXIT_IO, "not enough memory for the sources");
      }
   render_gradient(image, &list);
   free_gradient_list(&list);

   const std::string written = write_image(image, options.output);
   destroy_bitmap(image);
   if (!written.empty())
      return fail(EXIT_IO, options.output + ": cannot write: " + written);
   return 0;
}
END_OF_MAIN()
