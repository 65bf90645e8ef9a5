#!/usr/bin/env python3
"""Checks a results file the Windows program saved: the exact header, CR LF line ends, every name giving once and
receiving once, and nobody drawing their own. The names are in code page 1252 when it holds them all (so "Zoë" is the
single byte 0xEB, not UTF-8); with --utf8, for a list holding a name 1252 cannot (王小明), in UTF-8 after its
byte-order mark.

    check_results.py [--utf8] <results file> <name>...
"""
import sys

args = sys.argv[1:]
utf8 = args[:1] == ["--utf8"]
if utf8:
    args = args[1:]
path, names = args[0], args[1:]
data = open(path, "rb").read()
bom = b"\xef\xbb\xbf"
header = b"Tinselpick Results\r\n================\r\nGiver > Recipient\r\n================\r\n\r\n"
problems = []
if utf8:
    if not data.startswith(bom):
        problems.append(f"no UTF-8 byte-order mark: {data[:8]!r}")
    data = data[len(bom):] if data.startswith(bom) else data
elif data.startswith(bom):
    problems.append("written as UTF-8 although code page 1252 holds every name")
if not data.startswith(header):
    problems.append(f"header: {data[:len(header)]!r}")
body = data[len(header):]
if b"\n" in body.replace(b"\r\n", b""):
    problems.append("a line end other than CR LF")
try:
    text = body.decode("utf-8" if utf8 else "cp1252")
except UnicodeDecodeError as error:
    problems.append(f"not {'UTF-8' if utf8 else 'code page 1252'}: {error}")
    text = ""
pairs = [line.split(" > ") for line in text.split("\r\n") if line]
givers = sorted(p[0] for p in pairs)
recipients = sorted(p[1] for p in pairs)
if givers != sorted(names) or recipients != sorted(names):
    problems.append(f"pairs {pairs} do not use each of {names} once on each side")
if any(g == r for g, r in pairs):
    problems.append(f"somebody drew their own name: {pairs}")
for problem in problems:
    print(f"check_results: {problem}", file=sys.stderr)
sys.exit(1 if problems else 0)
