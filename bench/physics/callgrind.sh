#!/bin/sh
# Instructions per call of each physics section, counted by callgrind.
#   bench/physics/callgrind.sh BUILD_DIR [n]
set -eu
build=${1:?build folder}
n=${2:-200}
bin="$build/bench/physics/physics_instructions"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for section in step-asleep step-awake raycast capsule-move; do
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/$section.cg" "$bin" "$section" "$n" \
    >"$out/$section.log" 2>&1
  total=$(callgrind_annotate "$out/$section.cg" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1; exit}')
  echo "$section: $((total / n)) instructions per call ($(grep "^$section:" "$out/$section.log" | cut -d: -f2-))"
done
