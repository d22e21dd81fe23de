#!/usr/bin/env python3
"""Runs the built gwconf on configurations opened from their XML alone: each CSV case is
saved as XML, the XML opened and saved as CSV again, and the two CSV files compared field
by field. The fields listed in NOT_HELD are those the XML document does not carry.

usage: gwconf_xml_alone.py GWCONF WORKDIR
"""
import csv
import io
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
from gwconf_rows import TOBJ, add_two_devices, checker, runner  # noqa: E402

GWCONF, WORK = os.path.abspath(sys.argv[1]), sys.argv[2]
ENV = dict(os.environ, SOURCE_DATE_EPOCH="1735653907", TZ="UTC", QT_QPA_PLATFORM="offscreen")
failures = []
shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)

# (section, column caption): why the XML does not hold it.
NOT_HELD = {
    ("#General Configuration", "EnableGPS"): "the GPS port is written as no channel",
    # A master port writes only its devices' addresses, not the port's own slave side.
    ("#Port Configuration", "PortLinkAddrLen"): "slave side of a master port",
    ("#Port Configuration", "IECportASDUaddr"): "slave side of a master port",
    ("#Port Configuration", "IECobjADDRlen"): "slave side of a master port",
    ("#Port Configuration", "upProtSubVer"): "slave side of a master port",
    ("#Port Configuration", "Time Type Up (VU6)"): "slave side of a master port",
    # Up addresses stand only with the slave protocols that send the objects.
    ("#Object Configuration", "ObjAddrUp"): "no slave port sends the object",
    # A binary input has no dead band to write.
    ("#Object Configuration", "DB2"): "dead band of a DI",
}


check = checker(failures)

run = runner(GWCONF, WORK, ENV)


def sections(path):
    """Section keyword -> (captions, data rows), by Python's csv module."""
    text = open(os.path.join(WORK, path), "rb").read().decode("cp1252")
    rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=text[0], quotechar='"'))
    out, key, caption = {}, None, False
    for r in rows[1:]:
        if r and r[0].startswith("#") and not r[0].startswith("#nextDeviceObjects") and len(r) == 1:
            key, caption = r[0], True
            out.setdefault(key, ([], []))
            continue
        if r and r[0].startswith("#") and caption:
            out[key][0].extend(r)
            caption = False
            continue
        caption = False
        if key and r and r != [""]:
            out[key][1].append([c[1:] if c.startswith("'") else c for c in r])
    return out


def differences(a, b, up_held):
    """Fields that differ between two CSV files, the save history left out (each save adds
    its row), and the fields the XML does not hold."""
    sa, sb = sections(a), sections(b)
    out = []
    for key in sorted(set(sa) | set(sb)):
        if key.startswith("#SAVE") or key == "#History":
            continue
        (caps, ra), (_, rb) = sa.get(key, ([], [])), sb.get(key, ([], []))
        if len(ra) != len(rb):
            out.append(f"{key}: {len(ra)} rows, then {len(rb)}")
            continue
        for i, (x, y) in enumerate(zip(ra, rb)):
            for j, (u, v) in enumerate(zip(x, y)):
                cap = caps[j] if j < len(caps) else str(j)
                held = (key, cap) not in NOT_HELD or (cap == "ObjAddrUp" and up_held(x)) or (
                    cap == "DB2" and x[1] != "DI")
                if u == v or not held:
                    continue
                out.append(f"{key} row {i + 1} {cap}: {u!r}, then {v!r}")
    return out


rc, err = run("--setup-form", "VU6", "--setup-filew", "base.csv", "--exit")
check(rc == 0, f"base.csv ({rc}, {err!r})")
BASE = open(os.path.join(WORK, "base.csv"), "rb").read().decode("cp1252").split("\r\n")
OBJECTS = [[(("DI", "AI", "CN")[k], k + 1, k) for k in range(3)],
           [(("AI", "DI", "DI")[k], 1001 + k, 10 + k) for k in range(3)]]
# An IEC 60870-5-101 slave port that sends every object.
SLAVE = "'0,'3,'1,'7,'2,'2,'1,'0,'5,'2,'0,'0,'0,'0,'1,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'localtime,'No,'s2,'0,'1,','0"


# Objects with flags, put after the first device's: (type, up address, name number,
# {caption: cell}); each cell is read back as it stands (where the product has its column).
FLAGGED = [("DI", 4, 30, {"Invert": "1", "noFlags": "1", "NoCsvLog": "1"}),
           ("DO", 5, 31, {"ObjSubTypDn": "DB S.Ex L-P.D", "Invert": "1"}),
           ("DO", 6, 32, {"ObjSubTypDn": "SN D.Ex S-P.D", "NoMainLog": "1"})]


def object_captions(T):
    return T[T.index("#Object Configuration") + 1].lstrip("#").split(",")


def add_flagged(T):
    caps = object_captions(T)
    at = T.index("#nextDeviceObjects 2")
    lines = []
    for n, (typ, up, name, cells) in enumerate(FLAGGED):
        c = (TOBJ % (len(OBJECTS[0]) + n + 1, typ, name, up, name)).split(",")
        for cap, v in cells.items():
            if cap in caps:
                c[caps.index(cap)] = "'" + v
        lines.append(",".join(c))
    T[at:at] = lines


def two_masters(T):
    add_two_devices(T, OBJECTS)
    add_flagged(T)


def with_slave(T):
    add_two_devices(T, OBJECTS)
    add_flagged(T)
    at = T.index("#Port Configuration") + 4
    T[at:at] = [SLAVE]


CASES = [("two masters", two_masters, lambda row: False),
         # Status objects are not sent: their up address is not held.
         ("with a slave port", with_slave, lambda row: row[0] != "1")]

for name, edit, up_held in CASES:
    stem = name.replace(" ", "_")
    T = list(BASE)
    edit(T)
    open(os.path.join(WORK, stem + ".edited.csv"), "wb").write("\r\n".join(T).encode("cp1252"))
    rc, err = run("--setup-file", stem + ".edited.csv", "--setup-filew", stem + ".csv", "--exit")
    check(rc == 0 and err == "", f"{name}: {stem}.csv ({rc}, {err!r})")
    rc, err = run("--setup-file", stem + ".csv", "--setup-filew", stem + ".xml", "--exit")
    check(rc == 0 and err == "", f"{name}: {stem}.xml ({rc}, {err!r})")
    rc, err = run("--setup-file", stem + ".xml", "--setup-filew", stem + ".back.csv", "--exit")
    check(rc == 0 and err == "", f"{name}: {stem}.back.csv ({rc}, {err!r})")
    diff = differences(stem + ".csv", stem + ".back.csv", up_held)
    check(not diff, f"{name}: CSV -> XML -> CSV keeps what the XML holds:\n  " + "\n  ".join(diff))
    caps, objs = sections(stem + ".back.csv")["#Object Configuration"]
    caps = [caps[0].lstrip("#")] + caps[1:]
    for typ, _, number, cells in FLAGGED:
        row = [r for r in objs if len(r) > 18 and r[caps.index("Comment")] == f"o{number}"]
        cells = {cap: v for cap, v in cells.items() if cap in caps}
        got = {cap: row[0][caps.index(cap)] for cap in ("ObjTyp", *cells)} if row else None
        check(got == {"ObjTyp": typ, **cells}, f"{name}: object o{number} {typ} {cells} after the XML, got {got}")

print(f"{(4 + len(FLAGGED)) * len(CASES) + 1 - len(failures)} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
