#!/usr/bin/env bash
# Measures pelmar against xxd and against the bounds of its own machine, on
# large inputs made by the project's own writer. Every command runs RUNS
# times, in rotating order, and the medians are compared side by side.
# Usage: bench/run.sh [RUNS]   (default 5)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-5}

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
bin=$PWD/build/release
pelmar=$bin/src/pelmar
plain=$bin/bench/plain_writer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/x1" "$work/x4"
"$bin/bench/make_inputs" "$work/x1" 1
"$bin/bench/make_inputs" "$work/x4" 4
a=$work/x1/a.ctr b=$work/x1/b.ctr a4=$work/x4/a.ctr b4=$work/x4/b.ctr
# Output files go to memory where there is a tmpfs, so that the disk's
# writeback does not decide the figure; BENCH_FILE_DIR chooses another place.
files=${BENCH_FILE_DIR:-$([ -d /dev/shm ] && echo /dev/shm || echo "$work")}
outfile=$files/pelmar-bench-out.$$
trap 'rm -rf "$work" "$outfile"' EXIT

# The plain writer writes as many bytes as the dump of (a), cycling through
# the dump's first MiB of whole rows.
total=$("$pelmar" "$a" | wc -c)
("$pelmar" "$a" || true) | head -c $((1 << 21)) | tail -c $((86 * 12192)) >"$work/pattern"

# CPU placements for a writer and its reader.
cpus=$(nproc)
one=$((cpus > 2 ? 2 : 0))
other=$((cpus > 6 ? 6 : cpus - 1))
declare -A place_writer=([together]="taskset -c $one" [apart]="taskset -c $one" [unpinned]="")
declare -A place_reader=([together]="taskset -c $one" [apart]="taskset -c $other" [unpinned]="")
placements=(together apart unpinned)
declare -A readers=([cat]="cat >/dev/null" [wc]="wc -l >/dev/null" [grep]="grep -c 00 >/dev/null")
plain_sizes=(8192 65536 262144 1048576)

declare -A commands=(
  [pelmar_a]="$pelmar $a >/dev/null"
  [xxd_a]="xxd -g1 $a >/dev/null"
  [cat_a]="cat $a >/dev/null"
  [pelmar_list_b]="$pelmar -l $b >/dev/null"
  [xxd_b]="xxd -g1 $b >/dev/null"
  [pelmar_b]="$pelmar $b >/dev/null"
  [pelmar_a_file]="$pelmar $a >$outfile"
  [plain_file]="$plain $work/pattern $total 1048576 >$outfile"
  [xxd_a_pipe]="xxd -g1 $a | cat >/dev/null"
  [pelmar_a_colour]="CLICOLOR_FORCE=1 $pelmar $a >/dev/null"
  [pelmar_a_colour_pipe]="CLICOLOR_FORCE=1 $pelmar $a | cat >/dev/null"
  [pelmar_a4]="$pelmar $a4 >/dev/null"
  [pelmar_list_b4]="$pelmar -l $b4 >/dev/null"
  [pelmar_b4]="$pelmar $b4 >/dev/null"
)
order=(pelmar_a xxd_a cat_a pelmar_list_b xxd_b pelmar_b pelmar_a_file plain_file xxd_a_pipe
       pelmar_a_colour pelmar_a_colour_pipe pelmar_a4 pelmar_list_b4 pelmar_b4)
# xxd colours its dump with -R where it is new enough to have it.
if xxd -R always -l 1 "$a" >/dev/null 2>&1; then
  commands[xxd_a_colour]="xxd -g1 -R always $a >/dev/null"
  order+=(xxd_a_colour)
fi
for reader in cat wc grep; do
  for place in "${placements[@]}"; do
    w=${place_writer[$place]} r=${place_reader[$place]}
    commands[pelmar_${reader}_$place]="$w $pelmar $a | $r ${readers[$reader]}"
    order+=("pelmar_${reader}_$place")
    for size in "${plain_sizes[@]}"; do
      commands[plain${size}_${reader}_$place]="$w $plain $work/pattern $total $size | $r ${readers[$reader]}"
      order+=("plain${size}_${reader}_$place")
    done
  done
done

# Runs a shell command once; appends "seconds peak-KiB" to the file named $1.
measure() {
  local out=$1
  shift
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/rss" sh -c "$*"
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v kib="$(tail -n 1 "$work/rss")" 'BEGIN { printf "%.4f %d\n", ns / 1e9, kib }' >>"$out"
}
median() { sort -n -k"$2" "$1" | awk -v k="$2" '{ v[NR] = $k } END { print v[int((NR + 1) / 2)] }'; }

count=${#order[@]}
for ((run = 0; run < runs; run++)); do
  # Each round starts one command later, so no command always follows the same one.
  for ((i = 0; i < count; i++)); do
    name=${order[$(((i + run * 7) % count))]}
    measure "$work/$name" "${commands[$name]}"
  done
done

declare -A time rss
for name in "${order[@]}"; do
  time[$name]=$(median "$work/$name" 1)
  rss[$name]=$(median "$work/$name" 2)
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
sum() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a + b }'; }

echo "medians of $runs runs; (a) one 256 MiB item, $total bytes of dump; (b) 1,000,000 items"
echo "output files in $files"
echo "placements: together = both on CPU $one, apart = CPUs $one and $other, unpinned = the scheduler's choice"
echo
echo "in-memory formatting of 256 MiB, each row writer (seconds, MB/s of input):"
"$bin/bench/format_time" | tee "$work/format" | sed 's/^/  /'
format=$(head -n 1 "$work/format" | awk '{ print $2 }')
bound_null=$(sum "${time[cat_a]}" "$format")
echo
printf '%-32s %9s %10s\n' command seconds peak-KiB
for name in "${order[@]}"; do printf '%-32s %9s %10s\n' "$name" "${time[$name]}" "${rss[$name]}"; done
echo
echo "dump of (a) into /dev/null:  ${time[pelmar_a]} s, $(ratio "${time[pelmar_a]}" "$bound_null")x its bound" \
  "(page-cache read ${time[cat_a]} s + formatting $format s), $(ratio "${time[xxd_a]}" "${time[pelmar_a]}")x faster than xxd -g1"
echo "dump of (a) into a file:     ${time[pelmar_a_file]} s, $(ratio "${time[pelmar_a_file]}" "${time[plain_file]}")x plain 1 MiB writes (${time[plain_file]} s)"
echo "dump of (a) into a pipe:     $(ratio "${time[xxd_a_pipe]}" "${time[pelmar_cat_unpinned]}")x faster than xxd -g1 into cat (unpinned)"
for reader in cat wc grep; do
  for place in "${placements[@]}"; do
    best=""
    best_size=""
    for size in "${plain_sizes[@]}"; do
      t=${time[plain${size}_${reader}_$place]}
      if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then
        best=$t best_size=$size
      fi
    done
    printf 'into %-5s %-9s pelmar %s s, %sx the best plain writer (%s s, %s-byte writes)\n' \
      "$reader" "$place" "${time[pelmar_${reader}_$place]}" \
      "$(ratio "${time[pelmar_${reader}_$place]}" "$best")" "$best" "$best_size"
  done
done
echo "coloured dump of (a):        ${time[pelmar_a_colour]} s into /dev/null, $(ratio "${time[pelmar_a_colour]}" "${time[pelmar_a]}")x the plain dump;" \
  "${time[pelmar_a_colour_pipe]} s into cat, $(ratio "${time[pelmar_a_colour_pipe]}" "${time[pelmar_cat_unpinned]}")x the plain dump"
if [ -n "${time[xxd_a_colour]:-}" ]; then
  echo "coloured dump of (a):        $(ratio "${time[xxd_a_colour]}" "${time[pelmar_a_colour]}")x faster than xxd -g1 -R always"
else
  echo "coloured dump of (a):        this xxd has no -R, so no coloured comparison"
fi
echo "list of (b):                 $(ratio "${time[xxd_b]}" "${time[pelmar_list_b]}")x faster than xxd -g1 (b)"
echo "full report of (b):          $(ratio "${time[xxd_b]}" "${time[pelmar_b]}")x faster than xxd -g1 (b)"
echo "4x input, dump of (a):       $(ratio "${time[pelmar_a4]}" "${time[pelmar_a]}")x the time"
echo "4x input, list of (b):       $(ratio "${time[pelmar_list_b4]}" "${time[pelmar_list_b]}")x the time"
echo "4x input, full report of (b): $(ratio "${time[pelmar_b4]}" "${time[pelmar_b]}")x the time"
max=0
for name in "${order[@]}"; do
  case $name in pelmar_a | pelmar_b | pelmar_list* | pelmar_a_file | pelmar_*4) ((${rss[$name]} > max)) && max=${rss[$name]} ;; esac
done
echo "largest peak resident memory of a pelmar run on a regular file: $max KiB"
