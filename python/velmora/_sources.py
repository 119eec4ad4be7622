"""Sources as the module takes and gives them: tuples or dicts checked by the
sources reader's rules, with its reasons, into the flat C ints of the engine's
calls; and the list that parse_sources(), read_sources() and example() give,
which carries the size the sources were made for."""

import operator
from array import array

from . import _velmora

AMBIENT = _velmora.AMBIENT
CURVE_LINEAR = _velmora.CURVE_LINEAR
CURVES = tuple(_velmora.curve_names())  # each curve's name at its code

_KIND_NAMES = _velmora.kind_names()  # {code: name}
_KIND_CODES = {name: code for code, name in _KIND_NAMES.items()}
_CURVE_CODES = {name: code for code, name in enumerate(CURVES)}
FIELDS = ("kind", "x", "y", "r", "g", "b", "radius")  # and, where given, the curve
_CURVE_KEY = "curve"
# The sources reader's reasons, for the same mistakes in a source.
_UNKNOWN_KIND = "unknown kind %s (use ambient, point, hline, vline or a number)"
_UNKNOWN_CURVE = "unknown curve %%s (use %s or %s)" % (", ".join(CURVES[:-1]), CURVES[-1])
_CURVE_ON_AMBIENT = "ambient light has no fall-off: no CURVE on an ambient line"
_OUT_OF_RANGE = "%s %d is out of range %d..%d"
# The fields the reader holds to a range, by their index, with its name for them.
_COMPONENTS = {3: "R", 4: "G", 5: "B"}
_RADIUS = 6
_INTENSITY = (0, 100)  # an ambient source's X, in percent
_QUOTED_BYTES = 40  # of a wrong name, as the reader quotes it
_INT_MIN, _INT_MAX = -2**31, 2**31 - 1
_SHAPE = "(kind, x, y, r, g, b, radius[, curve]) or a dict of those keys"


class Sources(list):
    """A list of sources, as ``parse_sources()``, ``read_sources()`` and
    ``example()`` give them, with ``size``: ``(width, height)``, the picture
    they were made for (a sources text's ``size`` line, the examples' 640 x
    480), or None. ``render()`` renders at that size when given none."""

    def __init__(self, sources=(), size=None):
        super().__init__(sources)
        self.size = size

    def __repr__(self):
        return "Sources(%s, size=%r)" % (list.__repr__(self), self.size)


def c_int(what, value):
    """value as an int that fits a C int: TypeError if it is no whole number,
    ValueError if it does not fit."""
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError("%s must be a whole number, not %s" % (what, type(value).__name__)) from None
    if not _INT_MIN <= number <= _INT_MAX:
        raise ValueError("%s is %d, beyond the range of a C int" % (what, number))
    return number


def _quoted(text):
    """text quoted as the sources reader quotes a field: its first bytes of
    UTF-8, each one that is not printable ASCII as \\xhh and a backslash
    doubled, and "..." where it is cut."""
    data = text.encode("utf-8", "surrogatepass")
    shown = "".join("\\\\" if b == 0x5C else chr(b) if 0x20 <= b < 0x7F else "\\x%02x" % b
                    for b in data[:_QUOTED_BYTES])
    return "'%s%s'" % (shown, "..." if len(data) > _QUOTED_BYTES else "")


def _kind_code(i, kind):
    if isinstance(kind, str):
        code = _KIND_CODES.get(kind.lower()) if kind.isascii() else None
        if code is None:
            raise ValueError("sources[%d]: %s" % (i, _UNKNOWN_KIND % _quoted(kind)))
        return code
    return c_int("sources[%d] kind" % i, kind)


def _curve_code(i, curve):
    """The code of source i's curve, by name (any case) or code; ValueError
    with the sources reader's reason for a curve it has not."""
    if isinstance(curve, str):
        code = _CURVE_CODES.get(curve.lower()) if curve.isascii() else None
        text = curve
    else:
        try:
            code = operator.index(curve)
        except TypeError:
            raise TypeError("sources[%d] curve must be a name or a whole number, not %s"
                            % (i, type(curve).__name__)) from None
        text = str(code)
        code = code if 0 <= code < len(CURVES) else None
    if code is None:
        raise ValueError("sources[%d]: %s" % (i, _UNKNOWN_CURVE % _quoted(text)))
    return code


def _number(i, index, value):
    """Field `index` of source i as a C int, within the reader's range for it."""
    number = c_int("sources[%d] %s" % (i, FIELDS[index]), value)
    if index in _COMPONENTS and not 0 <= number <= 255:
        raise ValueError("sources[%d]: %s" % (i, _OUT_OF_RANGE % (_COMPONENTS[index], number, 0, 255)))
    if index == _RADIUS and number < 0:
        raise ValueError("sources[%d]: RADIUS %d is negative" % (i, number))
    return number


def _fields(i, source):
    """Source i's fields, a tuple of 7 or 8, from a sequence or a dict."""
    if isinstance(source, dict):
        unknown = [key for key in source if key not in FIELDS + (_CURVE_KEY,)]
        missing = [key for key in FIELDS if key not in source]
        if unknown or missing:
            raise ValueError("sources[%d] %s; a source is %s" % (
                i, "has no %s" % ", ".join(missing) if missing else
                "has keys a source has not: %s" % ", ".join(map(repr, unknown)), _SHAPE))
        fields = tuple(source[key] for key in FIELDS)
        return fields + (source[_CURVE_KEY],) if _CURVE_KEY in source else fields
    if isinstance(source, (str, bytes)):
        raise TypeError("sources[%d] must be %s, not %s" % (i, _SHAPE, type(source).__name__))
    try:
        fields = tuple(source)
    except TypeError:
        raise TypeError("sources[%d] must be %s, not %s" % (i, _SHAPE, type(source).__name__)) from None
    if len(fields) not in (len(FIELDS), len(FIELDS) + 1):
        raise ValueError("sources[%d] has %d fields; a source has 7 or 8: "
                         "(kind, x, y, r, g, b, radius[, curve])" % (i, len(fields)))
    return fields


def _source_ints(i, source):
    """Source i as the engine's eight ints, checked as the sources reader
    checks a line, in its order: the fields from the left, then what the
    kind allows (a curve, an intensity)."""
    fields = _fields(i, source)
    kind = _kind_code(i, fields[0])
    ints = [kind] + [_number(i, index, value) for index, value in enumerate(fields[1:7], 1)]
    curve = _curve_code(i, fields[7]) if len(fields) > 7 else CURVE_LINEAR
    if kind == AMBIENT and len(fields) > 7 and curve != CURVE_LINEAR:
        raise ValueError("sources[%d]: %s" % (i, _CURVE_ON_AMBIENT))
    if kind == AMBIENT and not _INTENSITY[0] <= ints[1] <= _INTENSITY[1]:
        raise ValueError("sources[%d]: ambient intensity %s" % (i, _OUT_OF_RANGE % (("X", ints[1]) + _INTENSITY)))
    return ints + [curve]


def flat_sources(sources):
    """The sources as C ints, eight a source (the curve last)."""
    if isinstance(sources, (str, bytes)):
        raise TypeError("sources must be a sequence of sources, %s" % _SHAPE)
    try:
        items = list(sources)
    except TypeError:
        raise TypeError("sources must be a sequence of sources, %s; not %s"
                        % (_SHAPE, type(sources).__name__)) from None
    flat = array("i")
    for i, source in enumerate(items):
        flat.extend(_source_ints(i, source))
    return flat


def named(source):
    """A source of the C calls as the module gives it: its kind by name where
    it has one, and its curve by name where it is not linear."""
    kind = _KIND_NAMES.get(source[0], source[0])
    named_source = (kind,) + tuple(source[1:7])
    curve = source[7]
    return named_source if curve == CURVE_LINEAR else named_source + (CURVES[curve],)
