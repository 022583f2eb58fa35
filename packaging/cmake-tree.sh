# shellcheck shell=bash
# A preset's tree, build/PRESET, and its CMake cache, for the release and CI
# scripts: source this file. Every tree is configured, built and tested by
# its presets in CMakePresets.json.

pelmar_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# target_tree PRESET: the preset's tree, build/PRESET in the source folder.
target_tree() {
  echo "$pelmar_root/build/$1"
}

# banner_time: the build banner's date and time for SOURCE_DATE_EPOCH, as
# the compiler spells __DATE__ " " __TIME__ ("Dec  9 2026 00:20:28"), for
# the cache variable PELMAR_BUILD_TIME.
banner_time() {
  LC_ALL=C date -u -d "@${SOURCE_DATE_EPOCH:?SOURCE_DATE_EPOCH is not set}" '+%b %e %Y %H:%M:%S'
}

# ensure_tree PRESET [-DNAME=VALUE | -DNAME:TYPE=VALUE ...]: configures the
# preset's tree afresh (cmake --preset PRESET --fresh), so that its cache
# holds the preset's settings, the -D arguments and the banner time of
# SOURCE_DATE_EPOCH, and nothing that an earlier configure left there. A
# tree already built keeps its objects: only what a changed setting reaches
# is built again (a new banner time, the banner's source file alone). Says
# so in a line; a failed configure shows its log. Builds nothing.
ensure_tree() {
  local preset=$1 build_time log
  shift
  build_time=$(banner_time) || return
  log=$(mktemp)
  if ! (cd "$pelmar_root" && cmake --preset "$preset" --fresh -DPELMAR_BUILD_TIME="$build_time" "$@") \
    >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
  echo "== build/$preset: configured from its preset${*:+ and $*}"
}

# target_build PRESET [ARG...]: builds the tree as its build preset does,
# with cmake --build's further arguments.
target_build() {
  local preset=$1
  shift
  (cd "$pelmar_root" && cmake --build --preset "$preset" "$@")
}

# target_test PRESET [ARG...]: runs the tree's suite as its test preset
# does, with ctest's further arguments.
target_test() {
  local preset=$1
  shift
  (cd "$pelmar_root" && ctest --preset "$preset" "$@")
}

# target_cache_value PRESET VARIABLE: a cache variable of the preset's tree
# as the cache holds it, a list's items separated by ";"; nothing when it is
# not set.
target_cache_value() {
  sed -n "s/^$2:[A-Z]*=//p" "$(target_tree "$1")/CMakeCache.txt" 2>/dev/null | head -n 1
}

# shipped_static PRESET OUT: the tree's pelmar_static as the static tarball
# ships it, stripped by the tree's own strip, into OUT.
shipped_static() {
  local strip
  strip=$(target_cache_value "$1" CMAKE_STRIP)
  [ -n "$strip" ] || { echo "build/$1 names no strip" >&2; return 1; }
  "$strip" -o "$2" "$(target_tree "$1")/src/static/pelmar"
}

# target_emulator_words PRESET: the command line that runs the tree's
# programs, as its toolchain file set it (CMAKE_CROSSCOMPILING_EMULATOR),
# one word a line (a word may hold blanks), for mapfile; nothing for a
# native tree.
target_emulator_words() {
  local words
  words=$(target_cache_value "$1" CMAKE_CROSSCOMPILING_EMULATOR)
  [ -z "$words" ] || tr ';' '\n' <<<"$words"
}
