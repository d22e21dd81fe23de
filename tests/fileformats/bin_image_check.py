#!/usr/bin/env python3
"""Has the file-format tests write BIN images, then checks them with Python alone: the
word count in word 0, the checksum (0x0F0F plus every word but the last, modulo 65536),
the compressed text part cut out at its bzip2 signature and unpacked by Python's bz2
module, ending at the word before the checksum, holding the lines the test put in; and the
header words decoded against the layout: the blocks they count, walked from word 32, end
where the text part starts.

usage: bin_image_check.py TEST_FILEFORMATS WORKDIR
"""
import bz2
import os
import struct
import subprocess
import sys

TESTS, WORK = sys.argv[1], sys.argv[2]
os.makedirs(WORK, exist_ok=True)
CODES = ("QB5", "VU6", "HLK-LB-R4-HH")
for code in CODES:
    for ext in (".bin", ".start"):
        if os.path.exists(os.path.join(WORK, code + ext)):
            os.remove(os.path.join(WORK, code + ext))
p = subprocess.run([TESTS, "--gtest_filter=BinFiles.*"], env=dict(os.environ, GW_BIN_DIR=WORK, TZ="UTC"),
                   capture_output=True)
if p.returncode != 0:
    sys.stdout.write(p.stdout.decode("utf-8", "replace"))
    sys.exit("the test writing the images failed")

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


SIGNATURE = b"BZh91AY&SY"


def walk(w, raw):
    """The word where the text part starts, from the header's flags and counts alone."""
    newer = w[9] > 1022
    filt = (w[21] >> 11) & 1
    units = (w[21] >> 12) if filt else 0
    ports = (w[23] >> 8) if newer else (w[23] & 0xFF)
    tcp = (w[23] & 0xFF) if newer else 0
    pos = 32
    if filt:
        pos += 26 + 106 * units
    if w[22] & 1:
        pos += 32
    pos += 16 * ports
    records = w[24] & 0xFF
    own = units + 1 if filt else 0
    devices = records - own - 1
    objects = sum(w[pos + 10 * i] for i in range(devices))
    fd = pos + 10 * (records - 1)
    formulas = w[fd]
    check(w[fd + 1] == 0x0100 and w[fd + 5] == 0xFFFF, "formula-device record words 1 and 5")
    pos += 10 * records + 18 * objects
    qbm = (w[22] >> 2) & 1
    if qbm:
        pos += 198
    builtin = 20 * units + 11 if filt else 0
    pos += 18 * builtin
    check(w[25] == objects + builtin + (11 if qbm else 0) + formulas, "word 25 counts objects and formulas")
    pos += 18 * formulas + 4 * w[26]
    if newer:
        pos += 6 * tcp
        pos += 1 + w[pos]
        if raw[2 * pos:2 * pos + 10] != SIGNATURE:
            pos += 1 + w[pos]
    return pos, ports

for code in CODES:
    raw = open(os.path.join(WORK, code + ".bin"), "rb").read()
    check(len(raw) % 2 == 0, f"{code}: whole words")
    n = len(raw) // 2
    words = struct.unpack("<%dH" % n, raw)
    check(words[0] == n & 0xFFFF, f"{code}: word 0 is {words[0]}, the image has {n} words")
    check(words[-1] == (0x0F0F + sum(words[:-1])) & 0xFFFF, f"{code}: checksum")
    # The first signature at a word boundary after the header.
    start = next((k for k in range(64, len(raw) - 10, 2) if raw[k:k + 10] == SIGNATURE), None)
    check(start is not None, f"{code}: a bzip2 stream")
    if start is None:
        continue
    check(int(open(os.path.join(WORK, code + ".start")).read()) == start // 2, f"{code}: where the part starts")
    check(words[7] == 3, f"{code}: setup version 3 in word 7")
    at, ports = walk(words, raw)
    check(at == start // 2, f"{code}: the header's blocks end at word {at}, the text part starts at {start // 2}")
    check(ports >= 1, f"{code}: the port the test put in is counted")
    d = bz2.BZ2Decompressor()
    text = d.decompress(raw[start:-2])
    check(d.eof, f"{code}: the stream is complete")
    # Only a pad byte may follow the stream.
    check(d.unused_data in (b"", b"\x00"), f"{code}: {len(d.unused_data)} bytes after the stream")
    check(not text.startswith((b"\xef\xbb\xbf", b"\xff\xfe")), f"{code}: no byte-order mark")
    lines = text.decode("cp1252").split("\r\n")
    # Every line ends in CR LF and the last one is empty.
    check(lines[-1] == "" and lines[-2] == "", f"{code}: ends with an empty line: {lines[-3:]!r}")
    check("\n" not in text.replace(b"\r\n", b"").decode("cp1252"), f"{code}: only CR LF breaks")
    check(("port of " + code) in lines, f"{code}: the port comment is a line")
    check(not any("<setup" in l for l in lines), f"{code}: no XML part")
    if code != "QB5":
        i = lines.index("#Port Mirroring CSV start") if "#Port Mirroring CSV start" in lines else -1
        check(i >= 0 and "#Port Mirroring CSV end" in lines[i:], f"{code}: the port-mirroring section")

print("%d passed, %d failed" % (len(CODES) - len({f.split(':')[0] for f in failures}),
                                 len({f.split(':')[0] for f in failures})))
sys.exit(1 if failures else 0)
