"""The design as velmora-render takes it: the size a sources text names, sources
held to the sources file's rules (as tuples or as dicts, the npm package's
keys), names in any case."""

import json
from pathlib import Path

import numpy
import pytest

import velmora

RULES = json.loads((Path(__file__).resolve().parents[2] / "tests" / "bindings" / "source-rules.json")
                   .read_text(encoding="utf-8"))["cases"]
KEYS = ("kind", "x", "y", "r", "g", "b", "radius", "curve")
POINT = ("point", 5, 5, 255, 0, 0, 10)


def as_dict(fields):
    return dict(zip(KEYS, fields))


@pytest.mark.parametrize("case", RULES, ids=[c["line"] for c in RULES])
def test_a_source_breaking_a_rule_is_refused_as_the_reader_refuses_its_line(case):
    with pytest.raises(velmora.SourcesError) as read:
        velmora.parse_sources("point 1 1 1 1 1 1\n" + case["line"] + "\n")
    assert (read.value.line, read.value.reason) == (2, case["reason"])
    for source in (tuple(case["fields"]), as_dict(case["fields"])):
        with pytest.raises(ValueError) as rendered:
            velmora.render([POINT, source], 4, 4)
        assert str(rendered.value) == "sources[1]: " + case["reason"]


def test_dicts_render_as_tuples_do():
    # Sources at the ends of their ranges are no mistake.
    ends = [("ambient", 0, 0, 0, 0, 0, 0), ("AMBIENT", 100, 0, 255, 255, 255, 0),
            ("point", -2**31, 2**31 - 1, 0, 255, 0, 0), (9, 0, 0, 1, 2, 3, 2**31 - 1)]
    assert (velmora.render([as_dict(s) for s in ends], 2, 2) == velmora.render(ends, 2, 2)).all()
    for n in range(1, velmora.EXAMPLE_COUNT + 1):
        tuples = velmora.example(n)
        dicts = [as_dict(s) for s in tuples]
        assert (velmora.render(dicts, 64, 48, left=288, top=216) ==
                velmora.render(tuples, 64, 48, left=288, top=216)).all()
    curved = [("point", 30, 20, 255, 160, 40, 40, "Smooth"), ("hline", 0, 40, 0, 90, 255, 20, velmora.CURVE_LIGHT)]
    assert (velmora.render([as_dict(s) for s in curved], 64, 48) == velmora.render(curved, 64, 48)).all()


# (what, a dict, exception, the message)
DICT_MISTAKES = [
    ("a key left out", {"kind": "point", "x": 1, "y": 1, "r": 1, "g": 1, "b": 1}, ValueError,
     "sources[0] has no radius"),
    ("a key misspelt", dict(as_dict(POINT), radious=4), ValueError, "sources[0] has keys a source has not: 'radious'"),
    ("a value of the wrong type", dict(as_dict(POINT), y="5"), TypeError, "sources[0] y must be a whole number"),
    ("a curve that is None", dict(as_dict(POINT), curve=None), TypeError, "sources[0] curve"),
]


@pytest.mark.parametrize("what, source, error, words", DICT_MISTAKES, ids=[m[0] for m in DICT_MISTAKES])
def test_dicts_that_are_no_source(what, source, error, words):
    with pytest.raises(error) as raised:
        velmora.render([source], 2, 2)
    assert words in str(raised.value)


# (a sources text, the size it names)
SIZES = [
    ("point 32 24 255 0 0 30\n", None),
    ("# for a small screen\nsize 64 48\npoint 32 24 255 0 0 30\n", (64, 48)),
    ("point 32 24 255 0 0 30\nSIZE 3 70", (3, 70)),
    ("size 5 4\n", (5, 4)),
]


@pytest.mark.parametrize("text, size", SIZES)
def test_a_text_gives_the_size_it_names(text, size, tmp_path):
    parsed = velmora.parse_sources(text)
    assert isinstance(parsed, list) and parsed.size == size
    path = tmp_path / "design.txt"
    path.write_text(text)
    assert velmora.read_sources(path).size == size


def test_render_without_a_size_takes_the_designs():
    parsed = velmora.parse_sources("size 64 48\npoint 32 24 255 0 0 30\nhline 0 40 0 0 255 20\n")
    picture = velmora.render(parsed)
    assert picture.shape == (48, 64, 3)
    assert (picture == velmora.render(list(parsed), 64, 48)).all()
    assert (velmora.render(parsed, depth=16) == velmora.render(list(parsed), 64, 48, depth=16)).all()
    # Given, width and height are the picture's, as velmora-render's --size is.
    assert velmora.render(parsed, 10, 5).shape == (5, 10, 3)
    example = velmora.example(2)
    assert example.size == (640, 480)
    assert (velmora.render(example) == velmora.render(example, 640, 480)).all()


@pytest.mark.parametrize("sources, args, words", [
    (velmora.parse_sources("point 1 1 1 1 1 1\n"), (), "these sources have no size"),
    ([POINT], (), "these sources have no size"),
    (velmora.example(1), (640,), "height is missing"),
], ids=["a text without a size line", "a plain list", "a width alone"])
def test_render_without_a_size_refuses_where_there_is_none(sources, args, words):
    with pytest.raises(TypeError) as raised:
        velmora.render(sources, *args)
    assert words in str(raised.value)


def test_names_of_options_in_any_case():
    sources = velmora.example(1)
    assert (velmora.render(sources, 32, 24, light="Linear") == velmora.render(sources, 32, 24, light="linear")).all()
    assert (velmora.render(sources, 32, 24, light="SRGB") == velmora.render(sources, 32, 24)).all()
    photo = numpy.full((24, 32, 3), 200, numpy.uint8)
    assert (velmora.render(sources, over=photo, blend="MULTIPLY") ==
            velmora.render(sources, over=photo, blend="multiply")).all()
    with pytest.raises(ValueError, match="'linea'"):
        velmora.render(sources, 2, 2, light="linea")
