#!/bin/sh
# Fails when one of the given programs names libssl or libcrypto among the libraries it needs:
# the program opens OpenSSL at its first call (src/platform/openssl_library.hpp).
status=0
for program in "$@"; do
  needed=$(readelf -d "$program") || { echo "needs_no_openssl: cannot read $program" >&2; exit 1; }
  if printf '%s\n' "$needed" | grep -E '\(NEEDED\).*\[lib(ssl|crypto)\.so' >&2; then
    echo "needs_no_openssl: $program links OpenSSL" >&2
    status=1
  fi
done
exit "$status"
