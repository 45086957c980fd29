#!/usr/bin/env bash
# How a test that cannot run here ends: reported skipped (77) to ctest, never passed; failed
# where CI is set; and a filtered run that ran no test fails. Both the lab tests' main (through
# lab_exit_probe, which opens no socket) and the test scripts' skip are tried.
#   lab_exit_test.sh LAB_EXIT_PROBE
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
probe=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
failed=0

# expect STATUS WHAT [VARIABLE=VALUE...] COMMAND...: COMMAND, without the caller's CI, ends
# with STATUS.
expect() {
    local want=$1 what=$2 status=0
    shift 2
    env -u CI QT_QPA_PLATFORM=offscreen GTEST_FILTER='*' "$@" >"$out" 2>&1 || status=$?
    if [ "$status" -ne "$want" ]; then
        echo "FAILED: $what: exited with $status, not $want"
        sed 's/^/    /' "$out"
        failed=1
    fi
}

script_skip=". '$here/../support/skip_or_fail.sh'; skip_or_fail the lab cannot run here"
expect 0 "every test ran" GTEST_FILTER=LabExitProbe.RunsAnywhere "$probe"
expect 77 "a test skipped itself" "$probe"
expect 1 "a test skipped itself, in CI" CI=1 "$probe"
expect 1 "the filter matched no test" GTEST_FILTER=NoSuchTest.Anywhere "$probe"
expect 77 "a script skipped" bash -c "$script_skip"
expect 1 "a script skipped, in CI" CI=1 bash -c "$script_skip"
exit "$failed"
