#!/usr/bin/env bash
# The Python module and the WebAssembly package held against the C library:
# the C library's own renders (reference_renders of the build tree) against
# the pytest suite (the module installed into a virtual environment as a user
# installs it; its PNG files against velmora-render's), the Node tests of the package (its tarball installed by name)
# and the playground in headless Chromium, every byte equal. Installs what
# is missing (Debian packages; the playground test's driver from the npm
# registry, as js/package-lock.json pins it). Prints how long each part took.
# Usage: test-bindings.sh BUILD_TREE (a configured tree of the whole project
# with its tests, as scripts/test.sh makes).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

main_tree=${1:?usage: test-bindings.sh BUILD_TREE}
BINDINGS_PACKAGES=(python3-dev python3-numpy python3-setuptools python3-pytest python3-venv zlib1g-dev chromium
                   node-typescript python3-mypy)
started=$SECONDS
lap() {
   echo "   ($1: $((SECONDS - started)) s)"
   started=$SECONDS
}

ensure_packages "${BINDINGS_PACKAGES[@]}"
ensure_node
lap "packages"

renders=$(mktemp -d)
trap 'rm -rf "$renders"' EXIT
cmake --build "$main_tree" --target reference_renders velmora-render -j "$(nproc)" >/dev/null
"$main_tree/tests/bindings/reference_renders" "$renders"
export VELMORA_C_RENDERS=$renders
# save_png() is held against the program's own PNG files.
export VELMORA_RENDER=$(cd "$main_tree" && pwd)/src/render/velmora-render

echo "== the Python module: built and installed into a virtual environment, then its tests"
# Debian's python3 (another may come first on PATH), nothing from an index.
# It is installed from a read-only copy of what it builds from, whose files
# are the same afterwards: pip writes nothing into the source tree (no
# python/build, no velmora.egg-info). The build goes to build-python/work,
# kept for the next run.
venv=build-python/venv
copy=build-python/source
rm -rf "$copy" && mkdir -p "$copy"
git ls-files -z --cached --others --exclude-standard -- CMakeLists.txt LICENSE README.md cmake include src python |
   xargs -0 cp -a --parents -t "$copy"
chmod -R a-w "$copy"
find "$copy" -printf '%P %s %T@\n' | sort >build-python/source-files
/usr/bin/python3 -m venv --system-site-packages --clear "$venv"
VELMORA_PYTHON_BUILD=$ROOT/build-python/work \
   "$venv/bin/pip" install --quiet --no-index --no-build-isolation --disable-pip-version-check "./$copy/python"
find "$copy" -printf '%P %s %T@\n' | sort | diff -u build-python/source-files - ||
   { echo "the Python module's build wrote into its source tree (above)" >&2; exit 1; }
chmod -R u+w "$copy"
(cd build-python && venv/bin/python -m pytest -q -p no:cacheprovider "$ROOT/python/tests")
lap "Python"

echo "== the WebAssembly package: built, then its tests in Node"
bash scripts/build-js.sh >/dev/null
(cd js && npm ci --no-audit --no-fund --loglevel=error && node --test --test-reporter=spec test/*.test.mjs)
lap "WebAssembly"

echo "== the playground in headless Chromium"
(cd js && node --test --test-reporter=spec test/playground.chromium.mjs)
lap "Chromium"
