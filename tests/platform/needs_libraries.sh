#!/bin/sh
# Usage: needs_libraries.sh PROGRAM [SONAME...] [!SONAME...]
# Fails unless PROGRAM names each SONAME among the libraries it needs (its NEEDED entries, which
# dpkg-shlibdeps turns into package dependencies), and names none of those given as !SONAME.
program=$1
shift
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p') || exit 1
[ -n "$needed" ] || { echo "needs_libraries: cannot read the NEEDED entries of $program" >&2; exit 1; }
status=0
for soname in "$@"; do
  case "$soname" in
    !*)
      if printf '%s\n' "$needed" | grep -qxF "${soname#!}"; then
        echo "needs_libraries: $program links ${soname#!}" >&2
        status=1
      fi ;;
    *)
      if ! printf '%s\n' "$needed" | grep -qxF "$soname"; then
        echo "needs_libraries: $program does not link $soname" >&2
        status=1
      fi ;;
  esac
done
[ "$status" = 0 ] || printf 'needs_libraries: it links:\n%s\n' "$needed" >&2
exit "$status"
