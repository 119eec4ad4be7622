// The options are a table: each has its long name, its short letter if any,
// whether it takes a value, and what reads the value into OPTIONS. Reading
// the arguments and checking the options afterwards are separate steps.

#include "render/command_line.h"

#include "render/picture_size.h"

#include "sources/examples.h"
#include "common/gnu_command_line.h"
#include "common/memory_budget.h"
#include "files/over_export.h"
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

namespace {

using velmora::EXAMPLE_COUNT;

// What was given, before the options are checked against each other.
struct GIVEN {
   std::vector<std::string> operands;
   std::vector<std::string> options; // the long names of those given
   std::string format, size, scale, fit;
   bool compression = false;
   bool blend = false;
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

std::string read_over(const std::string &v, OPTIONS *o, GIVEN *)
{
   if (v.empty())
      return "--over needs a picture's file name";
   o->over = v;
   return "";
}

std::string read_blend(const std::string &v, OPTIONS *o, GIVEN *g)
{
   if (velmora::blend_named(v, &o->blend)) {
      g->blend = true;
      return "";
   }
   return "--blend " + quoted_argument(v) + " is not add, multiply or screen";
}

std::string read_alpha(const std::string &, OPTIONS *o, GIVEN *)
{
   o->alpha = true;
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
   {{"over", 0, true, false}, read_over},
   {{"blend", 0, true, false}, read_blend},
   {{"alpha", 0, false, false}, read_alpha},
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

// --over, --blend and --alpha with the rest: a picture gives the size, and
// the file is a PNG one that may hold alpha.
std::string choose_over(const GIVEN &g, const OPTIONS &o)
{
   if (!o.over.empty() && o.alpha)
      return "--alpha writes the light alone: it does not go with --over";
   if (g.blend && o.over.empty())
      return "--blend needs --over PICTURE";
   const std::string what = o.alpha ? "--alpha" : "--over";
   if (o.over.empty() && !o.alpha)
      return "";
   if (!o.over.empty() && (!g.size.empty() || !g.scale.empty() || !g.fit.empty()))
      return std::string("--over takes the picture's size: ") +
             (!g.size.empty() ? "--size" : !g.scale.empty() ? "--scale" : "--fit") + " does not go with it";
   if (o.format != IMAGE_FORMAT::PNG)
      return what + " writes PNG files only, not " + velmora::image_format_name(o.format);
   if (o.alpha && o.dither)
      return "--alpha writes the light's own levels: --dither does not go with it";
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
   if (problem.empty())
      problem = choose_over(g, *o);
   return problem.empty() ? check_name_fits_format(g, *o) : problem;
}
