"""What the tests share: the C library's own renders to hold the module
against, and the sources reader's mistakes that velmora-render and
velmora-edit are tested with, made by the reference_renders program of the C
build (scripts/test-bindings.sh makes them and sets VELMORA_C_RENDERS)."""

import json
import os
from pathlib import Path

import numpy
import pytest

import velmora


class Case:
    """One picture of the C renders: which sources (an example, or a sources
    file beside the renders), where, in which mode."""

    def __init__(self, folder, line):
        name, sources, width, height, left, top, depth, dither, light = line.split()
        self.name = name
        self.example = int(sources) if sources.isdigit() else None
        self.sources_path = None if self.example else Path(folder) / sources
        self.width, self.height = int(width), int(height)
        self.left, self.top = int(left), int(top)
        self.depth = int(depth)
        self.dither = dither == "1"
        self.light = light
        self.path = Path(folder) / (name + ".rgb")

    def sources(self):
        """The sources as the module gives them: example() or read_sources()."""
        if self.example:
            return velmora.example(self.example)
        return velmora.read_sources(self.sources_path)

    def expected(self):
        """The C render as an array like render()'s."""
        dtype = numpy.uint8 if self.depth == 8 else numpy.dtype("<u2")
        data = numpy.fromfile(self.path, dtype)
        return data.reshape(self.height, self.width, 3)

    def __repr__(self):
        return self.name


def c_renders_folder():
    folder = os.environ.get("VELMORA_C_RENDERS")
    if not folder:
        raise RuntimeError("VELMORA_C_RENDERS is not set: run the tests with "
                           "scripts/test-bindings.sh, or point it at the output of "
                           "build/tests/bindings/reference_renders DIR")
    return Path(folder)


def c_render_cases():
    folder = c_renders_folder()
    lines = (folder / "cases.txt").read_text().splitlines()
    return [Case(folder, line) for line in lines if line.strip()]


@pytest.fixture(scope="session")
def c_renders():
    return c_render_cases()


@pytest.fixture(scope="session")
def sources_mistakes():
    """[{"what", "text", "line", "reason"}]: texts with a mistake, the line
    of it and the reader's reason, as velmora-render and velmora-edit say."""
    return json.loads((c_renders_folder() / "sources-mistakes.json").read_text(encoding="utf-8"))


class OverCase:
    """One result of light over a picture from the C renders: the light of
    an example, laid over one of the pictures beside the renders by a blend,
    or (picture None, blend "layer") written as a transparent layer."""

    def __init__(self, folder, line, pictures):
        (self.name, example, width, height, left, top, depth, dither, light, picture, blend,
         channels) = line.split()
        self.example = int(example)
        self.width, self.height = int(width), int(height)
        self.left, self.top = int(left), int(top)
        self.depth = int(depth)
        self.dither = dither == "1"
        self.light = light
        self.picture_name = None if picture == "-" else picture
        self.picture_kind = pictures.get(self.picture_name)  # (width, height, depth, channels)
        self.blend = blend
        self.channels = int(channels)
        self.folder = Path(folder)

    def picture(self):
        """The picture under the light, (height, width, channels), in the
        machine's byte order."""
        width, height, depth, channels = self.picture_kind
        dtype = numpy.dtype(numpy.uint8) if depth == 8 else numpy.dtype("<u2")
        values = numpy.fromfile(self.folder / (self.picture_name + ".raw"), dtype)
        return values.reshape(height, width, channels).astype(dtype.newbyteorder("="))

    def expected(self):
        dtype = numpy.uint8 if self.depth == 8 else numpy.dtype("<u2")
        data = numpy.fromfile(self.folder / (self.name + ".raw"), dtype)
        return data.reshape(self.height, self.width, self.channels)

    def __repr__(self):
        return self.name


def c_over_cases():
    folder = c_renders_folder()
    pictures = {}
    for line in (folder / "pictures.txt").read_text().splitlines():
        if line.strip():
            name, *numbers = line.split()
            pictures[name] = tuple(map(int, numbers))
    lines = (folder / "over-cases.txt").read_text().splitlines()
    return [OverCase(folder, line, pictures) for line in lines if line.strip()]


@pytest.fixture(scope="session")
def c_over_renders():
    return c_over_cases()
