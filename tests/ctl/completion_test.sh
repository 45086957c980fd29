#!/usr/bin/env bash
# fenwickctl's bash completion, sourced into this shell and asked as bash asks it: COMP_WORDS
# and COMP_CWORD set, the function called, COMPREPLY compared (in any order) with what the
# command line accepts there: commands, each command's own options, files or folders after the
# options that name one, the known devices for a DEVICE, nothing after a value.
#   bash tests/ctl/completion_test.sh data/fenwickctl.bash-completion
set -uo pipefail
completion=$(realpath "$1")
# shellcheck source=data/fenwickctl.bash-completion
. "$completion"

said=$(complete -p fenwickctl 2>&1)
[ "$said" = "complete -F _fenwickctl fenwickctl" ] || {
    echo "fenwickctl's completion is not registered: $said" >&2
    exit 1
}

# Files to complete, where the names are known.
work=$(mktemp -d)
asked=$(mktemp)
trap 'rm -rf "$work" "$asked"' EXIT
cd "$work" || exit 1
mkdir cfgdir
touch image.hex pw.txt

# fenwickctl as the completion asks it for the known devices; what it was asked, in a file.
fenwickctl() {
    printf '%s' "$*" >"$asked"
    printf '%s\n' 000a5b000001 10.77.0.1 10.77.0.12
}

failures=0
# expect 'WORD...' WORDS...: completing the last of WORDS offers exactly the expected words.
expect() {
    local want=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _fenwickctl
    local got wanted
    read -ra wanted <<<"$want"
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ')
    want=$(printf '%s\n' "${wanted[@]}" | sort | paste -sd ' ')
    if [ "$got" != "$want" ]; then
        echo "completing '$*': got '$got', expected '$want'" >&2
        failures=$((failures + 1))
    fi
}

global='--config-dir --json --help'
commands='discover show set password upgrade check watch monitor help'

# The command, after any options before it and their values (also written with "=").
expect "$commands" fenwickctl ''
expect 'set show' fenwickctl s
expect monitor fenwickctl m
expect "$commands" fenwickctl --json ''
expect "$commands" fenwickctl --config-dir cfgdir ''
expect "$commands" fenwickctl --config-dir = cfgdir --json ''
expect "$global --version" fenwickctl -

# Each command's own options and the global ones, after the command.
expect "--wait --fields --terse $global" fenwickctl discover -
expect "--wait --fields --terse $global" fenwickctl show -
expect "--wait --warning --critical $global" fenwickctl check -
expect "$commands" fenwickctl help ''
expect 'set show' fenwickctl help s
expect '' fenwickctl help set ''

expect '' fenwickctl check 10.0.0.1 --critical ''
expect "--ip --mask --gateway --trap-ip --name --location --password-file --wait --timeout \
$global" fenwickctl set -
expect "--password-file --new-password-file --wait --timeout $global" fenwickctl password -
expect "--image --parallel --canary --keep-going --dry-run --password-file --wait $global" fenwickctl upgrade -
expect "--syslog $global" fenwickctl watch -
expect --syslog fenwickctl --json watch --s
expect '' fenwickctl discover --s
expect --keep-going fenwickctl --json upgrade --image image.hex 10.0.0.1 --k
expect "" fenwickctl upgrade --parallel 4 --image image.hex 10.0.0.1 --parallel ""
expect --name fenwickctl --config-dir cfgdir set 10.0.0.1 --n
expect '' fenwickctl frob -

# An empty word: the options where no DEVICE is wanted, the known devices where one is.
expect "--wait --fields --terse $global" fenwickctl discover ''
expect "--syslog $global" fenwickctl watch ''
known='000a5b000001 10.77.0.1 10.77.0.12'
expect "$known" fenwickctl show ''
expect "$known" fenwickctl upgrade --image image.hex 10.77.0.1 ''
expect '10.77.0.1 10.77.0.12' fenwickctl set 10.
[ "$(cat "$asked")" = known-devices ] || {
    echo "the known devices were asked with '$(cat "$asked")'" >&2
    failures=$((failures + 1))
}
# Those of the monitor list of the folder typed.
expect '10.77.0.1 10.77.0.12' fenwickctl --config-dir = cfgdir check 10.77.0.1
[ "$(cat "$asked")" = "--config-dir cfgdir known-devices" ] || {
    echo "the known devices were asked with '$(cat "$asked")'" >&2
    failures=$((failures + 1))
}

# monitor: its commands, then each one's options, then the known devices.
expect 'list add remove' fenwickctl monitor ''
expect 'list' fenwickctl --json monitor l
expect 'list add remove' fenwickctl monitor --config-dir cfgdir ''
expect "$global" fenwickctl monitor -
expect "--wait --fields --terse $global" fenwickctl monitor list -
expect "--wait --fields --terse $global" fenwickctl monitor list ''
expect "--wait $global" fenwickctl monitor add 10.0.0.1 -
expect "$known" fenwickctl monitor add ''
expect "$global" fenwickctl monitor remove -
expect "$known" fenwickctl monitor remove 10.0.0.1 ''
expect '' fenwickctl monitor frob -
expect '' fenwickctl monitor list --fields ''
expect --terse fenwickctl monitor list --fields ip --t

# Values: files, folders or nothing.
expect 'cfgdir image.hex pw.txt' fenwickctl upgrade --image ''
expect image.hex fenwickctl upgrade --image i
expect image.hex fenwickctl upgrade --image = i
expect 'cfgdir image.hex pw.txt' fenwickctl set 10.0.0.1 --password-file =
expect pw.txt fenwickctl password 10.0.0.1 --new-password-file p
expect pw.txt fenwickctl --password-file p
expect cfgdir fenwickctl --config-dir ''
expect cfgdir fenwickctl show 10.0.0.1 --config-dir c
expect '' fenwickctl discover --wait ''
expect '' fenwickctl set 10.0.0.1 --timeout ''
expect '' fenwickctl discover --wait = ''
expect '' fenwickctl discover --fields ''
expect '' fenwickctl set 10.0.0.1 --name ''
expect '' fenwickctl set 10.0.0.1 --ip 1

[ "$failures" -eq 0 ] || exit 1
echo "fenwickctl completion: every case offers what the command line accepts"
