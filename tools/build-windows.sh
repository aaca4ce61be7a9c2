#!/usr/bin/env bash
# build-windows.sh - cross-builds the window program for 64-bit Windows into build-windows/:
# valdorin-win.exe, and valdorin-windows.zip with it, VALDORIN.EXE and a read-me.
#
# Debian has no SDL2 for MinGW, so SDL2 is built from Debian's own source package, as a static
# library, once per version, into a cache folder of its own (VALDORIN_CACHE, by default
# ~/.cache/valdorin). VALDORIN.EXE comes from the Linux build in build/.
#
# Runs at the same time wait for each other where they would share a folder: one build of the
# checkout at a time, and one SDL2 build per cache folder, each in a work folder of its own.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sdl_version=2.26.5
target=x86_64-w64-mingw32
cache=${VALDORIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/valdorin}
sdl=$cache/sdl2-mingw-$sdl_version
jobs=$(nproc)

# Holds the lock `file` (made if missing) until the script ends, waiting for whoever holds it.
hold_lock() {
  local file=$1 fd
  exec {fd}>>"$file"
  flock -n "$fd" && return 0
  echo "build-windows: waiting for another build to finish (it holds $file)"
  flock "$fd"
}

# The archive and suite this machine already installs from: the first suite without a dash in
# its name (bookworm, not bookworm-updates or bookworm-security).
main_archive() {
  apt-get indextargets --format '$(SITE) $(RELEASE)' 'Identifier: Packages' |
    awk '$2 !~ /[-\/]/ { print; exit }'
}

# apt-get source through a private apt state in `work`: a deb-src entry of its own and its own
# index lists and caches, so the machine's apt configuration and state stay as they are.
fetch_sdl_source() {
  local work=$1 site suite
  read -r site suite < <(main_archive) || true
  if [ -z "${suite:-}" ]; then
    echo "build-windows: no Debian archive found in the apt sources" >&2
    exit 1
  fi
  mkdir -p "$work/apt/sources" "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\n' "$site" "$suite" \
    >"$work/apt/sources/src.sources"
  local apt=(apt-get -q -o "Dir::Etc::SourceList=/dev/null"
    -o "Dir::Etc::SourceParts=$work/apt/sources" -o "Dir::State::Lists=$work/apt/lists"
    -o "Dir::Cache=$work/apt/cache" -o "APT::Sandbox::User=root")
  "${apt[@]}" update >/dev/null
  (cd "$work" && "${apt[@]}" source --only-source libsdl2 >/dev/null)
}

# SDL2 as a static library for $target, with only what a window needs: no audio, joysticks,
# haptics or sensors, which the intro never uses and which would double the build.
build_sdl() {
  local work
  work=$(mktemp -d "$cache/work-sdl2-$sdl_version.XXXXXX")
  echo "build-windows: building SDL2 $sdl_version for $target (once) in $work"
  fetch_sdl_source "$work"
  local src
  src=$(find "$work" -maxdepth 1 -type d -name "libsdl2-$sdl_version*" | head -n 1)
  if [ -z "$src" ]; then
    echo "build-windows: the archive's libsdl2 is not $sdl_version:" "$work"/libsdl2-* >&2
    exit 1
  fi
  mkdir -p "$work/build"
  (cd "$work/build" &&
    "$src/configure" --host=$target --prefix="$sdl" --disable-shared --enable-static \
      CC=$target-gcc-posix CXX=$target-g++-posix \
      --disable-audio --disable-joystick --disable-haptic --disable-hidapi --disable-sensor \
      >configure.log 2>&1 &&
    make -j "$jobs" >make.log 2>&1 &&
    make install DESTDIR="$work/staging" >install.log 2>&1) || {
    echo "build-windows: the SDL2 build failed; its logs are in $work/build" >&2
    exit 1
  }
  # Moved into place only when complete, so an interrupted build is never taken for a cached one.
  mkdir -p "$(dirname "$sdl")"
  mv "$work/staging$sdl" "$sdl"
  rm -rf "$work"
}

"$top/tools/setup.sh" intro windows
out=$top/build-windows
mkdir -p "$out" "$cache"
hold_lock "$out/.lock"
# Looked at again once the lock is held: the build that held it may have just made it.
if [ ! -f "$sdl/lib/libSDL2.a" ]; then
  hold_lock "$sdl.lock"
  [ -f "$sdl/lib/libSDL2.a" ] || build_sdl
fi

# VALDORIN.EXE from the Linux build: the Windows program reads the very same file. A build tree
# that exists keeps its own settings.
[ -f "$top/build/CMakeCache.txt" ] ||
  cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j "$jobs" --target valdorin_exe

cmake -S "$top" -B "$out" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/tools/windows-toolchain.cmake" \
  -DSDL2_DIR="$sdl/lib/cmake/SDL2" >/dev/null
cmake --build "$out" -j "$jobs" --target valdorin
"$target-strip" "$out/valdorin-win.exe"

# The zip for a Windows user: one folder with the program, its resource file and a read-me with
# Windows line ends. Written beside its final name, renamed when complete.
stage=$(mktemp -d "$out/zip.XXXXXX")
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/valdorin"
cp "$out/valdorin-win.exe" "$top/build/VALDORIN.EXE" "$stage/valdorin/"
sed 's/$/\r/' "$top/tools/windows-readme.txt" >"$stage/valdorin/README.txt"
(cd "$stage" && zip -q -9 -X -r valdorin-windows.zip valdorin)
mv "$stage/valdorin-windows.zip" "$out/valdorin-windows.zip"
echo "build-windows: $out/valdorin-win.exe ($(stat -c %s "$out/valdorin-win.exe") bytes)," \
  "$out/valdorin-windows.zip"
