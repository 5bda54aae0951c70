#!/usr/bin/env bash
# The XMPP server of the phone link's integration tests: a prosody of its own, configured in
# STATE_DIR (never the machine's /etc/prosody), listening on 127.0.0.1:5222 only, without
# server-to-server links, with a self-signed certificate made for the run. The test accounts share
# a roster group, so each sees the others' presence (subscription both ways).
#
#   prosody.sh start STATE_DIR   writes CV_PROSODY_* into STATE_DIR/env when prosody runs
#   prosody.sh stop STATE_DIR
set -uo pipefail

action=${1:-}
state=${2:-}
if [[ -z "$action" || -z "$state" ]]; then
    echo "usage: prosody.sh start|stop STATE_DIR" >&2
    exit 2
fi
dir="$state/prosody"
config="$dir/prosody.cfg.lua"
pidfile="$dir/prosody.pid"
domain=localhost

# The accounts the tests log in with: the desktop's "<ID>-buddy" with the ID as its password, the
# phone app's account in the same roster group, and one outside it.
skarp_id=cvtest
phone_user=cvtest-phone
phone_password=phone-secret
stranger_user=cvtest-stranger
stranger_password=stranger-secret

stop() {
    [[ -f "$pidfile" ]] || return 0
    local pid
    pid=$(cat "$pidfile" 2>/dev/null)
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
    fi
    rm -f "$pidfile"
}

start() {
    if [[ $(id -u) -ne 0 ]]; then
        echo "prosody.sh: not root; the phone link's XMPP tests skip"
        return 0
    fi
    if ! command -v prosody >/dev/null || ! command -v prosodyctl >/dev/null; then
        echo "prosody.sh: prosody is not installed; the phone link's XMPP tests skip"
        return 0
    fi
    if ! command -v openssl >/dev/null; then
        echo "prosody.sh: openssl is missing; the phone link's XMPP tests skip"
        return 0
    fi
    if (exec 3<>/dev/tcp/127.0.0.1/5222) 2>/dev/null; then
        echo "prosody.sh: something already listens on 127.0.0.1:5222; the XMPP tests skip"
        return 0
    fi
    mkdir -p "$dir/data"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$domain" \
        -addext "subjectAltName=DNS:$domain" \
        -keyout "$dir/$domain.key" -out "$dir/$domain.crt" >/dev/null 2>&1 || {
        echo "prosody.sh: could not make a certificate; the XMPP tests skip"
        return 0
    }
    cat >"$dir/groups.txt" <<GROUPS
[Skarp]
$skarp_id-buddy@$domain
$phone_user@$domain
GROUPS
    cat >"$config" <<CONFIG
-- Written by scripts/services/prosody.sh for the integration tests; removed when they end.
run_as_root = true
daemonize = false
pidfile = "$pidfile"
data_path = "$dir/data"
log = { info = "$dir/prosody.log"; error = "$dir/prosody.err" }
interfaces = { "127.0.0.1" }
c2s_ports = { 5222 }
c2s_interfaces = { "127.0.0.1" }
s2s_ports = { }
local_interfaces = { "127.0.0.1" }
http_ports = { }
https_ports = { }
admin_socket = "$dir/admin.sock"
modules_enabled = { "roster"; "saslauth"; "tls"; "disco"; "posix"; "ping"; "groups"; "presence"; "message"; "iq" }
modules_disabled = { "s2s"; "offline"; "c2s_timeout" }
authentication = "internal_hashed"
storage = "internal"
c2s_require_encryption = true
groups_file = "$dir/groups.txt"
certificates = "$dir"
ssl = { certificate = "$dir/$domain.crt"; key = "$dir/$domain.key" }
VirtualHost "$domain"
CONFIG
    local ctl=(prosodyctl --config "$config")
    "${ctl[@]}" register "$skarp_id-buddy" "$domain" "$skarp_id" >/dev/null 2>&1 &&
        "${ctl[@]}" register "$phone_user" "$domain" "$phone_password" >/dev/null 2>&1 &&
        "${ctl[@]}" register "$stranger_user" "$domain" "$stranger_password" >/dev/null 2>&1 || {
        echo "prosody.sh: could not register the test accounts; the XMPP tests skip"
        return 0
    }
    nohup prosody --config "$config" -F >"$dir/stdout.log" 2>&1 &
    local pid=$!
    for _ in $(seq 100); do
        (exec 3<>/dev/tcp/127.0.0.1/5222) 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if ! (exec 3<>/dev/tcp/127.0.0.1/5222) 2>/dev/null; then
        echo "prosody.sh: prosody did not start (see $dir); the XMPP tests skip"
        kill "$pid" 2>/dev/null
        return 0
    fi
    [[ -f "$pidfile" ]] || echo "$pid" >"$pidfile"
    {
        echo "CV_PROSODY_HOST=127.0.0.1"
        echo "CV_PROSODY_PORT=5222"
        echo "CV_PROSODY_DOMAIN=$domain"
        echo "CV_PROSODY_CAFILE=$dir/$domain.crt"
        echo "CV_PROSODY_SKARP_ID=$skarp_id"
        echo "CV_PROSODY_PHONE_USER=$phone_user"
        echo "CV_PROSODY_PHONE_PASSWORD=$phone_password"
        echo "CV_PROSODY_STRANGER_USER=$stranger_user"
        echo "CV_PROSODY_STRANGER_PASSWORD=$stranger_password"
    } >>"$state/env"
    echo "prosody.sh: prosody runs on 127.0.0.1:5222 (config in $dir)"
}

case "$action" in
start) start ;;
stop) stop ;;
*)
    echo "prosody.sh: unknown action $action" >&2
    exit 2
    ;;
esac
exit 0
