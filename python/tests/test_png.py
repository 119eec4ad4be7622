"""save_png(): the bytes of velmora-render's PNG file of the same picture, in
every kind the program writes (8 and 16 bits, RGB and RGBA, pictures of
one band and of several), written as the program writes its files."""

import os
import stat
import subprocess

import numpy
import pytest

import velmora


def velmora_render():
    program = os.environ.get("VELMORA_RENDER")
    if not program:
        raise RuntimeError("VELMORA_RENDER is not set: run the tests with scripts/test-bindings.sh, or point "
                           "it at build/src/render/velmora-render")
    return program


# (what, velmora-render's arguments, the same picture from the module)
SAME_PICTURES = [
    ("example 1, two bands", ["--example", "1"], lambda: velmora.render(velmora.example(1))),
    ("16 bits", ["--example", "3", "--depth", "16"], lambda: velmora.render(velmora.example(3), depth=16)),
    ("a dithered region", ["--example", "2", "--size", "97x33", "--left", "300", "--top", "-7", "--dither"],
     lambda: velmora.render(velmora.example(2), 97, 33, left=300, top=-7, dither=True)),
    ("a layer, RGBA", ["--example", "4", "--alpha"], lambda: velmora.render(velmora.example(4), alpha=True)),
    ("a 16-bit layer in linear light", ["--example", "5", "--alpha", "--depth", "16", "--light", "linear"],
     lambda: velmora.render(velmora.example(5), alpha=True, depth=16, light="linear")),
    ("a wide picture of three bands", ["--example", "1", "--size", "4000x150"],
     lambda: velmora.render(velmora.example(1), 4000, 150)),
]


@pytest.mark.parametrize("what, arguments, picture", SAME_PICTURES, ids=[p[0] for p in SAME_PICTURES])
def test_the_bytes_are_velmora_renders(what, arguments, picture, tmp_path):
    expected = tmp_path / "velmora-render.png"
    subprocess.run([velmora_render(), *arguments, "-q", "-o", str(expected)], check=True)
    saved = tmp_path / "saved.png"
    velmora.save_png(saved, picture())
    assert saved.read_bytes() == expected.read_bytes()


def test_any_strides_and_byte_order_give_the_same_file(tmp_path):
    picture = velmora.render(velmora.example(2), 40, 30, depth=16)
    velmora.save_png(tmp_path / "plain.png", picture)
    swapped = picture.astype(picture.dtype.newbyteorder(">"))
    wide = numpy.zeros((30, 80, 3), numpy.uint16)
    wide[:, ::2] = picture
    for i, same in enumerate((swapped, wide[:, ::2], picture[::-1][::-1])):
        velmora.save_png(tmp_path / ("%d.png" % i), same)
        assert (tmp_path / ("%d.png" % i)).read_bytes() == (tmp_path / "plain.png").read_bytes()


def test_a_file_is_replaced_whole_and_keeps_its_permissions(tmp_path):
    target = tmp_path / "picture.png"
    target.write_bytes(b"the old picture")
    target.chmod(0o640)
    link = tmp_path / "latest.png"
    link.symlink_to(target.name)
    velmora.save_png(link, numpy.full((2, 3, 3), 7, numpy.uint8))
    assert link.is_symlink() and target.read_bytes().startswith(b"\x89PNG\r\n\x1a\n")
    assert stat.S_IMODE(target.stat().st_mode) == 0o640
    assert sorted(p.name for p in tmp_path.iterdir()) == ["latest.png", "picture.png"]


def test_a_file_that_cannot_be_written_is_an_oserror_naming_it_and_nothing_is_left(tmp_path):
    picture = numpy.zeros((2, 2, 3), numpy.uint8)
    missing = tmp_path / "no-such-folder" / "out.png"
    with pytest.raises(FileNotFoundError) as raised:
        velmora.save_png(missing, picture)
    assert raised.value.filename == str(missing)
    folder = tmp_path / "a-folder"
    folder.mkdir()
    with pytest.raises(OSError) as raised:
        velmora.save_png(folder, picture)
    assert raised.value.filename == str(folder) and folder.is_dir() and not list(folder.iterdir())
    assert sorted(p.name for p in tmp_path.iterdir()) == ["a-folder"]


# (what, picture, exception, words its message has)
NO_PICTURES = [
    ("floats", numpy.zeros((2, 2, 3)), TypeError, "float64"),
    ("signed", numpy.zeros((2, 2, 3), numpy.int16), TypeError, "int16"),
    ("a list", [[[1, 2, 3]]], TypeError, "int64"),
    ("grey", numpy.zeros((2, 2), numpy.uint8), ValueError, "(2, 2)"),
    ("grey and alpha", numpy.zeros((2, 2, 2), numpy.uint8), ValueError, "(2, 2, 2)"),
    ("no rows", numpy.zeros((0, 4, 3), numpy.uint8), ValueError, "at least one pixel"),
]


@pytest.mark.parametrize("what, picture, error, words", NO_PICTURES, ids=[p[0] for p in NO_PICTURES])
def test_what_is_no_picture_is_refused_and_nothing_written(what, picture, error, words, tmp_path):
    with pytest.raises(error) as raised:
        velmora.save_png(tmp_path / "x.png", picture)
    assert words in str(raised.value)
    assert not list(tmp_path.iterdir())
