"""parse_sources(), read_sources() and example(): the sources reader's rules
and messages (the list of mistakes velmora-render and velmora-edit are tested
with, and a few more), curves where a line names one, the line of a mistake,
files that cannot be read."""

import errno
import os
from pathlib import Path

import pytest

import velmora

SAMPLES = Path(__file__).resolve().parents[2] / "samples"


# (text, sources read)
GOOD_TEXTS = [
    ("", []),
    ("point 1 2 3 4 5 6", [("point", 1, 2, 3, 4, 5, 6)]),
    ("# a comment\n\n  HLINE\t0 -9 1 2 3 +4   # and another\r\n",
     [("hline", 0, -9, 1, 2, 3, 4)]),
    ("\ufeffvline 5 0 255 255 255 640\nambient 100 0 0 0 0 0\n9 1 1 1 1 1 1\n",
     [("vline", 5, 0, 255, 255, 255, 640), ("ambient", 100, 0, 0, 0, 0, 0), (9, 1, 1, 1, 1, 1, 1)]),
    (b"point -2147483648 2147483647 0 0 0 2147483647\n",
     [("point", -2147483648, 2147483647, 0, 0, 0, 2147483647)]),
    # A curve by its name in any case, where it is not linear.
    ("point 1 2 3 4 5 6 SMOOTH\nhline 0 9 1 2 3 4 linear\nvline 5 0 1 1 1 9 Light # l\n"
     "0 50 0 1 2 3 0\n7 1 1 1 1 1 1 sharp\n",
     [("point", 1, 2, 3, 4, 5, 6, "smooth"), ("hline", 0, 9, 1, 2, 3, 4),
      ("vline", 5, 0, 1, 1, 1, 9, "light"), ("ambient", 50, 0, 1, 2, 3, 0), (7, 1, 1, 1, 1, 1, 1, "sharp")]),
]


@pytest.mark.parametrize("text, sources", GOOD_TEXTS)
def test_texts_are_read(text, sources):
    assert velmora.parse_sources(text) == sources


# (text, line of the mistake, the reader's message)
MISTAKES = [
    ("point 1 2 3 4 5", 1, "expected 7 fields (KIND X Y R G B RADIUS) or 8 (and CURVE), found 6"),
    ("point 1 2 3 4 5 6\n\n# x\nstar 1 2 3 4 5 6\n", 4,
     "unknown kind 'star' (use ambient, point, hline, vline or a number)"),
    ("point 1 2 300 4 5 6", 1, "R 300 is out of range 0..255"),
    ("point 1 2 3 4 5 -6", 1, "RADIUS -6 is negative"),
    ("ambient 101 0 0 0 0 0", 1, "ambient intensity X 101 is out of range 0..100"),
    ("point 1 2.5 3 4 5 6", 1, "Y '2.5' is not a whole number from -2147483648 to 2147483647"),
    ("point 1 2 3 4 5 2147483648", 1,
     "RADIUS '2147483648' is not a whole number from -2147483648 to 2147483647"),
    ("point 1 2 3 4 5 6\npoint 1 2 3 4 5 6\rpoint", 2,
     "control character \\x0d is not allowed (lines end with LF or CR LF)"),
    ("\n\npoint 1 2 3 4 5 6 \x1b[31m", 3, "control character \\x1b is not allowed"),
]


@pytest.mark.parametrize("text, line, reason", MISTAKES)
def test_mistakes_name_their_line(text, line, reason):
    with pytest.raises(velmora.SourcesError) as raised:
        velmora.parse_sources(text)
    assert isinstance(raised.value, ValueError)
    assert (raised.value.line, raised.value.reason) == (line, reason)
    assert str(raised.value) == "line %d: %s" % (line, reason)
    assert raised.value.filename is None


def test_the_mistakes_velmora_render_and_velmora_edit_are_tested_with(sources_mistakes):
    assert any("curve" in m["reason"] for m in sources_mistakes)
    for mistake in sources_mistakes:
        with pytest.raises(velmora.SourcesError) as raised:
            velmora.parse_sources(mistake["text"])
        assert (raised.value.line, raised.value.reason) == (mistake["line"], mistake["reason"]), \
            mistake["what"]


def test_text_must_be_str_or_bytes():
    for text in (None, 5, ["point 1 2 3 4 5 6"]):
        with pytest.raises(TypeError):
            velmora.parse_sources(text)


def test_a_file_reads_as_its_text():
    path = SAMPLES / "dusk.txt"
    from_file = velmora.read_sources(path)
    assert len(from_file) > 1
    assert from_file == velmora.parse_sources(path.read_bytes())
    assert velmora.read_sources(str(path)) == from_file
    assert velmora.read_sources(os.fsencode(path)) == from_file


def test_a_mistake_in_a_file_names_the_file_and_line(tmp_path):
    path = tmp_path / "sky.txt"
    path.write_text("point 1 2 3 4 5 6\nvline 1 2 3 4 5\n")
    with pytest.raises(velmora.SourcesError) as raised:
        velmora.read_sources(path)
    assert str(raised.value) == ("%s:2: expected 7 fields (KIND X Y R G B RADIUS) or 8 (and CURVE), "
                                 "found 6" % path)
    assert (raised.value.filename, raised.value.line) == (str(path), 2)


def test_files_that_cannot_be_read(tmp_path):
    cases = [(tmp_path / "missing.txt", FileNotFoundError, errno.ENOENT),
             (tmp_path, IsADirectoryError, errno.EISDIR)]
    for path, error, number in cases:
        with pytest.raises(error) as raised:
            velmora.read_sources(path)
        assert raised.value.errno == number
        assert raised.value.filename == str(path)
    with pytest.raises(ValueError):
        velmora.read_sources(str(tmp_path) + "/a\0b")
    with pytest.raises(TypeError):
        velmora.read_sources(None)


def test_examples_read_back_from_their_text():
    # The README's account of example 2: nine sources, the first a red point
    # off the top left corner.
    assert len(velmora.example(2)) == 9
    assert velmora.example(2)[0] == ("point", -100, -100, 255, 0, 0, 500)
    for n in range(1, velmora.EXAMPLE_COUNT + 1):
        sources = velmora.example(n)
        text = "\n".join(" ".join(str(f) for f in s) for s in sources)
        assert velmora.parse_sources(text) == sources
