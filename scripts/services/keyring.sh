#!/usr/bin/env bash
# A session D-Bus with an unlocked GNOME keyring (Secret Service) for the keychain test.
#   keyring.sh start STATE_DIR   starts both, appends DBUS_SESSION_BUS_ADDRESS and CV_KEYRING=1
#                                to STATE_DIR/env
#   keyring.sh stop STATE_DIR    stops what start started
# Everything lives in STATE_DIR; the machine's own configuration is never touched. When a program
# is missing the script says so and exits 0 (the test then skips, or fails under
# CV_REQUIRE_SERVICES=1).
set -uo pipefail
action=${1:-}
state=${2:-}
[[ -n "$action" && -n "$state" ]] || { echo "usage: keyring.sh start|stop STATE_DIR" >&2; exit 2; }
dir="$state/keyring"

case "$action" in
start)
    for tool in dbus-daemon gnome-keyring-daemon; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "keyring: $tool is not installed; the keychain test will not find a keyring"
            exit 0
        fi
    done
    mkdir -p "$dir/home" "$dir/runtime"
    chmod 700 "$dir/runtime"
    address=$(dbus-daemon --session --fork --print-address=1 --print-pid=3 3>"$dir/dbus.pid")
    if [[ -z "$address" ]]; then
        echo "keyring: the session bus did not start"
        exit 0
    fi
    # A password on stdin unlocks (and on first use creates) the login keyring; an empty one does
    # not create it. The daemon stays in
    # the foreground of a background job, so that its process id is known for the stop.
    (
        echo -n "cv-test-keyring" | HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" \
            XDG_DATA_HOME="$dir/home/.local/share" DBUS_SESSION_BUS_ADDRESS="$address" \
            gnome-keyring-daemon --unlock --components=secrets --foreground \
            >"$dir/keyring.out" 2>&1 &
        echo $! >"$dir/keyring.pid"
    )
    for _ in $(seq 50); do
        DBUS_SESSION_BUS_ADDRESS="$address" dbus-send --session --print-reply \
            --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner \
            string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
        sleep 0.1
    done
    {
        echo "DBUS_SESSION_BUS_ADDRESS=$address"
        echo "CV_KEYRING=1"
    } >>"$state/env"
    echo "keyring: session bus $address"
    ;;
stop)
    for file in "$dir/keyring.pid" "$dir/dbus.pid"; do
        [[ -f "$file" ]] && kill "$(cat "$file")" 2>/dev/null
    done
    rm -rf "$dir"
    ;;
*)
    echo "usage: keyring.sh start|stop STATE_DIR" >&2
    exit 2
    ;;
esac
exit 0
