#!/usr/bin/env bash
# The avahi daemon for the mobile export's discovery test: `avahi.sh start STATE_DIR` starts a
# system D-Bus of its own (unless one already runs) and avahi-daemon with .ci/avahi-daemon.conf
# (loopback only), and appends CV_AVAHI=1 (and the bus address) to STATE_DIR/env;
# `avahi.sh stop STATE_DIR` stops what start started. Needs root; otherwise it says why and exits 0.
set -uo pipefail

action=${1:-}
state=${2:-}
root=$(cd "$(dirname "$0")/../.." && pwd)
config="$root/.ci/avahi-daemon.conf"

if [[ -z "$action" || -z "$state" ]]; then
    echo "usage: avahi.sh start|stop STATE_DIR" >&2
    exit 2
fi

stop_pid() {
    local file=$1
    [[ -f "$file" ]] || return 0
    local pid
    pid=$(cat "$file")
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
    fi
    rm -f "$file"
}

case "$action" in
stop)
    stop_pid "$state/avahi-daemon.pid"
    stop_pid "$state/dbus-system.pid"
    exit 0
    ;;
start) ;;
*)
    echo "avahi.sh: unknown action $action" >&2
    exit 2
    ;;
esac

if [[ $(id -u) -ne 0 ]]; then
    echo "avahi.sh: not root, the avahi test will skip"
    exit 0
fi
for tool in avahi-daemon dbus-daemon; do
    if ! command -v "$tool" >/dev/null && [[ ! -x "/usr/sbin/$tool" ]]; then
        echo "avahi.sh: $tool is not installed, the avahi test will skip"
        exit 0
    fi
done
avahi_daemon=$(command -v avahi-daemon || echo /usr/sbin/avahi-daemon)
if "$avahi_daemon" --check 2>/dev/null; then
    echo "avahi.sh: an avahi daemon already runs with another configuration; the avahi test will skip"
    exit 0
fi

# The system bus: the machine's when one runs, else our own, its socket in STATE_DIR.
bus_address=""
if [[ -S /run/dbus/system_bus_socket ]] && dbus-send --system --print-reply \
    --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId >/dev/null 2>&1; then
    bus_address="unix:path=/run/dbus/system_bus_socket"
else
    bus_socket="$state/system_bus_socket"
    cat >"$state/dbus-system.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
    if ! dbus-daemon --config-file="$state/dbus-system.conf" --fork \
        --print-pid=3 3>"$state/dbus-system.pid"; then
        echo "avahi.sh: could not start a system D-Bus; the avahi test will skip"
        rm -f "$state/dbus-system.pid"
        exit 0
    fi
    bus_address="unix:path=$bus_socket"
fi

mkdir -p /run/avahi-daemon
DBUS_SYSTEM_BUS_ADDRESS="$bus_address" "$avahi_daemon" -f "$config" --no-drop-root --no-chroot \
    --no-rlimits >"$state/avahi-daemon.log" 2>&1 &
echo $! >"$state/avahi-daemon.pid"

# Ready once it has registered on the bus.
for _ in $(seq 50); do
    if DBUS_SYSTEM_BUS_ADDRESS="$bus_address" dbus-send --system --print-reply \
        --dest=org.freedesktop.Avahi / org.freedesktop.Avahi.Server.GetVersionString \
        >/dev/null 2>&1; then
        {
            echo "CV_AVAHI=1"
            echo "DBUS_SYSTEM_BUS_ADDRESS=$bus_address"
        } >>"$state/env"
        echo "avahi.sh: avahi-daemon on loopback, bus $bus_address"
        exit 0
    fi
    if ! kill -0 "$(cat "$state/avahi-daemon.pid")" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
echo "avahi.sh: avahi-daemon did not come up (see $state/avahi-daemon.log); the avahi test will skip"
cat "$state/avahi-daemon.log" 2>/dev/null | tail -5
stop_pid "$state/avahi-daemon.pid"
stop_pid "$state/dbus-system.pid"
exit 0
