# Shared by the scripts in this folder: packages, builds and a virtual X server.
# Sourced, not run.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian packages the demo and velmora-render need to build and run.
DEMO_PACKAGES=(g++ cmake make pkg-config liballegro4-dev libpng-dev zlib1g-dev x11-utils)
# What the tests need on top: GoogleTest, Google Benchmark, the virtual X
# server and key events, valgrind, clang with libFuzzer for the fuzz target,
# Python for a PNG decoder of the tests' own and (its decimal module) for
# checking the sRGB tables.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev libx11-dev xvfb xdotool valgrind
               clang libclang-rt-14-dev llvm python3)

# The cross compiler for AArch64 and user-mode emulation to run what it builds
# (scripts/test-aarch64.sh; the arm64 libraries it sets up itself).
AARCH64_PACKAGES=(g++-aarch64-linux-gnu qemu-user)

# Installs whichever of the given packages are missing (apt-get update first).
ensure_packages() {
   local missing=() p
   for p in "$@"; do
      dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
   done
   [ ${#missing[@]} -eq 0 ] && return 0
   echo "== installing: ${missing[*]}"
   local sudo=()
   [ "$(id -u)" -eq 0 ] || sudo=(sudo)
   "${sudo[@]}" apt-get update -q </dev/null
   DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends \
      "${missing[@]}" </dev/null
}

# Configures and builds one tree: build_tree DIR [cmake options...]. Each tree
# keeps one set of options: scripts that share a tree pass the same ones, so
# that no script undoes another's build.
build_tree() {
   local dir=$1
   shift
   cmake -S "$ROOT" -B "$dir" "$@" >/dev/null
   cmake --build "$dir" -j "$(nproc)"
}

# The programs alone, optimised: the tree that run-demo.sh and gallery.sh share.
build_release() {
   build_tree build-release -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
}

# Starts a private Xvfb on a free display and exports DISPLAY; it is stopped when
# the calling script exits.
start_xvfb() {
   local fifo
   fifo=$(mktemp -u)
   mkfifo "$fifo"
   Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
   XVFB_PID=$!
   local number
   read -r -t 20 number <"$fifo" || { echo "Xvfb did not start" >&2; return 1; }
   rm -f "$fifo"
   export DISPLAY=":$number"
   trap 'kill "$XVFB_PID" 2>/dev/null' EXIT
   echo "== Xvfb on $DISPLAY"
}

# Makes sure node and npm are there, installing Debian's nodejs and npm only
# where a command is missing (a node from elsewhere may bring its own npm,
# which Debian's npm package would conflict with).
ensure_node() {
   command -v node >/dev/null || ensure_packages nodejs
   command -v npm >/dev/null || ensure_packages npm
}
