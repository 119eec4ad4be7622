"""What a user of the module writes, checked by mypy --strict
(test_types.py): each line must pass, and each line with a type: ignore
must be an error of that code (mypy --strict warns of an unused one)."""

from pathlib import Path

import numpy
from numpy.typing import NDArray

import velmora


def use(folder: Path) -> None:
    design = velmora.parse_sources("size 64 48\npoint 32 24 255 0 0 30\n")
    size = design.size
    picture: NDArray[numpy.uint8] = velmora.render(design)
    deep: NDArray[numpy.uint16] = velmora.render(design, depth=16, light="Linear")
    velmora.render([{"kind": "point", "x": 1, "y": 2, "r": 3, "g": 4, "b": 5, "radius": 6, "curve": "smooth"},
                    ("hline", 0, 9, 1, 2, 3, 4)], 2, 2)
    velmora.save_png(folder / "picture.png", picture)
    velmora.save_png(str(folder / "deep.png"), deep)
    first = velmora.example(1)[0]
    print(size, first[0], velmora.CURVES[0], velmora.modes()[0][2])
    checked: velmora.SelfTestResult = velmora.self_test()
    print(checked.kernel_sets[0], [c.line for c in checked.differing], checked.passed)
    velmora.self_test(full="yes")  # type: ignore[arg-type]
    velmora.render(design, 2, 2, dither="yes")  # type: ignore[call-overload]
    velmora.render([{"kind": "point", "x": 1}], 2, 2)  # type: ignore[list-item]
    velmora.save_png(folder / "x.png")  # type: ignore[call-arg]
    wrong: NDArray[numpy.uint8] = velmora.render(design, depth=16)  # type: ignore[assignment]
    print(wrong)
