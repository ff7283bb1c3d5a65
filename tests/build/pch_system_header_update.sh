#!/usr/bin/env bash
# A system update gives the headers it installs the package's time, older than
# the precompiled header. The build after it must still succeed and use the new
# headers; an unchanged system must rebuild nothing.
#   pch_system_header_update.sh <source root> <C compiler> <C++ compiler>
set -euo pipefail
root="$1"; cc="$2"; cxx="$3"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
step() { echo "== $1"; }
expect() {
  local got
  got=$(grep -ao 'scratch-value=[0-9]*;' "$build/libchecked.a" | head -1)
  if [ "$got" != "scratch-value=$1;" ]; then echo "FAIL: the library holds '$got', expected $1"; exit 1; fi
}
# Run once without a compiler cache and once through ccache as the program's
# build uses it: a cached precompiled header comes back with the old times.
run() {
  local work="$scratch/$1" launcher="$2"
  mkdir "$work"
  cp -r "$root/tests/build/pch-project" "$work/src"
  mkdir "$work/inc"
  # A copy of a real system header stands in for the updated one.
  cp /usr/include/assert.h "$work/inc/scratch_system.h"
  header="$work/inc/scratch_system.h"
  build="$work/build"
  cmake -S "$work/src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" -DMORVANTA_SOURCE_DIR="$root" \
    -DSCRATCH_INCLUDE="$work/inc" -DMORVANTA_PCH_EXTRA_HEADERS="$header" \
    -DMORVANTA_PCH_WATCHED_DIRS="$work/inc" >/dev/null

  step "first build"
  cmake --build "$build"
  expect 1
  pch=$(find "$build" -name 'cmake_pch.hxx.pch' | head -1)
  [ -n "$pch" ] || { echo "FAIL: no precompiled header was built"; exit 1; }

  step "nothing changed: nothing rebuilt"
  before=$(stat -c %Y.%N "$pch")
  sleep 1
  cmake --build "$build"
  [ "$(stat -c %Y.%N "$pch")" = "$before" ] || { echo "FAIL: an unchanged system rebuilt the precompiled header"; exit 1; }

  step "the header gets an older time, one source is touched"
  touch -d '2001-02-03 04:05:06' "$header"
  touch "$work/src/checked.cpp"
  cmake --build "$build"
  expect 1

  step "the header's content changes under an older time"
  printf '#define SCRATCH_VALUE 2\n' >> "$header"
  touch -d '2001-02-03 04:05:06' "$header"
  touch "$work/src/checked.cpp"
  cmake --build "$build"
  expect 2

  step "the header changes and nothing of ours is touched"
  printf '#undef SCRATCH_VALUE\n#define SCRATCH_VALUE 3\n' >> "$header"
  touch -d '2001-02-03 04:05:06' "$header"
  cmake --build "$build"
  expect 3
}
run plain ""
if command -v ccache >/dev/null; then
  export CCACHE_DIR="$scratch/ccache"
  run ccache "env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache"
fi
