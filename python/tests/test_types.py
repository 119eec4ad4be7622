"""The module's types as a user of them meets them: the installed package
marks itself typed (py.typed) and its stub agrees with the code
(typing/use.py passes mypy --strict, and what it marks as mistakes are)."""

import importlib.util
import subprocess
import sys
from pathlib import Path

import pytest

import velmora

USE = Path(__file__).resolve().parent / "typing" / "use.py"


def test_the_installed_package_is_typed():
    package = Path(velmora.__file__).parent
    assert (package / "py.typed").exists() and (package / "__init__.pyi").exists()


@pytest.mark.skipif(importlib.util.find_spec("mypy") is None, reason="mypy is not installed (Debian: python3-mypy)")
def test_a_users_code_passes_mypy_strict(tmp_path):
    run = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--no-incremental",
                          "--cache-dir", str(tmp_path), str(USE)], capture_output=True, text=True)
    assert run.returncode == 0, run.stdout + run.stderr
