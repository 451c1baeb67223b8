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

# A second name ("name=internal" in the list) is the same entry point as the first.
rva_of() {
  local index
  index="$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" \
    | sed -n "s/^[[:space:]]*\[[[:space:]]*\([0-9]*\)\] $1\$/\1/p")"
  sed -n "s/^[[:space:]]*\[[[:space:]]*$index\] +base\[[[:space:]]*[0-9]*\] \([0-9a-f]*\) Export RVA/\1/p" <<<"$headers"
}
while read -r alias target; do
  if [ -z "$(rva_of "$alias")" ] || [ "$(rva_of "$alias")" != "$(rva_of "$target")" ]; then
    echo "$(basename "$dll"): $alias is not the entry point of $target"
    status=1
  fi
done < <(sed -n '/^EXPORTS/,$p' "$def" | sed -n 's/^[[:space:]]*\([A-Za-z_0-9]*\)\(@[0-9]*\)\{0,1\}=\([A-Za-z_0-9]*\).*/\1 \3/p')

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
