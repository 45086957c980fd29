#!/usr/bin/env bash
# The Wayland walk (wayland_walk.py) in a lab of simulated switches: a headless sway compositor
# with a D-Bus session and the accessibility bus, run by an ordinary user made here (sway does
# not run as root), all inside the lab's manager namespace, and the real fenwick on Qt's
# Wayland platform with a cfg folder for the lab.
#   wayland_walk.sh FENWICK FENWICK_SWITCH FENWICK_DEFINE
# Needs root; reports itself skipped (77) where the lab, sway or Qt's Wayland platform is
# missing or sway cannot start (fails where CI is set).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=tests/support/skip_or_fail.sh
. "$here/../support/skip_or_fail.sh"

if [ "${1:-}" != --inside ]; then
    skip() { skip_or_fail "Wayland walk: $*"; }
    [ $# -eq 3 ] || { sed -n 's/^#   //p' "${BASH_SOURCE[0]}" >&2; exit 2; }
    [ "$(id -u)" -eq 0 ] || skip "needs root (it creates a user)"
    for tool in sway swaymsg wtype dbus-run-session setpriv useradd; do
        command -v "$tool" >/dev/null || skip "$tool is missing"
    done
    compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so" >/dev/null ||
        skip "Qt's Wayland platform is missing (qt6-wayland)"
    /usr/bin/python3 -c 'import dbus' 2>/dev/null || skip "Debian's python3 has no dbus module"
    [ -x /usr/libexec/at-spi-bus-launcher ] || skip "the accessibility bus is missing (at-spi2-core)"
    why=$("$root/scripts/lab" check 2>&1) || skip "the lab cannot run here (${why#lab: })"
    exec "$root/scripts/lab" run --switches 3 --switch-binary "$2" -- \
        bash "${BASH_SOURCE[0]}" --inside "$(realpath "$1")" "$(realpath "$3")"
fi

fenwick=$2
define=$3
work=$(mktemp -d /tmp/fenwick-wayland.XXXXXX)
chmod 755 "$work"
user="fenwick-wl-$$"
cleanup() {
    set +e
    local left=()
    mapfile -t left < <(ps -o pid= -u "$user" 2>/dev/null)
    [ "${#left[@]}" -eq 0 ] || kill -KILL "${left[@]}"
    id "$user" >/dev/null 2>&1 && userdel --force "$user"
    rm -rf "$work"
}
trap cleanup EXIT

useradd --no-create-home --home-dir "$work/home" --shell /bin/sh --user-group "$user"
# The user's own copies: the repository may stand where others cannot enter.
mkdir -p "$work/home" "$work/runtime" "$work/cfg" "$work/walk"
cp "$fenwick" "$work/fenwick"
cp "$here/wayland_walk.py" "$here/desktop.py" "$work/walk/"
"$define" --force "$FENWICK_LAB_AGENT_KEY" "$FENWICK_LAB_BASE_PORT" "$work/cfg/define.ecf" >/dev/null
chmod 700 "$work/runtime"
chown -R "$user:" "$work/home" "$work/runtime" "$work/cfg"
status=0
setpriv --reuid="$user" --regid="$user" --init-groups -- \
    env -i PATH=/usr/bin:/bin HOME="$work/home" USER="$user" LANG=C.UTF-8 \
    XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config" \
    FENWICK_LAB_SWITCHES="$FENWICK_LAB_SWITCHES" \
    dbus-run-session -- /usr/bin/python3 "$work/walk/wayland_walk.py" "$work/fenwick" \
    "$work/cfg" "$work/runtime" || status=$?
if [ "$status" -eq 77 ]; then
    skip_or_fail "Wayland walk: sway cannot run here ($(tail -n 1 "$work/runtime/sway.log"))"
elif [ "$status" -ne 0 ]; then
    for log in fenwick sway; do
        echo "$log said:" >&2
        sed 's/^/  /' "$work/runtime/$log.log" >&2 || true
    done
fi
exit "$status"
