#!/usr/bin/env python3
"""Has the file-format tests write the signal table and the SCADA object list, then reads
both with Python's csv module (";" as the delimiter, the Windows-1252 code page) as an
independent reader and compares the rows with the ones written out below.

usage: export_files.py TEST_FILEFORMATS WORKDIR
"""
import csv
import os
import subprocess
import sys

TESTS, WORK = sys.argv[1], sys.argv[2]
os.makedirs(WORK, exist_ok=True)
for name in ("signals.csv", "scada.csv"):
    if os.path.exists(os.path.join(WORK, name)):
        os.remove(os.path.join(WORK, name))
p = subprocess.run([TESTS, "--gtest_filter=ExportFiles.*"], env=dict(os.environ, GW_EXPORT_DIR=WORK, TZ="UTC"),
                   capture_output=True)
if p.returncode != 0:
    sys.stdout.write(p.stdout.decode("utf-8", "replace"))
    sys.exit("the export test failed")

failures = []


def rows(name, **kw):
    raw = open(os.path.join(WORK, name), "rb").read()
    if raw.startswith(b"\xef\xbb\xbf"):
        failures.append(name + ": a byte-order mark")
    if b"\n" in raw.replace(b"\r\n", b""):
        failures.append(name + ": a line break other than CR LF")
    text = raw.decode("cp1252")
    return list(csv.reader(text.splitlines(), delimiter=";", **kw))


def compare(name, got, want):
    for i, (g, w) in enumerate(zip(got, want)):
        if g != w:
            failures.append("%s row %d: %r, expected %r" % (name, i + 1, g, w))
    if len(got) != len(want):
        failures.append("%s: %d rows, expected %d" % (name, len(got), len(want)))


header = ["nr", "name", "OFF", "ON", "type", "IEC addr", "SCADA 1", "internal"]
compare("signals.csv", rows("signals.csv"), [
    ["gw-south"],
    ["2024.03.05 14:07:09"],
    ["VU6"],
    ["rev 0"],
    [],
    ["Sch\u00fctz"],
    header,
    ["1", 'Breaker "A"', "", "", "M_SP_TB_1", "101", "x", ""],
    ["2", "no address", "", "", "M_ME_TD_1", "0", "x", ""],
    ["3", "I \u00b5A", "", "", "M_ME_TF_1", "102", "x", ""],
    ["4", "Energy;total", "", "", "M_IT_TB_1", "103", "x", ""],
    ["5", '"Quoted" start', "", "", "M_SP_TB_1", "104", "x", ""],
])

scada = ["MOOTMISE_ID", "KONV_TUUP", "TUUP", "AT_KONTR", "AT_OBJ", "103_INF_NR", "AT_VALJ_TUUP", "YT_KONTR_1",
         "YT_KONTR_2", "YT_KONTR_3", "YT_KONTR_4", "YT_KONTR_5", "YT_OBJ", "YT_JUHT_KANAL", "NIMI", "YHIK", "LOKS",
         "MIN_MAST_V", "MAX_MAST_V"]
names = ["ID", "Conv.", "Type", "LL contr.", "LL obj.", "LL inf.no.", "LL param.", "1.HL c/c", "2.HL c/c",
         "3.HL c/c", "4.HL c/c", "5.HL c/c", "HL obj.", "HL c.op.chan.", "Name", "Unit", "DeadB.", "Min val.",
         "Max val."]


def scada_row(nr, typ, addr, name):
    return [str(nr), "IEC->IEC", typ, "1", str(addr)] + ["0"] * 9 + [name] + ["0"] * 4


# The default reader, quoting included: the list has none, so no field may open one.
compare("scada.csv", rows("scada.csv"), [
    scada, names,
    scada_row(1, "BI", 101, 'Breaker "A"'),
    scada_row(2, "AI", 102, "I \u00b5A"),
    scada_row(3, "II", 103, "Energy,total"),
    scada_row(4, "BI", 104, "'Quoted\" start"),
])

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
