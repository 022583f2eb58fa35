# The list of targets (packaging/targets) for bash scripts: source this file.
# Every function reads the list afresh and prints to standard output.

pelmar_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
pelmar_targets_list=$pelmar_root/packaging/targets

# targets COLUMN...: the named columns (preset, toolchain, deb, static, rpm...) of
# each target whose first named column is not "-", one target a line, in the
# list's order. "targets deb preset" gives each Debian package's architecture
# and the preset whose tree builds it; "targets toolchain preset" the cross
# targets; "targets preset" every target.
targets() {
  awk -v columns="$*" '
    BEGIN { wanted = split(columns, name, " ") }
    # The column names: the comment line that starts with "# preset".
    /^# preset / {
      for (i = 2; i <= NF; i++) column[$i] = i - 1
      for (w = 1; w <= wanted; w++)
        if (!(name[w] in column)) { print "targets: no column " name[w] > "/dev/stderr"; exit 2 }
      next
    }
    /^#/ || NF == 0 { next }
    $column[name[1]] != "-" {
      line = $column[name[1]]
      for (w = 2; w <= wanted; w++) line = line " " $column[name[w]]
      print line
    }' "$pelmar_targets_list"
}

# target_column PRESET COLUMN: one column of one target.
target_column() {
  targets preset "$2" | awk -v preset="$1" '$1 == preset { print $2; found = 1 } END { exit !found }'
}

# target_is_windows PRESET: true for a target whose programs are Windows ones.
target_is_windows() {
  [[ $(target_column "$1" toolchain) == windows-* ]]
}

# target_tree PRESET: the preset's tree, build/PRESET in the source folder.
target_tree() {
  echo "$pelmar_root/build/$1"
}

# target_has_preset PRESET: true when this checkout's CMakePresets.json has
# the configure preset; the scripts skip a target whose preset it lacks, and
# say so.
target_has_preset() {
  [ -n "${pelmar_presets:-}" ] || pelmar_presets=$(cmake --list-presets=configure)
  grep -q "^ *\"$1\"" <<<"$pelmar_presets"
}

# target_cache_value PRESET VARIABLE: a cache variable of the preset's tree
# as the cache holds it, a list's items separated by ";"; nothing when it is
# not set.
target_cache_value() {
  sed -n "s/^$2:[A-Z]*=//p" "$(target_tree "$1")/CMakeCache.txt" 2>/dev/null | head -n 1
}

# target_cache PRESET VARIABLE: a cache variable of the preset's tree, a
# list's items separated by spaces; nothing when it is not set.
target_cache() {
  target_cache_value "$1" "$2" | tr ';' ' '
}

# target_emulator PRESET: the command line that runs the tree's programs, as
# its toolchain file set it; nothing for a native tree.
target_emulator() {
  target_cache "$1" CMAKE_CROSSCOMPILING_EMULATOR
}

# elf_needs BINARY: what an ELF binary asks of its libraries, one a line:
# LIBRARY() for each library it needs (DT_NEEDED), and LIBRARY(VERSION) for
# each symbol version it asks of one (.gnu.version_r), as rpm spells them
# without the 64-bit mark.
elf_needs() {
  readelf -dW "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1()/p'
  readelf -VW "$1" | awk '
    / File: / { for (i = 1; i <= NF; i++) if ($i == "File:") file = $(i + 1) }
    / Name: / && file != "" { for (i = 1; i <= NF; i++) if ($i == "Name:") print file "(" $(i + 1) ")" }
    /^Version definition|^$/ { file = "" }'
}

# banner_time: the build banner's date and time for SOURCE_DATE_EPOCH, as
# the compiler spells __DATE__ " " __TIME__ ("Dec  9 2026 00:20:28"), for
# the cache variable PELMAR_BUILD_TIME.
banner_time() {
  LC_ALL=C date -u -d "@$SOURCE_DATE_EPOCH" '+%b %e %Y %H:%M:%S'
}

# in_parallel SLOTS DIR FUNCTION ITEM...: calls FUNCTION ITEM for each item,
# at most SLOTS at once, each in a subshell with its output in DIR/ITEM.log
# and its status in DIR/ITEM.status. True when every call succeeded. Bash
# ignores set -e inside a function whose caller tests its status, so
# FUNCTION returns each failure itself.
in_parallel() {
  local slots=$1 dir=$2 function=$3 item status=0
  shift 3
  for item in "$@"; do
    while (($(jobs -pr | wc -l) >= slots)); do wait -n || true; done
    rm -f "$dir/$item.status"
    (
      status=0
      "$function" "$item" || status=$?
      echo "$status" >"$dir/$item.status"
    ) >"$dir/$item.log" 2>&1 &
  done
  wait
  for item in "$@"; do
    [ "$(cat "$dir/$item.status" 2>/dev/null)" = 0 ] || status=1
  done
  return "$status"
}
