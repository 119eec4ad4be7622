#!/usr/bin/python3
"""Holds the engine's sRGB tables and encoding (as srgb_dump prints them)
against their definitions, computed again with Python's decimal module at 60
digits (IEC 61966-2-1's sRGB curve):
  - every decoding table entry, and every node of the encoding, must be the
    double nearest to the exact value;
  - every encoded value must be within 0.15 of a 16-bit code (1/65535 of the
    scale) of the exact encoding, so that v * 257 rounded is within one code.
Usage: srgb_check.py COMMAND...   (the command that runs srgb_dump, with an
emulator before it where the engine is built for another processor)."""

import subprocess
import sys
from decimal import Decimal, getcontext

getcontext().prec = 60
OCTAVES, STEPS = 9, 128
NODES = OCTAVES * STEPS + 1
TOLERANCE_16 = Decimal("0.15")


def decode(c):
    u = Decimal(c) / 255
    if u <= Decimal("0.04045"):
        return u / Decimal("12.92")
    return ((u + Decimal("0.055")) / Decimal("1.055")) ** Decimal("2.4")


def encode(x):
    x = Decimal(x)
    if x <= Decimal("0.0031308"):
        return Decimal("12.92") * x
    return Decimal("1.055") * x ** (1 / Decimal("2.4")) - Decimal("0.055")


def node(i):
    e, k = divmod(i, STEPS)
    return Decimal(2) ** (e - OCTAVES) * (1 + Decimal(k) / STEPS)


def main():
    out = subprocess.run(sys.argv[1:], check=True, capture_output=True, text=True).stdout
    tables = {"decode": {}, "base": {}, "slope": {}}
    encoded = []
    for line in out.splitlines():
        what, a, b = line.split()
        if what == "encode":
            encoded.append((float.fromhex(a), float.fromhex(b)))
        else:
            tables[what][int(a)] = float.fromhex(b)

    failures = []

    def nearest(what, index, got, exact):
        if got != float(exact):  # float() of a Decimal is the nearest double
            failures.append("%s %d is %r, the nearest double to %s is %r" % (what, index, got, exact, float(exact)))

    if sorted(tables["decode"]) != list(range(256)) or sorted(tables["base"]) != list(range(NODES)):
        sys.exit("srgb_dump printed too few table entries")
    for c in range(256):
        nearest("decode", c, tables["decode"][c], decode(c))
    for i in range(NODES):
        nearest("base", i, tables["base"][i], 255 * encode(node(i)))
        if i + 1 < NODES:
            slope = 255 * (encode(node(i + 1)) - encode(node(i))) / (node(i + 1) - node(i))
        else:
            slope = Decimal(0)
        nearest("slope", i, tables["slope"][i], slope)

    if len(encoded) < 8 * NODES:
        sys.exit("srgb_dump printed too few encoded values")
    worst = Decimal(0)
    for x, v in encoded:
        error = abs(Decimal(v) * 257 - 65535 * encode(x))
        worst = max(worst, error)
        if error > TOLERANCE_16:
            failures.append("linear %r encodes to %r: %s of a 16-bit code off" % (x, v, error))

    for f in failures[:20]:
        print(f)
    if failures:
        sys.exit("%d values differ from their definitions" % len(failures))
    print("sRGB tables: 256 decoded codes and %d nodes exact to the nearest double; %d encoded values "
          "within %.4f of a 16-bit code" % (NODES, len(encoded), worst))


if __name__ == "__main__":
    main()
