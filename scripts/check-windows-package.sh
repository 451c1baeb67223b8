#!/usr/bin/env bash
# Checks the zip of the Windows libraries: exactly the files callers are promised,
# headers as in the source tree, each DLL built for its folder's architecture and its
# export table as its .def list.
#
#   scripts/check-windows-package.sh ZIP
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
zip="$1"
top="$(basename "$zip" .zip)"

expected="$(
  for entry in "" README.txt include/ include/zelkamisdll.h include/welkrin/ include/welkrin/welkrin.h; do
    echo "$top/$entry"
  done
  for arch in x64 x86; do
    echo "$top/$arch/"
    for library in zelkamisdll welkrin; do
      echo "$top/$arch/$library.dll"
      echo "$top/$arch/$library.lib"
    done
  done
)"
listed="$(unzip -Z1 "$zip")"
if [ "$(sort <<<"$expected")" != "$(sort <<<"$listed")" ]; then
  echo "$(basename "$zip") does not hold what it should (< expected, > held):"
  diff <(sort <<<"$expected") <(sort <<<"$listed") || true
  exit 1
fi

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
unzip -q "$zip" -d "$unpacked"
package="$unpacked/$top"

status=0
for header in zelkamisdll/include/zelkamisdll.h welkrin/include/welkrin/welkrin.h; do
  packed="$package/include/${header#*/include/}"
  if ! cmp -s "$ROOT/$header" "$packed"; then
    echo "$(basename "$zip"): include/${header#*/include/} is not $header"
    status=1
  fi
done
# folder:toolchain:object format
for arch in x64:x86_64:pei-x86-64 x86:i686:pei-i386; do
  IFS=: read -r folder triple format <<<"$arch"
  objdump="$triple-w64-mingw32-objdump"
  for library in zelkamisdll welkrin; do
    dll="$package/$folder/$library.dll"
    if ! "$objdump" -f "$dll" 2>/dev/null | grep -q "file format $format\$"; then
      echo "$folder/$library.dll is not a $format DLL"
      status=1
      continue
    fi
    "$ROOT/scripts/check-exports.sh" "$objdump" "$dll" "$ROOT/$library/$library.def" | sed "s|^|$folder/|" || status=1
  done
done
exit "$status"
