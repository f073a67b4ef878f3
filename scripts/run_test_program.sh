#!/usr/bin/env bash
# Runs one GoogleTest program whole, its test cases in a shuffled order, and,
# only when that run fails, runs each of its test cases again in a process of
# its own, to name every case that fails and tell apart a case that fails on
# its own from one that failed only after the cases run before it.
#
# run_test_program.sh SEED PROGRAM [arguments for the program...]
#   SEED: the order's seed (GoogleTest's --gtest_random_seed, 1 to 99999), so
#   that the same code runs its cases in the same order every time.
set -uo pipefail
seed=$1
program=$2
shift 2

"$program" --gtest_shuffle --gtest_random_seed="$seed" "$@"
status=$?
if [ "$status" -eq 0 ]; then
  exit 0
fi

echo
echo "== $program failed (status $status) with its cases in the order of seed $seed;"
echo "== each case again in a process of its own:"
# --gtest_list_tests prints each suite on a line of its own ("Suite." and
# perhaps "  # TypeParam = ..."), then its cases indented by two blanks
# (perhaps followed by "  # GetParam() = ...").
mapfile -t cases < <("$program" --gtest_list_tests "$@" | awk '
  /^[^ ]/ { suite = $1; next }
  /^  [^ ]/ { print suite $1 }')
if [ ${#cases[@]} -eq 0 ]; then
  echo "== the program lists no test cases"
  exit "$status"
fi
log=$(mktemp)
alone_failed=()
alone_passed=0
for case in "${cases[@]}"; do
  # A disabled case runs only when asked for; the whole run skipped it too.
  case $case in *DISABLED_*) continue ;; esac
  if "$program" --gtest_filter="$case" "$@" >"$log" 2>&1; then
    alone_passed=$((alone_passed + 1))
  else
    alone_failed+=("$case")
    echo "---- $case fails in a process of its own:"
    cat "$log"
  fi
done
rm -f "$log"
echo
if [ ${#alone_failed[@]} -gt 0 ]; then
  echo "== ${#alone_failed[@]} case(s) fail in a process of their own:"
  printf '   %s\n' "${alone_failed[@]}"
else
  echo "== every case ($alone_passed) passes in a process of its own: a case of the whole run"
  echo "== depends on what the cases run before it did or left behind (the failures above name it)"
fi
exit 1
