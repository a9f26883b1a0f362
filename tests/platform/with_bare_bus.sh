#!/bin/sh
# Runs a test program in a private session bus on which no keyring can be had, in a temporary
# home: "no-service" starts a bus that can start no service at all, so nothing owns the Secret
# Service's name; "no-keyring" lets the bus start gnome-keyring, which answers but has no keyring
# to keep a key in (none was ever set up, and there is no desktop to ask for one);
# "unanswering-service" starts the bus of "no-service", on which the test program itself takes the
# Secret Service's name and answers nothing it is asked.
set -eu
mode=$1
shift
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
export QUORVANE_BUS_MODE="$mode"
unset APPDATA DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
case "$mode" in
  no-service|unanswering-service)
    cat > "$home/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$home/run</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    exec dbus-run-session --config-file="$home/bus.conf" -- "$@" ;;
  no-keyring)
    exec dbus-run-session -- "$@" ;;
esac
echo "with_bare_bus.sh: unknown mode $mode" >&2
exit 2
