#!/usr/bin/env bash
# Runs fuzz targets one after the other, each for SECONDS, on a scratch copy of its seed
# corpus (the committed corpus is only read), and prints per target the executions and the
# coverage (cov/ft: edges/features) at start and at the end. A crash leaves its input in OUT/<target>/.
#   fuzz/run.sh BUILD_DIR SECONDS OUT [TARGET...]     (default: every target)
set -uo pipefail
build=$1 seconds=$2 out=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(scene settings gltf timeline controller animclip recipe soundfile mesh texture prefab)
mkdir -p "$out"
for t in "${targets[@]}"; do
  bin="$build/fuzz/${t}_fuzz"
  work="$out/$t"
  mkdir -p "$work/corpus"
  seeds=("$here/corpus/$t")
  [ "$t" = gltf ] && seeds+=("$here/../assets/models")
  log="$work/fuzz.log"
  "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/corpus" "${seeds[@]}" >"$log" 2>&1
  code=$?
  # "cov: N ft: M" of the line after the corpus is loaded, and of the last status line.
  start=$(grep -m1 -oE 'INITED cov: [0-9]+ ft: [0-9]+' "$log" | sed -E 's/INITED cov: ([0-9]+) ft: ([0-9]+)/\1\/\2/')
  end=$(grep -oE '(DONE|pulse|NEW|REDUCE) +cov: [0-9]+ ft: [0-9]+' "$log" | tail -1 |
    sed -E 's/.*cov: ([0-9]+) ft: ([0-9]+)/\1\/\2/')
  execs=$(grep -oE 'stat::number_of_executed_units: +[0-9]+' "$log" | grep -oE '[0-9]+$')
  speed=$(grep -oE 'stat::average_exec_per_sec: +[0-9]+' "$log" | grep -oE '[0-9]+$')
  echo "$t: exit $code, ${execs:-?} executions (${speed:-?}/s), cov/ft ${start:-?} -> ${end:-?}, corpus $(ls "$work/corpus" | wc -l) new inputs"
done
