#!/usr/bin/env python3
"""Runs the built gwconf on XML configurations: a CSV configuration with two ports, two
devices and three objects each saved as XML (which xmllint reads), the XML opened and
saved as CSV again with the ports, devices and objects the XML holds; a VU6 BIN image
names its own product.

usage: gwconf_xml.py GWCONF WORKDIR
"""
import csv
import io
import os
import shutil
import subprocess
import sys

from gwconf_rows import add_two_devices, checker, runner

GWCONF, WORK = os.path.abspath(sys.argv[1]), sys.argv[2]
ENV = dict(os.environ, SOURCE_DATE_EPOCH="1735653907", TZ="UTC")
XMLLINT = shutil.which("xmllint")
failures = []
shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)


check = checker(failures)

run = runner(GWCONF, WORK, ENV)


def sections(path):
    """Section keyword -> data rows (the caption line left out), by Python's csv module."""
    text = open(os.path.join(WORK, path), "rb").read().decode("cp1252")
    rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=text[0], quotechar='"'))
    out, key, caption = {}, None, False
    for r in rows[1:]:
        if r and r[0].startswith("#") and not r[0].startswith("#nextDeviceObjects") and len(r) == 1:
            key, caption = r[0], True
            out.setdefault(key, [])
            continue
        if r and r[0].startswith("#") and caption:
            caption = False
            continue
        caption = False
        if key and r and r != [""]:
            out[key].append([c[1:] if c.startswith("'") else c for c in r])
    return out


def model(path):
    """What the XML keeps of a CSV configuration: port comments, device comments, the objects after
    each device's status object (which the XML holds among the gateway's own objects and
    reads back flags of only)."""
    s = sections(path)
    ports = [r[27] for r in s.get("#Port Configuration", [])]
    devices = [r[10] for r in s.get("#Device Configuration", [])]
    objs, first = [], True
    for r in s.get("#Object Configuration", []):
        if r[0].startswith("#nextDeviceObjects"):
            first = True
            continue
        if not first:
            objs.append((r[1], r[18]))
        first = False
    return ports, devices, objs


rc, err = run("--setup-form", "VU6", "--setup-filew", "base.csv", "--exit")
check(rc == 0, f"base.csv ({rc}, {err!r})")
T = open(os.path.join(WORK, "base.csv"), "rb").read().decode("cp1252").split("\r\n")
add_two_devices(T, [[(("DI", "AI", "CN")[k], k + 1, k) for k in range(3)],
                    [(("AI", "DI", "DI")[k], 1001 + k, 10 + k) for k in range(3)]])
open(os.path.join(WORK, "edited.csv"), "wb").write("\r\n".join(T).encode("cp1252"))
rc, err = run("--setup-file", "edited.csv", "--setup-filew", "x.csv", "--exit")
check(rc == 0 and err == "", f"x.csv ({rc}, {err!r})")

rc, err = run("--setup-file", "x.csv", "--setup-filew", "x.xml", "--exit")
check(rc == 0 and err == "", f"x.xml written ({rc}, {err!r})")
if XMLLINT:
    p = subprocess.run([XMLLINT, "--noout", os.path.join(WORK, "x.xml")], capture_output=True)
    check(p.returncode == 0, f"xmllint reads x.xml: {p.stderr!r}")
else:
    check(False, "xmllint is installed")
raw = open(os.path.join(WORK, "x.xml"), "rb").read()
check(raw.startswith(b"<Setup") and b"\r\n" in raw and b"\n" not in raw.replace(b"\r\n", b""),
      "x.xml: no declaration, CR LF lines")

rc, err = run("--setup-file", "x.xml", "--setup-filew", "back.csv", "--exit")
check(rc == 0 and err == "", f"back.csv from x.xml ({rc}, {err!r})")
before, after = model("x.csv"), model("back.csv")
check(before[0] == ["p0", "p1"] and len(before[2]) == 4, f"x.csv holds the edit: {before}")
check(after == before, f"CSV -> XML -> CSV keeps ports, devices and objects: {before} != {after}")

# The XML the opened XML gives is a document xmllint reads too.
rc, err = run("--setup-file", "x.xml", "--setup-filew", "y.xml", "--exit")
p = subprocess.run([XMLLINT or "xmllint", "--noout", os.path.join(WORK, "y.xml")], capture_output=True)
check(rc == 0 and p.returncode == 0, f"y.xml from x.xml ({err!r}, {p.stderr!r})")

# An XML file that does not parse is refused and the target left alone.
open(os.path.join(WORK, "bad.xml"), "wb").write(b"<Setup><Device>")
open(os.path.join(WORK, "keep.csv"), "wb").write(b"keep")
rc, err = run("--setup-file", "bad.xml", "--setup-filew", "keep.csv", "--exit")
check(rc != 0 and "bad.xml" in err and "not closed" in err and "line 1" in err
      and open(os.path.join(WORK, "keep.csv"), "rb").read() == b"keep",
      f"bad.xml refused ({rc}, {err!r})")

# A VU6 image carries its XML part and so names its product: no --setup-form needed.
rc, err = run("--setup-file", "x.csv", "--setup-filew", "x.bin", "--exit")
rc2, err2 = run("--setup-file", "x.bin", "--setup-filew", "bin.csv", "--exit")
check(rc == 0 and rc2 == 0 and model("bin.csv") == before, f"x.bin opened alone ({err!r}, {err2!r})")

print(f"{12 - len(failures)} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
