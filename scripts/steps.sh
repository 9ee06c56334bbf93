# Sourced by run.sh and test.sh: runs the steps of a build with their output
# kept in a log file, printing one line a step, the tests' summaries, and on
# a failure the step that failed, the end of the log and the log's path.
# Set STEPS_LOG to the log file before the first step.

# Starts a stage: its heading.
stage() { echo "== $*"; }

# Stops the script after a failed step: its errors (a parallel build goes on
# printing after the first), the last lines of its output, where the log is.
# step_failed WHAT STATUS FIRST_LINE
step_failed() {
  echo "FAILED: $1 (exit status $2). The whole output is in $STEPS_LOG." >&2
  local errors
  errors=$(tail -n +"$3" "$STEPS_LOG" | grep -m 20 -E 'error|Error' || true)
  if [ -n "$errors" ]; then
    echo "Its errors:" >&2
    printf '%s\n' "$errors" | sed 's/^/    /' >&2
  fi
  echo "Its last lines:" >&2
  tail -n +"$3" "$STEPS_LOG" | tail -n 15 | sed 's/^/    /' >&2
  exit "$2"
}

# step WHAT COMMAND...: runs COMMAND with its output appended to the log.
step() {
  local what=$1 start=$SECONDS status=0 first
  shift
  printf '   %s ... ' "$what"
  echo "== $what: $*" >>"$STEPS_LOG"
  first=$(($(wc -l <"$STEPS_LOG") + 1))
  "$@" >>"$STEPS_LOG" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "failed"
    step_failed "$what" "$status" "$first"
  fi
  echo "done in $((SECONDS - start)) s"
}

# tests WHAT COMMAND...: runs a ctest COMMAND with its output appended to the
# log and prints ctest's summary (from "N% tests passed" on: the count, the
# failed tests, the time).
tests() {
  local what=$1 status=0
  shift
  echo "   $what:"
  echo "== $what: $*" >>"$STEPS_LOG"
  "$@" 2>&1 | tee -a "$STEPS_LOG" | sed -n '/tests passed, /,$p' || status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAILED: $what (exit status $status). The tests' output is in $STEPS_LOG." >&2
    exit "$status"
  fi
}
