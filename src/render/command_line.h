// velmora-render's command line: GNU-style options (--name=value or --name
// value, -o OUT or -oOUT, -- before operands, each option at most once) read
// into OPTIONS and checked against each other.
#ifndef VELMORA_RENDER_COMMAND_LINE_H
#define VELMORA_RENDER_COMMAND_LINE_H

#include "files/image_export.h"
#include "sources/source_scaling.h"
#include "sources/sources_reader.h"

#include <cstdint>
#include <string>

struct OPTIONS {
   enum ACTION { RENDER, HELP, VERSION, SELF_TEST } action = RENDER;
   bool full = false;        // --self-test --full: the random lists' checksum of a million lists
   int example = 0;          // 1..5, or 0 when rendering a sources file
   std::string sources;      // the sources file; "-" for standard input
   std::string output;       // the image file; "-" for standard output
   velmora::IMAGE_FORMAT format = velmora::IMAGE_FORMAT::PNG;
   int width = 640, height = 480;
   bool size_given = false;  // --size was given: a sources file's size line does not count
   int left = 0, top = 0;    // --left, --top: where the picture lies on the plane
   bool fit = false;         // --fit: the design scaled to fit width x height, centred
   double scale = 1;         // --scale, nearly, for messages on a picture far too large or small
   std::string scale_text;   // --scale as given, for messages
   bool scale_exact = true;  // --scale is a fraction of terms up to 10^18 (scaling.factor)
   velmora::SOURCE_SCALING scaling; // what the sources are scaled by (--scale, --fit)
   int compression = 6;      // PNG only
   int depth = 8;            // bits a channel: 16 (PNG only) has the fine sums
   bool dither = false;      // 8-bit codes from the fine sums, dithered
   bool linear = false;      // the fine sums added in linear light
   int threads = 1;
   bool threads_given = false; // --threads: exactly that many; else as many as the budget holds
   bool quiet = false;
   std::uint64_t memory = 0; // --memory: the memory budget in bytes; 0: from the limits
   std::string over;         // --over: the PNG picture the light is laid over; "" for none
   int blend = GRADIENT_BLEND_ADD; // --blend, over the picture
   bool alpha = false;       // --alpha: the light alone as a transparent layer
};

// Reads the command line. Returns "" or the mistake in it. processors is the
// default number of threads.
std::string parse_command_line(int argc, char **argv, int processors, OPTIONS *options);

// What follows a mistake in the command line: " (see velmora-render --help)".
extern const char *const SEE_HELP;

// The text of --help.
extern const char *const HELP_TEXT;

#endif // VELMORA_RENDER_COMMAND_LINE_H
