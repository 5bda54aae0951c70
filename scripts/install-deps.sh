#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds and tests with. Quick when everything is
# already there: apt is only asked when a package is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config lld
    qt6-base-dev qt6-base-dev-tools
    libsqlite3-dev libxml2-dev libxslt1-dev zlib1g-dev
    libzip-dev zipcmp zipmerge ziptool
    libplist-dev libfftw3-dev libpng-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-webengine-dev
    qt6-multimedia-dev qtkeychain-qt6-dev libstrophe-dev libudev-dev libevdev-dev
    libavahi-client-dev
    # The print test reads the text of the printed PDF back.
    poppler-utils
    # Daemons that the integration tests talk to; the test command starts them itself.
    dbus gnome-keyring avahi-daemon prosody
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
fi
