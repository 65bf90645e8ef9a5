#!/usr/bin/env python3
"""Checks a results file the Windows program saved: the exact header, CR LF line ends, names in code page 1252 (so
"Zoë" is the single byte 0xEB, not UTF-8), every name giving once and receiving once, and nobody drawing their own.

    check_results.py <results file> <name>...
"""
import sys

path, names = sys.argv[1], sys.argv[2:]
data = open(path, "rb").read()
header = b"Tinselpick Results\r\n================\r\nGiver > Recipient\r\n================\r\n\r\n"
problems = []
if not data.startswith(header):
    problems.append(f"header: {data[:len(header)]!r}")
if data.startswith(b"\xef\xbb\xbf"):
    problems.append("written as UTF-8 although code page 1252 holds every name")
body = data[len(header):]
if b"\n" in body.replace(b"\r\n", b""):
    problems.append("a line end other than CR LF")
pairs = [line.split(" > ") for line in body.decode("cp1252").split("\r\n") if line]
givers = sorted(p[0] for p in pairs)
recipients = sorted(p[1] for p in pairs)
if givers != sorted(names) or recipients != sorted(names):
    problems.append(f"pairs {pairs} do not use each of {names} once on each side")
if any(g == r for g, r in pairs):
    problems.append(f"somebody drew their own name: {pairs}")
for problem in problems:
    print(f"check_results: {problem}", file=sys.stderr)
sys.exit(1 if problems else 0)
