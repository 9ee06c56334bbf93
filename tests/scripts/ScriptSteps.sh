#!/usr/bin/env bash
# scripts/steps.sh, which run.sh and test.sh use: a step's output goes to the
# log, not the terminal; a failing step or test run stops the script with the
# command's exit status and says what failed and where the log is; of a test
# run only ctest's summary is printed.
#   ScriptSteps.sh STEPS_SH
set -uo pipefail
steps=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $1"; status=1; }

# A stand-in for ctest: progress lines, then the summary; exits with $1.
cat >"$work/fake-ctest" <<'FAKE'
#!/bin/sh
echo "1/2 Test #1: first ....   Passed"
echo "2/2 Test #2: second ...   Failed"
echo "50% tests passed, 1 tests failed out of 2"
echo ""
echo "The following tests FAILED:"
echo "	  2 - second (Failed)"
exit "$1"
FAKE
chmod +x "$work/fake-ctest"

# run CASE SCRIPT: runs SCRIPT after sourcing steps.sh under set -euo pipefail,
# keeping its exit status, standard output and error in $work/CASE.*.
run() {
  (
    set -euo pipefail
    source "$steps"
    STEPS_LOG=$work/$1.log
    eval "$2"
    echo "after"
  ) >"$work/$1.out" 2>"$work/$1.err"
  echo $? >"$work/$1.status"
}

# name | script | exit status | stdout has | stdout lacks | stderr has | stderr lacks | log has
cases=(
  "quiet step|step build sh -c 'echo compiling a.cpp; echo warning: x >&2'|0|build ... done|compiling|-|-|warning: x"
  "failing step|step build sh -c 'echo error: no such file; exit 3'|3|build ... failed|after|error: no such file|-|error: no such file"
  "failing step names the log|step configure false|1|-|after|failing step names the log.log|-|-"
  "error before the last lines|step build sh -c 'echo a.cpp:1: error: x; seq 1 40; exit 2'|2|-|after|a.cpp:1: error: x|-|a.cpp:1: error: x"
  "only the failed step's lines|step one sh -c 'echo error: earlier'; step two false|1|one ... done|-|-|error: earlier|error: earlier"
  "test summary|tests tests $work/fake-ctest 0|0|50% tests passed, 1 tests failed out of 2|Test #1|-|-|Test #1"
  "failed tests listed|tests tests $work/fake-ctest 8|8|2 - second (Failed)|after|failed tests listed.log|-|Test #2"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name script want_status out_has out_lacks err_has err_lacks log_has <<<"$row"
  run "$name" "$script"
  got=$(cat "$work/$name.status")
  [ "$got" = "$want_status" ] || fail "$name: exit status $got, not $want_status"
  [ "$out_has" = "-" ] || grep -qF -- "$out_has" "$work/$name.out" || fail "$name: stdout lacks '$out_has'"
  [ "$out_lacks" = "-" ] || ! grep -qF -- "$out_lacks" "$work/$name.out" || fail "$name: stdout has '$out_lacks'"
  [ "$err_has" = "-" ] || grep -qF -- "$err_has" "$work/$name.err" || fail "$name: stderr lacks '$err_has'"
  [ "$err_lacks" = "-" ] || ! grep -qF -- "$err_lacks" "$work/$name.err" || fail "$name: stderr has '$err_lacks'"
  [ "$log_has" = "-" ] || grep -qF -- "$log_has" "$work/$name.log" || fail "$name: the log lacks '$log_has'"
done
exit $status
