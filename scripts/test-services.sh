# Sourced by run-tests.sh: starts the daemons the integration tests talk to (session D-Bus with an
# unlocked keyring, avahi on loopback, an XMPP server) and stops them when the shell exits.
#
# Each scripts/services/NAME.sh is called as `NAME.sh start STATE_DIR` and `NAME.sh stop STATE_DIR`.
# A service that starts appends the environment its tests need ("KEY=value" lines) to
# STATE_DIR/env; one that cannot start here (no root, package missing) says why and exits 0, and its
# tests skip, unless CV_REQUIRE_SERVICES=1 (set by CI), where they fail instead.

cv_services_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/services" && pwd)
cv_services_state=$(mktemp -d "${TMPDIR:-/tmp}/cv-services.XXXXXX")

cv_stop_test_services() {
    local service
    for service in "$cv_services_dir"/*.sh; do
        [[ -e "$service" ]] || continue
        bash "$service" stop "$cv_services_state" || true
    done
    rm -rf "$cv_services_state"
}

cv_start_test_services() {
    trap cv_stop_test_services EXIT
    : >"$cv_services_state/env"
    local service
    for service in "$cv_services_dir"/*.sh; do
        [[ -e "$service" ]] || continue
        bash "$service" start "$cv_services_state"
    done
    set -a
    # shellcheck disable=SC1091
    source "$cv_services_state/env"
    set +a
}
