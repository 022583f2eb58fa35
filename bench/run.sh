#!/usr/bin/env bash
# Measures pelmar against xxd on large inputs made by the project's own writer.
# Usage: bench/run.sh [RUNS]   (default 5 runs of every command, medians shown)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-5}

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
pelmar=$PWD/build/release/src/pelmar
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/x1" "$work/x4"
build/release/bench/make_inputs "$work/x1" 1
build/release/bench/make_inputs "$work/x4" 4
a=$work/x1/a.ctr b=$work/x1/b.ctr a4=$work/x4/a.ctr b4=$work/x4/b.ctr

# Runs a shell command once; appends "seconds peak-KiB" to the file named $1.
measure() {
  local out=$1
  shift
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/rss" sh -c "$*"
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v kib="$(cat "$work/rss")" 'BEGIN { printf "%.4f %d\n", ns / 1e9, kib }' >>"$out"
}
median() { sort -n -k"$2" "$1" | awk -v k="$2" '{ v[NR] = $k } END { print v[int((NR + 1) / 2)] }'; }

declare -A commands=(
  [pelmar_a]="$pelmar $a >/dev/null"
  [xxd_a]="xxd -g1 $a >/dev/null"
  [pelmar_list_b]="$pelmar -l $b >/dev/null"
  [xxd_b]="xxd -g1 $b >/dev/null"
  [pelmar_b]="$pelmar $b >/dev/null"
  [pelmar_a_pipe]="$pelmar $a | cat >/dev/null"
  [xxd_a_pipe]="xxd -g1 $a | cat >/dev/null"
  [pelmar_a4]="$pelmar $a4 >/dev/null"
  [pelmar_list_b4]="$pelmar -l $b4 >/dev/null"
  [pelmar_b4]="$pelmar $b4 >/dev/null"
)
order=(pelmar_a xxd_a pelmar_list_b xxd_b pelmar_b pelmar_a_pipe xxd_a_pipe pelmar_a4 pelmar_list_b4 pelmar_b4)
for ((run = 1; run <= runs; run++)); do
  for name in "${order[@]}"; do measure "$work/$name" "${commands[$name]}"; done
done

declare -A time rss
for name in "${order[@]}"; do
  time[$name]=$(median "$work/$name" 1)
  rss[$name]=$(median "$work/$name" 2)
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }

echo "medians of $runs runs; (a) one 256 MiB item, (b) 1,000,000 items; x4 = four times the input"
printf '%-36s %9s %10s\n' command seconds peak-KiB
for name in "${order[@]}"; do printf '%-36s %9s %10s\n' "$name" "${time[$name]}" "${rss[$name]}"; done
echo
echo "full dump of (a):            $(ratio "${time[xxd_a]}" "${time[pelmar_a]}")x faster than xxd -g1"
echo "list of (b):                 $(ratio "${time[xxd_b]}" "${time[pelmar_list_b]}")x faster than xxd -g1 (b)"
echo "full report of (b):          $(ratio "${time[xxd_b]}" "${time[pelmar_b]}")x faster than xxd -g1 (b)"
echo "full dump of (a) into a pipe: $(ratio "${time[xxd_a_pipe]}" "${time[pelmar_a_pipe]}")x faster than xxd -g1 into a pipe"
echo "4x input, full dump of (a):  $(ratio "${time[pelmar_a4]}" "${time[pelmar_a]}")x the time"
echo "4x input, list of (b):       $(ratio "${time[pelmar_list_b4]}" "${time[pelmar_list_b]}")x the time"
echo "4x input, full report of (b): $(ratio "${time[pelmar_b4]}" "${time[pelmar_b]}")x the time"
max=0
for name in "${order[@]}"; do
  case $name in pelmar*) ((${rss[$name]} > max)) && max=${rss[$name]} ;; esac
done
echo "largest peak resident memory of a pelmar run: $max KiB"
