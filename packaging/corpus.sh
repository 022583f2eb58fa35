# shellcheck shell=bash
# The comparison corpus and its runs, for the checks that compare builds:
# source this file. corpus_load FILE_OR_FOLDER... sets corpus_files to the
# files, each folder's in sorted order, and corpus_runs to their number of
# runs. Run K is file K/2 in mode K%2 (corpus_modes: list mode, then the
# full report).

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
