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
# target this checkout cannot build (no preset and no toolchain file,
# target_buildable) is skipped, with a line on standard error that says
# so. COMMAND runs in the caller's shell, not in a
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
    if ! target_buildable "${fields[preset_at]}"; then
      echo "== ${columns[0]} ${fields[0]}: skipped, this checkout has no preset ${fields[preset_at]} nor its toolchain file" >&2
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
# the configure preset.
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

# A target whose preset CMakePresets.json does not have is configured from
# the hidden configure preset "cross" with the toolchain file its row names,
# into build/PRESET; its tree is built and tested as the cross presets do
# (target_build, target_test), so a target needs only its row and its
# toolchain file. The listed targets keep their presets, for their users.
pelmar_stand_in_preset=cross

# target_toolchain_file PRESET: the toolchain file the target's row names;
# nothing for a native target or a preset that is not a target.
target_toolchain_file() {
  local toolchain
  toolchain=$(target_column "$1" toolchain 2>/dev/null) || return 0
  [ "$toolchain" = - ] || echo "$pelmar_root/cmake/toolchains/$toolchain.cmake"
}

# target_buildable PRESET: true when the scripts can make the target's tree:
# CMakePresets.json has its preset, or its row names a toolchain file that
# is there.
target_buildable() {
  local file
  target_has_preset "$1" && return
  file=$(target_toolchain_file "$1")
  [ -n "$file" ] && [ -f "$file" ]
}

# _presets QUERY PRESET [STAND_IN]: reads CMakePresets.json, a preset's
# parents included (the first parent named wins), one answer a line:
#   cache      the cache variables the configure preset sets, NAME=VALUE
#              (STAND_IN's, for a preset the file does not have);
#   configure  cmake's arguments that configure a tree as the configure
#              preset does, but for its folder and toolchain file;
#   test       the environment (NAME=VALUE) and then ctest's options that
#              run a suite as the test preset does, but for its tree.
# A field that the query cannot pass on stops it, so that nothing the preset
# says is left out without a word.
_presets() {
  python3 - "$pelmar_root/CMakePresets.json" "$@" <<'PYTHON'
import json, sys
path, query, name = sys.argv[1:4]
document = json.load(open(path))

def resolve(kind, name):
    presets = {p["name"]: p for p in document.get(kind, [])}
    def merged(name):
        preset, values = presets[name], {}
        parents = preset.get("inherits", [])
        for parent in reversed([parents] if isinstance(parents, str) else parents):
            for key, value in merged(parent).items():
                if isinstance(value, dict) and isinstance(values.get(key), dict):
                    value = {**values[key], **value}
                values[key] = value
        for key, value in preset.items():
            if isinstance(value, dict) and isinstance(values.get(key), dict):
                value = {**values[key], **value}
            values[key] = value
        return values
    return merged(name)

def stop(field):
    sys.exit(f"targets.sh: {query} cannot pass on the field {field} of the preset {name}")

def cache_value(value):
    kind = ""
    if isinstance(value, dict):
        kind, value = value.get("type", ""), value.get("value")
    if isinstance(value, bool):
        value = "TRUE" if value else "FALSE"
    return kind, value

configure_names = {p["name"] for p in document["configurePresets"]}
if query == "cache":
    preset = resolve("configurePresets", name if name in configure_names else sys.argv[4])
    for variable, value in sorted(preset.get("cacheVariables", {}).items()):
        value = cache_value(value)[1]
        if value is not None:
            print(f"{variable}={value}")
elif query == "configure":
    preset = resolve("configurePresets", name)
    for field in preset:
        if field not in ("name", "hidden", "displayName", "description", "inherits",
                         "generator", "binaryDir", "cacheVariables"):
            stop(field)
    if "generator" in preset:
        print("-G")
        print(preset["generator"])
    for variable, value in sorted(preset.get("cacheVariables", {}).items()):
        kind, value = cache_value(value)
        if value is not None:
            print(f"-D{variable}{':' + kind if kind else ''}={value}")
elif query == "test":
    preset = resolve("testPresets", name)
    for variable, value in sorted(preset.get("environment", {}).items()):
        print(f"{variable}={value}")
    options = {"outputOnFailure": lambda v: ["--output-on-failure"] if v else [],
               "jobs": lambda v: ["-j", str(v)],
               "timeout": lambda v: ["--timeout", str(v)],
               "stopOnFailure": lambda v: ["--stop-on-failure"] if v else [],
               "noTestsAction": lambda v: [] if v == "default" else [f"--no-tests={v}"]}
    for field, value in preset.items():
        if field in ("name", "hidden", "displayName", "description", "inherits", "configurePreset",
                     "environment"):
            continue
        if field not in ("output", "execution"):
            stop(field)
        for option, setting in value.items():
            if option not in options:
                stop(f"{field}.{option}")
            for word in options[option](setting):
                print(word)
else:
    sys.exit(f"targets.sh: no query {query}")
PYTHON
}

# preset_cache_variables PRESET: the cache variables that the configure
# preset sets, its parents' included, one NAME=VALUE a line; for a target
# without a preset, those of the stand-in.
preset_cache_variables() {
  _presets cache "$1" "$pelmar_stand_in_preset"
}

# ensure_tree PRESET [-DNAME=VALUE | -DNAME:TYPE=VALUE ...]: configures the
# preset's tree (build/PRESET) unless it is configured already as the
# preset and the arguments say: it is configured when it has no cache yet,
# when CMakePresets.json is newer than its cache, when a cache variable that
# the preset sets holds another value, when PELMAR_BUILD_TIME is not the
# banner time of SOURCE_DATE_EPOCH, or when a -D argument gives a value the
# cache does not hold. The banner's time is a cache variable, so a new one
# recompiles the banner alone. A target without a preset is configured
# from the stand-in with its toolchain file, which counts as a -D argument.
# A configure says so and why; a failed one shows its log. Builds nothing.
ensure_tree() {
  local preset=$1 build_time reason= arg line name value cached log toolchain_file
  shift
  local -A given=()
  local configure=(--preset "$preset") from="its preset"
  build_time=$(banner_time)
  if ! target_has_preset "$preset"; then
    toolchain_file=$(target_toolchain_file "$preset")
    [ -n "$toolchain_file" ] && [ -f "$toolchain_file" ] ||
      { echo "ensure_tree: $preset is neither a preset nor a target with a toolchain file" >&2; return 2; }
    line=$(_presets configure "$pelmar_stand_in_preset") || return
    mapfile -t configure <<<"$line"
    configure=(-S "$pelmar_root" -B "$(target_tree "$preset")" "${configure[@]}")
    set -- "-DCMAKE_TOOLCHAIN_FILE=$toolchain_file" "$@"
    from="the preset $pelmar_stand_in_preset and ${toolchain_file##*/}"
  fi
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
  echo "== build/$preset: configured from $from ($reason)"
  log=$(mktemp)
  if ! (cd "$pelmar_root" && cmake "${configure[@]}" -DPELMAR_BUILD_TIME="$build_time" "$@") >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}

# target_build PRESET [ARG...]: builds the tree as its build preset does,
# with cmake --build's further arguments; a tree without a preset by its
# folder.
target_build() {
  local preset=$1
  shift
  if target_has_preset "$preset"; then
    (cd "$pelmar_root" && cmake --build --preset "$preset" "$@")
  else
    cmake --build "$(target_tree "$preset")" "$@"
  fi
}

# target_test PRESET [ARG...]: runs the tree's suite as its test preset
# does, with ctest's further arguments; a tree without a preset with the
# options and environment of the test preset of the stand-in.
target_test() {
  local preset=$1 line
  shift
  if target_has_preset "$preset"; then
    (cd "$pelmar_root" && ctest --preset "$preset" "$@")
    return
  fi
  local environment=() options=() lines
  lines=$(_presets test "$pelmar_stand_in_preset") || return
  while IFS= read -r line; do
    if [[ $line =~ ^[A-Za-z_][A-Za-z0-9_]*= ]]; then environment+=("$line"); elif [ -n "$line" ]; then options+=("$line"); fi
  done <<<"$lines"
  env "${environment[@]}" ctest --test-dir "$(target_tree "$preset")" "${options[@]}" "$@"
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
