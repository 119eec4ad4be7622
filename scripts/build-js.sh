#!/usr/bin/env bash
# Builds the WebAssembly package in js/: the engine with its portable row
# kernels, the sources reader and the engine's self-test, compiled by
# Debian's emscripten (offline, from its own prebuilt system libraries), into
# js/dist/velmora-engine.wasm and its loader js/dist/velmora-engine.mjs,
# which js/index.mjs wraps (addFunction for the self-test's report).
# Installs what is missing. Afterwards `npm pack` in js/ makes the package
# (with js/LICENSE, the project's LICENSE copied here).
#
# The arithmetic stays exact: WebAssembly has no fused multiply-add (relaxed
# SIMD, which has, is not enabled), the engine's files keep -ffp-contract=off,
# and nothing is built with fast-math.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

JS_PACKAGES=(emscripten cmake make pkg-config)
ensure_packages "${JS_PACKAGES[@]}"
ensure_node

# Debian's emscripten runs its JavaScript tools with node and Debian's
# node-acorn, which a node from elsewhere does not look for by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

tree=build-wasm
# C++ exceptions are caught (the engine falls back to pixel-by-pixel
# rendering when its scratch memory cannot be had), as the JavaScript glue
# of emscripten does it.
emcmake cmake -S "$ROOT" -B "$tree" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="-fexceptions" \
   -DVELMORA_SIMD=OFF -DVELMORA_ALLEGRO=OFF -DVELMORA_PROGRAMS=OFF -DVELMORA_TESTS=OFF \
   -DVELMORA_BENCH=OFF -DVELMORA_INSTALL=OFF -DVELMORA_BINDINGS=ON >/dev/null
cmake --build "$tree" --target velmora_bindings -j "$(nproc)"

exports=(vb_modes vb_renderer_new vb_renderer_render vb_renderer_over vb_renderer_layer vb_renderer_free
         vb_parse_text vb_parsed_mistake_line vb_parsed_size
         vb_parsed_mistake vb_parsed_count vb_parsed_sources vb_parsed_line vb_parsed_free
         vb_example_count vb_example vb_kind_name vb_curve_name vb_self_test malloc free)
mkdir -p js/dist
# The package's tarball carries the project's licence, which npm takes from
# the package's own folder.
cp LICENSE js/LICENSE
emcc -O3 -fexceptions -o js/dist/velmora-engine.mjs \
   "$tree/src/bindings/libvelmora_bindings.a" "$tree/src/gradient/libvelmora_self_test.a" \
   "$tree/src/gradient/libvelmora_bands.a" "$tree/src/sources/libvelmora_sources.a" \
   "$tree/src/common/libvelmora_common.a" "$tree/src/gradient/libvelmora-gradient.a" \
   -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=createVelmoraEngine -sENVIRONMENT=web,worker \
   -sINCOMING_MODULE_JS_API=instantiateWasm -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2GB \
   -sFILESYSTEM=0 -sEXPORTED_FUNCTIONS="$(printf '_%s,' "${exports[@]}" | sed 's/,$//')" \
   -sALLOW_TABLE_GROWTH=1 -sEXPORTED_RUNTIME_METHODS=addFunction,removeFunction
ls -l js/dist
