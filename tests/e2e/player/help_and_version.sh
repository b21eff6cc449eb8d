#!/usr/bin/env bash
# "--help" and "--version" answer on standard output with exit code 0, even
# where no desktop is reachable.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$PLAYER" --help) || fail "--help exited $?"
grep -q '^usage: vezozadore' <<< "$out" || fail "--help printed no usage line: $out"
grep -q -- '--watch PACKAGE' <<< "$out" || fail "--help does not name --watch"
out=$(env -u DISPLAY "$PLAYER" -h) || fail "-h exited $?"
grep -q '^usage: vezozadore' <<< "$out" || fail "-h printed no usage line"
version=$(env -u DISPLAY "$PLAYER" --version) || fail "--version exited $?"
grep -Eqx 'vezozadore [0-9]+\.[0-9]+\.[0-9]+' <<< "$version" || fail "--version printed '$version'"
[ "$version" = "$("$ZPF" --version | sed 's/^zpf/vezozadore/')" ] || fail "player and workbench versions differ"
echo ok
