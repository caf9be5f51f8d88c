#!/usr/bin/env bash
# Replays the committed hostile files and the hostile set-ups made here (FIFOs, folders,
# symlinks out of assets/, /dev/zero as a clip, a file-size limit, prefabs that multiply, an
# 8 MB file) through the game, each under a timeout. Each must be refused with its message
# or handled; none may crash, hang or be killed.
#   tests/hostile/replay.sh build/test/src/app/fivedays
set -uo pipefail
game=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
limit=${FIVEDAYS_HOSTILE_TIMEOUT:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
passed=0 failed=0

# run NAME EXPECT(refused|ok) EXPECTED_TEXT CMD...: the command under the timeout; refused
# means exit 1 with the text on stderr, ok means exit 0.
run() {
  local name=$1 expect=$2 text=$3
  shift 3
  local out="$work/out.txt" code
  timeout -k 5 "$limit" "$@" >"$out" 2>&1
  code=$?
  local why=""
  if [ $code -eq 124 ] || [ $code -eq 137 ]; then why="hung (timeout ${limit}s)"
  elif [ $code -gt 128 ]; then why="killed by signal $((code - 128))"
  elif grep -q "AddressSanitizer\|runtime error:" "$out"; then why="sanitizer report"
  elif [ "$expect" = refused ] && [ $code -ne 1 ]; then why="exit $code, expected a refusal (1)"
  elif [ "$expect" = ok ] && [ $code -ne 0 ]; then why="exit $code, expected 0"
  elif [ -n "$text" ] && ! grep -qF -- "$text" "$out"; then why="no message with '$text'"
  fi
  if [ -z "$why" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $name: $why"
    tail -5 "$out" | sed 's/^/    /'
  fi
}

home() { mkdir -p "$work/$1/config" "$work/$1/state" "$work/$1/cache"; echo "$work/$1"; }

# Committed scene files: each refused by --check-scene with the file's name in the message,
# and where listed here with the JSON path and the problem too.
declare -A expect=(
  [absolute_mesh]="/objects/0/components/0/mesh: asset path '/etc/passwd' must be relative"
  [dotdot_mesh]="/objects/0/components/0/mesh: asset path '../../etc/passwd' leaves the asset folder"
  [missing_mesh]="/objects/0/components/0/mesh: mesh 'meshes/nowhere.json': no such file"
  [missing_model]="/objects/0/components/0/mesh: model 'models/Nowhere.glb': no such file"
  [model_primitive_out_of_range]="/objects/0/components/0/mesh: models/Bed.glb#999: the model has"
  [missing_collider_mesh]="/objects/0/components/0/mesh: mesh 'meshes/nowhere.json': no such file"
  [dotdot_texture]="/objects/0/components/1/texture: asset path '../textures/WifeDress.png' leaves"
  [missing_texture]="/objects/0/components/1/texture: texture 'textures/nowhere.png': no such file"
  [missing_picture]="/objects/0/children/0/components/1/picture: texture 'ui/nowhere.png': no such file"
  [control_in_name]="/objects/0/name: a name holds a control character"
  [control_in_tag]="/objects/0/tag: a tag holds a control character"
  [camera_fov_zero]="/objects/0/components/0/fieldOfView: a field of view is more than 0 and less than 180"
  [camera_fov_180]="/objects/0/components/0/fieldOfView: a field of view is more than 0 and less than 180"
  [camera_near_zero]="/objects/0/components/0/nearClipPlane: the near clip plane lies in front of the camera"
  [camera_far_before_near]="/objects/0/components/0/farClipPlane: the far clip plane lies beyond the near one"
)
for f in "$here"/scenes/*.json; do
  name=$(basename "$f" .json)
  text="$name.json: ${expect[$name]:-}"
  run "$name.json" refused "$text" "$game" --check-scene "$f" --home "$(home h0)"
done

# Not a regular file where the game reads one.
mkfifo "$work/fifo.json"
run "scene is a FIFO" refused "not a regular file (a FIFO)" "$game" --check-scene "$work/fifo.json" --home "$(home h1)"
mkdir "$work/folder.json"
run "scene is a folder" refused "not a regular file (a folder)" "$game" --check-scene "$work/folder.json" --home "$(home h1)"
for f in config/settings.txt config/options.txt state/fivedays.log; do
  h=$(home "fifo-$(basename "$f")")
  mkfifo "$h/$f"
  run "$f is a FIFO" ok "" "$game" --headless --scene 0 --frames 30 --home "$h"
done

# A copy of the assets with a hostile change.
assets_with() {
  local dir="$work/assets-$1"
  # The contents, through any link: the hostile edits below must only ever touch the copy.
  mkdir "$dir" && cp -R "$src/assets/." "$dir/"
  echo "$dir"
}
a=$(assets_with symlink)
rm "$a/prefabs/RoomDoor.json"
ln -s /etc/hostname "$a/prefabs/RoomDoor.json"
run "prefab linked outside assets/" refused "outside" env FIVEDAYS_ASSETS="$a" "$game" --check-scene "$a/scenes/House.json" --home "$(home h2)"
a=$(assets_with zero)
for c in "$a"/sounds/*.json; do rm "$c"; ln -s /dev/zero "$c"; done
run "every sound clip linked to /dev/zero" refused "not a regular file (a character device)" env FIVEDAYS_ASSETS="$a" "$game" --headless --scene 1 --frames 60 --home "$(home h3)"

# Prefabs that multiply: a small scene of many copies of a heavy prefab.
a=$(assets_with multiply)
python3 - "$a" <<'PY'
import json, sys
a = sys.argv[1]
json.dump({"object": {"name": "Heavy", "components": [{"type": "MeshFilter", "mesh": [0] * 300000}]}},
          open(a + "/prefabs/Heavy.json", "w"))
json.dump({"objects": [{"prefab": "prefabs/Heavy.json"} for _ in range(200)]}, open(a + "/scenes/Multiply.json", "w"))
PY
run "prefab copies past the cap" refused "values" env FIVEDAYS_ASSETS="$a" "$game" --check-scene "$a/scenes/Multiply.json" --home "$(home h4)"

# 8 MB files of several shapes: parsed or refused, never slow enough to time out.
python3 - "$work" <<'PY'
import sys
w = sys.argv[1]
n = 8 << 20
def fill(head, item, tail):
    count = (n - len(head) - len(tail)) // (len(item) + 1)
    return head + ",".join([item] * count) + tail
open(w + "/objects.json", "w").write(fill('{"objects": [', '{"name": "O"}', ']}'))
open(w + "/numbers.json", "w").write(fill('{"objects": [], "settings": {"n": [', '0', ']}}'))
open(w + "/empty_objects.json", "w").write(fill('{"objects": [], "settings": {"n": [', '{}', ']}}'))
open(w + "/too_big.json", "w").write(" " * (n + 1))
PY
for f in objects numbers empty_objects too_big; do
  run "8 MB: $f" refused "$f.json:" "$game" --check-scene "$work/$f.json" --home "$(home h5)"
done

# A file-size limit: the navigation cache write fails with a warning, the game goes on.
h=$(home fsize)
run "file-size limit while writing the nav cache" ok "" bash -c "ulimit -f 4; exec \"\$0\" --headless --scene 1 --frames 30 --home \"\$1\"" "$game" "$h"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
