#!/usr/bin/env bash
# zpf xml and zpf html: good and broken documents, raw bytes kept, exit codes
# and error texts, and the scanner's JSON.
set -euo pipefail
ZPF=$(realpath "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

fail() { echo "FAIL: $*" >&2; exit 1; }

# A good document comes out re-indented with CR LF and no final line break.
printf '<?xml version="1.0"?>\n<list n=\x27\xe9\x27><item a="1">hi</item><empty /></list>\n' > good.xml
"$ZPF" xml good.xml > out.txt 2> err.txt || fail "xml good.xml: exit $?"
printf '<list n="\xe9">\r\n  <item a="1">hi</item>\r\n  <empty/>\r\n</list>' > want.txt
cmp -s out.txt want.txt || fail "xml good.xml printed $(od -c out.txt | head)"
[ ! -s err.txt ] || fail "xml good.xml wrote to stderr: $(cat err.txt)"

# A broken one: the partial tree on stdout, the error text on stderr, exit 1.
printf '<a><b x=1/></a>' > bad.xml
rc=0; "$ZPF" xml bad.xml > out.txt 2> err.txt || rc=$?
[ "$rc" = 1 ] || fail "xml bad.xml: exit $rc, want 1"
printf '<a>\r\n  <b/>\r\n</a>' > want.txt
cmp -s out.txt want.txt || fail "xml bad.xml printed $(od -c out.txt | head)"
head -n 1 err.txt | grep -q '^missing value delimiter when parsing attributes near <a><b x=1/>' \
  || fail "xml bad.xml error: $(cat err.txt)"
grep -q 'Error position=12' err.txt || fail "xml bad.xml position: $(cat err.txt)"

printf '<?xml version="1.0"\n<a/>' > decl.xml
rc=0; "$ZPF" xml decl.xml > out.txt 2> err.txt || rc=$?
[ "$rc" = 1 ] || fail "xml decl.xml: exit $rc"
[ "$(cat err.txt)" = "Missing ?> in xml declaration." ] || fail "xml decl.xml error: $(cat err.txt)"

# Not XML at all, and files that are not there.
head -c 4096 /dev/urandom | tr -d '<' > noise.bin
rc=0; "$ZPF" xml noise.bin > /dev/null 2> err.txt || rc=$?
[ "$rc" = 1 ] || fail "xml noise.bin: exit $rc"
grep -q '^Missing <' err.txt || fail "xml noise.bin error: $(head -c 100 err.txt)"
for args in "" "missing.xml" "good.xml extra" "."; do
  rc=0; "$ZPF" xml $args > /dev/null 2>&1 || rc=$?
  [ "$rc" = 2 ] || fail "xml $args: exit $rc, want 2"
done

# The scanner's findings as JSON; bytes become U+0000-U+00FF.
printf '<html><head><title>Caf\xe9\n page</title>\n<meta name="description" content="About">\n' > page.htm
printf '<meta name="keyword" content="k"></head><body><img src="Pics/Cat.gif"><img src=b.png width=2>\n' >> page.htm
printf '<a href="http://example.org/x.htm">r</a><a href="local.JPG">l</a><a href="mailto:bob@example.org">m</a>\n' >> page.htm
printf '<a href="ftp://example.org/f.zip">f</a><frame src="top.html"></body>trailing text' >> page.htm
"$ZPF" html page.htm > page.json || fail "html page.htm: exit $?"
python3 - page.json <<'PY' || fail "html page.htm: $(cat page.json)"
import json, sys
got = json.load(open(sys.argv[1], encoding="utf-8"))
keys = ["Title", "Keyword", "Description", "HTML", "Image", "Media", "Java", "ActiveX", "ASP",
        "PHP", "PERL", "Hyperlinks", "Images", "EMails", "HTTPlinks", "FTPlinks", "Locallinks",
        "FramePages"]
assert list(got) == keys, list(got)
assert got["Title"] == "Caf\u00e9 page", got["Title"]
assert got["Keyword"] == "k" and got["Description"] == "About"
assert got["HTML"] == {"Local": [], "Remote": ["http://example.org/x.htm"]}, got["HTML"]
assert got["Image"] == {"Local": ["local.JPG"], "Remote": []}, got["Image"]
assert got["Media"] == {"Local": [], "Remote": []}
assert got["Images"] == ["Pics/Cat.gif", "b.png"], got["Images"]
assert got["EMails"] == ["bob@example.org"], got["EMails"]
assert got["HTTPlinks"] == ["http://example.org/x.htm"]
assert got["FTPlinks"] == ["ftp://example.org/f.zip"]
assert got["Locallinks"] == ["local.JPG"], got["Locallinks"]
assert got["FramePages"] == ["top.html"], got["FramePages"]
assert len(got["Hyperlinks"]) == 4
PY

# Broken pages end too: an unclosed tag over a long line.
{ printf '<p>x<img src="'; head -c 3000000 /dev/zero | tr '\0' 'y'; } > long.htm
"$ZPF" html long.htm > long.json || fail "html long.htm: exit $?"
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d["Images"]==[]' long.json \
  || fail "html long.htm"
rc=0; "$ZPF" html missing.htm > /dev/null 2>&1 || rc=$?
[ "$rc" = 2 ] || fail "html missing.htm: exit $rc"
echo "xml_html: ok"
