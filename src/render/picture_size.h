// The picture's size as velmora-render works it out: --size, or the size the
// gradient was made for (the examples' 640x480, a sources file's size line,
// else 640x480) times --scale, by the sources' rule; either held to
// what the format allows (BMP and TGA are capped, PNG is not) and to the
// width of a 16-bit row.
#ifndef VELMORA_RENDER_PICTURE_SIZE_H
#define VELMORA_RENDER_PICTURE_SIZE_H

#include "render/command_line.h"

#include <string>

// The size the examples are made for, and a sources file without a size line.
const int DESIGN_WIDTH = 640, DESIGN_HEIGHT = 480;

// "" or why a picture of w x h pixels cannot be written in the format.
std::string picture_size_problem(velmora::IMAGE_FORMAT format, long long w, long long h);

// "" or why a 16-bit PNG file cannot be as wide as the options' picture.
std::string sixteen_bit_width_problem(const OPTIONS &options);

// Sets the options' picture size where its format allows it; "" or why not.
std::string set_picture_size(long long w, long long h, OPTIONS *options);

// Sets the options' picture size to width x height times the scale, each
// side by the sources' rule (source_scaling.h); "" or the mistake, told as a
// size line's ("its size line times --scale ...") where `line`, else as
// --scale's ("--scale '0.001' makes the picture ...").
std::string scale_design_size(int width, int height, bool line, OPTIONS *options);

// --fit: the sources' scaling for a design of width x height fitted into
// the options' picture, centred (fit_scaling()).
void fit_design(int width, int height, OPTIONS *options);

// "" or why the sources cannot be scaled by --scale: a fraction whose terms
// are beyond 10^18.
std::string inexact_scale_problem(const OPTIONS &options);

// Where --size does not give the picture's size (a sources file, not an
// example): the size the file was made for, its size line's or else 640x480,
// times the scale, held to the format's and the depth's limits as --size is.
// Returns "" or the mistake as one line: a size line's as "NAME:LINE: ..."
// (name is the sources file as shown), else as --scale's, with SEE_HELP.
std::string take_design_size(const velmora::CANVAS_SIZE &size, const std::string &name, OPTIONS *options);

#endif // VELMORA_RENDER_PICTURE_SIZE_H
