# shellcheck shell=bash
# Sourced by the test scripts that need the lab or a desktop. `skip_or_fail TEXT` ends a test
# that cannot run here: skipped (77, as ctest reads it), or failed where CI is set, since
# there every test must run.
skip_or_fail() {
    case ${CI:-} in
    "" | 0 | false)
        echo "skipped: $*"
        exit 77
        ;;
    esac
    echo "FAILED: $*; CI is set, where every test must run" >&2
    exit 1
}
