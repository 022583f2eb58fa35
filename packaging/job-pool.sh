# shellcheck shell=bash
# A few jobs side by side: source this file.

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
