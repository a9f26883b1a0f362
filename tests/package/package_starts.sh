#!/bin/sh
# Makes this build's Debian package in a folder of its own and checks it as CI checks the release
# build's (scripts/check-package), but for the hardening flags a test build is made without.
set -eu
build=$1
check=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log" >&2; exit 1; }
"$check" --test-build "$out"/quorvane_*_amd64.deb "$build/tests/fixtures/backend/quorvane-loopback-backend"
# The debug information went to its own package.
[ -f "$out"/quorvane-dbgsym_*_amd64.ddeb ] || { echo "no -dbgsym package" >&2; exit 1; }
