#!/usr/bin/env bash
# Cross-builds the libraries that zelkamisdll and welkrin link (jsoncpp, cJSON,
# nettle) for Windows, from the Debian source packages of this system's release.
#
#   scripts/windows-deps.sh ARCH...     ARCH: x86_64 or i686
#   scripts/windows-deps.sh --fetch     only fetch the sources into the cache
#
# Each ARCH gets a static-library prefix at $CACHE/ARCH (printed, one line per
# ARCH). Sources are fetched once with `apt-get source` through a private source
# list that is used for nothing else; the system's own apt set-up stays as it
# is. Everything lives in the cache, outside the work tree, and later runs reuse
# it: a prefix is rebuilt only when its package versions or this script change.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CACHE="${TILLVANE_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tillvane/windows}"
PACKAGES=(jsoncpp cjson nettle)
JOBS="${JOBS:-2}"

log() { echo "windows-deps: $*" >&2; }

APT_DIR="$CACHE/apt"
APT_OPTIONS=(
  -o "Dir::Etc::SourceList=$APT_DIR/sources.list"
  -o "Dir::Etc::SourceParts=$APT_DIR/sources.list.d"
  -o "Dir::State::Lists=$APT_DIR/lists"
  -o "Dir::Cache=$APT_DIR/cache"
  -o "APT::Sandbox::User=root"
)

# The source counterpart of every binary source this system uses.
write_source_list() {
  mkdir -p "$APT_DIR/sources.list.d" "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial"
  : >"$APT_DIR/sources.list"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >>"$APT_DIR/sources.list"
  fi
  rm -f "$APT_DIR"/sources.list.d/*.sources
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    sed 's/^Types:.*$/Types: deb-src/' "$file" >"$APT_DIR/sources.list.d/$(basename "$file")"
  done
  for file in /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n 's/^deb \(.*\)$/deb-src \1/p' "$file" >>"$APT_DIR/sources.list"
  done
}

# "SOURCE-PACKAGE VERSION" of the source that this system's binary package came from.
installed_source() {
  local binary
  case "$1" in
    jsoncpp) binary=libjsoncpp-dev ;;
    cjson) binary=libcjson-dev ;;
    nettle) binary=nettle-dev ;;
  esac
  dpkg-query -W -f='${source:Package} ${source:Version}' "$binary"
}

# Reads the source package lists, at most once a run: only a run that has
# something to fetch needs them, and then as the archive has them now.
LISTS_READ=""
read_source_lists() {
  [ -z "$LISTS_READ" ] || return 0
  write_source_list
  log "reading the source package lists"
  apt-get "${APT_OPTIONS[@]}" -q update >&2
  LISTS_READ=1
}

# Unpacks the source of NAME into SOURCE_DIR, $CACHE/sources/NAME-VERSION for the
# VERSION this system has installed (once; later runs reuse it). That version's
# source is fetched; when the archive has stopped offering it, the one it offers
# now stands in for it (its debian/changelog tells which).
fetch_source() {
  local name version
  read -r name version <<<"$(installed_source "$1")"
  SOURCE_DIR="$CACHE/sources/$name-$version"
  [ -f "$SOURCE_DIR/.unpacked" ] && return 0
  read_source_lists
  local work="$CACHE/sources/.fetch-$name"
  rm -rf "$work" "$SOURCE_DIR"
  mkdir -p "$work"
  log "fetching the source of $name $version"
  if ! (cd "$work" && apt-get "${APT_OPTIONS[@]}" -q source "$name=$version" >&2); then
    log "the archive no longer offers $name $version; fetching the version it offers"
    rm -rf "$work"
    mkdir -p "$work"
    (cd "$work" && apt-get "${APT_OPTIONS[@]}" -q source "$name" >&2) || {
      log "no source of $name could be fetched"
      exit 1
    }
  fi
  local unpacked
  unpacked="$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
  [ -n "$unpacked" ] || {
    log "no source of $name unpacked"
    exit 1
  }
  mv "$unpacked" "$SOURCE_DIR"
  rm -rf "$work"
  touch "$SOURCE_DIR/.unpacked"
}

cmake_build() {
  local arch="$1" source="$2" prefix="$3"
  shift 3
  local build="$CACHE/build/$arch/$(basename "$source")"
  rm -rf "$build"
  cmake -S "$source" -B "$build" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchains/mingw-w64-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POLICY_DEFAULT_CMP0077=NEW "$@" >&2
  cmake --build "$build" -j "$JOBS" >&2
  cmake --install "$build" >&2
  rm -rf "$build"
}

build_jsoncpp() {
  cmake_build "$1" "$2" "$3" -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF \
    -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF
}

build_cjson() {
  # Linked into our DLLs, whose exports are ours alone: no symbol of cJSON is exported.
  cmake_build "$1" "$2" "$3" -DENABLE_CJSON_TEST=OFF -DENABLE_CJSON_UTILS=OFF -DENABLE_CUSTOM_COMPILER_FLAGS=OFF \
    -DENABLE_PUBLIC_SYMBOLS=OFF -DENABLE_HIDDEN_SYMBOLS=ON \
    -DBUILD_SHARED_AND_STATIC_LIBS=OFF -DCJSON_BUILD_SHARED_LIBS=OFF
}

# Only libnettle (ciphers and digests); the public-key half needs GMP and is not used.
build_nettle() {
  local arch="$1" source="$2" prefix="$3"
  local build="$CACHE/build/$arch/$(basename "$source")"
  rm -rf "$build"
  mkdir -p "$build"
  # Unpacking gives the generated autotools files no later time than their
  # inputs; one common time stops make from running autoheader again.
  touch "$source/configure.ac" "$source/aclocal.m4" "$source/configure" "$source/config.h.in" \
    "$source/stamp-h.in"
  (
    cd "$build"
    "$source/configure" --host="$arch-w64-mingw32" --prefix="$prefix" --disable-shared --enable-static \
      --disable-public-key --disable-assembler --disable-documentation --disable-openssl \
      CC="$arch-w64-mingw32-gcc-posix" >&2
    make -j "$JOBS" libnettle.a >&2
    make install-headers install-static >&2
  )
  rm -rf "$build"
}

build_prefix() {
  local arch="$1"
  local prefix="$CACHE/$arch"
  local want="script $(cat "${BASH_SOURCE[0]}" "$ROOT"/cmake/toolchains/mingw-w64-*.cmake | sha256sum | cut -c1-16)"
  local name
  for name in "${PACKAGES[@]}"; do
    want+=" $(installed_source "$name" | tr ' ' =)"
  done
  if [ -f "$prefix/.built" ] && [ "$(cat "$prefix/.built")" = "$want" ]; then
    echo "$prefix"
    return
  fi
  rm -rf "$prefix"
  mkdir -p "$prefix"
  for name in "${PACKAGES[@]}"; do
    fetch_source "$name"
    log "building $name $(dpkg-parsechangelog -l "$SOURCE_DIR/debian/changelog" -S Version) for $arch"
    "build_$name" "$arch" "$SOURCE_DIR" "$prefix"
  done
  echo "$want" >"$prefix/.built"
  echo "$prefix"
}

if [ "$#" -eq 0 ]; then
  echo "usage: $0 --fetch | x86_64|i686..." >&2
  exit 2
fi
for arch in "$@"; do
  case "$arch" in
    --fetch)
      for name in "${PACKAGES[@]}"; do
        fetch_source "$name"
      done
      ;;
    x86_64 | i686) build_prefix "$arch" ;;
    *)
      echo "unknown architecture: $arch" >&2
      exit 2
      ;;
  esac
done
