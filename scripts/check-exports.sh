#!/usr/bin/env bash
# Checks a DLL's export table against its .def list, and that it needs no DLL
# beyond those of Windows itself (no compiler runtime beside it).
#
#   scripts/check-exports.sh OBJDUMP DLL DEF
#
# The DLL must export exactly the names of the list, without any decoration.
set -euo pipefail

objdump="$1" dll="$2" def="$3"
headers="$("$objdump" -p "$dll")"

# The names of the list: the words under EXPORTS, without @bytes and without
# the "=internal" part of an alias.
expected="$(sed -n '/^EXPORTS/,$p' "$def" | sed -e 's/;.*//' -e '/^EXPORTS/d' -e 's/^[[:space:]]*//' \
  -e 's/[=[:space:]].*//' -e 's/@[0-9]*$//' -e '/^$/d' | sort)"
# The name pointer table: lines "[ n] name" after its heading.
exported="$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" | sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\] //p' | sort)"

status=0
if [ "$expected" != "$exported" ]; then
  echo "$(basename "$dll"): the export table differs from $(basename "$def") (< expected, > exported):"
  diff <(echo "$expected") <(echo "$exported") || true
  status=1
fi

imports="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")"
if grep -qi '^lib' <<<"$imports"; then
  echo "$(basename "$dll") needs DLLs that Windows does not have:"
  grep -i '^lib' <<<"$imports"
  status=1
fi

if [ "$status" -eq 0 ]; then
  echo "$(basename "$dll"): $(wc -l <<<"$exported") exports as listed; imports $(echo $imports)"
fi
exit "$status"
