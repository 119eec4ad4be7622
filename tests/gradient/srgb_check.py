#!/usr/bin/python3
"""Holds the engine's sRGB tables and encoding (as srgb_dump prints them)
against their definitions, computed again with Python's decimal module at 60
digits (IEC 61966-2-1's sRGB curve):
  - every decoding table entry, every octave's scale 2^(5e/12) and every
    constant must be the double nearest to the exact value;
  - every encoded value must be within 0.05 of a 16-bit code (1/65535 of the
    scale) of the exact encoding, so that v * 257 rounded is within one code.
Usage: srgb_check.py COMMAND...   (the command that runs srgb_dump, with an
emulator before it where the engine is built for another processor)."""

import subprocess
import sys
from decimal import Decimal, getcontext

getcontext().prec = 60
TOLERANCE_16 = Decimal("0.05")
CONSTANTS = {"linear_top": Decimal("0.0031308"), "linear_slope": Decimal("255") * Decimal("12.92"),
             "power_scale": Decimal("255") * Decimal("1.055"), "power_offset": Decimal("255") * Decimal("0.055")}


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


def main():
    out = subprocess.run(sys.argv[1:], check=True, capture_output=True, text=True).stdout
    tables = {"decode": {}, "scale": {}, "constant": {}}
    encoded = []
    for line in out.splitlines():
        what, a, b = line.split()
        if what == "encode":
            encoded.append((float.fromhex(a), float.fromhex(b)))
        else:
            tables[what][a] = float.fromhex(b)

    failures = []

    def nearest(what, got, exact):
        if got != float(exact):  # float() of a Decimal is the nearest double
            failures.append("%s is %r, the nearest double to %s is %r" % (what, got, exact, float(exact)))

    if len(tables["decode"]) != 256 or len(tables["scale"]) != 10 or set(tables["constant"]) != set(CONSTANTS):
        sys.exit("srgb_dump printed too few table entries")
    for c in range(256):
        nearest("decode %d" % c, tables["decode"][str(c)], decode(c))
    for e in range(-9, 1):
        nearest("scale %d" % e, tables["scale"][str(e)], Decimal(2) ** (Decimal(5 * e) / 12))
    for name, exact in CONSTANTS.items():
        nearest(name, tables["constant"][name], exact)

    if len(encoded) < 10 * 1088:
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
        print("%d values differ from their definitions" % len(failures))
        sys.exit(1)
    print("sRGB: 256 decoded codes, 10 octave scales and 4 constants the nearest doubles; %d encoded values "
          "within %.4f of a 16-bit code" % (len(encoded), worst))


if __name__ == "__main__":
    main()
