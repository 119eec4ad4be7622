"""Exact colour gradients as numpy arrays: velmora's engine for Python.

A gradient is a list of colour sources. Each source is a tuple

    (kind, x, y, r, g, b, radius)   or   (kind, x, y, r, g, b, radius, curve)

or a dict of those keys (``{"kind": "point", "x": 320, ..., "curve": "smooth"}``,
``curve`` optional), in the order the sources are added (the last one added is
applied first), with ``kind`` one of ``"ambient"``, ``"point"``, ``"hline"``,
``"vline"`` (any case, or its code, ``velmora.AMBIENT`` ... ``velmora.VLINE``;
any other whole number is a kind too, whose full colour reaches everywhere).
For an ambient source ``x`` is its intensity in percent and ``radius`` is
ignored. The values follow the rules of a sources file: ``r``, ``g`` and
``b`` 0..255, ``radius`` 0 or more, an ambient intensity 0..100, every
number within a C int; a source that breaks one is refused with the sources
reader's reason.

``curve`` is how the source's weight falls off to its radius: ``"linear"``
(the default, as when it is left out), ``"smooth"``, ``"sharp"``, ``"soft"``
or ``"light"`` (any case; ``velmora.CURVES``), or its code
(``velmora.CURVE_LINEAR`` ... ``velmora.CURVE_LIGHT``). Ambient light has no
fall-off: it takes no curve but linear.

    >>> import velmora
    >>> picture = velmora.render(velmora.example(1), 640, 480)
    >>> picture.shape, picture.dtype
    ((480, 640, 3), dtype('uint8'))
    >>> velmora.render(velmora.parse_sources("size 64 48\npoint 32 24 255 0 0 30\n")).shape
    (48, 64, 3)

The pixels are those of the C library (``render_gradient_canvas()``), bit for
bit, on every processor, and those of the WebAssembly package in a browser,
in the classic arithmetic and in the fine one (16-bit channels, dithering,
linear light; see ``render``).

The light may be laid over a picture of one's own, a numpy array, by
``"add"``, ``"multiply"`` (a light map) or ``"screen"``, or written as a
transparent layer, as the C library's ``render_gradient_over()`` and
``render_gradient_layer()`` do it:

    >>> photo = numpy.zeros((480, 640, 3), numpy.uint8)
    >>> lit = velmora.render(velmora.example(1), over=photo, blend="screen")
    >>> layer = velmora.render(velmora.example(1), 640, 480, alpha=True)
    >>> lit.shape, layer.shape
    ((480, 640, 3), (480, 640, 4))
"""

import os
import sys

import numpy

from . import _velmora
from ._sources import CURVES, Sources, flat_sources as _flat_sources, named as _named, c_int as _c_int
from ._png import save_png

__all__ = [
    "render", "modes", "parse_sources", "read_sources", "example", "SourcesError", "Sources", "save_png",
    "AMBIENT", "POINT", "HLINE", "VLINE", "EXAMPLE_COUNT", "CURVES",
    "CURVE_LINEAR", "CURVE_SMOOTH", "CURVE_SHARP", "CURVE_SOFT", "CURVE_LIGHT", "BLENDS",
]

# The engine's conformance self-test, in a module of its own.
from ._self_test import SelfTestCheck, SelfTestError, SelfTestResult, self_test  # noqa: E402
__all__ += ["self_test", "SelfTestError", "SelfTestResult", "SelfTestCheck"]

__version__ = _velmora.VERSION

AMBIENT = _velmora.AMBIENT
POINT = _velmora.POINT
HLINE = _velmora.HLINE
VLINE = _velmora.VLINE
EXAMPLE_COUNT = _velmora.EXAMPLE_COUNT
CURVE_LINEAR = _velmora.CURVE_LINEAR
CURVE_SMOOTH = _velmora.CURVE_SMOOTH
CURVE_SHARP = _velmora.CURVE_SHARP
CURVE_SOFT = _velmora.CURVE_SOFT
CURVE_LIGHT = _velmora.CURVE_LIGHT
_INT_MAX = 2**31 - 1
_LIGHTS = {"srgb": False, "linear": True}
_EXAMPLE_SIZE = (640, 480)  # the picture the examples were made for
# The blends of light over a picture, by name, at their codes in the C library.
_BLEND_CODES = {"add": _velmora.BLEND_ADD, "multiply": _velmora.BLEND_MULTIPLY, "screen": _velmora.BLEND_SCREEN}
BLENDS = tuple(sorted(_BLEND_CODES, key=_BLEND_CODES.get))  # ("add", "multiply", "screen")
_PICTURE_SHAPES = "(height, width) or (height, width, channels), 1 to 4 channels"


class SourcesError(ValueError):
    """A mistake in a sources text: ``line`` (from 1) and ``reason`` say where
    and what, ``filename`` which file (None for text)."""

    def __init__(self, line, reason, filename=None):
        where = "line %d" % line if filename is None else "%s:%d" % (filename, line)
        super().__init__("%s: %s" % (where, reason))
        self.line = line
        self.reason = reason
        self.filename = filename


def _describe_mode(depth, dither, linear):
    return "depth=%d, dither=%s, light=%r" % (depth, dither, "linear" if linear else "srgb")


def _mode(depth, dither, light):
    """(depth, dither, linear) for render's keywords, if this build has the mode."""
    depth = _c_int("depth", depth)
    if not isinstance(dither, (bool, numpy.bool_)):
        raise TypeError("dither must be True or False, not %s" % type(dither).__name__)
    if not isinstance(light, str):
        raise TypeError("light must be 'srgb' or 'linear', not %s" % type(light).__name__)
    linear = _LIGHTS.get(light.lower()) if light.isascii() else None
    if linear is None:
        raise ValueError("light is %r; use 'srgb' or 'linear' (any case)" % light)
    mode = (depth, bool(dither), linear)
    if mode not in _velmora.modes():
        raise ValueError("%s is not a mode this build of velmora renders; it renders %s"
                         % (_describe_mode(*mode),
                            "; ".join(_describe_mode(*m) for m in _velmora.modes())))
    return mode


def render(sources, width=None, height=None, *, left=0, top=0, depth=8, dither=False, light="srgb",
           over=None, blend=None, alpha=False):
    """Renders the sources into a new array of shape (height, width, 3), red,
    green and blue, ``uint8`` at depth 8 and ``uint16`` at depth 16.

    Without width and height the picture is of the size the sources were
    made for, ``sources.size`` (a sources text's ``size`` line; the
    examples' 640 x 480): a TypeError where they have none.

    The array's pixel (i, j) (row i, column j) has the colour of position
    (left + j, top + i) on the gradient's plane; the examples are made for
    0..639 x 0..479. Width and height may be 0; left + width and top + height
    must not pass 2**31 - 1.

    ``depth``, ``dither`` and ``light`` choose the arithmetic. The classic one
    (depth=8, dither=False, light="srgb") truncates the sums after every
    source, as velmora always has. The others use the fine arithmetic (sums
    in double, never truncated): ``depth=16`` gives 16-bit channels,
    ``dither=True`` 8-bit ones dithered with velmora's fixed tile (which
    follows the plane, so pieces of a picture agree with the whole), and
    ``light="linear"`` adds the sources in linear light (without dither its
    8-bit channels are rounded to the nearest; ``light`` in any case).
    16-bit channels are never dithered. ``velmora.modes()`` lists what this build has.

    ``over`` lays the light over a picture: a numpy array of ``uint8`` or
    ``uint16``, of shape (height, width, 3) or (height, width, 4) (RGB, RGBA),
    or grey, (height, width), (height, width, 1) or (height, width, 2) with
    alpha; any strides or byte order (it is copied where its rows are not
    contiguous in the machine's order). Width and height then come from it
    (given and different, they are a ValueError). ``blend`` is ``"add"``
    (the default), ``"multiply"`` (a light map) or ``"screen"``, in any case.
    The result has 3 channels, or 4 where the picture has alpha, which is
    kept; it is of the depth asked, whatever the picture's. In linear light
    the picture must be of 8 bits. The formulas are those of the C library's
    ``render_gradient_over()``. ``alpha=True`` (without ``over``) gives the
    light as a transparent layer instead, (height, width, 4) RGBA, as
    ``render_gradient_layer()`` makes it; it is never dithered.

    The GIL is released while the picture is computed, so threads may render
    at the same time; the picture is computed in bands of a few hundredths of
    a second, between which Ctrl+C raises KeyboardInterrupt. Raises TypeError
    or ValueError for arguments it cannot take (a picture beyond the address
    space is a ValueError; so is a source the sources reader would refuse,
    with its reason: ``sources[2]: unknown curve 'bright' (use linear, ...)``,
    ``sources[0]: R 300 is out of range 0..255``,
    and a blend or picture the library refuses, with why), MemoryError when
    memory runs out.
    """
    mode = _mode(depth, dither, light)
    flat = _flat_sources(sources)
    blend_code = _blend_code(blend, over)
    if not isinstance(alpha, (bool, numpy.bool_)):
        raise TypeError("alpha must be True or False, not %s" % type(alpha).__name__)
    under = None
    if over is not None:
        if alpha:
            raise ValueError("alpha=True writes the light alone as a layer: it takes no picture (over=)")
        under = _picture_under(over)
        width = _size_of_picture("width", width, under.shape[1])
        height = _size_of_picture("height", height, under.shape[0])
    width, height = _design_size(sources, width, height)
    width = _c_int("width", width)
    height = _c_int("height", height)
    left = _c_int("left", left)
    top = _c_int("top", top)
    if width < 0 or height < 0:
        raise ValueError("width and height must not be negative (%d x %d)" % (width, height))
    if left + width > _INT_MAX or top + height > _INT_MAX:
        raise ValueError("the picture reaches past 2**31 - 1 on the plane")
    dtype = numpy.uint8 if mode[0] == 8 else numpy.uint16
    if under is not None:
        if mode[2] and under.dtype.itemsize == 2:
            raise ValueError("light='linear' lays the light over 8-bit pictures only (uint8); "
                             "this one is uint16")
        channels = under.shape[2]
        out = _picture_array(width, height, 4 if channels % 2 == 0 else 3, dtype)
        _velmora.over(flat, left, top, *mode, under, width, height, 8 * under.dtype.itemsize, channels,
                      blend_code, out)
    elif alpha:
        if mode[1]:
            raise ValueError("the layer (alpha=True) is never dithered: leave dither=False")
        out = _picture_array(width, height, 4, dtype)
        _velmora.layer(flat, width, height, left, top, *mode, out)
    else:
        out = _picture_array(width, height, 3, dtype)
        _velmora.render(flat, width, height, left, top, 3, *mode, out)
    return out


def _design_size(sources, width, height):
    """width and height, or where neither is given the size the sources were
    made for (Sources.size: a sources text's size line)."""
    if width is None and height is None:
        size = getattr(sources, "size", None)
        if size is None:
            raise TypeError("render() needs width and height: these sources have no size "
                            "(a sources text's size line, or a picture to take it from, over=)")
        return size
    if width is None or height is None:
        raise TypeError("render() needs width and height, both or neither (%s is missing)"
                        % ("width" if width is None else "height"))
    return width, height


def _blend_code(blend, over):
    """The code of the blend named (any case), add where it is not given."""
    if blend is None:
        return _BLEND_CODES["add"]
    if not isinstance(blend, str):
        raise TypeError("blend must be 'add', 'multiply' or 'screen', not %s" % type(blend).__name__)
    if over is None:
        raise ValueError("blend=%r lays the light over a picture; give the picture (over=)" % blend)
    code = _BLEND_CODES.get(blend.lower())
    if code is None:
        raise ValueError("blend is %r; use 'add', 'multiply' or 'screen'" % blend)
    return code


def _picture_under(over):
    """The picture as a C-contiguous (height, width, channels) array of
    uint8 or uint16 in the machine's byte order, copied only where it must."""
    picture = numpy.asarray(over)
    if picture.dtype.kind != "u" or picture.dtype.itemsize not in (1, 2):
        raise TypeError("over must be an array of uint8 or uint16, not %s" % picture.dtype)
    if picture.ndim == 2:
        picture = picture[:, :, numpy.newaxis]
    if picture.ndim != 3 or not 1 <= picture.shape[2] <= 4:
        raise ValueError("over must be of shape %s; it is of shape %s" % (_PICTURE_SHAPES, picture.shape))
    native = numpy.uint8 if picture.dtype.itemsize == 1 else numpy.uint16
    try:
        return numpy.ascontiguousarray(picture, dtype=native)
    except MemoryError:
        raise MemoryError("out of memory for a copy of the picture under the light") from None


def _size_of_picture(what, given, size):
    """The picture's width or height, which a given one must equal."""
    if given is None:
        return size
    if _c_int(what, given) != size:
        raise ValueError("%s is %d, but the picture under the light (over=) is %d %s"
                         % (what, given, size, "wide" if what == "width" else "high"))
    return size


def _picture_array(width, height, channels, dtype):
    """An array for the picture: ValueError for one beyond any address space,
    MemoryError for one whose memory cannot be had, each naming the size."""
    size = width * height * channels * numpy.dtype(dtype).itemsize
    what = "a %d x %d picture of %d-bit channels (%d bytes)" % (
        width, height, 8 * numpy.dtype(dtype).itemsize, size)
    if size > sys.maxsize:
        raise ValueError("%s is beyond what this machine can address" % what)
    try:
        return numpy.empty((height, width, channels), dtype)
    except MemoryError:
        raise MemoryError("out of memory for %s" % what) from None


def modes():
    """The modes this build renders in, as (depth, dither, light) tuples, the
    classic arithmetic first."""
    return [(d, dither, "linear" if linear else "srgb") for d, dither, linear in _velmora.modes()]


def _sources_or_mistake(parsed, filename=None):
    sources, _lines, mistake_line, reason, size = parsed
    if mistake_line:
        raise SourcesError(mistake_line, reason, filename)
    return Sources((_named(s) for s in sources), size)


def parse_sources(text):
    """Reads sources from text in the sources file format, one source a line,
    ``KIND X Y R G B RADIUS [CURVE]``, ``#`` comments and blank lines allowed
    (the rules of velmora-render and velmora-edit). ``text`` is a str or bytes
    (UTF-8). Returns a list (``Sources``) of (kind, x, y, r, g, b, radius)
    tuples, each kind by its name ("point") or, where it has none, its
    number; a source whose curve is not linear has it as an eighth element,
    by its name in lower case ("smooth"), as the line has it written. Its
    ``size`` is the text's ``size WIDTH HEIGHT`` line, ``(width, height)``,
    or None where it has none.

    Raises SourcesError (a ValueError) at the first mistake, whose message
    names the line: ``line 3: R 300 is out of range 0..255``.
    """
    if isinstance(text, str):
        text = text.encode("utf-8")
    elif not isinstance(text, (bytes, bytearray, memoryview)):
        raise TypeError("text must be str or bytes, not %s" % type(text).__name__)
    return _sources_or_mistake(_velmora.parse_text(text))


def read_sources(path):
    """Reads a sources file (see parse_sources) at path (str, bytes or
    os.PathLike). Raises OSError (FileNotFoundError, ...) when it cannot be
    read and SourcesError naming the file and line, ``dusk.txt:3: ...``, at
    its first mistake. The file may be a pipe: Ctrl+C raises
    KeyboardInterrupt while it waits for one."""
    path = os.fspath(path)
    if not isinstance(path, (str, bytes)):
        raise TypeError("path must be str, bytes or os.PathLike, not %s" % type(path).__name__)
    # Read here rather than in C: Python's reads go on after a signal and run
    # its handlers, so Ctrl+C stops a read from a pipe that nobody writes to.
    try:
        with open(path, "rb") as file:
            text = file.read()
    except OSError as error:
        error.filename = os.fsdecode(path)
        raise
    return _sources_or_mistake(_velmora.parse_text(text), os.fsdecode(path))


def example(n):
    """The sources of example n (1 .. EXAMPLE_COUNT), the demo's five
    gradients, in the order they are added: ``Sources`` made for a 640 x 480
    picture (their ``size``)."""
    n = _c_int("n", n)
    if not 1 <= n <= EXAMPLE_COUNT:
        raise ValueError("there is no example %d; they are 1 to %d" % (n, EXAMPLE_COUNT))
    return Sources((_named(s) for s in _velmora.example(n)), _EXAMPLE_SIZE)
