#!/usr/bin/env bash
# The release run of a test program (scripts/run_test_program.sh) runs it whole
# in the seed's shuffled order and passes when it passes; when it fails, it runs
# each listed case alone, names the cases that fail alone, tells a failure of
# the order apart, and fails.
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A planted program that answers as a GoogleTest program does: it lists its
# cases as GoogleTest prints them, runs the case a filter names, and otherwise
# runs all. Its mode file says which cases fail; each call's arguments are
# logged.
program=$work/planted_tests
cat >"$program" <<'EOF'
#!/usr/bin/env bash
dir=$(dirname "$0")
echo "$*" >>"$dir/calls"
mode=$(cat "$dir/mode")
filter=""
for arg in "$@"; do
  case $arg in
    --gtest_list_tests)
      printf 'Suite.\n  First\n  Second\n  DISABLED_Fourth\n'
      printf 'Values/ParamTest.\n  Third/0  # GetParam() = 1\n'
      exit 0 ;;
    --gtest_filter=*) filter=${arg#--gtest_filter=} ;;
  esac
done
case $filter in
  "") # the whole program
    [ "$mode" = pass ] && exit 0
    echo "[  FAILED  ] whole run"; exit 1 ;;
  Suite.First|Values/ParamTest.Third/0) exit 0 ;;
  Suite.Second)
    [ "$mode" = broken ] && { echo "Second: expected 2, got 3"; exit 1; }
    exit 0 ;;
  *) echo "unexpected case $filter"; exit 1 ;;
esac
EOF
chmod +x "$program"

# All pass: the program runs once, whole, shuffled by the given seed.
echo pass >"$work/mode"
bash "$script" 7 "$program" >"$work/out" 2>&1 || fail "a passing program failed: $(cat "$work/out")"
[ "$(cat "$work/calls")" = "--gtest_shuffle --gtest_random_seed=7" ] ||
  fail "the passing program was not run once, whole and shuffled: $(cat "$work/calls")"

# A case that fails on its own: named, with its output; the run fails.
echo broken >"$work/mode"
rm -f "$work/calls"
if bash "$script" 7 "$program" >"$work/out" 2>&1; then fail "a failing program passed"; fi
grep -q "1 case(s) fail in a process of their own" "$work/out" || fail "no count of lone failures: $(cat "$work/out")"
grep -q "^   Suite.Second$" "$work/out" || fail "the failing case is not named: $(cat "$work/out")"
grep -q "Second: expected 2, got 3" "$work/out" || fail "the failing case's output is not shown"
grep -q "^   Suite.First$" "$work/out" && fail "a passing case is named as failing"
grep -q -- "--gtest_filter=Values/ParamTest.Third/0$" "$work/calls" || fail "a parameterised case was not run alone"
grep -q "DISABLED_" "$work/calls" && fail "a disabled case was run"

# Every case passes alone: the failure came from the order of the whole run.
echo order >"$work/mode"
rm -f "$work/calls"
if bash "$script" 7 "$program" >"$work/out" 2>&1; then fail "an order-dependent failure passed"; fi
grep -q "every case (3) passes in a process of its own" "$work/out" || fail "the order is not blamed: $(cat "$work/out")"
echo "ok"
