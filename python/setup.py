"""Builds velmora._velmora: the engine, the sources layer and velmora-render's
PNG encoder and safe file writing, of the velmora checkout around this
folder, built by their own CMake files (every kernel set with its flags, the
exact-arithmetic options), linked into the extension.

Needs a C++ compiler, cmake, pkg-config and zlib's headers beside
python3-dev; downloads nothing. The version is the project's, from the
top-level CMakeLists.txt.

Nothing is written into the checkout: the build (the engine's CMake tree,
the extension, the metadata) goes to a temporary folder removed at the end,
or to the folder VELMORA_PYTHON_BUILD names, which is kept for the next
build. A read-only checkout builds.
"""

import atexit
import os
import re
import shutil
import subprocess
import tempfile
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent

# What the extension links, in link order: the plain C calls and the PNG
# files, the engine's self-test, the sources layer, the band renderer the PNG
# encoder takes its bands from, the helpers it uses, the engine.
LIBRARIES = [
    "src/bindings/libvelmora_bindings_png.a",
    "src/bindings/libvelmora_bindings.a",
    "src/gradient/libvelmora_self_test.a",
    "src/sources/libvelmora_sources.a",
    "src/gradient/libvelmora_bands.a",
    "src/common/libvelmora_common.a",
    "src/gradient/libvelmora-gradient.a",
]
CMAKE_TARGETS = ["velmora_bindings", "velmora_bindings_png"]


def build_folder():
    """Where the build goes: VELMORA_PYTHON_BUILD, or a new temporary folder
    removed when this run ends."""
    kept = os.environ.get("VELMORA_PYTHON_BUILD")
    if kept:
        os.makedirs(kept, exist_ok=True)
        return os.path.abspath(kept)
    folder = tempfile.mkdtemp(prefix="velmora-python-build-")
    atexit.register(shutil.rmtree, folder, ignore_errors=True)
    return folder


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    found = re.search(r"project\(velmora\s+VERSION\s+([0-9.]+)", text)
    if not found:
        raise SystemExit("velmora: no project version in %s" % (ROOT / "CMakeLists.txt"))
    return found.group(1)


class BuildWithEngine(build_ext):
    """Builds the engine with CMake (optimised, position-independent, no
    Allegro, no programs or tests) before the extension that links it."""

    def run(self):
        if not (ROOT / "src" / "bindings" / "bindings.h").exists():
            raise SystemExit("velmora: build from a checkout of velmora (python/ inside it)")
        tree = Path(self.build_temp).resolve() / "engine"
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(tree),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DCMAKE_POSITION_INDEPENDENT_CODE=ON",
            "-DVELMORA_ALLEGRO=OFF", "-DVELMORA_PROGRAMS=OFF", "-DVELMORA_TESTS=OFF",
            "-DVELMORA_BENCH=OFF", "-DVELMORA_INSTALL=OFF", "-DVELMORA_BINDINGS=ON",
        ]
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(os.cpu_count() or 1, 2)))
        subprocess.run(configure, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", str(tree), "--target", *CMAKE_TARGETS,
                        "-j", jobs], check=True)
        for ext in self.extensions:
            ext.include_dirs += [str(ROOT / "src"), str(ROOT / "include"),
                                 str(tree / "include"), str(tree / "include" / "velmora")]
            ext.extra_objects = [str(tree / lib) for lib in LIBRARIES]
            ext.depends = ext.extra_objects
        super().run()


BUILD = build_folder()

setup(
    version=project_version(),
    ext_modules=[Extension(
        "velmora._velmora",
        sources=["velmora/_velmora.c"],
        libraries=["z", "stdc++", "m", "pthread"],
        extra_compile_args=["-Wall", "-Wextra"],
    )],
    cmdclass={"build_ext": BuildWithEngine},
    options={"build": {"build_base": BUILD}, "egg_info": {"egg_base": BUILD}},
)
