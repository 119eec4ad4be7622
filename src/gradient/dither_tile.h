// The fine arithmetic's dither tile: 64 x 64 cells of blue noise (void and
// cluster on a torus, scripts/make-dither-tile.py), each ranked 0 .. 4095,
// every rank once. The pixel at plane position (x, y) takes the cell
// (x mod 64, y mod 64), whatever the canvas, strip or band it is rendered in,
// and its threshold is t = (rank + 0.5) / 4096: 4096 thresholds spread
// evenly over (0, 1), each exact as a double. Red, green and blue take the
// same threshold, so that a grey stays grey. How it looks and why:
// docs/engine.md ("Dithering").
#ifndef VELMORA_DITHER_TILE_H
#define VELMORA_DITHER_TILE_H

#include <cstdint>

namespace velmora {

const int DITHER_TILE_SIZE = 64;
const int DITHER_LEVELS = DITHER_TILE_SIZE * DITHER_TILE_SIZE;

// DITHER_RANKS[y][x]: the rank of the cell in row y, column x.
extern const std::uint16_t DITHER_RANKS[DITHER_TILE_SIZE][DITHER_TILE_SIZE];

// The cell of a plane coordinate, also for negative ones (x mod 64).
inline int dither_cell(int coordinate)
{
   return int(static_cast<unsigned>(coordinate) & (DITHER_TILE_SIZE - 1));
}

// The threshold of plane position (x, y).
inline double dither_threshold(int x, int y)
{
   return (DITHER_RANKS[dither_cell(y)][dither_cell(x)] + 0.5) / DITHER_LEVELS;
}

} // namespace velmora

#endif // VELMORA_DITHER_TILE_H
