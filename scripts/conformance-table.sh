#!/usr/bin/env bash
# Writes docs/conformance.md's tables of the corpus and the random lists'
# checksums again from the source (src/gradient/conformance_corpus.cpp);
# tests fail while they differ. With --render, prints instead the corpus's
# lines and the checksums as this build renders them now, for the source,
# where the arithmetic changes on purpose.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

cmake -S . -B build >/dev/null
cmake --build build --target conformance_table -j "$(nproc)" >/dev/null
if [ "${1:-}" = --render ]; then
   exec build/tests/gradient/conformance_table --render
fi
doc=docs/conformance.md
begin="<!-- the corpus's tables, from scripts/conformance-table.sh -->"
end="<!-- end of the tables -->"
tables=$(mktemp)
trap 'rm -f "$tables" "$doc.new"' EXIT
build/tests/gradient/conformance_table >"$tables"
awk -v begin="$begin" -v end="$end" -v tables="$tables" '
   $0 == begin { print; while ((getline line < tables) > 0) print line; skipping = 1; next }
   $0 == end { skipping = 0 }
   !skipping { print }' "$doc" >"$doc.new"
mv "$doc.new" "$doc"
echo "$doc"
