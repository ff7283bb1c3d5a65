#!/bin/sh
# pch-fingerprint.sh <header> <folder>...
# Writes a header holding a checksum of every file below the folders (path,
# modification time, size), and leaves the header untouched when the checksum
# is the one it holds already.
set -eu
out="$1"; shift
dirs=""
for d in "$@"; do
  if [ -d "$d" ]; then dirs="$dirs $d"; fi
done
sum=$( { [ -z "$dirs" ] || find $dirs -type f -printf '%p %T@ %s\n'; } | LC_ALL=C sort | cksum)
line="// System headers: $sum"
if [ -f "$out" ] && [ "$(cat "$out")" = "$line" ]; then
  exit 0
fi
mkdir -p "$(dirname "$out")"
printf '%s\n' "$line" > "$out.tmp"
mv "$out.tmp" "$out"
