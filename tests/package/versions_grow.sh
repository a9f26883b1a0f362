#!/bin/sh
# The package's version as cmake/version.cmake makes it, over a history of a tree of its own
# (its NEWS and version logic copied from this one): every commit's version orders after the
# one before it as dpkg (and so apt) orders them, a new heading in NEWS starts again from its
# plain version, and a tree without its history (a tarball, a shallow clone that stops after
# the heading's commit, a tree inside another repository) builds with the plain NEWS version.
#
# Usage: versions_grow.sh SOURCE_DIR
set -eu
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@t.test \
  GIT_COMMITTER_NAME=t GIT_COMMITTER_EMAIL=t@t.test
fail() { echo "versions_grow: $*" >&2; exit 1; }
version_of() { cmake -DSOURCE_DIR="$1" -P "$1/cmake/version.cmake"; }

tree="$work/tree"
mkdir -p "$tree/cmake"
cp "$source_dir/cmake/version.cmake" "$tree/cmake/"
newest=$(grep -m1 -E '^[0-9]+\.[0-9]+\.[0-9]+ \(' "$source_dir/NEWS" | cut -d' ' -f1)
[ -n "$newest" ] || fail "no heading in NEWS"
next=${newest%.*}.$((${newest##*.} + 1))
git -C "$tree" init -q
commit() { git -C "$tree" add -A && git -C "$tree" commit -q --allow-empty -m "$1"; }

# Each step is one commit; its version must be the one given and order after the one before.
previous=
step() {  # step WHAT EXPECTED
  commit "$1"
  got=$(version_of "$tree")
  [ "$got" = "$2" ] || fail "$1: the version is $got, not $2"
  if [ -n "$previous" ]; then
    dpkg --compare-versions "$previous" lt "$got" || fail "$1: $got does not order after $previous"
  fi
  previous=$got
}
cp "$source_dir/NEWS" "$tree/NEWS"
step "the release's own commit" "$newest"
echo a >"$tree/a"
step "a change after it" "$newest+git1"
step "another" "$newest+git2"
# An entry under the heading is no new heading: the count goes on.
sed -i '0,/^  \* /s//  * A fixed typo.\n  * /' "$tree/NEWS"
step "an entry under the heading" "$newest+git3"
i=4
while [ "$i" -le 10 ]; do
  step "change $i" "$newest+git$i"
  i=$((i + 1))
done
# 10 after 9: dpkg compares the count as a number.
sed -i "0,/^$newest (/s//$next (2027-01-02)\n  * The next release.\n\n$newest (/" "$tree/NEWS"
[ "$(grep -m1 -E '^[0-9]' "$tree/NEWS")" = "$next (2027-01-02)" ] || fail "the next heading was not written"
step "the next release's heading" "$next"
step "a change after the next release" "$next+git1"

# A heading not committed yet: its plain version.
later=${next%.*}.$((${next##*.} + 1))
sed -i "0,/^$next (/s//$later (/" "$tree/NEWS"
[ "$(version_of "$tree")" = "$later" ] || fail "an uncommitted heading gives $(version_of "$tree")"
git -C "$tree" checkout -q NEWS

# Without the history: a tarball, a tree inside another repository, shallow clones.
tarball="$work/tarball"
mkdir "$tarball"
git -C "$tree" archive HEAD | tar -x -C "$tarball"
[ "$(version_of "$tarball")" = "$next" ] || fail "a tarball gives $(version_of "$tarball")"
git -C "$work" init -q
[ "$(version_of "$tarball")" = "$next" ] || fail "a tree inside another repository gives $(version_of "$tarball")"
git clone -q --depth 1 "file://$tree" "$work/shallow"
[ "$(version_of "$work/shallow")" = "$next" ] || fail "a shallow clone of one commit gives $(version_of "$work/shallow")"
git clone -q --depth 3 "file://$tree" "$work/deeper"
[ "$(version_of "$work/deeper")" = "$next+git1" ] || fail "a shallow clone that holds the heading gives $(version_of "$work/deeper")"
echo "versions grow with every commit"
