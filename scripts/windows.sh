#!/usr/bin/env bash
# Cross-builds zelkamisdll and welkrin for Windows (x86_64 and i686) and packs them.
#
#   scripts/windows.sh WINDOWS_DIR NATIVE_BUILD_DIR JOBS
#
# WINDOWS_DIR/ARCH is each architecture's build folder; WINDOWS_DIR/bin/ARCH
# receives the DLLs and import libraries, and WINDOWS_DIR holds the zip
# tillvane-libraries-VERSION-windows.zip, whose content is checked. The x86_64
# build's tests run under Wine against the native build's terminal-sim; its Wine
# prefix is set up here.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
WINDOWS_DIR="$(realpath -m "$1")"
NATIVE_BIN="$(realpath -m "$2")/bin"
JOBS="$3"
ARCHES=(x86_64 i686)
LIBRARIES=(zelkamisdll welkrin)

version="$(sed -n 's/^project(Tillvane VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")"
launchers=()
if command -v ccache >/dev/null; then
  launchers=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

for arch in "${ARCHES[@]}"; do
  prefix="$(JOBS="$JOBS" bash "$ROOT/scripts/windows-deps.sh" "$arch")"
  build="$WINDOWS_DIR/$arch"
  runner=()
  if [ "$arch" = x86_64 ]; then
    runner=(-DTILLVANE_WINE_RUNNER="$ROOT/scripts/wine-test.sh" -DTILLVANE_NATIVE_BIN="$NATIVE_BIN")
  fi
  cmake -S "$ROOT" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchains/mingw-w64-$arch.cmake" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launchers[@]}" "${runner[@]}" >/dev/null
  cmake --build "$build" -j "$JOBS"

  out="$WINDOWS_DIR/bin/$arch"
  mkdir -p "$out"
  for library in "${LIBRARIES[@]}"; do
    cp "$build/bin/$library.dll" "$build/lib/$library.lib" "$out/"
    # The package holds the DLLs without their debugging information.
    "$arch-w64-mingw32-strip" --strip-debug "$out/$library.dll"
  done
done

bash "$ROOT/scripts/wine-test.sh" --prepare "$WINDOWS_DIR/x86_64/wine"

# The package: both architectures, the headers and the callers' notes.
stage="$WINDOWS_DIR/package/tillvane-libraries-$version-windows"
rm -rf "$WINDOWS_DIR/package"
mkdir -p "$stage/include/welkrin"
cp -r "$WINDOWS_DIR/bin/x86_64" "$stage/x64"
cp -r "$WINDOWS_DIR/bin/i686" "$stage/x86"
cp "$ROOT/zelkamisdll/include/zelkamisdll.h" "$stage/include/"
cp "$ROOT/welkrin/include/welkrin/welkrin.h" "$stage/include/welkrin/"
cp "$ROOT/docs/windows-libraries.txt" "$stage/README.txt"
zip="$WINDOWS_DIR/tillvane-libraries-$version-windows.zip"
rm -f "$zip"
(cd "$WINDOWS_DIR/package" && zip -q -r -X "$zip" "$(basename "$stage")")
bash "$ROOT/scripts/check-windows-package.sh" "$zip"
echo "windows: $zip"
