#!/bin/sh
# Instructions per headless house tick, walking and standing, counted by callgrind: the
# difference between two runs of fd_house_walk, so loading and the intro cancel out.
#   bench/app/tick_instructions.sh BUILD_DIR [frames]
set -eu
build=${1:?build folder}
n=${2:-300}
bin="$build/bench/app/fd_house_walk"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() {
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" "$bin" "$1" "$2" >"$out/log" 2>&1
  callgrind_annotate "$out/cg" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1; exit}'
}
for mode in walk stand; do
  a=$(count 60 "$mode")
  b=$(count $((60 + n)) "$mode")
  echo "$mode: $(((b - a) / n)) instructions per tick"
done
