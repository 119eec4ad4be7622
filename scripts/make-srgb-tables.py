#!/usr/bin/python3
"""Makes velmora's sRGB tables, src/gradient/srgb_tables.cpp, with Python's
decimal module at 60 digits, every value then rounded once to the nearest
double (written exactly, as a hexadecimal float):

    python3 scripts/make-srgb-tables.py > src/gradient/srgb_tables.cpp

- SRGB_DECODE[c], c = 0 .. 255: linear light of the sRGB code c (IEC 61966-2-1):
  u = c / 255; u / 12.92 where u <= 0.04045, else ((u + 0.055) / 1.055) ^ 2.4.
- SRGB_OCTAVE_SCALE[e + 9], e = -9 .. 0: 2 ^ (5 e / 12), for x ^ (1 / 2.4) of
  x = 2^e m.
- SRGB_POWER_POLYNOMIAL[0 .. 6]: the coefficients of p(t), t = m - 1.5, that
  interpolates m ^ (5 / 12) at the 7 Chebyshev nodes of [1, 2] (cosines and
  powers worked out in decimal, no library function): within 2.5e-7 of it.

tests/gradient/srgb_check.py holds the library's tables and its encoding
against the definitions, computed again.
"""

from decimal import Decimal, getcontext

getcontext().prec = 60

DEGREE = 6
OCTAVES = 9  # x from 2^-9 (below 0.0031308 the encoding is linear) to 1
PI = Decimal("3.14159265358979323846264338327950288419716939937510582097494")


def decode(c):
    u = Decimal(c) / 255
    if u <= Decimal("0.04045"):
        return u / Decimal("12.92")
    return ((u + Decimal("0.055")) / Decimal("1.055")) ** Decimal("2.4")


def cos(x):
    """Taylor's series, for |x| <= pi: the terms fall below 1e-60 long before 80."""
    term, total = Decimal(1), Decimal(1)
    for k in range(1, 80):
        term = -term * x * x / ((2 * k - 1) * (2 * k))
        total += term
    return total


def power(m):
    return m ** (Decimal(5) / Decimal(12))


def polynomial():
    """Interpolates m^(5/12) at the Chebyshev nodes of [1, 2]; the coefficients
    of its powers of t = m - 1.5 (u = 2 t runs over [-1, 1])."""
    n = DEGREE + 1
    nodes = [cos(PI * (k + Decimal("0.5")) / n) for k in range(n)]
    values = [power(Decimal("1.5") + u / 2) for u in nodes]
    cheb = [sum(values[k] * cos(PI * j * (k + Decimal("0.5")) / n) for k in range(n)) * 2 / n for j in range(n)]
    cheb[0] /= 2
    # The Chebyshev polynomials T_j(u) in powers of u, then u = 2 t.
    t_polys = [[Decimal(1)], [Decimal(0), Decimal(1)]]
    for j in range(2, n):
        up = [Decimal(0)] + [2 * c for c in t_polys[j - 1]]
        down = t_polys[j - 2] + [Decimal(0)] * (len(up) - len(t_polys[j - 2]))
        t_polys.append([a - b for a, b in zip(up, down)])
    in_u = [Decimal(0)] * n
    for j in range(n):
        for i, c in enumerate(t_polys[j]):
            in_u[i] += cheb[j] * c
    return [in_u[i] * 2 ** i for i in range(n)]


def double(d):
    return float(d).hex()


def table(name, count, values):
    print("const double %s[%s] = {" % (name, count))
    for i in range(0, len(values), 4):
        print("   " + ", ".join(values[i:i + 4]) + ",")
    print("};")
    print()


def main():
    print("// The sRGB tables, made by scripts/make-srgb-tables.py with Python's decimal")
    print("// module (every value the nearest double to the one worked out to 60 digits);")
    print("// checked by tests/gradient/srgb_check.py. See srgb_tables.h.")
    print()
    print('#include "gradient/srgb_tables.h"')
    print()
    print("namespace velmora {")
    print()
    table("SRGB_DECODE", "256", [double(decode(c)) for c in range(256)])
    table("SRGB_OCTAVE_SCALE", "SRGB_OCTAVES", [double(Decimal(2) ** (Decimal(5 * e) / 12)) for e in range(-OCTAVES, 1)])
    table("SRGB_POWER_POLYNOMIAL", "SRGB_POLYNOMIAL_TERMS", [double(c) for c in polynomial()])
    print("} // namespace velmora")


if __name__ == "__main__":
    main()
