/*
 * Holds the examples' sources as literal data and hands out one list at a time by its number,
 * counted from 1.
 */
#include "support/expected_examples.h"

#include <stdexcept>

namespace {

using velmora::SOURCE;

// The order of the lists and the order inside them both count: position 0 is example 1, and its
// sources stand as they are added.
const std::vector<std::vector<SOURCE>> EXAMPLES = {
   {{GS_POINT, 0, 0, 255, 255, 0, 500}, {GS_POINT, 639, 479, 0, 255, 0, 500},
    {GS_POINT, 320, 240, 0, 0, 255, 500}, {GS_AMBIENT, 40, 0, 255, 255, 255, 0}},
   {{GS_POINT, -100, -100, 255, 0, 0, 500}, {GS_HLINE, 0, 240, 0, 255, 255, 200},
    {GS_VLINE, 640, 0, 0, 0, 255, 200}, {GS_POINT, 0, 499, 0, 255, 0, 300},
    {GS_POINT, 320, 240, 255, 255, 0, 100}, {GS_POINT, 320, 0, 255, 255, 0, 150},
    {GS_POINT, 480, 480, 255, 255, 0, 150}, {GS_HLINE, 0, 470, 128, 128, 128, 30},
    {GS_POINT, 300, 400, 255, 32, 32, 180}},
   {{GS_VLINE, 0, 0, 32, 32, 128, 640}, {GS_VLINE, 640, 0, 255, 255, 255, 640}},
   {{GS_VLINE, 0, 0, 128, 255, 255, 640}, {GS_VLINE, 640, 0, 32, 32, 128, 640},
    {GS_HLINE, 0, 240, 228, 228, 32, 120}},
   {{GS_POINT, 320, 0, 255, 255, 0, 500}, {GS_POINT, 639, 479, 255, 0, 0, 500},
    {GS_POINT, 320, 240, 0, 0, 255, 500}, {GS_AMBIENT, 10, 0, 255, 255, 255, 0}},
};

} // namespace

const std::vector<SOURCE> &expected_example(int n)
{
   // Checked before the subtraction below, where n = 0 would otherwise wrap to the largest size_t.
   if (n < 1 || n > int(EXAMPLES.size()))
      throw std::out_of_range("there is no example " + std::to_string(n));
   return EXAMPLES[std::size_t(n) - 1];
}
