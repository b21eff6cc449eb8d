#!/usr/bin/env bash
# Every subcommand answers --help (and `zpf help NAME`) on standard output with
# its own usage line and exit code 0, whatever else is on the command line.
set -euo pipefail
ZPF=$(realpath "$1")
fail() { echo "FAIL: $*" >&2; exit 1; }

commands=$("$ZPF" --help | sed -n '/^commands:/,$p' | grep -E '^  [a-z]+( |$)' | awk '{print $1}')
[ -n "$commands" ] || fail "zpf --help lists no commands"
for c in actions build check; do
  grep -qx "$c" <<< "$commands" || fail "zpf --help does not list $c"
done
for c in $commands; do
  out=$("$ZPF" "$c" --help) || fail "zpf $c --help exited $?"
  grep -q "^usage: zpf $c" <<< "$out" || fail "zpf $c --help: no usage line: $out"
  out=$("$ZPF" "$c" some-file -h) || fail "zpf $c some-file -h exited $?"
  grep -q "^usage: zpf $c" <<< "$out" || fail "zpf $c FILE -h: no usage line"
  out=$("$ZPF" help "$c") || fail "zpf help $c exited $?"
  grep -q "^usage: zpf $c" <<< "$out" || fail "zpf help $c: no usage line"
done
set +e; "$ZPF" help no-such-command > /dev/null 2>&1; rc=$?; set -e
[ "$rc" -eq 2 ] || fail "zpf help no-such-command: exit $rc, expected 2"
echo ok
