"""What render() and example() refuse, and with which exception: never a
crash, never a picture of something else. A curve is refused for the reason
the sources reader gives for the same mistake in a text."""

import sys

import pytest

import velmora

POINT = ("point", 5, 5, 255, 0, 0, 10)

# (what, arguments, keywords, exception, words its message has)
BAD_CALLS = [
    ("sources not a sequence", (5, 4, 4), {}, TypeError, "sources"),
    ("sources a string", ("point 1 2 3 4 5 6", 4, 4), {}, TypeError, "sources"),
    ("a source of six fields", ([POINT[:6]], 4, 4), {}, ValueError, "sources[0] has 6 fields"),
    ("a source of nine fields", ([POINT, POINT + ("smooth", 1)], 4, 4), {}, ValueError,
     "sources[1] has 9 fields"),
    ("a source that is a number", ([7], 4, 4), {}, TypeError, "sources[0]"),
    ("a source that is a string", (["point 1 2 3 4 5 6"], 4, 4), {}, TypeError, "sources[0]"),
    ("a kind of no name", ([("star",) + POINT[1:]], 4, 4), {}, ValueError, "'star'"),
    ("a kind that is None", ([(None,) + POINT[1:]], 4, 4), {}, TypeError, "sources[0] kind"),
    ("a fractional x", ([("point", 1.5) + POINT[2:]], 4, 4), {}, TypeError, "sources[0] x"),
    ("a y given as text", ([("point", 1, "2") + POINT[3:]], 4, 4), {}, TypeError, "sources[0] y"),
    ("a radius beyond int", ([POINT[:6] + (2**31,)], 4, 4), {}, ValueError, "sources[0] radius"),
    ("a red below int", ([POINT[:3] + (-2**31 - 1,) + POINT[4:]], 4, 4), {}, ValueError,
     "sources[0] r"),
    ("a curve of no name", ([POINT + ("bright",)], 4, 4), {}, ValueError,
     "sources[0]: unknown curve 'bright' (use linear, smooth, sharp, soft or light)"),
    ("a curve code past the last", ([POINT, POINT + (5,)], 4, 4), {}, ValueError,
     "sources[1]: unknown curve '5'"),
    ("a negative curve code", ([POINT + (-1,)], 4, 4), {}, ValueError, "unknown curve '-1'"),
    ("a curve on ambient light", ([("ambient", 40, 0, 1, 2, 3, 0, "smooth")], 4, 4), {}, ValueError,
     "sources[0]: ambient light has no fall-off: no CURVE on an ambient line"),
    ("a curve that is None", ([POINT + (None,)], 4, 4), {}, TypeError, "sources[0] curve"),
    ("a curve that is a float", ([POINT + (1.0,)], 4, 4), {}, TypeError, "sources[0] curve"),
    ("a negative width", ([POINT], -1, 4), {}, ValueError, "negative"),
    ("a negative height", ([POINT], 4, -2), {}, ValueError, "negative"),
    ("a fractional width", ([POINT], 4.0, 4), {}, TypeError, "width"),
    ("a height as text", ([POINT], 4, "4"), {}, TypeError, "height"),
    ("a width beyond int", ([POINT], 2**31, 1), {}, ValueError, "width"),
    ("a right edge past 2**31 - 1", ([POINT], 2, 1), {"left": 2**31 - 2}, ValueError, "2**31"),
    ("a bottom edge past 2**31 - 1", ([POINT], 1, 5), {"top": 2**31 - 1}, ValueError, "2**31"),
    ("left as a float", ([POINT], 1, 1), {"left": 0.5}, TypeError, "left"),
    ("left given by position", ([POINT], 1, 1, 0), {}, TypeError, ""),
    ("a depth of no mode", ([POINT], 1, 1), {"depth": 12}, ValueError, "depth=12"),
    ("a depth as text", ([POINT], 1, 1), {"depth": "8"}, TypeError, "depth"),
    ("dither as a number", ([POINT], 1, 1), {"dither": 1}, TypeError, "dither"),
    ("a light of no name", ([POINT], 1, 1), {"light": "Lineal"}, ValueError, "'Lineal'"),
    ("light as None", ([POINT], 1, 1), {"light": None}, TypeError, "light"),
    ("a keyword it does not have", ([POINT], 1, 1), {"gamma": 2.2}, TypeError, "gamma"),
]


@pytest.mark.parametrize("what, args, keywords, error, words", BAD_CALLS,
                         ids=[c[0] for c in BAD_CALLS])
def test_render_refuses(what, args, keywords, error, words):
    with pytest.raises(error) as raised:
        velmora.render(*args, **keywords)
    assert words in str(raised.value)


# (a source, a line of a sources text with the same mistake)
CURVE_MISTAKES = [
    (("point", 1, 2, 3, 4, 5, 6, "bright"), "point 1 2 3 4 5 6 bright"),
    (("Ambient", 40, 0, 1, 2, 3, 0, "Smooth"), "Ambient 40 0 1 2 3 0 Smooth"),
    ((velmora.AMBIENT, 40, 0, 1, 2, 3, 0, velmora.CURVE_LIGHT), "ambient 40 0 1 2 3 0 light"),
    (("point", 1, 2, 3, 4, 5, 6, 9), "point 1 2 3 4 5 6 9"),
    # Quoted as the reader quotes: at most 40 bytes, all but printable ASCII escaped.
    (("hline", 1, 2, 3, 4, 5, 6, "x" * 50), "hline 1 2 3 4 5 6 " + "x" * 50),
    (("vline", 1, 2, 3, 4, 5, 6, "s\\oft\u00e9"), "vline 1 2 3 4 5 6 s\\oft\u00e9"),
]


@pytest.mark.parametrize("source, line", CURVE_MISTAKES, ids=[m[1] for m in CURVE_MISTAKES])
def test_curve_mistakes_give_the_readers_reason(source, line):
    with pytest.raises(velmora.SourcesError) as read:
        velmora.parse_sources(line)
    with pytest.raises(ValueError) as rendered:
        velmora.render([POINT, source], 4, 4)
    assert str(rendered.value) == "sources[1]: " + read.value.reason


def test_modes_this_build_lacks_are_refused_and_the_classic_one_listed_first():
    available = velmora.modes()
    assert available[0] == (8, False, "srgb")
    for depth in (8, 16):
        for dither in (False, True):
            for light in ("srgb", "linear"):
                if (depth, dither, light) in available:
                    picture = velmora.render([POINT], 3, 2, depth=depth, dither=dither, light=light)
                    assert picture.shape == (2, 3, 3)
                else:
                    with pytest.raises(ValueError, match="not a mode this build"):
                        velmora.render([POINT], 3, 2, depth=depth, dither=dither, light=light)


@pytest.mark.parametrize("n, error", [(0, ValueError), (6, ValueError), (-1, ValueError),
                                      (1.0, TypeError), ("1", TypeError), (2**40, ValueError)])
def test_example_refuses(n, error):
    with pytest.raises(error):
        velmora.example(n)


def test_unknown_kind_codes_go_to_the_engine_as_they_are():
    # Kind 7 has no distance: its colour reaches everywhere. (Components are
    # held to 0..255 as in a sources file: test_design.py.)
    picture = velmora.render([(7, 0, 0, 255, 0, 40, 0)], 2, 2)
    assert picture.tolist() == [[[255, 0, 40]] * 2] * 2


# (width, height, depth, exception): pictures whose memory cannot be had, the
# first two beyond a 64-bit address space, the others beyond any memory.
TOO_BIG = [
    (2**31 - 1, 2**31 - 1, 8, ValueError),
    (2**31 - 2, 2**30, 16, ValueError),
    (2**31 - 2, 2**20, 8, MemoryError),
    (2**20, 2**31 - 2, 16, MemoryError),
]


@pytest.mark.skipif(sys.maxsize < 2**63 - 1, reason="sizes chosen for a 64-bit address space")
@pytest.mark.parametrize("width, height, depth, error", TOO_BIG)
def test_pictures_beyond_memory_raise_naming_their_size(width, height, depth, error):
    with pytest.raises(error, match="a %d x %d picture of %d-bit channels" % (width, height, depth)):
        velmora.render([POINT], width, height, depth=depth)
    assert velmora.render([POINT], 2, 1).shape == (1, 2, 3)
