#!/usr/bin/env bash
# Measures pelmar against its peers and against the bounds of its own machine,
# on large inputs made by the project's own writer. Every command runs RUNS
# times, in rotating order, and the medians are compared side by side.
# Usage: bench/run.sh [--small] [RUNS]   (default 5)
#   --small              only the many small containers (below)
#   BENCH_BASELINE=path  an earlier pelmar binary, timed in the same rounds on
#                        the same commands as this one
#   BENCH_SMALL="label=path ..."  further pelmar binaries for the many small
#                        containers (a packaged or a static one), in the same
#                        rounds
#   BENCH_FILE_DIR=dir   where output files go (default /dev/shm where it exists)
#   BENCH_CPUS="a b"     the two CPUs for the pinned placements (default "2 6")
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
small_only=no
if [ "${1:-}" = --small ]; then
  small_only=yes
  shift
fi
runs=${1:-5}

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
bin=$PWD/build/release
pelmar=$bin/src/pelmar
plain=$bin/bench/plain_writer
bare=$bin/bench/bare_walk
baseline=${BENCH_BASELINE:-}
if [ -n "$baseline" ] && [ ! -x "$baseline" ]; then
  echo "BENCH_BASELINE: $baseline is not an executable" >&2
  exit 1
fi
work=$(mktemp -d)
# Output files go to memory where there is a tmpfs, so that the disk's
# writeback does not decide the figure.
files=${BENCH_FILE_DIR:-$([ -d /dev/shm ] && echo /dev/shm || echo "$work")}
outfile=$files/pelmar-bench-out.$$
trap 'rm -rf "$work" "$outfile"' EXIT
# CPU placements for a writer and its reader.
read -r one other <<<"${BENCH_CPUS:-2 6}"
cpus=$(nproc)
((one < cpus)) || one=0
((other < cpus)) || other=$((cpus - 1))

# Many small containers, one process each, as a shell loop over them runs the
# tool: 1,000 copies of examples/sample.ctr (two entries), each dumped and
# listed by pelmar, and the same files through cat and xxd. Here start-up is
# almost all of the time. Each command is one loop of 1,000 runs on CPU $one
# (the shell's own forks included, the same for every command); a round runs
# every command once, in rotating order, and each round gives its own ratio
# against cat and xxd, so that a machine whose speed drifts moves both sides.
small_containers() {
  local dir=$work/small i k round start end
  command -v xxd >/dev/null || { echo "the small containers' comparison needs xxd (Debian package xxd)" >&2; exit 1; }
  mkdir "$dir"
  for ((i = 0; i < 1000; i++)); do cp examples/sample.ctr "$dir/s$i.ctr"; done
  local -a labels=(cat xxd pelmar pelmar_list) tools=(cat xxd "$pelmar" "$pelmar -l")
  [ -n "$baseline" ] && { labels+=(baseline baseline_list); tools+=("$baseline" "$baseline -l"); }
  local entry label path
  for entry in ${BENCH_SMALL:-}; do
    label=${entry%%=*} path=${entry#*=}
    [ -x "$path" ] || { echo "BENCH_SMALL: $path is not an executable" >&2; exit 1; }
    labels+=("$label" "${label}_list")
    tools+=("$path" "$path -l")
  done
  local n=${#labels[@]}
  local small_rounds=$((runs < 7 ? 7 : runs))
  for ((round = 0; round < small_rounds; round++)); do
    for ((i = 0; i < n; i++)); do
      k=$(((i + round) % n))
      start=$(date +%s%N)
      taskset -c "$one" sh -c "for f in $dir/*.ctr; do ${tools[$k]} \"\$f\" >/dev/null; done"
      end=$(date +%s%N)
      echo "$((end - start))" >>"$work/small_${labels[$k]}"
    done
  done
  # The median of the rounds' ratios, with their range.
  ratios() {
    paste "$work/small_$1" "$work/small_$2" |
      awk '{ print $1 / $2 }' | sort -n |
      awk '{ v[NR] = $1 } END { printf "%.2fx (%.2f-%.2f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
  }
  ms() { sort -n "$work/small_$1" | awk '{ v[NR] = $1 } END { printf "%.0f", v[int((NR + 1) / 2)] / 1e6 }'; }
  echo "1,000 small containers (examples/sample.ctr), one run each in one shell loop on CPU $one;" \
    "medians of $small_rounds paired rounds, each round's ratio (range); load average" \
    "$(cut -d' ' -f1-3 /proc/loadavg):"
  printf '  %-22s %7s ms\n' cat "$(ms cat)" xxd "$(ms xxd)"
  for ((i = 2; i < n; i++)); do
    label=${labels[$i]}
    printf '  %-22s %7s ms, %s the time of cat, %s that of xxd\n' "${label/_list/ -l}" "$(ms "$label")" \
      "$(ratios "$label" cat)" "$(ratios "$label" xxd)"
  done
}
small_containers
[ "$small_only" = yes ] && exit 0

mkdir "$work/x1" "$work/x4"
"$bin/bench/make_inputs" "$work/x1" 1
"$bin/bench/make_inputs" "$work/x4" 4
a=$work/x1/a.ctr b=$work/x1/b.ctr c=$work/x1/c.ctr a4=$work/x4/a.ctr b4=$work/x4/b.ctr
d=$work/x1/d.ctr
"$bin/bench/make_inputs" --names 1000000 "$d"

# The plain writer writes as many bytes as the dump of (a), the dump's own
# first 4 MiB of whole lines again and again, so that a reader that looks at
# the text does the same work for both.
total=$("$pelmar" "$a" | wc -c)
("$pelmar" "$a" || true) | head -c $((4 << 20)) | sed '$d' >"$work/pattern"

declare -A place_writer=([together]="taskset -c $one" [apart]="taskset -c $one" [unpinned]="")
declare -A place_reader=([together]="taskset -c $one" [apart]="taskset -c $other" [unpinned]="")
placements=(unpinned apart together)
readers=(cat wc grep)
declare -A reader_command=([cat]="cat >/dev/null" [wc]="wc -l >/dev/null" [grep]="grep -c 00 >/dev/null")
declare -A reader_name=([cat]="cat" [wc]="wc -l" [grep]="grep -c 00")
# The plain writer's settings: write size and pipe size (empty: the default pipe).
plain_setups=("8192" "65536 1048576" "262144 1048576")
declare -A setup_name=([8192]="8 KiB writes, default pipe" ["65536 1048576"]="64 KiB writes, 1 MiB pipe"
                       ["262144 1048576"]="256 KiB writes, 1 MiB pipe")

declare -A commands=(
  [cat_a]="cat $a >/dev/null"
  [plain_file]="$plain $work/pattern $total 1048576 >$outfile"
  [bare_d]="taskset -c $one $bare $d >/dev/null"
  [bare_d_cat]="taskset -c $one sh -c '$bare $d | cat >/dev/null'"
)
order=(cat_a plain_file bare_d bare_d_cat)
# The commands timed for this build and, with BENCH_BASELINE, for the earlier one.
add_pelmar() {
  local tag=$1 tool=$2
  commands[${tag}_a]="$tool $a >/dev/null"
  commands[${tag}_a_one]="taskset -c $one $tool $a >/dev/null"
  commands[${tag}_a_file]="$tool $a >$outfile"
  commands[${tag}_list_b]="$tool -l $b >/dev/null"
  commands[${tag}_b]="$tool $b >/dev/null"
  commands[${tag}_list_d]="taskset -c $one $tool -l $d >/dev/null"
  commands[${tag}_list_d_cat]="taskset -c $one sh -c '$tool -l $d | cat >/dev/null'"
  commands[${tag}_d]="taskset -c $one $tool $d >/dev/null"
  order+=("${tag}_a" "${tag}_a_one" "${tag}_a_file" "${tag}_list_b" "${tag}_b" "${tag}_list_d"
          "${tag}_list_d_cat" "${tag}_d")
  for reader in "${readers[@]}"; do
    for place in "${placements[@]}"; do
      commands[${tag}_${reader}_$place]="${place_writer[$place]} $tool $a | ${place_reader[$place]} ${reader_command[$reader]}"
      order+=("${tag}_${reader}_$place")
    done
  done
}
add_pelmar pelmar "$pelmar"
[ -n "$baseline" ] && add_pelmar baseline "$baseline"
commands[pelmar_a4]="$pelmar $a4 >/dev/null"
commands[pelmar_list_b4]="$pelmar -l $b4 >/dev/null"
commands[pelmar_b4]="$pelmar $b4 >/dev/null"
order+=(pelmar_a4 pelmar_list_b4 pelmar_b4)
for reader in "${readers[@]}"; do
  for place in "${placements[@]}"; do
    for k in "${!plain_setups[@]}"; do
      commands[plain${k}_${reader}_$place]="${place_writer[$place]} $plain $work/pattern $total ${plain_setups[$k]} | ${place_reader[$place]} ${reader_command[$reader]}"
      order+=("plain${k}_${reader}_$place")
    done
  done
done

# Peers, each on (c) into /dev/null, when installed; with the Debian package
# that has it.
commands[pelmar_c]="$pelmar $c >/dev/null"
commands[pelmar_c_colour]="CLICOLOR_FORCE=1 $pelmar $c >/dev/null"
order+=(pelmar_c pelmar_c_colour)
peers=(xxd xxd_colour hexdump od hexyl_colour hexyl)
declare -A peer_command=(
  [xxd]="xxd -g1 $c >/dev/null"
  [xxd_colour]="xxd -g1 -R always $c >/dev/null"
  [hexdump]="hexdump -C $c >/dev/null"
  [od]="od -A x -t x1z -v $c >/dev/null"
  [hexyl_colour]="hexyl -v --color=always $c >/dev/null"
  [hexyl]="hexyl -v --color=never $c >/dev/null"
)
declare -A peer_name=([xxd]="xxd -g1" [xxd_colour]="xxd -g1 -R always" [hexdump]="hexdump -C"
                      [od]="od -A x -t x1z -v" [hexyl_colour]="hexyl (colour)" [hexyl]="hexyl --color=never")
declare -A peer_package=([xxd]=xxd [xxd_colour]=xxd [hexdump]=bsdextrautils [od]=coreutils
                         [hexyl_colour]=hexyl [hexyl]=hexyl)
declare -A peer_colour=([xxd_colour]=1 [hexyl_colour]=1)
head -c 4096 "$c" >"$work/probe"
present_peers=()
missing=()
for peer in "${peers[@]}"; do
  program=${peer%%_*}
  if ! command -v "$program" >/dev/null 2>&1; then
    missing+=("${peer_name[$peer]} (not installed; Debian package ${peer_package[$peer]})")
  elif ! sh -c "${peer_command[$peer]/"$c"/"$work/probe"}" >/dev/null 2>&1; then
    missing+=("${peer_name[$peer]} (this version does not take these options)")
  else
    present_peers+=("$peer")
    commands[peer_$peer]=${peer_command[$peer]}
    order+=("peer_$peer")
  fi
done

# Runs a shell command once; appends "seconds peak-KiB" to the file named $1.
# The peak is that of the largest process of the command, a pipe's reader too.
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

# The earlier build must give the same bytes: into a file, and into a pipe.
same_output="no baseline"
if [ -n "$baseline" ]; then
  same_output=yes
  for args in "$a" "$b" "-l $b" "$d" "-l $d"; do
    read -ra argv <<<"$args"
    "$pelmar" "${argv[@]}" >"$outfile" || true
    "$baseline" "${argv[@]}" | cmp -s - "$outfile" || same_output="NO, for pelmar $args"
    "$pelmar" "${argv[@]}" | cmp -s - "$outfile" || same_output="NO, for pelmar $args into a pipe"
  done
fi

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
count=${#order[@]}
for ((run = 0; run < runs; run++)); do
  # Each round starts one command later, so no command always follows the same one.
  for ((i = 0; i < count; i++)); do
    name=${order[$(((i + run * 7) % count))]}
    measure "$work/$name" "${commands[$name]}"
  done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

declare -A time rss
for name in "${order[@]}"; do
  time[$name]=$(median "$work/$name" 1)
  rss[$name]=$(median "$work/$name" 2)
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
sum() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a + b }'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

echo "medians of $runs runs on $(nproc) CPUs; load average before $load_before, after $load_after"
echo "(a) one 256 MiB item, $total bytes of dump; (b) 1,000,000 items; (c) one 32 MiB item;" \
  "(d) 1,000,000 items named file0000000.dat and on"
echo "output files in $files"
echo "placements: together = both ends on CPU $one, apart = CPUs $one and $other, unpinned = the scheduler's choice"
[ -n "$baseline" ] && echo "baseline: $baseline; the same output, byte for byte: $same_output"
echo
echo "in-memory formatting of 256 MiB, each row writer (seconds, MB/s of input):"
"$bin/bench/format_time" | tee "$work/format" | sed 's/^/  /'
format=$(head -n 1 "$work/format" | awk '{ print $2 }')
# The dump writer's own cost for the data of (d): a million 8-byte items.
items_format=$(taskset -c "$one" "$bin/bench/format_time" --items 1000000 8 | awk '{ print $2 }')
echo "in-memory dumps of 1,000,000 items of 8 bytes, the fastest row writer: $items_format s"
bound_null=$(sum "${time[cat_a]}" "$format")
echo
printf '%-32s %9s %10s\n' command seconds peak-KiB
for name in "${order[@]}"; do printf '%-32s %9s %10s\n' "$name" "${time[$name]}" "${rss[$name]}"; done
echo
# Against the earlier build, when there is one: "; x.xx the baseline (s s)".
against_baseline() {
  [ -n "$baseline" ] || return 0
  printf '; %sx the baseline (%s s)' "$(ratio "${time[pelmar_$1]}" "${time[baseline_$1]}")" "${time[baseline_$1]}"
}
echo "dump of (a) into /dev/null:  ${time[pelmar_a]} s, $(ratio "${time[pelmar_a]}" "$bound_null")x its bound" \
  "(page-cache read ${time[cat_a]} s + formatting $format s)$(against_baseline a)"
echo "dump of (a) into a file:     ${time[pelmar_a_file]} s, $(ratio "${time[pelmar_a_file]}" "${time[plain_file]}")x" \
  "plain 1 MiB writes (${time[plain_file]} s)$(against_baseline a_file)"
echo "into a pipe, against the best plain writer; together, against it plus pelmar's own time on that CPU" \
  "into /dev/null (${time[pelmar_a_one]} s):"
for reader in "${readers[@]}"; do
  for place in "${placements[@]}"; do
    best="" best_k=""
    for k in "${!plain_setups[@]}"; do
      t=${time[plain${k}_${reader}_$place]}
      if [ -z "$best" ] || below "$t" "$best"; then best=$t best_k=$k; fi
    done
    bound=$best
    [ "$place" = together ] && bound=$(sum "$best" "${time[pelmar_a_one]}")
    printf '  into %-10s %-9s pelmar %s s, %sx the bound %s s (plain writer %s s, %s)%s\n' \
      "${reader_name[$reader]}" "$place" "${time[pelmar_${reader}_$place]}" \
      "$(ratio "${time[pelmar_${reader}_$place]}" "$bound")" "$bound" "$best" \
      "${setup_name[${plain_setups[$best_k]}]}" "$(against_baseline "${reader}_$place")"
  done
done
echo "list of (b):                 ${time[pelmar_list_b]} s$(against_baseline list_b)"
echo "on CPU $one, against the bare walk (bench/bare_walk: the file mapped, each name and a newline" \
  "copied into a 64 KiB buffer written whole):"
echo "  list of (d) into /dev/null:      ${time[pelmar_list_d]} s, $(ratio "${time[pelmar_list_d]}" "${time[bare_d]}")x" \
  "the bare walk (${time[bare_d]} s)$(against_baseline list_d)"
echo "  list of (d) into cat, together:  ${time[pelmar_list_d_cat]} s, $(ratio "${time[pelmar_list_d_cat]}" "${time[bare_d_cat]}")x" \
  "the bare walk (${time[bare_d_cat]} s)$(against_baseline list_d_cat)"
bound_d=$(sum "${time[bare_d]}" "$items_format")
echo "  full report of (d), /dev/null:   ${time[pelmar_d]} s, $(ratio "${time[pelmar_d]}" "$bound_d")x" \
  "the bare walk plus the dump writer's own cost ($bound_d s)$(against_baseline d)"
echo "full report of (b):          ${time[pelmar_b]} s$(against_baseline b)"
echo "4x input, dump of (a):       $(ratio "${time[pelmar_a4]}" "${time[pelmar_a]}")x the time"
echo "4x input, list of (b):       $(ratio "${time[pelmar_list_b4]}" "${time[pelmar_list_b]}")x the time"
echo "4x input, full report of (b): $(ratio "${time[pelmar_b4]}" "${time[pelmar_b]}")x the time"
echo "peers on (c) into /dev/null: pelmar ${time[pelmar_c]} s, coloured (CLICOLOR_FORCE=1) ${time[pelmar_c_colour]} s"
for peer in "${present_peers[@]}"; do
  mine=pelmar_c
  [ -n "${peer_colour[$peer]:-}" ] && mine=pelmar_c_colour
  printf '  %-22s %8s s; the %s dump %sx faster\n' "${peer_name[$peer]}" "${time[peer_$peer]}" \
    "$([ "$mine" = pelmar_c ] && echo plain || echo coloured)" "$(ratio "${time[peer_$peer]}" "${time[$mine]}")"
done
for gone in "${missing[@]}"; do echo "  missing: $gone"; done
max_file=0 max_any=0
for name in "${order[@]}"; do
  case $name in
    pelmar_a | pelmar_a_one | pelmar_b | pelmar_d | pelmar_list* | pelmar_a_file | pelmar_*4 | pelmar_c*)
      ((${rss[$name]} > max_file)) && max_file=${rss[$name]} ;;
  esac
  case $name in pelmar_*) ((${rss[$name]} > max_any)) && max_any=${rss[$name]} ;; esac
done
echo "largest peak resident memory of a pelmar run on a regular file: $max_file KiB;" \
  "of any pelmar command, its pipe's reader included: $max_any KiB"
