"""A PNG decoder of its own for the tests: Python's zlib and PNG's five row
filters undone by hand, nothing of velmora's or libpng's. Takes 8-bit or
16-bit RGB, not interlaced, and checks every chunk's CRC and the zlib
stream's end.

    png_decode.py IN.png OUT.rgb [IN.png OUT.rgb ...]

writes each picture's rows of red, green and blue bytes to OUT.rgb (16-bit
values as two bytes, the high one first, as in the file); exits 1
with a line on stderr for a file it cannot decode."""

import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunks(data):
    if data[:8] != SIGNATURE:
        raise ValueError("no PNG signature")
    at = 8
    while at < len(data):
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + size]
        (crc,) = struct.unpack(">I", data[at + 8 + size:at + 12 + size])
        if zlib.crc32(kind + body) != crc:
            raise ValueError("bad CRC in %s" % kind.decode("latin-1"))
        yield kind, body
        at += 12 + size


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(kind, row, above, step):
    """Undoes a row's filter; `step` bytes a pixel (3, or 6 for 16 bits)."""
    out = bytearray(row)
    for i in range(len(out)):
        a = out[i - step] if i >= step else 0
        b = above[i]
        c = above[i - step] if i >= step else 0
        if kind == 0:
            guess = 0
        elif kind == 1:
            guess = a
        elif kind == 2:
            guess = b
        elif kind == 3:
            guess = (a + b) // 2
        elif kind == 4:
            guess = paeth(a, b, c)
        else:
            raise ValueError("filter type %d" % kind)
        out[i] = (out[i] + guess) & 0xFF
    return out


def decode(data):
    header, stream, ended = None, bytearray(), False
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            stream += body
        elif kind == b"IEND":
            ended = True
    if header is None or not ended:
        raise ValueError("no IHDR or no IEND")
    width, height, depth, colour, _, _, interlace = header
    if depth not in (8, 16) or (colour, interlace) != (2, 0):
        raise ValueError("not 8-bit or 16-bit RGB without interlacing")
    inflater = zlib.decompressobj()
    raw = inflater.decompress(bytes(stream))
    if not inflater.eof or inflater.unused_data:
        raise ValueError("the zlib stream does not end where the data does")
    step = 3 * depth // 8
    stride = step * width
    if len(raw) != height * (stride + 1):
        raise ValueError("%d bytes of rows, not %d" % (len(raw), height * (stride + 1)))
    pixels, above = bytearray(), bytes(stride)
    for y in range(height):
        start = y * (stride + 1)
        above = unfilter(raw[start], raw[start + 1:start + 1 + stride], above, step)
        pixels += above
    return bytes(pixels)


def main(args):
    if not args or len(args) % 2:
        sys.stderr.write("usage: png_decode.py IN.png OUT.rgb [IN.png OUT.rgb ...]\n")
        return 2
    for source, target in zip(args[0::2], args[1::2]):
        try:
            with open(source, "rb") as f:
                pixels = decode(f.read())
        except (ValueError, zlib.error, struct.error) as e:
            sys.stderr.write("%s: %s\n" % (source, e))
            return 1
        with open(target, "wb") as f:
            f.write(pixels)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
