#!/usr/bin/env bash
# The check of file-local names (scripts/check_file_local_names.sh) fails on
# the clashes that compile silently in a unity batch, names the files, and
# passes once each name says which file it belongs to.
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/src/core" "$work/src/map" "$work/tests/core" "$work/src/apps"
cat >"$work/src/core/globals.h" <<'EOF'
#pragma once
namespace tolk {
constexpr int DaysPerTurn = 7;
int ReadNumber(const char* text);
}  // namespace tolk
EOF
# Two helpers of one name in one folder: the second becomes an overload of the first.
cat >"$work/src/core/a_reader.cpp" <<'EOF'
// The first file; "ReadText" in a comment, a string or another folder is no clash.
namespace tolk {
namespace {
int ReadText(int x) { return x; }
}  // namespace
static const char* Label = "ReadText";
}  // namespace tolk
EOF
cat >"$work/src/core/b_writer.cpp" <<'EOF'
namespace tolk {
static double ReadText(double x) { return x * 2; }
int Uses() { return ReadNumber("1"); }
}  // namespace tolk
EOF
# A file constant of a test namespace hides the program-wide one for the later files.
cat >"$work/tests/core/b_days_test.cpp" <<'EOF'
namespace tolk::testing {
namespace {
constexpr int DaysPerTurn = 30;
}  // namespace
}  // namespace tolk::testing
EOF
cat >"$work/tests/core/c_turn_test.cpp" <<'EOF'
namespace tolk::testing {
int TurnDays() { return DaysPerTurn; }
}  // namespace tolk::testing
EOF
# The same names in separate folders, in separate namespaces, as members or
# qualified, in an earlier file, or as operators of other types are no clash.
cat >"$work/tests/core/a_early_test.cpp" <<'EOF'
namespace tolk::testing {
int EarlyDays() { return DaysPerTurn; }
}  // namespace tolk::testing
EOF
cat >"$work/tests/core/d_members_test.cpp" <<'EOF'
namespace tolk::testing {
int MemberDays(Thing& thing, Thing* other) { return thing.DaysPerTurn + other->DaysPerTurn + tolk::DaysPerTurn; }
}  // namespace tolk::testing
namespace tolk {
int OuterDays() { return DaysPerTurn; }
}  // namespace tolk
namespace tolk::other {
int OtherDays() { return DaysPerTurn; }
}  // namespace tolk::other
EOF
cat >"$work/src/core/d_first_type.cpp" <<'EOF'
namespace tolk {
namespace {
bool operator==(const First& a, const First& b) { return a.X == b.X; }
}  // namespace
}  // namespace tolk
EOF
cat >"$work/src/core/e_second_type.cpp" <<'EOF'
namespace tolk {
namespace {
bool operator==(const Second& a, const Second& b) { return a.Y == b.Y; }
}  // namespace
}  // namespace tolk
EOF
cat >"$work/src/map/c_other.cpp" <<'EOF'
namespace tolk {
namespace {
int ReadText(char c) { return c; }
}  // namespace
}  // namespace tolk
EOF
cat >"$work/src/core/c_links.cpp" <<'EOF'
namespace tolk::core_links {
namespace {
int ReadText(long y) { return static_cast<int>(y); }
}  // namespace
}  // namespace tolk::core_links
EOF

status=0
bash "$check" "$work" >"$work/out" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "the clashes passed: $(cat "$work/out")"
grep -q 'src/core/b_writer.cpp:2: file-local name "ReadText" is also defined in src/core/a_reader.cpp:4' "$work/out" ||
  fail "the second helper was not reported: $(cat "$work/out")"
grep -q 'tests/core/c_turn_test.cpp:2: names "DaysPerTurn", declared in a header, which the earlier file tests/core/b_days_test.cpp:3' "$work/out" ||
  fail "the hidden constant was not reported: $(cat "$work/out")"
[ "$(grep -c ':[0-9]*: ' "$work/out")" -eq 2 ] || fail "more than the two clashes reported: $(cat "$work/out")"

# Named after their files, the same helpers pass.
sed -i 's/ReadText/WriterReadText/' "$work/src/core/b_writer.cpp"
sed -i 's/DaysPerTurn = 30/DaysTestDaysPerTurn = 30/' "$work/tests/core/b_days_test.cpp"
bash "$check" "$work" >"$work/out" 2>&1 || fail "the renamed helpers still fail: $(cat "$work/out")"
echo "file-local names check: passed"
