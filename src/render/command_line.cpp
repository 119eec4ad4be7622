// The options are a table: each has its long name, its short letter if any,
// whether it takes a value, and what reads the value into OPTIONS. Reading
// the arguments and checking the options afterwards are separate steps.

#include "render/command_line.h"

#include "render/picture_size.h"

#include "sources/examples.h"
#include "common/gnu_command_line.h"
#include "common/memory_budget.h"
#include "files/png_encoder.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

using velmora::IMAGE_FORMAT;
using velmora::quoted_argument;
using velmora::read_whole_number;

const char *const SEE_HELP = " (see velmora-render --help)";

const char *const HELP_TEXT =
   "usage: velmora-render [OPTION]... --example N -o OUT\n"
   "       velmora-render [OPTION]... SOURCES -o OUT\n"
   "       velmora-render --self-test [--full]\n"
   "\n"
   "Renders a gradient to an image file: one of the demonstration's five examples\n"
   "(N from 1 to 5), or the sources in the text file SOURCES (- reads standard\n"
   "input).\n"
   "\n"
   "  -o, --output=OUT     the image file to write, - for standard output; an\n"
   "                       existing file is replaced only once the new one is\n"
   "                       complete, keeping its permissions (a symbolic link is\n"
   "                       followed, and the file it points to replaced, except\n"
   "                       another user's link in a sticky folder such as /tmp,\n"
   "                       for the file or a folder on its way); never the\n"
   "                       sources file itself, nor a path into /proc such as\n"
   "                       /dev/stdout (use -o -)\n"
   "      --format=FORMAT  png, bmp or tga; by default OUT's extension says\n"
   "                       (png with -o -); an extension that says another\n"
   "                       format is a mistake\n"
   "      --example=N      render example N of the demonstration\n"
   "      --size=WxH       the picture's width and height in pixels (default:\n"
   "                       the sources file's size line, else 640x480; times\n"
   "                       the scale)\n"
   "      --scale=K        multiply positions, radii and the default size by K\n"
   "                       (a positive decimal, taken exactly as written;\n"
   "                       rounded half away from zero); ambient intensities\n"
   "                       stay as they are\n"
   "      --fit=WxH        a W x H picture of the design (its size, as --scale\n"
   "                       has it) scaled uniformly to fit and centred: the\n"
   "                       factor p/q is the smaller of W/w and H/h, each\n"
   "                       position and radius v * p / q rounded half away\n"
   "                       from zero, then moved to the middle; not with\n"
   "                       --size or --scale\n"
   "      --left=X         render the region of the plane from column X and\n"
   "      --top=Y          row Y (default 0, 0; negative allowed): the same\n"
   "                       pixels as that part of a larger picture\n"
   "      --compression=L  PNG compression, 0 (none, fastest) to 9 (smallest);\n"
   "                       default 6\n"
   "      --threads=N      render (and compress PNG) on N threads (default: one\n"
   "                       per processor, as many as the memory budget holds);\n"
   "                       the bytes are the same for every N\n"
   "      --memory=SIZE    the memory budget, such as 512M or 2G (default: the\n"
   "                       least of the room left in the cgroups, the memory\n"
   "                       available, and ulimit -v less what is mapped, less\n"
   "                       16M)\n"
   "      --depth=BITS     8 (default) or 16 bits a channel (PNG only); 16-bit\n"
   "                       channels hold the fine sums, never truncated between\n"
   "                       sources\n"
   "      --dither         8-bit channels from the fine sums, dithered with a\n"
   "                       fixed tile: smooth ramps without bands\n"
   "      --light=LIGHT    srgb (default) or linear: the fine sums added in\n"
   "                       linear light; 8-bit codes are the nearest\n"
   "                       (min(255, floor(v + 0.5))) unless --dither\n"
   "  -q, --quiet          no progress line and no warnings\n"
   "  -h, --help           show this text\n"
   "      --version        show the version\n"
   "      --self-test      check this build against the published digests on\n"
   "                       every kernel set and thread count (status 0: all\n"
   "                       match); --full adds a million random lists\n"
   "\n"
   "Long options may be cut to a prefix no other option shares (--ex 2); values\n"
   "that are names take any case (--light Linear, --format PNG).\n"
   "\n"
   "Without --depth 16, --dither or --light linear, each channel's sum is\n"
   "truncated after every source, as in the demonstration. The fine sums give the same bytes on every\n"
   "machine too, and the dither follows the picture, not the threads.\n"
   "\n"
   "Coordinates are absolute pixels: the examples are made for 640x480, and\n"
   "--size alone gives a larger canvas, not a larger picture; --scale K makes\n"
   "the picture K times as large.\n"
   "\n"
   "PNG files may be up to 2147483647 pixels a side: they are rendered and\n"
   "written in bands, so memory does not grow with the height. BMP and TGA\n"
   "files are at most 16384 pixels a side and 67108864 pixels in all, because\n"
   "Allegro's encoders need the whole picture in memory.\n"
   "\n"
   "A sources file has one source a line, applied from the last line to the first:\n"
   "    KIND X Y R G B RADIUS\n"
   "KIND is ambient, point, hline, vline or a number; R, G and B are 0..255 and\n"
   "RADIUS is 0 or more. For ambient light X is the intensity in percent (0..100)\n"
   "and Y and RADIUS are ignored. Blank lines and everything after a # are\n"
   "ignored. One line 'size W H' (velmora-edit writes it) gives the default\n"
   "--size.\n"
   "\n"
   "Memory is worked out before it is taken: a picture whose rows do not fit the\n"
   "memory budget, or more sources than fit beside them, are refused at once\n"
   "(status 1), before any file is made.\n"
   "\n"
   "Exit status: 0 when the image is written, 1 when a file cannot be read or\n"
   "written or memory runs out, 2 for a mistake in the command line or the\n"
   "sources. A signal that ends the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT,\n"
   "SIGPIPE, SIGUSR1, ... any but SIGKILL) removes the unfinished file first, and\n"
   "the program ends by that signal (status 128 + its number). After SIGKILL or a\n"
   "power cut, a temporary file named .velmora-XXXXXX may be left beside OUT.\n";

namespace {

using velmora::EXAMPLE_COUNT;

// What was given, before the options are checked against each other.
struct GIVEN {
   std::vector<std::string> operands;
   std::vector<std::string> options; // the long names of those given
   std::string format, size, scale, fit;
   bool compression = false;
};

using READER = std::string (*)(const std::string &value, OPTIONS *o, GIVEN *g);

std::string read_output(const std::string &v, OPTIONS *o, GIVEN *)
{
   o->output = v;
   return "";
}

std::string read_example(const std::string &v, OPTIONS *o, GIVEN *)
{
   long n = 0;
   if (!read_whole_number(v, 1, EXAMPLE_COUNT, &n))
      return "--example " + quoted_argument(v) + " is not a number from 1 to " + std::to_string(EXAMPLE_COUNT);
   o->example = int(n);
   return "";
}

std::string read_later(const std::string &v, std::string *into)
{
   *into = v;
   return "";
}
std::string read_size(const std::string &v, OPTIONS *, GIVEN *g) { return read_later(v, &g->size); }
std::string read_scale(const std::string &v, OPTIONS *, GIVEN *g) { return read_later(v, &g->scale); }
std::string read_format(const std::string &v, OPTIONS *, GIVEN *g) { return read_later(v, &g->format); }
std::string read_fit(const std::string &v, OPTIONS *, GIVEN *g) { return read_later(v, &g->fit); }

// --left and --top: any int, as long as the picture ends on the plane
// (set_picture_size()).
std::string read_plane_edge(const char *option, const std::string &v, int *edge)
{
   long n = 0;
   if (!velmora::read_signed_number(v, INT_MIN, INT_MAX, &n))
      return std::string(option) + " " + quoted_argument(v) + " is not a whole number from -2147483648 to 2147483647";
   *edge = int(n);
   return "";
}
std::string read_left(const std::string &v, OPTIONS *o, GIVEN *) { return read_plane_edge("--left", v, &o->left); }
std::string read_top(const std::string &v, OPTIONS *o, GIVEN *) { return read_plane_edge("--top", v, &o->top); }

std::string read_compression(const std::string &v, OPTIONS *o, GIVEN *g)
{
   long level = 0;
   if (!read_whole_number(v, 0, 9, &level))
      return "--compression " + quoted_argument(v) + " is not a level from 0 to 9";
   o->compression = int(level);
   g->compression = true;
   return "";
}

const long MAX_THREADS = 1024;

std::string read_threads(const std::string &v, OPTIONS *o, GIVEN *)
{
   long n = 0;
   if (!read_whole_number(v, 1, MAX_THREADS, &n))
      return "--threads " + quoted_argument(v) + " is not a number from 1 to " + std::to_string(MAX_THREADS);
   o->threads = int(n);
   o->threads_given = true;
   return "";
}

std::string read_memory(const std::string &v, OPTIONS *o, GIVEN *)
{
   if (!velmora::read_memory_size(v, &o->memory))
      return "--memory " + quoted_argument(v) + " is not a size such as 512M or 2G";
   return "";
}

std::string read_depth(const std::string &v, OPTIONS *o, GIVEN *)
{
   if (v != "8" && v != "16")
      return "--depth " + quoted_argument(v) + " is not 8 or 16";
   o->depth = v == "16" ? 16 : 8;
   return "";
}

std::string read_dither(const std::string &, OPTIONS *o, GIVEN *)
{
   o->dither = true;
   return "";
}

std::string read_light(const std::string &v, OPTIONS *o, GIVEN *)
{
   const bool linear = strcasecmp(v.c_str(), "linear") == 0;
   if (!linear && strcasecmp(v.c_str(), "srgb") != 0)
      return "--light " + quoted_argument(v) + " is not srgb or linear";
   o->linear = linear;
   return "";
}

std::string read_quiet(const std::string &, OPTIONS *o, GIVEN *)
{
   o->quiet = true;
   return "";
}

std::string read_help(const std::string &, OPTIONS *o, GIVEN *)
{
   o->action = OPTIONS::HELP;
   return "";
}

std::string read_self_test(const std::string &, OPTIONS *o, GIVEN *)
{
   o->action = OPTIONS::SELF_TEST;
   return "";
}

std::string read_full(const std::string &, OPTIONS *o, GIVEN *)
{
   o->full = true;
   return "";
}

std::string read_version(const std::string &, OPTIONS *o, GIVEN *)
{
   o->action = OPTIONS::VERSION;
   return "";
}

// The options: how each is written, and what reads its value.
const struct {
   velmora::GNU_OPTION spelling;
   READER read;
} OPTION_TABLE[] = {
   {{"output", 'o', true, false}, read_output},
   {{"format", 0, true, false}, read_format},
   {{"example", 0, true, false}, read_example},
   {{"size", 0, true, false}, read_size},
   {{"scale", 0, true, false}, read_scale},
   {{"fit", 0, true, false}, read_fit},
   {{"left", 0, true, false}, read_left},
   {{"top", 0, true, false}, read_top},
   {{"compression", 0, true, false}, read_compression},
   {{"threads", 0, true, false}, read_threads},
   {{"memory", 0, true, false}, read_memory},
   {{"depth", 0, true, false}, read_depth},
   {{"dither", 0, false, false}, read_dither},
   {{"light", 0, true, false}, read_light},
   {{"quiet", 'q', false, false}, read_quiet},
   {{"help", 'h', false, true}, read_help},
   {{"version", 0, false, true}, read_version},
   {{"self-test", 0, false, false}, read_self_test},
   {{"full", 0, false, false}, read_full},
};

// Reads every argument into options and operands, with GNU's habits: unique
// prefixes of long options, and the nearest name for a slip of the keys.
std::string read_arguments(int argc, char **argv, OPTIONS *o, GIVEN *g)
{
   std::vector<velmora::GNU_OPTION> spellings;
   for (const auto &option : OPTION_TABLE)
      spellings.push_back(option.spelling);
   velmora::GNU_HABITS habits;
   habits.prefixes = habits.suggestions = true;
   return velmora::read_gnu_command_line(
      argc, argv, spellings,
      [o, g](std::size_t index, const std::string &value) {
         g->options.push_back(OPTION_TABLE[index].spelling.name);
         return OPTION_TABLE[index].read(value, o, g);
      },
      &g->operands, habits);
}

// The extension of a file name in lower case ("png"), or "" if it has none.
std::string file_extension(const std::string &path)
{
   const std::string::size_type dot = path.rfind('.'), slash = path.rfind('/');
   if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
      return "";
   return path.substr(dot + 1);
}

std::string choose_format(const GIVEN &g, OPTIONS *o)
{
   if (!g.format.empty()) {
      if (!velmora::image_format_named(g.format, &o->format))
         return "--format " + quoted_argument(g.format) + " is not png, bmp or tga";
      return "";
   }
   if (o->output == "-")
      return ""; // PNG, the default
   const std::string extension = file_extension(o->output);
   if (!velmora::image_format_named(extension, &o->format))
      return quoted_argument(o->output) + ": unknown image format " +
             (extension.empty() ? "(no extension)" : quoted_argument("." + extension)) +
             " (use .png, .bmp or .tga, or --format)";
   return "";
}

// A name whose extension says another format than --format would hold
// bytes that its name belies. Names without a known extension may take any.
std::string check_name_fits_format(const GIVEN &g, const OPTIONS &o)
{
   IMAGE_FORMAT named = o.format;
   if (g.format.empty() || o.output == "-" || !velmora::image_format_named(file_extension(o.output), &named) ||
       named == o.format)
      return "";
   return quoted_argument(o.output) + " ends in ." + velmora::image_format_name(named) + ", but --format says " +
          velmora::image_format_name(o.format);
}

std::string choose_scale(const GIVEN &g, OPTIONS *o)
{
   if (g.scale.empty())
      return "";
   char *end = nullptr;
   errno = 0;
   const double k = std::strtod(g.scale.c_str(), &end);
   const std::string scale = "--scale " + quoted_argument(g.scale);
   if (*end || std::isnan(k) || std::signbit(k) || (k == 0 && errno != ERANGE))
      return scale + " is not a positive number";
   // strtod's ERANGE: beyond a double (inf), below the least one (0), or
   // between that and DBL_MIN, which is a number all the same.
   if (std::isinf(k))
      return scale + " is beyond the largest number (about 1.8e+308)";
   if (k == 0)
      return scale + " is below the least positive number (about 4.9e-324)";
   // The scale is the decimal as written, exactly (0.7 is 7/10, never the
   // double nearest to it). One whose fraction has larger terms is refused
   // where it is used: a picture it makes far too large or small is told as
   // that first.
   if (!velmora::decimal_scale_factor(g.scale, &o->scaling.factor, &o->scale_exact) && o->scale_exact)
      return scale + " is not a decimal number such as 1.5 or 0.25";
   o->scale = k;
   o->scale_text = g.scale;
   return "";
}

// --size's or --fit's WxH; "" or what is wrong with it.
std::string read_picture_size(const char *option, const std::string &text, long *w, long *h)
{
   if (!velmora::read_size(text, velmora::PNG_MAX_SIDE, w, h))
      return std::string(option) + " " + quoted_argument(text) +
             " is not WIDTHxHEIGHT, such as 640x480 (each at most 2147483647)";
   if (*w < 1 || *h < 1)
      return std::string(option) + " " + text + ": width and height must be at least 1";
   return "";
}

// --fit: the picture is W x H whatever the design; the scale follows from
// the design's size, the examples' now, a sources file's once it is read.
std::string choose_fit(const GIVEN &g, OPTIONS *o)
{
   for (const auto &other : {std::make_pair(&g.size, "--size"), std::make_pair(&g.scale, "--scale")})
      if (!other.first->empty())
         return std::string("give either --fit or ") + other.second + ", not both";
   long wl = 0, hl = 0;
   std::string problem = read_picture_size("--fit", g.fit, &wl, &hl);
   if (problem.empty())
      problem = set_picture_size(wl, hl, o);
   if (!problem.empty())
      return problem;
   o->fit = true;
   if (o->example)
      fit_design(DESIGN_WIDTH, DESIGN_HEIGHT, o);
   return "";
}

std::string choose_size(const GIVEN &g, OPTIONS *o)
{
   if (!g.fit.empty())
      return choose_fit(g, o);
   if (g.size.empty())
      // A sources file may name its own size, known once it is read
      // (take_design_size()); the examples are made for 640x480.
      return o->example ? scale_design_size(DESIGN_WIDTH, DESIGN_HEIGHT, false, o) : "";
   long wl = 0, hl = 0;
   const std::string unreadable = read_picture_size("--size", g.size, &wl, &hl);
   if (!unreadable.empty())
      return unreadable;
   o->size_given = true;
   const std::string inexact = inexact_scale_problem(*o); // --scale is for the sources alone
   return inexact.empty() ? set_picture_size(wl, hl, o) : inexact;
}

// --depth, --dither and --light together.
std::string choose_arithmetic(const OPTIONS &o)
{
   if (o.depth == 16 && o.format != IMAGE_FORMAT::PNG)
      return std::string("--depth 16 is for PNG files only, not ") + velmora::image_format_name(o.format);
   if (o.depth == 16 && o.dither)
      return "--dither is for 8-bit channels: 16-bit ones need none";
   const std::string too_wide = sixteen_bit_width_problem(o);
   if (!too_wide.empty())
      return too_wide;
   return "";
}

// --self-test takes --full and nothing else.
std::string check_self_test(const GIVEN &g, const OPTIONS &o)
{
   if (o.action != OPTIONS::SELF_TEST)
      return o.full ? "--full is for --self-test" : "";
   for (const std::string &name : g.options)
      if (name != "self-test" && name != "full")
         return "--self-test takes no other option than --full, not --" + name;
   return g.operands.empty() ? "" : "--self-test renders no sources file: " + quoted_argument(g.operands[0]);
}

} // namespace

std::string parse_command_line(int argc, char **argv, int processors, OPTIONS *o)
{
   GIVEN g;
   o->threads = processors;
   std::string problem = read_arguments(argc, argv, o, &g);
   if (problem.empty() && o->action != OPTIONS::HELP && o->action != OPTIONS::VERSION)
      problem = check_self_test(g, *o);
   if (!problem.empty() || o->action != OPTIONS::RENDER)
      return problem;
   if (o->output.empty())
      return "no output file: give -o OUT";
   if (o->example && !g.operands.empty())
      return "give either --example N or a sources file, not both";
   if (!o->example && g.operands.size() != 1)
      return g.operands.empty() ? "nothing to render: give --example N or a sources file"
                                : "more than one sources file";
   if (!o->example)
      o->sources = g.operands[0];
   for (auto choose : {choose_format, choose_scale, choose_size})
      if (!(problem = choose(g, o)).empty())
         return problem;
   if (g.compression && o->format != IMAGE_FORMAT::PNG)
      return "--compression is for PNG files only";
   problem = choose_arithmetic(*o);
   return problem.empty() ? check_name_fits_format(g, *o) : problem;
}
