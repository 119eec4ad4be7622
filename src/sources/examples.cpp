// The examples' sources. Colours are red, green, blue; the radius of an ambient
// source is ignored.

#include "sources/examples.h"

namespace velmora {

namespace {

// The first three points sit at two opposite corners and the centre of the picture; the 40 in the
// last row is an intensity in percent, not a position.
const SOURCE example_1[] = {
   {GS_POINT, 0, 0, 255, 255, 0, 500},
   {GS_POINT, 639, 479, 0, 255, 0, 500},
   {GS_POINT, 320, 240, 0, 0, 255, 500},
   {GS_AMBIENT, 40, 0, 255, 255, 255, 0},
};

const SOURCE example_2[] = {
   {GS_POINT, -100, -100, 255, 0, 0, 500},
   {GS_HLINE, 0, 240, 0, 255, 255, 200},
   {GS_VLINE, 640, 0, 0, 0, 255, 200},
   {GS_POINT, 0, 499, 0, 255, 0, 300},
   {GS_POINT, 320, 240, 255, 255, 0, 100},
   {GS_POINT, 320, 0, 255, 255, 0, 150},
   {GS_POINT, 480, 480, 255, 255, 0, 150},
   {GS_HLINE, 0, 470, 128, 128, 128, 30},
   {GS_POINT, 300, 400, 255, 32, 32, 180},
};

// Each line stands at one side of the picture with a radius of the full width, 640, so the two
// overlap all the way across.
const SOURCE example_3[] = {
   {GS_VLINE, 0, 0, 32, 32, 128, 640},
   {GS_VLINE, 640, 0, 255, 255, 255, 640},
};

const SOURCE example_4[] = {
   {GS_VLINE, 0, 0, 128, 255, 255, 640},
   {GS_VLINE, 640, 0, 32, 32, 128, 640},
   {GS_HLINE, 0, 240, 228, 228, 32, 120},
};

const SOURCE example_5[] = {
   {GS_POINT, 320, 0, 255, 255, 0, 500},
   {GS_POINT, 639, 479, 255, 0, 0, 500},
   {GS_POINT, 320, 240, 0, 0, 255, 500},
   {GS_AMBIENT, 10, 0, 255, 255, 255, 0},
};

// N is deduced from the table itself, so a row added to a table changes its count without another
// edit.
template <int N> constexpr EXAMPLE example(const SOURCE (&sources)[N])
{
   return {sources, N};
}

} // namespace

// Position gives the number: example 1 is at index 0, so reordering this list renumbers the
// examples.
const EXAMPLE examples[EXAMPLE_COUNT] = {
   example(example_1), example(example_2), example(example_3),
   example(example_4), example(example_5),
};

std::vector<SOURCE> example_sources(int number)
{
   if (number < 1 || number > EXAMPLE_COUNT)
      return {};
   const EXAMPLE &e = examples[number - 1];
   return std::vector<SOURCE>(e.sources, e.sources + e.count);
}

// index counts from 0, unlike the number example_sources() takes, and must be below EXAMPLE_COUNT.
// The sources are added even when starting the list reports failure, and either failure gives -1.
int fill_example_list(GRADIENT_LIST *list, int index)
{
   const int started = init_gradient_list(list);
   const EXAMPLE &e = examples[index];
   const int filled = fill_gradient_list(list, e.sources, static_cast<std::size_t>(e.count));
   return started == 0 && filled == 0 ? 0 : -1;
}

} // namespace velmora
