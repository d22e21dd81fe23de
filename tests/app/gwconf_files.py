#!/usr/bin/env python3
"""Runs the built gwconf on configuration files: a new configuration of every device kind
saved, opened and saved again; damaged and foreign files refused with the line and the
reason, the output left untouched. Every file written is parsed with Python's csv module
(its own separator and encoding) as an independent reader.

usage: gwconf_files.py GWCONF WORKDIR
"""
import bz2
import csv
import io
import os
import re
import struct
import subprocess
import sys

from gwconf_rows import add_two_devices, checker, runner

GWCONF, WORK = sys.argv[1], sys.argv[2]
ENV = dict(os.environ, SOURCE_DATE_EPOCH="1735653907", TZ="UTC")
KINDS = ["QB5", "VU6", "VU6-e1112-R211-C0", "ZRK-A", "ZRK-XA", "QBM-C", "QBM-C1-D",
         "HLK-LB-R4-HH", "HLK-GL-G4-CC", "HLK-CL-S4-N"]
failures = []


check = checker(failures)

run = runner(GWCONF, WORK, ENV, with_stdout=True)


def parse(path):
    """The rows of a written file as Python's csv module reads them."""
    raw = open(path, "rb").read()
    first = raw.split(b"\r\n", 1)[0].decode("ascii")
    m = re.search(r"Encoding:([^,;]*)", first)
    name = m.group(1).strip().lower() if m else ""
    encoding = "utf-8" if name in ("utf8", "utf-8") else "cp" + name.split(" ")[0] if name[:1].isdigit() else "cp1252"
    text = raw.decode(encoding)
    check(text.endswith("\r\n"), f"{path}: lines end in CR LF")
    check("\n" not in text.replace("\r\n", ""), f"{path}: no bare line feed")
    return list(csv.reader(io.StringIO(text, newline=""), delimiter=first[0], quotechar='"', doublequote=True,
                           strict=True))


def check_rows(path, code):
    rows = parse(path)
    check(len(rows) >= 1, f"{path}: a first line")
    head = rows[0]
    check(head[:5] == ["", ".", "74", code, "Date:31/12/24 14:05:07"] and head[5].startswith("Version:")
          and head[6] == "P:Win64" and head[7].startswith("Encoding:1252"), f"{path}: first line {head}")
    # Sections whose data lines are bare texts: one cell, no escape prefix.
    bare = {"#time zones", "#port mirroring", "#port direct protocol translation", "#port transparent"}
    keywords = ("#general configuration", "#zrk filter configuration", "#modem configuration", "#port configuration",
                "#reqport configuration", "#tempport configuration", "#port tcp/ip configuration",
                "#port iec104 params", "#device configuration", "#61850 device configuration",
                "#61850 reportcontrol configuration", "#object configuration", "#formula object configuration",
                "#zrk additional info", "#zrk-xa sockets", "#qbm io", "#vuv io", "#slobjects", "#opcobjects",
                "#sms data", "#qbm2 io", "#history") + tuple(bare)
    section = ""
    for n, row in enumerate(rows[1:], start=2):
        if row and row[0].startswith("#"):
            if len(row) == 1 and row[0].lower() in keywords:
                section = row[0].lower()
            continue  # keyword and caption lines carry no escape prefix
        if section in bare:
            check(len(row) == 1 and not row[0].startswith("'"), f"{path}: line {n} bare line {row}")
            continue
        # Every value cell starts with the escape prefix; a lone empty cell is written "".
        check(row == [""] or all(cell.startswith("'") for cell in row), f"{path}: line {n} value cells {row}")
    return rows


os.makedirs(WORK, exist_ok=True)

# A new configuration of every kind, opened and saved again.
for code in KINDS:
    x, y = f"{code}.x.csv", f"{code}.y.csv"
    rc, _, err = run("--setup-form", code, "--setup-filew", x, "--exit")
    check(rc == 0 and err == "", f"{code}: new configuration saved ({rc}, {err!r})")
    rc, _, err = run("--setup-file", x, "--setup-filew", y, "--exit")
    check(rc == 0 and err == "", f"{code}: opened and saved again ({rc}, {err!r})")
    check_rows(os.path.join(WORK, x), code)
    check_rows(os.path.join(WORK, y), code)
    bx, by = open(os.path.join(WORK, x), "rb").read(), open(os.path.join(WORK, y), "rb").read()
    if b"#History" not in bx:
        check(bx == by, f"{code}: the second save gives the same bytes")
    else:
        # The second save adds its own history row and changes nothing else.
        lx, ly = bx.split(b"\r\n"), by.split(b"\r\n")
        extra = [line for line in ly if line not in lx]
        check(len(ly) == len(lx) + 1 and len(extra) == 1 and [l for l in ly if l != extra[0]] == lx,
              f"{code}: the second save differs only by its history row")

# A new configuration of every kind saved as a BIN image, opened and saved as CSV: every
# line as the CSV saved directly, but for the setup version the image carries (3) and the
# history row the image's save added.
for code in KINDS:
    b, c = f"{code}.bin", f"{code}.bin.csv"
    rc, _, err = run("--setup-form", code, "--setup-filew", b, "--exit")
    check(rc == 0 and err == "", f"{code}: saved as a BIN image ({rc}, {err!r})")
    raw = open(os.path.join(WORK, b), "rb").read()
    words = struct.unpack("<%dH" % (len(raw) // 2), raw)
    check(len(raw) % 2 == 0 and words[0] == len(words) and words[-1] == (0x0F0F + sum(words[:-1])) & 0xFFFF,
          f"{code}: the image's length word and checksum")
    rc, _, err = run("--setup-form", code, "--setup-file", b, "--setup-filew", c, "--exit")
    check(rc == 0 and err == "", f"{code}: the BIN image opened and saved as CSV ({rc}, {err!r})")
    lx = open(os.path.join(WORK, f"{code}.x.csv"), "rb").read().split(b"\r\n")
    lc = open(os.path.join(WORK, c), "rb").read().split(b"\r\n")
    if b"#History" in b"".join(lx):
        # Where the image carries its XML part, its history comes back with it: the image's
        # own row, then the CSV save's; the rows are compared apart from the other lines.
        saves = [line for line in lc if line.startswith(b"'SAVE,")]
        if len(saves) == 2:
            check(b",'bin," in saves[0] and saves[1].startswith(b"'SAVE,'1,") and b",'csv," in saves[1],
                  f"{code}: the image's history row and the CSV save's: {saves}")
            at = lc.index(saves[0])
            lc = lc[:at] + [saves[1].replace(b"'SAVE,'1,", b"'SAVE,'0,", 1)] + lc[at + 2:]
        else:
            extra = [line for line in lc if line not in lx and line.startswith(b"'SAVE,")]
            lc = [line for line in lc if line not in extra[:1]]
    general = lx.index(b"#General Configuration") + 2 if b"#General Configuration" in lx else -1
    check(len(lc) == len(lx), f"{code}: {len(lc)} lines after the BIN image, {len(lx)} saved directly")
    for i, (want, got) in enumerate(zip(lx, lc)):
        if i == general:
            w, g = want.split(b","), got.split(b",")
            check(g[0] in (b"'3", w[0]) and g[1:] == w[1:], f"{code}: general settings {got!r}, expected {want!r}")
        else:
            check(want == got, f"{code}: line {i + 1} {got!r}, expected {want!r}")

# A configuration with ports, devices, objects with names and a formula through the BIN
# image: the cells the image holds come back as written; the names, which it does not
# hold, are named by its save.
FORMULAS = ("#OPCLinkID,ObjTyp,ObjSubTypUp,Invert,ObjAddrUp,DB1,DB2,RawMax,RawMin,ScaleMax,ScaleMin,ForbbPorts,Mod,"
            "LED/DOnr,Formula,Comment,critMin,critMax,callingForbidden,DOaddr,ExecutionCount,Delay,DenyDO,LEDBlinking,"
            "EnableFirstEvent,NoCsvLog,NoMainLog,NoFlags,FilterChange,ObjName")
T = open(os.path.join(WORK, "VU6.x.csv"), "rb").read().decode("cp1252").split("\r\n")
# Each device's first object is its status object, a DI.
add_two_devices(T, [[("DI", 11, 0), ("AI", 12, 1)], [("DI", 1001, 2), ("CN", 1002, 3)]])
first = T.index("#Object Configuration") + 2
T[first + 1] += "flow"  # the AI's name, the last cell
at = T.index("#History")
T[at:at] = ["#Formula Object Configuration", FORMULAS,
            "'0,'1,'0,'0,'100,'0,'0,'0,'0,'0,'0,'None,'1,'0,'@12+@1002,'sum,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'1,'f1"]
open(os.path.join(WORK, "full.csv"), "wb").write("\r\n".join(T).encode("cp1252"))
rc, _, err = run("--setup-file", "full.csv", "--setup-filew", "full.bin", "--exit")
check(rc == 0 and 'Device 1, object 2 "flow"' in err and 'Formula No. 1 "f1"' in err and "reads" not in err,
      f"the full configuration saved as BIN, naming the names it leaves out ({rc}, {err!r})")
rc, _, err = run("--setup-file", "full.bin", "--setup-filew", "full.bin.csv", "--exit")
check(rc == 0 and err == "", f"the full image opened ({rc}, {err!r})")


def cells(rows, key, captions):
    at = rows.index([key])
    caps = [rows[at + 1][0].lstrip("#")] + rows[at + 1][1:]
    out = []
    for r in rows[at + 2:]:
        if not r or r[0].startswith("#"):
            if r and r[0].startswith("#nextDeviceObjects"):
                continue
            break
        out.append(tuple(r[caps.index(c)] for c in captions))
    return out


back = parse(os.path.join(WORK, "full.bin.csv"))
for key, captions, want in (
        ("#Port Configuration", ("Prot", "comment"), [("'1", "'p0"), ("'1", "'p1")]),
        ("#Device Configuration", ("PortNr", "comment", "devInUse"), [("'0", "'d0", "'1"), ("'1", "'d1", "'1")]),
        ("#Object Configuration", ("ObjTyp", "ObjAddrUp", "Comment", "ObjName"),
         [("'DI", "'11", "'o0", "'"), ("'AI", "'12", "'o1", "'"), ("'DI", "'1001", "'o2", "'"),
          ("'CN", "'1002", "'o3", "'")]),
        ("#Formula Object Configuration", ("ObjTyp", "ObjAddrUp", "Formula", "Comment", "ObjName"),
         [("'1", "'100", "'@12+@1002", "'sum", "'")])):
    got = cells(back, key, captions)
    check(got == want, f"full image: {key} {captions}: {got}, expected {want}")

# An image names its product only in its XML part: without one (a QB5 image has none),
# the product is asked for; a VU6 image names its own.
rc, _, err = run("--setup-file", "VU6.bin", "--setup-filew", "named.csv", "--exit")
check(rc == 0 and err == "", f"an image that names its product: ({rc}, {err!r})")
rc, _, err = run("--setup-file", "QB5.bin", "--setup-filew", "nameless.csv", "--exit")
check(rc != 0 and "give --setup-form CODE" in err and not os.path.exists(os.path.join(WORK, "nameless.csv")),
      f"an image without a product: ({rc}, {err!r})")
# An image whose XML part is cut names no product: said as such, not as a missing part.
raw = open(os.path.join(WORK, "VU6.bin"), "rb").read()
at = raw.find(b"BZh91AY&SY")
text = bz2.decompress(raw[at:-2])
xml = text.find(b"<Setup")
packed = bz2.compress(text[:xml + (len(text) - xml) // 2], 9)
cut = bytearray(raw[:at] + packed + (b"\0" if len(packed) % 2 else b"") + b"\0\0")
n = len(cut) // 2
struct.pack_into("<H", cut, 0, n & 0xFFFF)
struct.pack_into("<H", cut, len(cut) - 2, (0x0F0F + sum(struct.unpack("<%dH" % (n - 1), cut[:-2]))) & 0xFFFF)
open(os.path.join(WORK, "cutxml.bin"), "wb").write(cut)
rc, _, err = run("--setup-file", "cutxml.bin", "--setup-filew", "cutxml.csv", "--exit")
check(rc != 0 and "XML part names no product" in err and "give --setup-form CODE" in err
      and not os.path.exists(os.path.join(WORK, "cutxml.csv")), f"an image with a cut XML part: ({rc}, {err!r})")
# A damaged image is refused with its reason; the output is left as it was.
raw = bytearray(open(os.path.join(WORK, "VU6.bin"), "rb").read())
raw[20] ^= 1
open(os.path.join(WORK, "damaged.bin"), "wb").write(raw)
open(os.path.join(WORK, "damaged.out.csv"), "wb").write(b"keep")
rc, _, err = run("--setup-form", "VU6", "--setup-file", "damaged.bin", "--setup-filew", "damaged.out.csv", "--exit")
check(rc != 0 and err.count("CRC check failed on read configuration") == 1
      and open(os.path.join(WORK, "damaged.out.csv"), "rb").read() == b"keep", f"a damaged image: ({rc}, {err!r})")
# A CSV file named .bin is no image: said once, as such.
open(os.path.join(WORK, "csv.bin"), "wb").write(open(os.path.join(WORK, "VU6.x.csv"), "rb").read())
rc, _, err = run("--setup-form", "VU6", "--setup-file", "csv.bin", "--setup-filew", "damaged.out.csv", "--exit")
check(rc != 0 and err.count("Not a configuration image") == 1 and "CRC" not in err
      and open(os.path.join(WORK, "damaged.out.csv"), "rb").read() == b"keep", f"a CSV named .bin: ({rc}, {err!r})")

# The bare name defaults.csv is the product's new configuration; any other spelling a file.
rc, _, err = run("--setup-form", "QB5", "--setup-file", "defaults.csv", "--setup-filew", "d.csv", "--exit")
check(rc == 0 and err == "", f"defaults.csv opened ({rc}, {err!r})")
check(open(os.path.join(WORK, "d.csv"), "rb").read() == open(os.path.join(WORK, "QB5.x.csv"), "rb").read(),
      "defaults.csv gives the new configuration")
for name in ("./defaults.csv", "Defaults.csv"):
    rc, _, err = run("--setup-form", "QB5", "--setup-file", name, "--setup-filew", "d2.csv", "--exit")
    check(rc != 0 and f'Cannot read the file "{name}"' in err, f"{name} is read from disk ({rc}, {err!r})")

# Damaged and foreign files: the line and the reason, a non-zero exit, the output untouched.
good = open(os.path.join(WORK, "VU6.x.csv"), "rb").read()
cases = [
    ("foreign.csv", b"hello world\nthis is no configuration\n", r"line 1: not a configuration file"),
    ("negative.csv", b";,;-3;VU6\r\n", r"line 1: Invalid csv version: -3"),
    ("empty.csv", b"", r"line 1: Unable to aquire separators from conf file"),
    ("binary.csv", b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", r"line 1: Unable to aquire decimal separator"),
    ("badcode.csv", b",.,74,NOPE-1\r\n", r'line 1: "NOPE-1" is not a valid order code'),
    ("missing.csv", None, r'Cannot read the file "missing.csv"'),
]
# A damaged value cell in the first data line of a section that is read.
lines = good.split(b"\r\n")
for i, line in enumerate(lines):
    if i > 0 and line and not line.startswith(b"#") and re.match(rb"'-?\d+(,|$)", line):
        damaged = lines[:]
        damaged[i] = re.sub(rb"^'-?\d+", b"'x1", line)
        cases.append(("damaged.csv", b"\r\n".join(damaged), rf"on line {i + 1} at position 0: "))
        break
for name, content, pattern in cases:
    path = os.path.join(WORK, name)
    if content is None:
        if os.path.exists(path):
            os.remove(path)
    else:
        open(path, "wb").write(content)
    out = os.path.join(WORK, "untouched.csv")
    open(out, "wb").write(b"keep me\r\n")
    rc, _, err = run("--setup-file", name, "--setup-filew", "untouched.csv", "--exit")
    check(rc != 0, f"{name}: refused ({rc})")
    check(re.search(pattern, err) is not None, f"{name}: says {pattern!r} (stderr {err!r})")
    check(open(out, "rb").read() == b"keep me\r\n", f"{name}: output untouched")

# Records over the document's limits would be lost by a save: the file is not opened.
lines = good.decode("cp1252").split("\r\n")
ports = lines.index("#Port Configuration") + 2
port = ("'1,'0,'0,'1,'2,'1,'1,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'localtime,'No,'p,'0,'1,','0")
lines[ports:ports] = [port] * 300
open(os.path.join(WORK, "p300.csv"), "wb").write("\r\n".join(lines).encode("cp1252"))
open(os.path.join(WORK, "untouched.csv"), "wb").write(b"keep me\r\n")
rc, _, err = run("--setup-file", "p300.csv", "--setup-filew", "untouched.csv", "--exit")
check(rc != 0 and "ports not read (over" in err and "not opened" in err
      and open(os.path.join(WORK, "untouched.csv"), "rb").read() == b"keep me\r\n", f"300 ports: ({rc}, {err!r})")

# What the first line gives rise to is said once, with its line.
for name, head, said in (("newer.csv", ",.,75,VU6", "line 1: Configuration is saved with newer ZXT"),
                         ("unknown-enc.csv", ",.,74,VU6,Encoding:nonsense", 'line 1: Unknown text encoding "nonsense"')):
    open(os.path.join(WORK, name), "wb").write(head.encode() + b"\r\n")
    rc, _, err = run("--setup-file", name, "--setup-filew", "once.csv", "--exit")
    check(rc == 0 and err.count("WARNING") == 1 and said in err, f"{name}: one warning ({rc}, {err!r})")

# A UTF-8 file whose text the ANSI code page cannot hold is saved in UTF-8, not as "?".
lines = good.decode("cp1252").split("\r\n")
lines[0] = re.sub(r"Encoding:[^,]*", "Encoding:utf8", lines[0])
ports = lines.index("#Port Configuration") + 2
lines.insert(ports, "'1,'0,'0,'1,'2,'1,'1,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'localtime,'No,"
                    "'\u043f\u043e\u0440\u0442 \u03a9,'0,'1,','0")
open(os.path.join(WORK, "u8.csv"), "wb").write("\r\n".join(lines).encode("utf-8"))
rc, _, err = run("--setup-file", "u8.csv", "--setup-filew", "u8.out.csv", "--exit")
check(rc == 0 and err == "", f"UTF-8 file saved ({rc}, {err!r})")
rows = parse(os.path.join(WORK, "u8.out.csv"))
check("Encoding:utf8" in rows[0] and any("'\u043f\u043e\u0440\u0442 \u03a9" in row for row in rows),
      f"UTF-8 text kept: {rows[0]}")

# Lines that no section takes are not dropped: a misspelled or unknown section keyword, or
# data that follows a first line alone, refuses the file with the lines named.
lines = open(os.path.join(WORK, "QBM-C1-D.x.csv"), "rb").read().decode("cp1252").split("\r\n")
objects = lines.index("#Object Configuration")
misspelled = lines[:]
misspelled[objects] = "#Objects Configuration"
custom = lines[:]
custom[custom.index("#Time Zones"):custom.index("#Time Zones")] = ["#Custom Section", "'1,'2"]
random_lines = [lines[0]] + ["'%d,'x%d,;y" % (n, n * 7 % 13) for n in range(5000)]
for name, text, said in (
        ("misspelled.csv", misspelled, rf'Lines {objects + 3}-\d+ not read: after "#Objects Configuration" '
                                       rf'\(line {objects + 1}\), which is no section keyword'),
        ("custom.csv", custom, r'Line \d+ not read: after "#Custom Section" \(line \d+\), which is no section keyword'),
        ("random.csv", random_lines, r"Lines 2-5001 not read: before the first section keyword")):
    open(os.path.join(WORK, name), "wb").write("\r\n".join(text).encode("cp1252"))
    open(os.path.join(WORK, "untouched.csv"), "wb").write(b"keep me\r\n")
    rc, _, err = run("--setup-file", name, "--setup-filew", "untouched.csv", "--exit")
    check(rc != 0 and re.search(said, err) is not None and "not opened (lines not read above)" in err
          and open(os.path.join(WORK, "untouched.csv"), "rb").read() == b"keep me\r\n", f"{name}: ({rc}, {err!r})")

# A file whose first line names UTF-8 but whose text a spreadsheet saved in its code page.
lines = good.decode("cp1252").split("\r\n")
lines[0] = re.sub(r"Encoding:[^,]*", "Encoding:utf8", lines[0])
ports = lines.index("#Port Configuration") + 2
lines.insert(ports, "'1,'0,'0,'1,'2,'1,'1,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'localtime,'No,"
                    "'P\u00e4rnu,'0,'1,','0")
open(os.path.join(WORK, "w1252.csv"), "wb").write("\r\n".join(lines).encode("cp1252"))
open(os.path.join(WORK, "untouched.csv"), "wb").write(b"keep me\r\n")
rc, _, err = run("--setup-file", "w1252.csv", "--setup-filew", "untouched.csv", "--exit")
column = lines[ports].encode("cp1252").index(b"\xe4")
check(rc != 0 and f"Line {ports + 1}: the byte 0xE4 at byte {column} of the line is not UTF-8" in err
      and open(os.path.join(WORK, "untouched.csv"), "rb").read() == b"keep me\r\n", f"w1252.csv: ({rc}, {err!r})")

# A configuration at its limits (100 ports, 256 devices) opens again, though the save adds
# the rows of the built-in I/O pseudo port and its device.
code = "HLK-CL-S4-DD-PI"
rc, _, err = run("--setup-form", code, "--setup-filew", "limits0.csv", "--exit")
check(rc == 0, f"{code}: new configuration ({rc}, {err!r})")
lines = open(os.path.join(WORK, "limits0.csv"), "rb").read().decode("cp1252").split("\r\n")
port = "'1,'0,'0,'1,'2,'1,'1,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'localtime,'No,'p,'0,'1,','0"
device = "'%d,'1,'1,'%d,'2,'2,'1,'%d,'1,'0,'dev%d,'0,'0,'30,'0,'0,'0,'0,'-1,'0,','1,'0,'1,','"
at = lines.index("#Port Configuration") + 2
lines[at:at + 1] = [port] * 100  # no built-in I/O row: this file is a hand-made one
at = lines.index("#Device Configuration") + 2
lines[at:at + 1] = [device % (n + 1, n + 1, n % 100, n) for n in range(256)]
at = lines.index("#Object Configuration") + 2
while lines[at].startswith("'") or lines[at].startswith("#nextDevice"):
    del lines[at]
open(os.path.join(WORK, "limits1.csv"), "wb").write("\r\n".join(lines).encode("cp1252"))
rc, _, err = run("--setup-file", "limits1.csv", "--setup-filew", "limits2.csv", "--exit")
check(rc == 0 and err == "", f"{code} at its limits saved ({rc}, {err!r})")
saved = parse(os.path.join(WORK, "limits2.csv"))
keys = [i for i, r in enumerate(saved) if r and r[0].startswith("#") and len(r) == 1]
def rows_of(key):
    i = saved.index([key])
    j = min([k for k in keys if k > i] + [len(saved)])
    return [r for r in saved[i + 1:j] if r and not r[0].startswith("#")]
check(len(rows_of("#Port Configuration")) == 101 and len(rows_of("#Device Configuration")) == 257,
      f"{code}: the save adds the pseudo rows ({len(rows_of('#Port Configuration'))}, "
      f"{len(rows_of('#Device Configuration'))})")
if os.path.exists(os.path.join(WORK, "limits3.csv")):
    os.remove(os.path.join(WORK, "limits3.csv"))
rc, _, err = run("--setup-file", "limits2.csv", "--setup-filew", "limits3.csv", "--exit")
check(rc == 0 and err == "", f"{code} at its limits opened again ({rc}, {err!r})")
if os.path.exists(os.path.join(WORK, "limits3.csv")):
    b2, b3 = (open(os.path.join(WORK, n), "rb").read().split(b"\r\n") for n in ("limits2.csv", "limits3.csv"))
    added = [i for i in range(len(b3)) if i >= len(b2) or b3[i] != b2[i]]
    check(len(b3) == len(b2) + 1 and added and b3[added[0]].startswith(b"'SAVE,")
          and b3[:added[0]] + b3[added[0] + 1:] == b2, f"{code}: the second save differs only by its history row")

# A SCADA object list (known by its first 256 bytes) is imported into the product's new
# configuration: its devices on a new IEC 60870-5 master port, with their objects.
SCADA_HEADER = ("ID,TYPE,AT_KONTR,AT_OBJ,AT_FIELD_TYPE,KONV_TYPE,YT_KONTR_1,YT_OBJ,NAME,MIN_MAST_V,MAX_MAST_V,VALUE,"
                "CHANGE_TIME,CHANGES,RESET_TIME,STATION,NORMAL_STATE,ATTRIBUTES,DEADBAND,UNIT,PLACES,PRECISION,"
                "ALARM_MIN,ALARM_MAX,CRITICAL_ALARM_MIN,CRITICAL_ALARM_MAX,PROTECTION TYPE,PROTECTION_CURRENT,"
                "TRANSFORMER'S NOM. CURRENT,YT_MAN_CANAL,YT_KONTR_2,YT_KONTR_3,YT_KONTR_4,YT_KONTR_5,GROUP_IP,"
                "DSIGN_ID,PRIORITY,NULL_EDGE,EVENT_RECORD,PERIOD_RECORD,PERIOD_RECORD_INTERVAL,GLOBAL_ID,COMMENT,"
                "PASS_NAME,ACT_NAME,PASS_NAME2,ACT_NAME2,NAME_IN_LAYOUT,SHIEL_KONTR,KK_OUTPUT,103_INF_NR")


def scada_list(rows, sep=","):
    head = SCADA_HEADER if sep == "," else SCADA_HEADER.replace(",", sep)
    return (head + "\r\n" + "".join(sep.join(r) + "\r\n" for r in rows)).encode("cp1252")


code = "HLK-CL-S4-N"
for name, sep in (("list.csv", ","), ("list-semi.csv", ";")):
    rows = [["1", "BI_SGL", "Feeder1", "5", "0", "", "0", "11", "Breaker"],
            ["2", "AI", "Feeder1", "6", "0", "", "0", "12", "Current"],
            ["3", "II", "Feeder 2", "7", "0", "", "0", "13", "Energy"]]
    open(os.path.join(WORK, name), "wb").write(scada_list(rows, sep))
    out = name.replace(".csv", ".out.csv")
    rc, _, err = run("--setup-form", code, "--setup-file", name, "--setup-filew", out, "--exit")
    check(rc == 0 and err == "", f"{name}: imported and saved ({rc}, {err!r})")
    if rc == 0:
        saved = check_rows(os.path.join(WORK, out), code)
        cells = [c for r in saved for c in r]
        check(all(f"'{n}" in cells for n in ("Feeder1", "Feeder 2", "Breaker", "Current", "Energy")),
              f"{name}: the devices and objects of the list are in the saved configuration")
        new = check_rows(os.path.join(WORK, code + ".x.csv"), code)
        check(len(saved) == len(new) + 1 + 2 + 2 + 3 + 1, f"{name}: a port, two devices with their status "
              f"objects, three objects and a next-device line more than the new configuration ({len(saved)} rows, "
              f"{len(new)})")

# Without a product the list has no configuration to go into; over the limits it would lose
# rows: both refused, the rows named, the output untouched.
rows = [[str(n), "AI", "Dev%d" % (n % 300), str(n), "0", "", "0", str(n + 1), "Obj%d" % n] for n in range(600)]
open(os.path.join(WORK, "list300.csv"), "wb").write(scada_list(rows))
for args, said in ((["--setup-file", "list.csv"], r"list\.csv: a SCADA object list goes into a new configuration: "
                                                   r"give --setup-form CODE"),
                   (["--setup-form", code, "--setup-file", "list300.csv"],
                    r'WARNING: Lines \d+, \d+ not imported: device "Dev\d+" not made: the configuration holds its '
                    r"limit of \d+ devices[\s\S]*list300\.csv: not opened \(rows over the limits above\)")):
    open(os.path.join(WORK, "untouched.csv"), "wb").write(b"keep me\r\n")
    rc, _, err = run(*args, "--setup-filew", "untouched.csv", "--exit")
    check(rc != 0 and re.search(said, err) is not None
          and open(os.path.join(WORK, "untouched.csv"), "rb").read() == b"keep me\r\n", f"{args}: ({rc}, {err!r})")

# Mistyped options and missing values: a message and a non-zero exit, nothing saved.
for args, said in ((["--setup-form", "QB5", "--setup-filew-typo", "opt.csv", "--exit"],
                    'unknown option "--setup-filew-typo"'),
                   (["--setup-form", "QB5", "--setup-filew", "--exit"], "option --setup-filew needs a value"),
                   (["--setup-form", "QB5", "--exit", "--setup-filew"], "option --setup-filew needs a value"),
                   (["--setup-form", "QB5", "--setup-filew", "", "--exit"], "option --setup-filew needs a value"),
                   (["--setup-form", "QB5", "--setup-filew", "opt.csv", "--ssh-pw=secret", "--exit"],
                    'unknown option "--ssh-pw"')):
    if os.path.exists(os.path.join(WORK, "opt.csv")):
        os.remove(os.path.join(WORK, "opt.csv"))
    rc, _, err = run(*args)
    check(rc != 0 and said in err and "secret" not in err and not os.path.exists(os.path.join(WORK, "opt.csv")),
          f"{args}: ({rc}, {err!r})")

# A SOURCE_DATE_EPOCH no file can hold is refused, not replaced by the time of day.
for epoch in ("253402300800", "99999999999999999", "soon"):
    if os.path.exists(os.path.join(WORK, "epoch.csv")):
        os.remove(os.path.join(WORK, "epoch.csv"))
    p = subprocess.run([GWCONF, "--setup-form", "QB5", "--setup-filew", "epoch.csv", "--exit"], cwd=WORK,
                       env=dict(ENV, SOURCE_DATE_EPOCH=epoch), capture_output=True)
    err = p.stderr.decode("utf-8", "replace")
    check(p.returncode != 0 and "SOURCE_DATE_EPOCH" in err and not os.path.exists(os.path.join(WORK, "epoch.csv")),
          f"SOURCE_DATE_EPOCH={epoch}: ({p.returncode}, {err!r})")
p = subprocess.run([GWCONF, "--setup-form", "QB5", "--setup-filew", "epoch.csv", "--exit"], cwd=WORK,
                   env=dict(ENV, SOURCE_DATE_EPOCH="253402300799"), capture_output=True)
check(p.returncode == 0 and b"Date:31/12/99 23:59:59" in open(os.path.join(WORK, "epoch.csv"), "rb").read(),
      f"the last second of 9999 ({p.returncode}, {p.stderr!r})")

# Formats that are not built yet are refused before anything is written.
for name, why in (("a.CSV", "unknown file type"),):
    rc, _, err = run("--setup-form", "QB5", "--setup-filew", name, "--exit")
    check(rc != 0 and why in err and not os.path.exists(os.path.join(WORK, name)), f"{name}: {err!r}")

# The setup archive end to end: written headless, read by xz, 7zz and tar, and opened back
# to the configuration it was written from.
rc, _, err = run("--setup-form", "HLK-CL-S4-N", "--setup-filew", "setup.tar.xz", "--exit")
archive = os.path.join(WORK, "setup.tar.xz")
check(rc == 0 and os.path.exists(archive), f"archive written: ({rc}, {err!r})")
if os.path.exists(archive):
    for tool in (["xz", "-t", archive], ["7zz", "t", archive], ["tar", "-tJf", archive]):
        p = subprocess.run(tool, capture_output=True)
        check(p.returncode == 0, f"{tool[0]} reads the archive: {p.stdout[-300:]!r} {p.stderr[-300:]!r}")
    rc, _, err = run("--setup-form", "HLK-CL-S4-N", "--setup-filew", "direct.csv", "--exit")
    rc2, _, err2 = run("--setup-file", "setup.tar.xz", "--setup-filew", "back.csv", "--exit")
    check(rc == 0 and rc2 == 0, f"archive opened back: ({rc2}, {err2!r})")
    if rc == 0 and rc2 == 0:
        # The rows but for the save history, which the archive's save added to.
        strip = lambda rows: [r for r in rows if not (r and r[0].lstrip("'") == "SAVE")]
        direct, back = parse(os.path.join(WORK, "direct.csv")), parse(os.path.join(WORK, "back.csv"))
        check(len(back) >= len(direct), "the archive's configuration has every row")
        check([r for r in strip(direct) if r not in back] == [],
              f"rows lost through the archive: {[r for r in strip(direct) if r not in back][:5]}")

# Faults found by trying the program from outside: a VU6 configuration with two ports, two
# devices and three objects each, edited as a person would, opened and saved again.
def write_lines(name, text_lines, encoding="cp1252"):
    open(os.path.join(WORK, name), "wb").write("\r\n".join(text_lines).encode(encoding))


def load_save(text_lines, name="tried.csv", encoding="cp1252"):
    """rc, stderr and the saved lines ([] when nothing was saved) of one open and save."""
    write_lines(name, text_lines, encoding)
    open(os.path.join(WORK, "tried.out.csv"), "wb").write(b"keep")
    rc, _, err = run("--setup-file", name, "--setup-filew", "tried.out.csv", "--exit")
    saved = open(os.path.join(WORK, "tried.out.csv"), "rb").read()
    return rc, err, ([] if saved == b"keep" else saved.decode("cp1252").split("\r\n"))


def objects_in(text_lines):
    return sum(1 for l in text_lines if l.startswith("'") and ",'DI," in l)


T = open(os.path.join(WORK, "VU6.x.csv"), "rb").read().decode("cp1252").split("\r\n")
add_two_devices(T, [[("DI", k + 1, k) for k in range(3)], [("DI", 1001 + k, k) for k in range(3)]])
rc, err, tried = load_save(T)
check(rc == 0 and err == "" and objects_in(tried) == 6, f"tried: the base file ({rc}, {err!r})")

# A misspelled object keyword after a section with no rows and no caption line (older files
# have no captions): no caption, but an unknown keyword whose rows are not read.
KW = {"#General Configuration", "#Port Configuration", "#Port TCP/IP Configuration", "#Time Zones",
      "#Device Configuration", "#61850 Device Configuration", "#61850 ReportControl Configuration",
      "#Object Configuration", "#History"}
nocaps, skip = [], False
for l in tried:
    if skip and l.startswith("#"):
        skip = False
        continue
    skip = l in KW
    nocaps.append(l)
rc, err, out = load_save(nocaps)
check(rc == 0 and objects_in(out) == 6, f"tried: a file without captions ({rc}, {err!r})")
nocap_rc = tried[:]
del nocap_rc[nocap_rc.index("#61850 ReportControl Configuration") + 1]
for what, text_lines in (("no captions", nocaps), ("no report-control caption", nocap_rc)):
    m = ["#Objects Configuration" if l == "#Object Configuration" else l for l in text_lines]
    kw = m.index("#Objects Configuration") + 1
    rc, err, out = load_save(m)
    check(rc != 0 and out == [] and f'after "#Objects Configuration" (line {kw}), which is no section keyword' in err,
          f"tried: {what}, misspelled object keyword ({rc}, {err!r})")

# A forbidden-ports cell of the right form that names no port the range holds.
o = tried.index("#Object Configuration") + 3
for cell in ("'300", "'-1", "'5..3", "'65536", "'2+300"):
    row = tried[o].split(",")
    row[17] = cell
    m = tried[:]
    m[o] = ",".join(row)
    rc, err, out = load_save(m)
    check(rc != 0 and out == [] and f"Illegal Range on line {o + 1}" in err, f"tried: forbidden ports {cell} ({rc}, {err!r})")
for cell, want in (("'2+3", "'2+3"), ("'All", "'All")):
    row = tried[o].split(",")
    row[17] = cell
    m = tried[:]
    m[o] = ",".join(row)
    rc, err, out = load_save(m)
    got = [l for l in out if l.startswith("'2,'DI")][0].split(",")[17] if out else None
    check(rc == 0 and got == want, f"tried: forbidden ports {cell} kept ({rc}, {got}, {err!r})")

# A time-zone line with the delimiter (typed, or left unquoted by a spreadsheet) is one zone,
# kept whole (a comma of the name is written "#"), and reads back the same after its save;
# a line that is no zone is refused with its line.
tz = tried.index("#Time Zones") + 2
for line, want in (("A,B##UTC0", "A#B##UTC0"), (",x##UTC0", "#x##UTC0"), ('"A,B##UTC0"', "A#B##UTC0"),
                   ("A,B##UTC0,,", "A#B##UTC0")):
    m = tried[:]
    m.insert(tz, line)
    rc, err, out = load_save(m)
    rc2, err2, out2 = load_save(out, "tried2.csv") if out else (None, "", [])
    zones = [r[0] for r in parse(os.path.join(WORK, "tried.out.csv"))] if rc2 == 0 else []
    check(rc == 0 and rc2 == 0 and err == "" and want in zones
          and [l for l in out2 if not l.startswith("'SAVE,")] == [l for l in out if not l.startswith("'SAVE,")],
          f"tried: time-zone line {line!r} ({rc}, {rc2}, {err!r}, {err2!r})")
for line in ("X##UTC0,extra", "no zone"):
    m = tried[:]
    m.insert(tz, line)
    rc, err, out = load_save(m)
    check(rc != 0 and out == [] and f"on line {tz + 1} at position 0: {line}" in err,
          f"tried: time-zone line {line!r} refused ({rc}, {err!r})")

# The built-in I/O rows go to the point their number names.
rc, _, err = run("--setup-form", "HLK-CL-S4-DD-PI", "--setup-filew", "io.csv", "--exit")
io_lines = open(os.path.join(WORK, "io.csv"), "rb").read().decode("cp1252").split("\r\n")
q = io_lines.index("#QBM2 IO") + 2
check(io_lines[q].startswith("'1,") and io_lines[q + 1].startswith("'2,") and not io_lines[q + 22].startswith("'"),
      f"tried: 22 built-in I/O rows ({io_lines[q][:20]!r})")
m = io_lines[:]
m.insert(q + 22, "'23,'DI,'SN,'Normal,'0,'0,'None,'5,'5,'500,'5,'1,'0,'0,'extra,'0")
rc, err, out = load_save(m)
check(rc != 0 and out == [] and f"on line {q + 23}" in err, f"tried: a 23rd built-in I/O row ({rc}, {err!r})")
m = io_lines[:]
m[q + 1] = m[q + 1].replace("'5,'5,'500", "'7,'8,'900")
check("'7,'8,'900" in m[q + 1], "tried: the built-in I/O row 2 edited")
del m[q]
rc, err, out = load_save(m)
rows = out[out.index("#QBM2 IO") + 2:out.index("#QBM2 IO") + 24] if out else []
check(rc == 0 and len(rows) == 22 and rows[0] == io_lines[q] and rows[1] == m[q] and rows[2:] == io_lines[q + 2:q + 22],
      f"tried: built-in I/O row 1 left out: row 2 stays on point 2 ({rc}, {err!r}, {rows[:2]})")

# A removed "#nextDeviceObjects" line would move the second device's objects to the first.
m = [l for l in tried if not l.startswith("#nextDeviceObjects")]
second = [i for i, l in enumerate(m) if l.startswith("'1,'DI")][1]
rc, err, out = load_save(m)
check(rc != 0 and out == [] and f"line {second + 1}" in err and "#nextDeviceObjects" in err and "over limit" not in err,
      f"tried: a removed device marker ({rc}, {err!r})")

# A named pipe is read once.
fifo = os.path.join(WORK, "fifo.csv")
if os.path.exists(fifo):
    os.remove(fifo)
os.mkfifo(fifo)
proc = subprocess.Popen([GWCONF, "--setup-file", "fifo.csv", "--setup-filew", "fifo-out.csv", "--exit"], cwd=WORK,
                        env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
with open(fifo, "wb") as w:
    w.write("\r\n".join(tried).encode("cp1252"))
try:
    check(proc.wait(timeout=20) == 0 and objects_in(
        open(os.path.join(WORK, "fifo-out.csv"), "rb").read().decode("cp1252").split("\r\n")) == 6,
        "tried: a named pipe as the configuration")
except subprocess.TimeoutExpired:
    proc.kill()
    proc.wait()
    check(False, "tried: a named pipe as the configuration: still waiting after the writer closed it")
os.remove(fifo)

# An option given twice, or a file named twice, is refused, nothing written.
for args, said in ((["--setup-form", "QB5", "--setup-filew", "twice1.csv", "--setup-filew", "twice2.csv", "--exit"],
                    "option --setup-filew is given twice"),
                   (["--setup-form", "QB5", "--setup-form", "VU6", "--setup-filew", "twice1.csv", "--exit"],
                    "option --setup-form is given twice"),
                   (["VU6.x.csv", "--setup-file", "QB5.x.csv", "--setup-filew", "twice1.csv", "--exit"],
                    "a file to open is given twice"),
                   (["--setup-file", "QB5.x.csv", "VU6.x.csv", "--setup-filew", "twice1.csv", "--exit"],
                    'argument "VU6.x.csv" is no option, and a file to open is given'),
                   (["--setup-filerw", "QB5.x.csv", "--setup-filew", "twice2.csv", "--exit"],
                    "option --setup-filew is given twice")):
    for n in ("twice1.csv", "twice2.csv"):
        if os.path.exists(os.path.join(WORK, n)):
            os.remove(os.path.join(WORK, n))
    rc, _, err = run(*args)
    check(rc != 0 and said in err and not os.path.exists(os.path.join(WORK, "twice1.csv"))
          and not os.path.exists(os.path.join(WORK, "twice2.csv")), f"tried: {args} ({rc}, {err!r})")
# The password is the value whatever it starts with, and never shown.
if os.path.exists(os.path.join(WORK, "pw.csv")):
    os.remove(os.path.join(WORK, "pw.csv"))
rc, _, err = run("--ssh-pw", "--S3cret", "--setup-form", "QB5", "--setup-filew", "pw.csv", "--exit")
check(rc == 0 and "S3cret" not in err and os.path.exists(os.path.join(WORK, "pw.csv")), f"tried: --ssh-pw --S3cret ({rc}, {err!r})")
rc, _, err = run("--setup-form", "QB5", "--setup-filew", "pw.csv", "--exit", "--ssh-pw")
check(rc != 0 and "option --ssh-pw needs a value" in err, f"tried: --ssh-pw last ({rc}, {err!r})")
rc, out_text, err = run("--help")
check(rc == 0 and "usage: gwconf" in out_text and err == "", f"tried: --help ({rc}, {err!r})")

# SOURCE_DATE_EPOCH is a UTC time, 0 included, whatever the local zone.
for epoch, zone, date, row in (
        ("0", "UTC", "Date:01/01/70 00:00:00", "'1970-01-01T00:00:00"),
        ("0", "Pacific/Kiritimati", "Date:01/01/70 00:00:00", "'1970-01-01T00:00:00"),
        ("253402300799", "Pacific/Kiritimati", "Date:31/12/99 23:59:59", "'9999-12-31T23:59:59"),
        ("1735653907", "America/New_York", "Date:31/12/24 14:05:07", "'2024-12-31T14:05:07")):
    if os.path.exists(os.path.join(WORK, "epoch.csv")):
        os.remove(os.path.join(WORK, "epoch.csv"))
    p = subprocess.run([GWCONF, "--setup-form", "VU6", "--setup-filew", "epoch.csv", "--exit"], cwd=WORK,
                       env=dict(ENV, SOURCE_DATE_EPOCH=epoch, TZ=zone), capture_output=True)
    saved = open(os.path.join(WORK, "epoch.csv"), "rb").read() if p.returncode == 0 else b""
    check(date.encode() in saved and (b"'SAVE,'0," + row.encode() + b",") in saved,
          f"tried: SOURCE_DATE_EPOCH={epoch} TZ={zone} ({p.returncode}, {p.stderr!r})")

# UTF-8 text under a first line that names the ANSI code page: read as code-page text, with
# a warning that names the line.
p0 = tried.index("#Port Configuration") + 2
m = tried[:]
m[p0] = m[p0].replace("'p0,", "'P\u00e4rnu,")
rc, err, out = load_save(m, "u8body.csv", "utf-8")
check(rc == 0 and f"Line {p0 + 1}" in err and "UTF-8" in err, f"tried: UTF-8 text, 1252 first line ({rc}, {err!r})")

# A blank data line of 20 MB (delimiters only) is read in small memory. The peak is that of
# every child so far; the others take a few megabytes.
import resource
m = tried[:]
m.insert(tried.index("#Port Configuration") + 2, "," * 20_000_000)
rc, err, out = load_save(m, "commas.csv")
peak_mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024
check(rc == 0 and err == "" and objects_in(out) == 6 and peak_mb < 120, f"tried: a 20 MB blank line ({rc}, {peak_mb} MB)")
os.remove(os.path.join(WORK, "commas.csv"))

print("failures:", len(failures))
sys.exit(1 if failures else 0)
