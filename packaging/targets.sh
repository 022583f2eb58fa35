# The list of targets (packaging/targets) and what the release and CI
# scripts share: source this file. Every function reads the list afresh.

pelmar_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
pelmar_targets_list=$pelmar_root/packaging/targets

# targets COLUMN...: the named columns (preset, toolchain, deb, static, rpm...) of
# each target whose first named column is not "-", one target a line, in the
# list's order. "targets deb preset" gives each Debian package's architecture
# and the preset whose tree builds it; "targets toolchain preset" the cross
# targets; "targets preset" every target. The list's last column (file) is
# the rest of its line, words and all, so name it last.
targets() {
  awk -v columns="$*" '
    BEGIN { wanted = split(columns, name, " ") }
    # The column names: the comment line that starts with "# preset".
    /^# preset / {
      for (i = 2; i <= NF; i++) column[$i] = i - 1
      last = NF - 1
      for (w = 1; w <= wanted; w++)
        if (!(name[w] in column)) { print "targets: no column " name[w] > "/dev/stderr"; exit 2 }
      next
    }
    /^#/ || NF == 0 { next }
    $column[name[1]] != "-" {
      for (w = 1; w <= wanted; w++) {
        c = column[name[w]]
        value = $c
        if (c == last) for (i = c + 1; i <= NF; i++) value = value " " $i
        line = w == 1 ? value : line " " value
      }
      print line
    }' "$pelmar_targets_list"
}

# target_column PRESET COLUMN: one column of one target.
target_column() {
  targets preset "$2" | awk -v preset="$1" '$1 == preset { sub(/^[^ ]+ /, ""); print; found = 1 } END { exit !found }'
}

# for_each_target COLUMN... -- COMMAND...: runs COMMAND with the named
# columns as its last arguments, for each target whose first named column
# is not "-" (as targets gives them; "preset" must be among the columns). A
# target whose preset this checkout lacks is skipped, with a line on
# standard error that says so. COMMAND runs in the caller's shell, not in a
# tested context, so under set -e its first failing command ends the script.
for_each_target() {
  local columns=() line fields preset_at=-1 i
  while (($#)) && [ "$1" != -- ]; do columns+=("$1"); shift; done
  shift
  for i in "${!columns[@]}"; do [ "${columns[i]}" != preset ] || preset_at=$i; done
  ((preset_at >= 0)) || { echo "for_each_target: name the preset column" >&2; return 2; }
  local -a lines
  mapfile -t lines < <(targets "${columns[@]}")
  for line in "${lines[@]}"; do
    read -r -a fields <<<"$line"
    if ((${#fields[@]} > ${#columns[@]})); then
      # The last column (file) holds words of its own.
      fields=("${fields[@]:0:${#columns[@]}-1}" "$(cut -d ' ' -f "${#columns[@]}-" <<<"$line")")
    fi
    if ! target_has_preset "${fields[preset_at]}"; then
      echo "== ${columns[0]} ${fields[0]}: skipped, this checkout has no preset ${fields[preset_at]}" >&2
      continue
    fi
    "$@" "${fields[@]}"
  done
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

# preset_cache_variables PRESET: the cache variables that the configure
# preset sets, its parents' included (the first parent named wins), one
# NAME=VALUE a line.
preset_cache_variables() {
  python3 - "$pelmar_root/CMakePresets.json" "$1" <<'PYTHON'
import json, sys
presets = {p["name"]: p for p in json.load(open(sys.argv[1]))["configurePresets"]}
def resolve(name):
    preset, values = presets[name], {}
    parents = preset.get("inherits", [])
    for parent in reversed([parents] if isinstance(parents, str) else parents):
        values.update(resolve(parent))
    for name, value in preset.get("cacheVariables", {}).items():
        if isinstance(value, dict):
            value = value.get("value")
        if isinstance(value, bool):
            value = "TRUE" if value else "FALSE"
        if value is not None:
            values[name] = value
    return values
for name, value in sorted(resolve(sys.argv[2]).items()):
    print(f"{name}={value}")
PYTHON
}

# ensure_tree PRESET [-DNAME=VALUE | -DNAME:TYPE=VALUE ...]: configures the
# preset's tree (build/PRESET) unless it is configured already as the
# preset and the arguments say: it is configured when it has no cache yet,
# when CMakePresets.json is newer than its cache, when a cache variable that
# the preset sets holds another value, when PELMAR_BUILD_TIME is not the
# banner time of SOURCE_DATE_EPOCH, or when a -D argument gives a value the
# cache does not hold. The banner's time is a cache variable, so a new one
# recompiles the banner alone. A configure says so and why; a failed one
# shows its log. Builds nothing.
ensure_tree() {
  local preset=$1 build_time reason= arg line name value cached log
  shift
  local -A given=()
  build_time=$(banner_time)
  for arg in "$@"; do
    [[ $arg =~ ^-D([A-Za-z_][A-Za-z0-9_]*)(:[A-Z]+)?=(.*)$ ]] ||
      { echo "ensure_tree: $arg is not -DNAME=VALUE" >&2; return 2; }
    given[${BASH_REMATCH[1]}]=${BASH_REMATCH[3]}
  done
  if ! [ -f "$(target_tree "$preset")/CMakeCache.txt" ]; then
    reason="no tree yet"
  elif [ "$pelmar_root/CMakePresets.json" -nt "$(target_tree "$preset")/CMakeCache.txt" ]; then
    reason="CMakePresets.json is newer than its cache"
  elif [ "$(target_cache_value "$preset" PELMAR_BUILD_TIME)" != "$build_time" ]; then
    reason="the banner time is not $build_time"
  else
    while IFS= read -r line; do
      name=${line%%=*} value=${line#*=}
      [ -z "${given[$name]+set}" ] || continue
      cached=$(target_cache_value "$preset" "$name")
      [ "$cached" != "$value" ] || continue
      # CMake may hold a compiler by its path.
      if [[ $name == CMAKE_*_COMPILER && $value != */* ]] && [ "$cached" = "$(command -v "$value")" ]; then
        continue
      fi
      reason="$name is not the preset's $value"
      break
    done < <(preset_cache_variables "$preset")
    for name in "${!given[@]}"; do
      [ -n "$reason" ] || [ "$(target_cache_value "$preset" "$name")" = "${given[$name]}" ] ||
        reason="$name is not ${given[$name]}"
    done
  fi
  [ -n "$reason" ] || return 0
  echo "== build/$preset: configured from its preset ($reason)"
  log=$(mktemp)
  if ! (cd "$pelmar_root" && cmake --preset "$preset" -DPELMAR_BUILD_TIME="$build_time" "$@") >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}

# artifacts_per_target COLUMN NAME MAKE ARG...: the whole of a script that
# makes one release file for each target with a COLUMN (packaging/rpms,
# packaging/static-tarballs). NAME ARCH prints the file's name for the
# column's value ARCH. With the one ARG --list, prints each name. Otherwise
# the ARGs are OUT WORK [-DVARIABLE=VALUE ...]: for each target, MAKE ARCH
# PRESET writes OUT/NAME; it finds OUT, WORK (absolute) and the -D
# arguments in artifact_out, artifact_work and artifact_cache_args, which
# it passes on to packaging/target-tree. SOURCE_DATE_EPOCH must be set.
artifacts_per_target() {
  local column=$1 name=$2 make=$3
  shift 3
  if [ "${1:-}" = --list ]; then
    for_each_target "$column" preset -- _artifact_name "$name" 2>/dev/null
    return
  fi
  artifact_out=$1
  artifact_work=$(realpath "$2")
  shift 2
  artifact_cache_args=("$@")
  : "${SOURCE_DATE_EPOCH:?SOURCE_DATE_EPOCH is not set}"
  for_each_target "$column" preset -- "$make"
}
_artifact_name() {
  "$1" "$2"
}

# target_emulator_words PRESET: the tree's emulator command, one word a line,
# as its cache's list holds them (a word may hold blanks); for mapfile.
target_emulator_words() {
  local words
  words=$(target_cache_value "$1" CMAKE_CROSSCOMPILING_EMULATOR)
  [ -z "$words" ] || tr ';' '\n' <<<"$words"
}

# The comparison corpus and its runs: corpus_load FILE_OR_FOLDER... sets
# corpus_files to the files, each folder's in sorted order. Run K is file
# K/2 in mode K%2 (corpus_modes: list mode, then the full report).
corpus_modes=(-l -)
corpus_load() {
  local arg file
  corpus_files=()
  for arg in "$@"; do
    if [ -d "$arg" ]; then
      while IFS= read -r -d '' file; do corpus_files+=("$file"); done < <(find "$arg" -type f -print0 | LC_ALL=C sort -z)
    else
      corpus_files+=("$arg")
    fi
  done
  corpus_runs=$((2 * ${#corpus_files[@]}))
}

# corpus_run K OUT ERR COMMAND...: run K of COMMAND (COMMAND MODE FILE),
# its output into OUT and its standard error into ERR, under a time limit of
# CORPUS_TIMEOUT seconds (60 by default); prints its status.
corpus_run() {
  local k=$1 out=$2 err=$3 status=0
  shift 3
  timeout "${CORPUS_TIMEOUT:-60}" "$@" "${corpus_modes[k % 2]}" "${corpus_files[k / 2]}" >"$out" 2>"$err" ||
    status=$?
  echo "$status"
}

# run_corpus DIR COMMAND...: every run of COMMAND, run K's output, standard
# error and status in DIR/K, DIR/K.err and DIR/K.status.
run_corpus() {
  local dir=$1 k
  shift
  mkdir -p "$dir"
  for ((k = 0; k < corpus_runs; k++)); do
    corpus_run "$k" "$dir/$k" "$dir/$k.err" "$@" >"$dir/$k.status"
  done
}

# corpus_differences NATIVE DIR LABEL: a line for each run in DIR whose
# output, status or standard error is not the one in NATIVE (standard
# error must be empty).
corpus_differences() {
  local native=$1 dir=$2 label=$3 k
  for ((k = 0; k < corpus_runs; k++)); do
    if ! cmp -s "$native/$k.status" "$dir/$k.status" || [ -s "$dir/$k.err" ] || ! cmp -s "$native/$k" "$dir/$k"; then
      printf '%s: pelmar %s %s: status %s, native %s; stderr: %s\n' "$label" "${corpus_modes[k % 2]}" \
        "${corpus_files[k / 2]}" "$(cat "$dir/$k.status")" "$(cat "$native/$k.status")" "$(head -c 200 "$dir/$k.err")"
    fi
  done
}

# banner_time: the build banner's date and time for SOURCE_DATE_EPOCH, as
# the compiler spells __DATE__ " " __TIME__ ("Dec  9 2026 00:20:28"), for
# the cache variable PELMAR_BUILD_TIME.
banner_time() {
  LC_ALL=C date -u -d "@${SOURCE_DATE_EPOCH:?SOURCE_DATE_EPOCH is not set}" '+%b %e %Y %H:%M:%S'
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
