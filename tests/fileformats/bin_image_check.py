#!/usr/bin/env python3
"""Has the file-format tests write BIN images, then checks them with Python alone: the
word count in word 0, the checksum (0x0F0F plus every word but the last, modulo 65536),
the compressed text part cut out at its bzip2 signature and unpacked by Python's bz2
module, ending at the word before the checksum, holding the lines the test put in.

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
