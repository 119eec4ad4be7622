#!/usr/bin/env bash
# Cross-builds the unit tests for AArch64 (64-bit ARM) and runs them under
# qemu-aarch64: the renderer on Allegro memory bitmaps and the canvas call,
# with every kernel set an AArch64 processor has (portable and Advanced SIMD),
# against the yardstick, and the conformance corpus's published digests
# (velmora-render is not cross-built: the unit tests' Conformance cases run
# the engine's self-test there); no display needed. Then renders the five examples
# (with the classic arithmetic and in every mode of the fine one) natively and
# under emulation and fails unless every picture hashes the same.
#
# Sets up what is missing, on a Debian machine:
#   - the cross compiler and qemu-user;
#   - the arm64 architecture for dpkg, and the arm64 runtime libraries the tests
#     load (Allegro, the C++ runtime), installed beside the native ones at the
#     native versions, so that no native library is upgraded by the way;
#   - the arm64 development packages (Allegro, GoogleTest) unpacked into a
#     folder, build-aarch64/sysroot, that the toolchain file reads. They are
#     never installed: liballegro4-dev:arm64 would replace liballegro4-dev.
# Usage: test-aarch64.sh [NATIVE_TREE]: the native hashes come from that
# configured tree (test.sh passes its own; only example_hashes is built there),
# or from a small tree of their own under build-aarch64.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

work=build-aarch64
sysroot=$work/sysroot
tree=$work/tree
native_options=()
if [ $# -ge 1 ]; then
   native_tree=$1
else
   native_tree=$work/native
   native_options=(-DVELMORA_PROGRAMS=OFF -DVELMORA_BENCH=OFF)
fi
native_arch=$(dpkg --print-architecture)
if [ "$native_arch" = arm64 ]; then
   echo "== this machine is AArch64 itself: its own unit tests are the AArch64 tests"
   exit 0
fi
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

ensure_packages "${DEMO_PACKAGES[@]}" libgtest-dev libgmock-dev python3 "${AARCH64_PACKAGES[@]}"

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
   echo "== adding the arm64 architecture to dpkg"
   "${sudo[@]}" dpkg --add-architecture arm64
   "${sudo[@]}" apt-get update -q </dev/null
fi

# Installs the arm64 packages given, where missing. An arm64 library must have
# the same version as its native twin (Multi-Arch: same), so each one that is
# installed natively is asked for at the native version.
ensure_arm64_runtime() {
   local missing=() p
   for p in "$@"; do
      dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
   done
   [ ${#missing[@]} -eq 0 ] && return 0
   echo "== installing: ${missing[*]}"
   if ! apt-cache show "${missing[0]}" >/dev/null 2>&1; then
      "${sudo[@]}" apt-get update -q </dev/null
   fi
   local pins=() native version
   for p in $(apt-get install -s --no-install-recommends "${missing[@]}" 2>/dev/null |
              awk '/^Inst [^ ]*:arm64 /{print $2}'); do
      native=${p%:arm64}
      version=$(dpkg-query -W -f='${Version}' "$native:$native_arch" 2>/dev/null || true)
      [ -n "$version" ] && pins+=("$p=$version")
   done
   DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends \
      "${missing[@]}" "${pins[@]}" </dev/null
}
ensure_arm64_runtime liballegro4.4:arm64 libstdc++6:arm64

# The development packages, at the installed runtime's version, unpacked
# afresh whenever a version changes.
allegro_version=$(dpkg-query -W -f='${Version}' liballegro4.4:arm64)
gtest_version=$(apt-cache policy libgtest-dev:arm64 | awk '/Candidate:/{print $2}')
wanted=(liballegro4.4:arm64="$allegro_version" liballegro4-dev:arm64="$allegro_version"
        libgtest-dev:arm64="$gtest_version" libgmock-dev:arm64="$gtest_version")
if [ "$(cat "$sysroot/.packages" 2>/dev/null)" != "${wanted[*]}" ]; then
   echo "== unpacking into $sysroot: ${wanted[*]}"
   rm -rf "$sysroot" "$work/debs"
   mkdir -p "$work/debs"
   (cd "$work/debs" && apt-get download -q -o APT::Sandbox::User=root "${wanted[@]}" </dev/null)
   for deb in "$work"/debs/*.deb; do
      dpkg -x "$deb" "$sysroot"
   done
   echo "${wanted[*]}" >"$sysroot/.packages"
fi

echo "== cross-building the unit tests for AArch64"
build_tree "$tree" --toolchain "$ROOT/cmake/aarch64-linux-gnu.cmake" \
   -DVELMORA_AARCH64_SYSROOT="$ROOT/$sysroot" -DVELMORA_PROGRAMS=OFF -DVELMORA_BENCH=OFF
readelf -h "$tree/tests/gradient/unit_tests" | grep -q "Machine: *AArch64" ||
   { echo "$tree/tests/gradient/unit_tests is not an AArch64 program"; exit 1; }

echo "== the unit tests under qemu-aarch64"
(cd "$tree" && ctest --output-on-failure -j "$(nproc)")

echo "== the five examples, classic and fine, hashed natively and under qemu-aarch64"
cmake -S "$ROOT" -B "$native_tree" "${native_options[@]}" >/dev/null
cmake --build "$native_tree" --target example_hashes -j "$(nproc)" >/dev/null
"$native_tree/tests/gradient/example_hashes" >"$work/hashes-native.txt"
qemu-aarch64 "$tree/tests/gradient/example_hashes" >"$work/hashes-aarch64.txt"
if ! diff -u "$work/hashes-native.txt" "$work/hashes-aarch64.txt"; then
   echo "the examples' pictures differ between $(uname -m) (-) and AArch64 (+)"
   exit 1
fi
[ -s "$work/hashes-native.txt" ] || { echo "no hashes were printed"; exit 1; }
sed 's/^/   same on both: /' "$work/hashes-native.txt"
echo "== AArch64: all tests passed"
