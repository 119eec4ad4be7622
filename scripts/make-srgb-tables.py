#!/usr/bin/python3
"""Makes velmora's sRGB tables, src/gradient/srgb_tables.cpp, with Python's
decimal module at 60 digits, every value then rounded once to the nearest
double (written exactly, as a hexadecimal float):

    python3 scripts/make-srgb-tables.py > src/gradient/srgb_tables.cpp

- SRGB_DECODE[c], c = 0 .. 255: linear light of the sRGB code c (IEC 61966-2-1):
  u = c / 255; u / 12.92 where u <= 0.04045, else ((u + 0.055) / 1.055) ^ 2.4.
- SRGB_ENCODE_BASE[i] and SRGB_ENCODE_SLOPE[i], i = 0 .. 1152: the encoding
  255 * E(x), E(x) = 12.92 x where x <= 0.0031308, else 1.055 x ^ (1 / 2.4)
  - 0.055, as straight segments between the nodes x_i: 128 a binary octave
  from 2^-9 up, x_i = 2^e (1 + k / 128) for i = 128 (e + 9) + k, e = -9 .. -1,
  k = 0 .. 127, and x_1152 = 1. BASE[i] is 255 E(x_i), SLOPE[i] the segment's
  slope 255 (E(x_i+1) - E(x_i)) / (x_i+1 - x_i) (0 for the last node).

tests/gradient/srgb_check.py holds the library's tables and its encoding
against the same definitions, computed again.
"""

from decimal import Decimal, getcontext

getcontext().prec = 60

OCTAVES = 9      # from 2^-9 to 1
STEPS = 128      # nodes an octave
NODES = OCTAVES * STEPS + 1


def decode(c):
    u = Decimal(c) / 255
    if u <= Decimal("0.04045"):
        return u / Decimal("12.92")
    return ((u + Decimal("0.055")) / Decimal("1.055")) ** Decimal("2.4")


def encode(x):
    x = Decimal(x)
    if x <= Decimal("0.0031308"):
        return Decimal("12.92") * x
    return Decimal("1.055") * x ** (Decimal(1) / Decimal("2.4")) - Decimal("0.055")


def node(i):
    e, k = divmod(i, STEPS)
    return Decimal(2) ** (e - OCTAVES) * (1 + Decimal(k) / STEPS)


def double(d):
    return float(d).hex()


def table(name, count, values):
    print("const double %s[%s] = {" % (name, count))
    for i in range(0, len(values), 4):
        print("   " + ", ".join(values[i:i + 4]) + ",")
    print("};")
    print()


def main():
    bases, slopes = [], []
    for i in range(NODES):
        x = node(i)
        bases.append(double(255 * encode(x)))
        if i + 1 < NODES:
            x1 = node(i + 1)
            slopes.append(double(255 * (encode(x1) - encode(x)) / (x1 - x)))
        else:
            slopes.append(double(Decimal(0)))
    print("// The sRGB tables, made by scripts/make-srgb-tables.py with Python's decimal")
    print("// module (every value the nearest double to the exact one); checked by")
    print("// tests/gradient/srgb_check.py. See srgb_tables.h.")
    print()
    print('#include "gradient/srgb_tables.h"')
    print()
    print("namespace velmora {")
    print()
    table("SRGB_DECODE", "256", [double(decode(c)) for c in range(256)])
    table("SRGB_ENCODE_BASE", "SRGB_ENCODE_NODES", bases)
    table("SRGB_ENCODE_SLOPE", "SRGB_ENCODE_NODES", slopes)
    print("} // namespace velmora")


if __name__ == "__main__":
    main()
