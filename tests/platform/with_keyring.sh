#!/bin/sh
# Runs a test program in a private session bus with a freshly unlocked keyring in a temporary
# home, so the Secret Service tests never touch the user's own keyring.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
export QUORVANE_KEYRING_TEST=1
unset APPDATA DBUS_SESSION_BUS_ADDRESS
dbus-run-session -- sh -c '
  printf "%s" test-keyring-password | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' sh "$@"
