#!/bin/bash
# Compares, byte for byte, every frame the benchmarks record at two commits:
# the frames of the whole scripted run in each colour mode (frame_bytes_bench)
# and those of the text title's animation (title_picture_bench), each with its
# page cells and the bytes the renderer wrote.
#
# Usage: tools/compare-frames.sh OLD [NEW]   (NEW: the work tree when left out)
# Exit status: 0 when every frame is the same, 1 when one differs, 2 when a
# commit could not be built.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: tools/compare-frames.sh OLD [NEW]" >&2
  exit 2
fi
root=$(git rev-parse --show-toplevel)
scratch=$(mktemp -d)
cleanup() {
  git -C "$root" worktree remove --force "$scratch/old" >/dev/null 2>&1 || true
  git -C "$root" worktree remove --force "$scratch/new" >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# record NAME SOURCE: builds the two benchmarks of SOURCE and writes their frames.
record() {
  local name=$1 source=$2
  if ! cmake -S "$source" -B "$scratch/$name-build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DREATTANZE_BENCH=ON \
      -DBUILD_TESTING=OFF >/dev/null ||
    ! cmake --build "$scratch/$name-build" --target frame_bytes_bench title_picture_bench >/dev/null; then
    echo "compare-frames: $name could not be built" >&2
    exit 2
  fi
  "$scratch/$name-build/bench/frame_bytes_bench" --frames "$scratch/$name.run" >/dev/null || true
  "$scratch/$name-build/bench/title_picture_bench" --frames "$scratch/$name.title"
  if [ ! -s "$scratch/$name.run" ] || [ ! -s "$scratch/$name.title" ]; then
    echo "compare-frames: $name wrote no frames" >&2
    exit 2
  fi
}

git -C "$root" worktree add --detach "$scratch/old" "$1" >/dev/null 2>&1
record old "$scratch/old"
if [ $# -eq 2 ]; then
  git -C "$root" worktree add --detach "$scratch/new" "$2" >/dev/null 2>&1
  record new "$scratch/new"
else
  record new "$root"
fi

status=0
for kind in run title; do
  frames=$(grep -a -c ' cells$' "$scratch/new.$kind")
  if cmp -s "$scratch/old.$kind" "$scratch/new.$kind"; then
    echo "$kind: all $frames frames the same, cells and bytes"
  else
    first=$({ cmp "$scratch/old.$kind" "$scratch/new.$kind" || true; } | awk '{print $NF}')
    frame=$(head -n "$first" "$scratch/new.$kind" | grep -a ' cells$' | tail -1)
    echo "$kind: frames differ, first at line $first (${frame% cells})"
    status=1
  fi
done
exit $status
