#!/usr/bin/env bash
# Instructions per dumped byte, for every target whose tree is built: the tool
# runs under qemu-user with one instruction a translation block
# (-singlestep -d exec,nochain, one "Trace" line each), on a container holding
# one 256 KiB item and on an empty container; the difference of the counts,
# divided by the item's size, is the figure.
#
# The targets are those of packaging/targets whose tree build/PRESET holds the
# tool (the Windows one never does: qemu-user runs Linux programs). A cross
# tree runs under its own CMAKE_CROSSCOMPILING_EMULATOR, on the CPU that line
# names; the native tree under qemu-x86_64. Where the row writer is chosen at
# run time (x86, armhf), the tool runs again on qemu's "max" CPU, which has
# every feature, and natively also on "qemu64", which has no SSSE3. The
# writer column is the row writer the tree's row-writer tests find chosen
# there.
# Usage: bench/instructions.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source packaging/targets.sh
item_size=$((256 << 10))

# The inputs, by the native tree's own writer.
cmake --build build/dev --target make_inputs >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/dev/bench/make_inputs --item "$item_size" "$work/item.ctr"
build/dev/bench/make_inputs --empty "$work/empty.ctr"

# The tree's emulator line, one word a line: its cache entry, or else what its
# toolchain file sets.
emulator_of() {
  local tree=$1 toolchain=$2 line
  line=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "$tree/CMakeCache.txt")
  if [ -z "$line" ]; then
    printf '%s\n' "include(\${FILE})" "message(\"\${CMAKE_CROSSCOMPILING_EMULATOR}\")" \
      >"$work/emulator.cmake"
    line=$(cmake -DFILE="$PWD/cmake/toolchains/$toolchain.cmake" -P "$work/emulator.cmake" 2>&1)
  fi
  if [ -z "$line" ]; then
    echo "$tree: no emulator" >&2
    exit 1
  fi
  tr ';' '\n' <<<"$line"
}

# The emulator words with the CPU set to $1 ("" keeps the line's own).
with_cpu() {
  local cpu=$1
  shift
  local words=("$@")
  local out=("${words[0]}") i=1
  [ -n "$cpu" ] && out+=(-cpu "$cpu")
  while [ $i -lt ${#words[@]} ]; do
    if [ "${words[$i]}" = -cpu ] && [ -n "$cpu" ]; then
      i=$((i + 2))
      continue
    fi
    out+=("${words[$i]}")
    i=$((i + 1))
  done
  printf '%s\n' "${out[@]}"
}

# Instructions the tool executes on file $1 under the emulator words "${@:2}":
# qemu logs to standard error, where the tool itself writes nothing.
count() {
  local file=$1
  shift
  "$@" -singlestep -d exec,nochain -D /dev/stderr "$tool" "$file" 2>&1 >/dev/null |
    grep -c '^Trace'
}

# The writer the tree's row-writer tests find chosen under the emulator words.
writer_under() {
  local tests=$tree/tests/pelmar_row_writer_tests name
  [ -x "$tests" ] || { echo "?"; return; }
  for name in ssse3 sse2 neon portable; do
    if PELMAR_EXPECT_ROW_WRITER=$name "$@" "$tests" --gtest_filter='RowWriterChoice.*' \
      >/dev/null 2>&1; then
      echo "$name"
      return
    fi
  done
  echo "?"
}

rows=()
reference=""
while read -r preset toolchain deb; do
  tree=build/$preset
  tool=$tree/src/pelmar
  [ -x "$tool" ] || continue
  if [ "$toolchain" = - ]; then
    target=$(uname -m | tr _ -)
    base=("qemu-$(uname -m)")
    cpus=(max qemu64)
  else
    target=${preset#cross-linux-}
    mapfile -t base < <(emulator_of "$tree" "$toolchain")
    own=$(printf '%s\n' "${base[@]}" | sed -n '/^-cpu$/{n;p;q}')
    cpus=("")
    case $deb in i386 | armhf) cpus+=(max) ;; esac
  fi
  for cpu in "${cpus[@]}"; do
    mapfile -t emulator < <(with_cpu "$cpu" "${base[@]}")
    label=${cpu:-${own:-default}}
    full=$(count "$work/item.ctr" "${emulator[@]}")
    empty=$(count "$work/empty.ctr" "${emulator[@]}")
    per_byte=$(awk -v f="$full" -v e="$empty" -v n="$item_size" 'BEGIN { printf "%.2f", (f - e) / n }')
    writer=$(writer_under "${emulator[@]}")
    rows+=("$target|$label|$writer|$per_byte")
    if [ "$toolchain" = - ] && [ "$cpu" = max ]; then reference=$per_byte; fi
  done
done < <(targets preset toolchain deb)

echo "| target (qemu CPU) | writer | instructions per input byte | vs x86-64 SSSE3 |"
echo "| --- | --- | --- | --- |"
for row in "${rows[@]}"; do
  IFS='|' read -r target label writer per_byte <<<"$row"
  ratio=$([ -n "$reference" ] && awk -v a="$per_byte" -v r="$reference" 'BEGIN { printf "%.2fx", a / r }' || echo -)
  echo "| $target (\`$label\`) | $writer | $per_byte | $ratio |"
done
