#!/usr/bin/env bash
# zpf run with canned HTTP answers: a good answers file is taken, a bad one is
# refused naming its line, and --http and --net exclude each other.
set -euo pipefail
ZPF=$(realpath "$1")
DEMO=$(realpath "$2")/examples/demo.zpf
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$DEMO" ] || fail "no demo package at $DEMO"

printf 'body from a file' > page.html
cat > good.jsonl <<'J'
{"address": "http://example.org/news*", "body": "<news/>", "chunks": [3, 2]}

{"address": "http://example.org/page", "body_file": "page.html", "delay": 0}
{"address": "http://down.example/*", "error": "timed out", "error_code": 10060}
J
"$ZPF" run "$DEMO" --until 200 --http good.jsonl > out.txt || fail "good answers file refused"
tail -1 out.txt | grep -q '"ev":"exit"' || fail "run did not finish"

check_refused() {
  local file=$1 expect=$2
  if "$ZPF" run "$DEMO" --until 100 --http "$file" > /dev/null 2> err.txt; then
    fail "$file taken"
  fi
  grep -q "$expect" err.txt || { cat err.txt >&2; fail "$file: no '$expect' in the message"; }
}
echo '{"status": 200}' > no_address.jsonl
check_refused no_address.jsonl 'no_address.jsonl:1: wants an "address"'
printf '{"address": "a"}\n{"address": "b", "body_file": "missing.bin"}\n' > missing.jsonl
check_refused missing.jsonl 'missing.jsonl:2: cannot read body file'
printf '{"address": "a", "chunks": [-1]}\n' > negative.jsonl
check_refused negative.jsonl 'negative.jsonl:1: negative chunk size'
head -c 100000 /dev/zero > zeros.bin
printf '{"address": "a", "body_file": "zeros.bin", "chunks": [1]}\n' > tiny_chunks.jsonl
check_refused tiny_chunks.jsonl 'tiny_chunks.jsonl:1: more than 65536 chunks'
echo 'not json' > garbage.jsonl
check_refused garbage.jsonl 'garbage.jsonl:1:'
check_refused no_such_file.jsonl 'cannot read HTTP routes file'

if "$ZPF" run "$DEMO" --http good.jsonl --net > /dev/null 2> err.txt; then fail "--http with --net taken"; fi
grep -q 'exclude each other' err.txt || fail "no message for --http with --net"
echo "zpf run --http: ok"
