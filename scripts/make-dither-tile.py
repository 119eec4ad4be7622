#!/usr/bin/python3
"""Makes velmora's dither tile, src/gradient/dither_tile.cpp: a 64 x 64 tile
of blue noise that ranks its 4096 cells 0 .. 4095, by Ulichney's
void-and-cluster method (1993) on a torus, so that the tile repeats without a
seam. The committed file is the tile; this script says how it was made and
makes the same file again on Debian 12's Python.

    python3 scripts/make-dither-tile.py > src/gradient/dither_tile.cpp

Void and cluster, in short: a filter (a Gaussian of sigma 1.5, wrapped around
the torus) gives every cell an energy from the cells that are set near it.
  1. A few cells (a tenth) are set by a seeded generator, then moved one at a
     time from the tightest cluster (the set cell of highest energy) to the
     largest void (the clear cell of lowest energy) until nothing moves.
  2. From that pattern, the set cells are ranked downwards, the tightest
     cluster first taken out each time.
  3. From that pattern again, the clear cells are ranked upwards, the
     largest void filled each time, up to half the cells.
  4. Beyond half, the roles swap: the clear cells are the few, and the
     clear cell in the tightest cluster of clear cells is set next.
A cell's rank k gives the threshold (k + 0.5) / 4096.
"""

import math
import random

SIZE = 64
CELLS = SIZE * SIZE
SIGMA = 1.5
SEED = 2005


def filter_table():
    """The energy one set cell gives each cell, by torus offset."""
    table = []
    for dy in range(SIZE):
        for dx in range(SIZE):
            wx = min(dx, SIZE - dx)
            wy = min(dy, SIZE - dy)
            table.append(math.exp(-(wx * wx + wy * wy) / (2 * SIGMA * SIGMA)))
    return table


FILTER = filter_table()


def spread(energy, cell, sign):
    """Adds (sign 1) or takes away (-1) one cell's energy everywhere."""
    cy, cx = divmod(cell, SIZE)
    for y in range(SIZE):
        row = ((y - cy) % SIZE) * SIZE
        base = y * SIZE
        for x in range(SIZE):
            energy[base + x] += sign * FILTER[row + (x - cx) % SIZE]


def energies(pattern):
    energy = [0.0] * CELLS
    for cell in range(CELLS):
        if pattern[cell]:
            spread(energy, cell, 1)
    return energy


def tightest(pattern, energy, value):
    """The cell holding `value` with the highest energy (the first such)."""
    best, best_cell = -1.0, -1
    for cell in range(CELLS):
        if pattern[cell] == value and energy[cell] > best:
            best, best_cell = energy[cell], cell
    return best_cell


def loosest(pattern, energy, value):
    """The cell holding `value` with the lowest energy (the first such)."""
    best, best_cell = math.inf, -1
    for cell in range(CELLS):
        if pattern[cell] == value and energy[cell] < best:
            best, best_cell = energy[cell], cell
    return best_cell


def initial_pattern():
    rng = random.Random(SEED)
    pattern = [False] * CELLS
    for cell in rng.sample(range(CELLS), CELLS // 10):
        pattern[cell] = True
    energy = energies(pattern)
    while True:
        cluster = tightest(pattern, energy, True)
        pattern[cluster] = False
        spread(energy, cluster, -1)
        void = loosest(pattern, energy, False)
        if void == cluster:
            pattern[cluster] = True
            spread(energy, cluster, 1)
            return pattern
        pattern[void] = True
        spread(energy, void, 1)


def ranks():
    start = initial_pattern()
    rank = [-1] * CELLS
    ones = sum(start)

    # 2. The set cells, downwards.
    pattern, energy = list(start), energies(start)
    for k in range(ones - 1, -1, -1):
        cell = tightest(pattern, energy, True)
        pattern[cell] = False
        spread(energy, cell, -1)
        rank[cell] = k

    # 3. The clear cells up to half, each in the largest void.
    pattern, energy = list(start), energies(start)
    for k in range(ones, CELLS // 2):
        cell = loosest(pattern, energy, False)
        pattern[cell] = True
        spread(energy, cell, 1)
        rank[cell] = k

    # 4. The rest: energies of the clear cells, the tightest of them next.
    clear = [not p for p in pattern]
    energy = energies(clear)
    for k in range(CELLS // 2, CELLS):
        cell = tightest(clear, energy, True)
        clear[cell] = False
        spread(energy, cell, -1)
        rank[cell] = k
    return rank


def main():
    rank = ranks()
    assert sorted(rank) == list(range(CELLS)), "every rank once"
    print("// The dither tile: 64 x 64 cells of blue noise, each ranked 0 .. 4095")
    print("// (every rank once), made by scripts/make-dither-tile.py (void and cluster")
    print("// on a torus); see dither_tile.h for how the renderer reads it.")
    print()
    print('#include "gradient/dither_tile.h"')
    print()
    print("namespace velmora {")
    print()
    print("const std::uint16_t DITHER_RANKS[DITHER_TILE_SIZE][DITHER_TILE_SIZE] = {")
    for y in range(SIZE):
        cells = rank[y * SIZE:(y + 1) * SIZE]
        print("   {")
        for x in range(0, SIZE, 16):
            print("      " + ", ".join("%4d" % v for v in cells[x:x + 16]) + ",")
        print("   },")
    print("};")
    print()
    print("} // namespace velmora")


if __name__ == "__main__":
    main()
