# shellcheck shell=bash
# The list of targets, packaging/targets, for the release and CI scripts:
# source this file. Every function reads the list afresh, through its one
# reader, packaging/targets.awk (which cmake/Changelog.cmake runs too).

pelmar_targets_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# targets COLUMN...: the named columns (preset, toolchain, deb, static,
# rpm...) of each target whose first named column is not "-", one target a
# line, the columns separated by tabs, in the list's order. "targets deb
# preset" gives each Debian package's architecture and the preset whose tree
# builds it; "targets toolchain preset" the cross targets; "targets preset"
# every target. The list's last column (file) holds blanks: read it last.
targets() {
  awk -v columns="$*" -f "$pelmar_targets_dir/targets.awk" "$pelmar_targets_dir/targets"
}

# target_column PRESET COLUMN: one column of one target; false for a preset
# that is not a target.
target_column() {
  targets preset "$2" | awk -F '\t' -v preset="$1" '$1 == preset { print $2; found = 1 } END { exit !found }'
}

# for_each_target COLUMN... -- COMMAND...: runs COMMAND with the named
# columns as its last arguments, for each target whose first named column
# is not "-" (as targets gives them). COMMAND runs in the caller's shell,
# not in a tested context, so under set -e its first failing command ends
# the script.
for_each_target() {
  local columns=() lines line fields
  while (($#)) && [ "$1" != -- ]; do columns+=("$1"); shift; done
  shift
  mapfile -t lines < <(targets "${columns[@]}")
  for line in "${lines[@]}"; do
    IFS=$'\t' read -r -a fields <<<"$line"
    "$@" "${fields[@]}"
  done
}

# target_is_windows PRESET: true for a target whose programs are Windows ones.
target_is_windows() {
  [[ $(target_column "$1" toolchain) == windows-* ]]
}

# artifacts_per_target COLUMN NAME MAKE ARG...: the whole of a script that
# makes one release file for each target with a COLUMN (packaging/rpms,
# packaging/static-tarballs). NAME ARCH prints the file's name for the
# column's value ARCH. With the one ARG --list, prints each name. Otherwise
# the ARGs are OUT WORK [-DVARIABLE=VALUE ...], and for each target MAKE
# ARCH PRESET OUT WORK [-DVARIABLE=VALUE ...] writes OUT/NAME, WORK made
# absolute, the -D arguments for packaging/target-tree. SOURCE_DATE_EPOCH
# must be set.
artifacts_per_target() {
  local column=$1 name=$2 make=$3 out work arch preset
  shift 3
  if [ "${1:-}" = --list ]; then
    for_each_target "$column" -- "$name"
    return
  fi
  out=$1
  work=$(realpath "$2")
  shift 2
  : "${SOURCE_DATE_EPOCH:?SOURCE_DATE_EPOCH is not set}"
  while IFS=$'\t' read -r arch preset; do
    "$make" "$arch" "$preset" "$out" "$work" "$@" </dev/null
  done < <(targets "$column" preset)
}
