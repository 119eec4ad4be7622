#!/usr/bin/env bash
# Uses the engine the ways another project would, and fails if any way breaks:
#   1. installed (static) and found by a C89 program with pkg-config --static;
#   2. installed and found by a C++ project with find_package(velmora CONFIG);
#   3. built inside a C project with add_subdirectory(), with no GoogleTest in view;
#   4. installed as a shared library and linked by a C program, exporting
#      nothing but the functions of gradient.h;
#   5. built without Allegro at all, and linked by a C program.
# Each consumer renders example 1 through the canvas call and checks known
# pixels. Usage: test-consumers.sh BUILD_TREE (a configured and built tree of
# the whole project, as scripts/test.sh makes).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

main_tree=${1:?usage: test-consumers.sh BUILD_TREE}
work=build-consumers
mkdir -p "$work"
prefixes=$(mktemp -d)
trap 'rm -rf "$prefixes"' EXIT
cflags=(-std=c89 -pedantic-errors -Wall -Wextra -Werror -Itests/consumers)
consumer_c=(tests/consumers/pkg-config/main.c tests/consumers/check_example.c)

# The functions of gradient.h, the only symbols a shared build may export.
public_functions() {
   printf '%s\n' add_gradient_source free_gradient_list get_gradient_source_curve get_source_bounds get_source_distance \
                 init_gradient_list render_gradient_layer render_gradient_over set_gradient_source_curve \
                 render_gradient render_gradient_canvas render_gradient_canvas16 render_gradient_canvas_options
}

expect_file() {
   [ -e "$1" ] || { echo "missing after install: $1"; exit 1; }
}

echo "== 1. installed static library, a C89 program with pkg-config --static"
static=$prefixes/static
cmake --install "$main_tree" --prefix "$static" >/dev/null
for f in bin/velmora bin/velmora-render bin/velmora-edit include/velmora/gradient.h include/velmora/gradient_config.h \
         lib/libvelmora-gradient.a lib/pkgconfig/velmora-gradient.pc \
         lib/cmake/velmora/velmoraConfig.cmake lib/cmake/velmora/velmoraConfigVersion.cmake \
         share/doc/velmora/LICENSE share/man/man1/velmora-render.1 share/man/man1/velmora-edit.1; do
   expect_file "$static/$f"
done
export PKG_CONFIG_PATH=$static/lib/pkgconfig
# shellcheck disable=SC2046 # pkg-config's output is meant to be split into words
cc "${cflags[@]}" "${consumer_c[@]}" -o "$work/pkg-config-consumer" \
   $(pkg-config --static --cflags --libs velmora-gradient)
"$work/pkg-config-consumer"

echo "== 2. installed static library, a C++ project with find_package(velmora CONFIG)"
cmake -S tests/consumers/cmake-package -B "$work/cmake-package" -DCMAKE_PREFIX_PATH="$static" >/dev/null
cmake --build "$work/cmake-package" >/dev/null
"$work/cmake-package/consumer"

echo "== 3. add_subdirectory() from a C project"
cmake -S tests/consumers/subdirectory -B "$work/subdirectory" -DVELMORA_SOURCE_DIR="$ROOT" >/dev/null
cmake --build "$work/subdirectory" -j "$(nproc)" >/dev/null
"$work/subdirectory/consumer"
if [ -e "$work/subdirectory/velmora/tests" ] || [ -e "$work/subdirectory/velmora/bench" ]; then
   echo "add_subdirectory() built velmora's tests or benchmark"; exit 1
fi

echo "== 4. shared library, a C program with pkg-config"
shared=$prefixes/shared
build_tree "$work/shared" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DVELMORA_TESTS=OFF \
   -DVELMORA_BENCH=OFF -DCMAKE_INSTALL_PREFIX="$shared" >/dev/null
cmake --install "$work/shared" >/dev/null
library=$shared/lib/libvelmora-gradient.so.1
expect_file "$library"
soname=$(readelf -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[ "$soname" = libvelmora-gradient.so.1 ] || { echo "SONAME is '$soname'"; exit 1; }
exported=$(nm -D --defined-only "$library" | awk '{print $3}' | sort)
if [ "$exported" != "$(public_functions | sort)" ]; then
   echo "the shared library exports more or less than gradient.h's functions:"
   diff <(public_functions | sort) <(echo "$exported") || true
   exit 1
fi
echo "   exports exactly: $(echo "$exported" | tr '\n' ' ')"
export PKG_CONFIG_PATH=$shared/lib/pkgconfig
# shellcheck disable=SC2046
cc "${cflags[@]}" "${consumer_c[@]}" -o "$work/shared-consumer" \
   $(pkg-config --cflags --libs velmora-gradient) -Wl,-rpath,"$shared/lib"
"$work/shared-consumer"
"$shared/bin/velmora-render" --version # finds the shared library beside it
"$shared/bin/velmora-edit" --version

echo "== 5. the library alone, built without Allegro"
core=$prefixes/core
build_tree "$work/core" -DCMAKE_BUILD_TYPE=Release -DVELMORA_ALLEGRO=OFF -DVELMORA_PROGRAMS=OFF \
   -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF -DCMAKE_INSTALL_PREFIX="$core" >/dev/null
cmake --install "$work/core" >/dev/null
export PKG_CONFIG_PATH=$core/lib/pkgconfig
libs=$(pkg-config --static --libs velmora-gradient)
case "$libs" in *alleg*) echo "the Allegro-free library asks for Allegro: $libs"; exit 1 ;; esac
# shellcheck disable=SC2086
cc "${cflags[@]}" "${consumer_c[@]}" -o "$work/core-consumer" \
   $(pkg-config --static --cflags velmora-gradient) $libs
if ldd "$work/core-consumer" | grep -q alleg; then
   echo "the Allegro-free consumer links Allegro"; exit 1
fi
"$work/core-consumer"

echo "== all consumers work"
