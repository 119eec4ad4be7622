"""What the tests share: the C library's own renders to hold the module
against, made by the reference_renders program of the C build
(scripts/test-bindings.sh makes them and sets VELMORA_C_RENDERS)."""

import os
from pathlib import Path

import numpy
import pytest


class Case:
    """One picture of the C renders: which example, where, in which mode."""

    def __init__(self, folder, line):
        name, example, width, height, left, top, depth, dither, light = line.split()
        self.name = name
        self.example = int(example)
        self.width, self.height = int(width), int(height)
        self.left, self.top = int(left), int(top)
        self.depth = int(depth)
        self.dither = dither == "1"
        self.light = light
        self.path = Path(folder) / (name + ".rgb")

    def expected(self):
        """The C render as an array like render()'s."""
        dtype = numpy.uint8 if self.depth == 8 else numpy.dtype("<u2")
        data = numpy.fromfile(self.path, dtype)
        return data.reshape(self.height, self.width, 3)

    def __repr__(self):
        return self.name


def c_render_cases():
    folder = os.environ.get("VELMORA_C_RENDERS")
    if not folder:
        raise RuntimeError("VELMORA_C_RENDERS is not set: run the tests with "
                           "scripts/test-bindings.sh, or point it at the output of "
                           "build/tests/bindings/reference_renders DIR")
    lines = (Path(folder) / "cases.txt").read_text().splitlines()
    return [Case(folder, line) for line in lines if line.strip()]


@pytest.fixture(scope="session")
def c_renders():
    return c_render_cases()
