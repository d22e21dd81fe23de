#!/usr/bin/env python3
"""Runs the built gwconf on one configuration through the file formats, as an engineer
does from the command line: a CSV with two ports (a master and an IEC 60870-5-101 slave),
one device and its objects, edited cell by cell, saved as BIN, XML or tar.xz, opened again
and saved as CSV. The cells are read back with Python's csv module. Each case is one known
fault, named on the command line; the case fails while the fault stands.

usage: gwconf_outside_e2e_formats.py GWCONF WORKDIR CASE
"""
import csv
import io
import os
import re
import shutil
import subprocess
import sys
import tarfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gwconf_rows import TDEV, TOBJ, TPORT, checker, runner  # noqa: E402

GWCONF, CASE = os.path.abspath(sys.argv[1]), sys.argv[3]
# Each case in a folder of its own.
WORK = os.path.join(os.path.abspath(sys.argv[2]), CASE)
ENV = dict(os.environ, SOURCE_DATE_EPOCH="1735653907", TZ="UTC", QT_QPA_PLATFORM="offscreen")
# An IEC 60870-5-101 slave port that sends every object.
SLAVE = "'0,'3,'1,'7,'2,'2,'1,'0,'5,'2,'0,'0,'0,'0,'1,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'localtime,'No,'s2,'0,'1,','0"
OBJ = "#Object Configuration"
failures = []


check = checker(failures)

run = runner(GWCONF, WORK, ENV)


def rows(path):
    """The file's rows by Python's csv module, in the encoding its first line names."""
    raw = open(os.path.join(WORK, path), "rb").read()
    first = raw.split(b"\r\n", 1)[0].decode("ascii", "replace")
    text = raw.decode("utf-8" if "utf" in first.lower() else "cp1252")
    return list(csv.reader(io.StringIO(text, newline=""), delimiter=first[0], quotechar='"'))


def section(rs, key):
    """(captions, data rows) of a section, the escape prefix taken off each cell."""
    at = [i for i, r in enumerate(rs) if r == [key]][0]
    caps, data = rs[at + 1][0].lstrip("#"), []
    caps = [caps] + rs[at + 1][1:]
    for r in rs[at + 2:]:
        if r and r[0].startswith("#nextDeviceObjects"):
            continue
        if not r or r[0].startswith("#"):
            break
        data.append([c[1:] if c.startswith("'") else c for c in r])
    return caps, data


def cell(rs, key, row, caption):
    caps, data = section(rs, key)
    return data[row][caps.index(caption)] if row < len(data) else None


def write_case(code, stem, objects, edits=(), slave=True):
    """A CSV of the product with the two ports (or the master alone), one device and the
    objects (type, sub-type down, up address, comment), then the edits (section, data row,
    caption, value)."""
    rc, err = run("--setup-form", code, "--setup-filew", stem + ".base.csv", "--exit")
    check(rc == 0, f"{code}: new configuration ({rc}, {err!r})")
    T = open(os.path.join(WORK, stem + ".base.csv"), "rb").read().decode("cp1252").split("\r\n")
    at = T.index("#Port Configuration") + 2
    T[at:at] = [TPORT % 0, SLAVE] if slave else [TPORT % 0]
    at = T.index("#Device Configuration") + 2
    T[at:at] = [TDEV % (1, 1, 0, 0)]
    lines = []
    for n, (typ, down, up, comment) in enumerate(objects):
        c = (TOBJ % (n + 1, typ, n, up, n)).split(",")
        if down is not None:
            c[3] = "'" + down
        c[18] = '"' + ("'" + comment).replace('"', '""') + '"'
        lines.append(",".join(c))
    at = T.index(OBJ) + 2
    T[at:at] = lines
    text = "\r\n".join(T)
    if any(ord(ch) > 255 for _, _, _, comment in objects for ch in comment):
        text = text.replace("Encoding:1252 (ANSI - Latin I)", "Encoding:UTF8", 1)
        data = text.encode("utf-8")
    else:
        data = text.encode("cp1252")
    open(os.path.join(WORK, stem + ".edited.csv"), "wb").write(data)
    rs = rows(stem + ".edited.csv")
    for key, row, caption, value in edits:
        caps, _ = section(rs, key)
        at = [i for i, r in enumerate(rs) if r == [key]][0] + 2 + row
        rs[at][caps.index(caption)] = "'" + value
    out = io.StringIO(newline="")
    csv.writer(out, delimiter=",", quotechar='"', lineterminator="\r\n").writerows(rs)
    enc = "utf-8" if "utf8" in rs[0][-1].lower() else "cp1252"
    open(os.path.join(WORK, stem + ".edited.csv"), "wb").write(out.getvalue().encode(enc))
    # The program's own reading of the edited file is the reference: what a format then
    # loses is that format's fault.
    rc, err = run("--setup-file", stem + ".edited.csv", "--setup-filew", stem + ".csv", "--exit")
    check(rc == 0, f"{code}: the edited CSV opened ({rc}, {err!r})")
    return rows(stem + ".csv")


def through(code, stem, fmt):
    """The stem's CSV saved as fmt, opened and saved as CSV; (save stderr, rows back)."""
    rc, save_err = run("--setup-form", code, "--setup-file", stem + ".csv", "--setup-filew", f"{stem}.{fmt}", "--exit")
    check(rc == 0, f"{code}: saved as {fmt} ({rc}, {save_err!r})")
    rc, err = run("--setup-form", code, "--setup-file", f"{stem}.{fmt}", "--setup-filew", f"{stem}.{fmt}.csv", "--exit")
    check(rc == 0, f"{code}: the {fmt} opened ({rc}, {err!r})")
    return save_err, rows(f"{stem}.{fmt}.csv")


# Four objects sent by the slave port; position 0 is the device's status object.
PLAIN = [("DI", None, 1, "status"), ("AI", None, 2, "a"), ("DO", "SN D.Ex N.A.D", 3, "c"), ("DI", None, 4, "b")]


def case_xml_alone_keeps_output_sub_types():
    # The XML's SubType element carries "exec", "pulse" and single/double of a command.
    downs = ["SN D.Ex N.A.D", "SN D.Ex S-P.D", "SN D.Ex L-P.D", "SN D.Ex PRST", "SN S.Ex INH", "SN S.Ex N.A.D",
             "DB D.Ex N.A.D", "DB S.Ex L-P.D"]
    for code in ("VU6", "QBM-C", "HLK-CL-S4-N"):
        objects = [("DI", None, 1, "status")] + [("DO", d, 10 + i, f"c{i}") for i, d in enumerate(downs)]
        stem = f"subtypes.{code}"
        base = write_case(code, stem, objects)
        _, back = through(code, stem, "xml")
        for i, want in enumerate(downs, start=1):
            check(cell(base, OBJ, i, "ObjSubTypDn") == want, f"{code}: the CSV itself keeps {want}")
            check(cell(back, OBJ, i, "ObjSubTypDn") == want,
                  f"{code}: DO {i} sub-type down {want!r} after the XML, got {cell(back, OBJ, i, 'ObjSubTypDn')!r}")


# (section, data row, caption, value): cells whose change the XML document shows.
HELD_BY_XML = [
    ("#General Configuration", 0, "NetMaskBitCount", "24"),   # Interface "Netmask" 255.255.255.0
    ("#General Configuration", 0, "DevInitTimeout", "30"),    # "InitializationTimeout"
    # The slave port's "Status" ref: the XML holds that there is a status object, not its
    # address; the port comes back with one of its own and the save says so.
    ("#Port Configuration", 1, "StatusAddr", "100"),
    (OBJ, 3, "Invert", "1"),                                  # DI: the "Inversion" filter
    (OBJ, 2, "Invert", "1"),                                  # DO: the "Inversion" filter
    (OBJ, 3, "noFlags", "1"),                                 # "NoFlags" true
]


def xml_without_history(path):
    return [ln for ln in open(os.path.join(WORK, path), "rb").read().split(b"\n")
            if b"<Save " not in ln and b"<Time>" not in ln and b"<Date>" not in ln]


def case_xml_alone_keeps_what_the_xml_holds():
    for code in ("VU6", "HLK-CL-S4-N"):
        write_case(code, f"held.{code}.plain", PLAIN)
        through(code, f"held.{code}.plain", "xml")
        plain = xml_without_history(f"held.{code}.plain.xml")
        for n, edit in enumerate(HELD_BY_XML):
            key, row, caption, value = edit
            stem = f"held.{code}.{n}"
            base = write_case(code, stem, PLAIN, [edit])
            check(cell(base, key, row, caption) == value, f"{code}: the CSV itself keeps {caption} {value}")
            err, back = through(code, stem, "xml")
            if xml_without_history(stem + ".xml") == plain:
                print(f"{code}: the XML does not show {caption} {value}")
                continue
            got = cell(back, key, row, caption)
            if caption == "StatusAddr":
                named = "WARNING: port 2: the XML holds that it has a status object, not its status address 100"
                check(got not in (None, "0") and named in err,
                      f"{code}: status address {got!r} after the XML, and the save said {err.strip()!r}")
                continue
            check(got == value, f"{code}: {key} row {row + 1} {caption} {value!r} after the XML, got {got!r}")


def case_bin_keeps_the_status_address_of_a_slave_port():
    # The port record has no status address; the image's XML part names the port's status
    # object, but the image opens with status address 0 and without the port-status device.
    for code in ("VU6", "HLK-CL-S4-N"):
        stem = f"status.{code}"
        base = write_case(code, stem, PLAIN, [("#Port Configuration", 1, "StatusAddr", "100")])
        check(cell(base, "#Port Configuration", 1, "StatusAddr") == "100", f"{code}: the CSV itself keeps it")
        _, back = through(code, stem, "bin")
        got = cell(back, "#Port Configuration", 1, "StatusAddr")
        check(got == "100", f"{code}: the slave port's status address 100 after the BIN, got {got!r}")
        devices = [r[10] for r in section(back, "#Device Configuration")[1]]
        want = [r[10] for r in section(base, "#Device Configuration")[1]]
        check(devices == want, f"{code}: devices {want} before, {devices} after the BIN")


def xml_objects(path):
    return re.findall(rb'<Object type="[A-Z]+" id="[^"]*"', open(os.path.join(WORK, path), "rb").read())


def case_xml_opened_and_saved_keeps_its_objects():
    # Without a slave port the XML holds no up addresses: opened, its inputs get up address
    # 0, and saved again (no edit) they get no element: each open and save of the XML loses
    # the objects of the master devices.
    for code in ("VU6", "HLK-CL-S4-N"):
        stem = f"again.{code}"
        write_case(code, stem, PLAIN, slave=False)
        rc, err = run("--setup-file", stem + ".csv", "--setup-filew", stem + ".xml", "--exit")
        check(rc == 0, f"{code}: saved as XML ({rc}, {err!r})")
        rc, err = run("--setup-file", stem + ".xml", "--setup-filew", stem + ".again.xml", "--exit")
        check(rc == 0, f"{code}: the XML opened and saved as XML ({rc}, {err!r})")
        first, again = xml_objects(stem + ".xml"), xml_objects(stem + ".again.xml")
        check(len(first) == len(PLAIN), f"{code}: the first XML holds the {len(PLAIN)} objects: {first}")
        check(again == first, f"{code}: objects {first} in the XML, {again} after opening and saving it")
        # The same XML opened and saved as the device's archive: its setup.xml.
        rc, err = run("--setup-file", stem + ".xml", "--setup-filew", stem + ".tar.xz", "--exit")
        check(rc == 0, f"{code}: the XML opened and saved as tar.xz ({rc}, {err!r})")
        if code == "HLK-CL-S4-N":
            with tarfile.open(os.path.join(WORK, stem + ".tar.xz")) as t:
                inner = t.extractfile("usr/local/etc/vanko/setup.xml").read()
            open(os.path.join(WORK, stem + ".inner.xml"), "wb").write(inner)
            got = xml_objects(stem + ".inner.xml")
            check(got == first, f"{code}: objects {got} in the archive's setup.xml")


def case_xml_save_keeps_or_names_what_it_leaves_out():
    # The XML writes no element for an input whose up address reads 0 (here by IFR) nor for
    # a device not in use: opened alone, the objects are gone, and the save said nothing.
    for code in ("VU6", "HLK-CL-S4-N"):
        # (edit, what, the words of the warning that names it)
        for n, (edit, what, named) in enumerate([
                ((OBJ, 1, "IFR", "1"), "the AI with IFR 1", 'WARNING: device 1 ("d0"): the XML holds no object '
                                                            'without up address (or IFR 1): 1 (AI "a")'),
                (("#Device Configuration", 0, "devInUse", "0"), "a device not in use",
                 'WARNING: device 1 ("d0") is not in use: the XML holds neither it nor its 3 objects')]):
            stem = f"unsent.{code}.{n}"
            base = write_case(code, stem, PLAIN, [edit])
            check(cell(base, *edit[:3]) == edit[3], f"{code}: the CSV itself keeps {edit}")
            err, back = through(code, stem, "xml")
            had, got = len(section(base, OBJ)[1]), len(section(back, OBJ)[1])
            check(got == had or named in err,
                  f"{code}: {what}: {got} of {had} objects after the XML, and the save said {err.strip()!r}")
        # Fields the XML has no place for: the save names them where they are set.
        for n, (edit, named) in enumerate([
                (("#Port Configuration", 0, "Route", "1"), 'WARNING: the XML holds no "Route": port 1'),
                (("#Port Configuration", 1, "LogMode", "1"), 'WARNING: the XML holds no "LogMode": port 2'),
                (("#Device Configuration", 0, "TakeoverValid", "1"), 'WARNING: the XML holds no "TakeoverValid": '
                                                                     'device 1 ("d0")'),
                ((OBJ, 1, "callingForbidden", "1"), 'WARNING: the XML holds no "callingForbidden": device 1 ("d0") '
                                                    'object 1 (AI "a")'),
                ((OBJ, 3, "analogGroup", "2"), 'WARNING: the XML holds no "analogGroup": device 1 ("d0") '
                                               'object 3 (DI "b")')]):
            stem = f"fields.{code}.{n}"
            base = write_case(code, stem, PLAIN, [edit])
            check(cell(base, *edit[:3]) == edit[3], f"{code}: the CSV itself keeps {edit}")
            rc, err = run("--setup-file", stem + ".csv", "--setup-filew", stem + ".xml", "--exit")
            check(rc == 0 and named in err, f"{code}: {edit[2]} {edit[3]}: the XML save said {err.strip()!r}")


def case_bin_save_names_characters_the_image_cannot_hold():
    # The image's text part is ANSI: a comment's "Δ" comes back as "?"; the tar.xz save
    # names such a character, the BIN save says nothing.
    for code in ("VU6", "HLK-CL-S4-N"):
        stem = f"ansi.{code}"
        objects = PLAIN[:1] + [("AI", None, 2, "Δ delta")] + PLAIN[2:]
        base = write_case(code, stem, objects)
        check(cell(base, OBJ, 1, "Comment") == "Δ delta", f"{code}: the UTF-8 CSV keeps the comment")
        err, back = through(code, stem, "bin")
        got = cell(back, OBJ, 1, "Comment")
        check(got == "Δ delta" or "Δ" in err,
              f"{code}: comment 'Δ delta' came back {got!r} and the BIN save said {err!r}")


FORMULAS = ("#OPCLinkID,ObjTyp,ObjSubTypUp,Invert,ObjAddrUp,DB1,DB2,RawMax,RawMin,ScaleMax,ScaleMin,ForbbPorts,Mod,"
            "LED/DOnr,Formula,Comment,critMin,critMax,callingForbidden,DOaddr,ExecutionCount,Delay,DenyDO,LEDBlinking,"
            "EnableFirstEvent,NoCsvLog,NoMainLog,NoFlags,FilterChange,ObjName")
# An AI formula at up address 100 reading the object named "flow".
FORMULA = "'0,'1,'0,'0,'100,'0,'0,'0,'0,'0,'0,'None,'1,'0,'@flow*2,'twice,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'1,'f1"


def case_bin_save_names_the_names_it_leaves_out():
    # The image holds no names of objects or formulas (neither its records, its text part
    # nor its XML part): opened again, a formula reading "@flow" names no object and the
    # next BIN save fails. The BIN save names what it leaves out and the formulas that read
    # by name; the archive, whose CSV holds them, keeps them and says nothing of them.
    code, stem = "HLK-CL-S4-N", "names"
    write_case(code, stem, PLAIN, [(OBJ, 1, "ObjName", "flow"), (OBJ, 3, "ObjName", "valve")])
    T = open(os.path.join(WORK, stem + ".csv"), "rb").read().decode("cp1252").split("\r\n")
    at = T.index("#History")
    T[at:at] = ["#Formula Object Configuration", FORMULAS, FORMULA]
    open(os.path.join(WORK, stem + ".csv"), "wb").write("\r\n".join(T).encode("cp1252"))
    err, back = through(code, stem, "bin")
    for what in ('Device 1, object 2 "flow"', 'Device 1, object 4 "valve"', 'Formula No. 1 "f1"',
                 'Formula No. 1 reads "@flow" by name'):
        check(what in err, f"the BIN save names {what!r}: {err!r}")
    check(cell(back, OBJ, 1, "ObjName") == "", "the image gives no name back")
    err, back = through(code, stem, "tar.xz")
    check("Names Left Out" not in err, f"the archive save says nothing of names: {err!r}")
    for row, name in ((1, "flow"), (3, "valve")):
        got = cell(back, OBJ, row, "ObjName")
        check(got == name, f"object {row + 1} named {name!r} after the archive, got {got!r}")
    got = cell(back, "#Formula Object Configuration", 0, "ObjName")
    check(got == "f1", f"the formula named 'f1' after the archive, got {got!r}")
    # A configuration without names: the BIN save says nothing of them.
    write_case(code, "nameless", PLAIN)
    err, _ = through(code, "nameless", "bin")
    check("Names Left Out" not in err, f"a configuration without names: {err!r}")


def case_xml_save_names_a_formula_it_cannot_parse():
    # A formula reading a name no object has: the BIN and tar.xz saves refuse it naming the
    # formula; the XML save ends with 0, says nothing and writes the formula without its
    # "Expression" (a formula that computes nothing on the device).
    code, stem = "HLK-CL-S4-N", "unparsed"
    write_case(code, stem, PLAIN)
    T = open(os.path.join(WORK, stem + ".csv"), "rb").read().decode("cp1252").split("\r\n")
    at = T.index("#History")
    T[at:at] = ["#Formula Object Configuration", FORMULAS, FORMULA.replace("@flow", "@nosuch")]
    open(os.path.join(WORK, stem + ".csv"), "wb").write("\r\n".join(T).encode("cp1252"))
    for fmt in ("bin", "xml"):
        rc, err = run("--setup-file", stem + ".csv", "--setup-filew", f"{stem}.{fmt}", "--exit")
        check("Formula No. 1" in err and "@nosuch" in err,
              f"the {fmt} save names formula 1 and its unknown name (exit {rc}, {err.strip()!r})")


def saves(rs):
    caps, data = section(rs, "#History")
    return [dict(zip(caps, r)) for r in data]


def case_archive_keeps_the_save_history():
    # VU6: the CSV inside the archive of a configuration without ports has no history, and
    # the archive's own row comes back without user and computer. HLK-LB-R4-HH: every row
    # comes back without its platform.
    for code in ("VU6", "HLK-LB-R4-HH"):
        stem = f"history.{code}"
        rc, err = run("--setup-form", code, "--setup-filew", stem + ".csv", "--exit")
        check(rc == 0, f"{code}: new configuration ({rc}, {err!r})")
        before = saves(rows(stem + ".csv"))
        check(len(before) == 1 and before[0]["user"] != "", f"{code}: one save row with its user {before}")
        _, back = through(code, stem, "tar.xz")
        after = saves(back)
        check(len(after) == len(before) + 2, f"{code}: {len(before)} rows, then the archive's and the CSV's: {after}")
        for i, want in enumerate(before):
            got = after[i] if i < len(after) else {}
            check(got == want, f"{code}: history row {i} {want}, got {got}")
        if len(after) >= 2:
            arch = after[-2]
            check(arch.get("in") == "tar.xz" and arch.get("user") == before[0]["user"]
                  and arch.get("pcName") == before[0]["pcName"] and arch.get("platform") == before[0]["platform"],
                  f"{code}: the archive's own row {arch}")


def case_archive_names_a_hand_edited_csv_it_does_not_read():
    # An engineer unpacks the archive, edits a comment in ZXT/setup.csv and packs it again:
    # the load prefers ZXT/setup.utf8.csv, ends with 0 and says nothing, though md5sum -c
    # over ZXT/md5sum.txt already fails on the edited file.
    code, stem = "HLK-CL-S4-N", "edited"
    write_case(code, stem, PLAIN)
    rc, err = run("--setup-file", stem + ".csv", "--setup-filew", stem + ".tar.xz", "--exit")
    check(rc == 0, f"saved as tar.xz ({rc}, {err!r})")
    tree = os.path.join(WORK, "tree")
    with tarfile.open(os.path.join(WORK, stem + ".tar.xz")) as t:
        t.extractall(tree, **({"filter": "data"} if hasattr(tarfile, "data_filter") else {}))
    path = os.path.join(tree, "ZXT", "setup.csv")
    text = open(path, "rb").read()
    check(b",'a," in text, "the AI's comment in ZXT/setup.csv")
    open(path, "wb").write(text.replace(b",'a,", b",'edited,", 1))
    p = subprocess.run(["md5sum", "-c", "--quiet", "md5sum.txt"], cwd=os.path.join(tree, "ZXT"), capture_output=True)
    check(p.returncode != 0, "md5sum -c notices the edit")
    with tarfile.open(os.path.join(WORK, "repacked.tar.xz"), "w:xz") as t:
        for name in sorted(os.listdir(tree)):
            t.add(os.path.join(tree, name), arcname=name)
    rc, err = run("--setup-file", "repacked.tar.xz", "--setup-filew", "repacked.csv", "--exit")
    back = rows("repacked.csv") if os.path.exists(os.path.join(WORK, "repacked.csv")) else []
    taken = bool(back) and cell(back, OBJ, 1, "Comment") == "edited"
    check(taken or "setup.csv" in err,
          f"the edit is neither taken (comment {cell(back, OBJ, 1, 'Comment') if back else None!r}) nor named "
          f"(exit {rc}, {err.strip()!r})")


def case_xml_date_follows_source_date_epoch():
    # SOURCE_DATE_EPOCH fixes the CSV's date; the XML's ZXT "Date" and "Time" took the clock.
    stem = "epoch"
    rc, err = run("--setup-form", "HLK-CL-S4-N", "--setup-filew", f"{stem}.xml", "--exit")
    check(rc == 0, f"saved as xml ({rc}, {err!r})")
    xml = open(os.path.join(WORK, stem + ".xml"), "rb").read().decode()
    # 1735653907 is 2024-12-31 14:05:07 UTC.
    check("<Date>31.12.2024</Date>" in xml and "<Time>14:05:07</Time>" in xml,
          "XML date: " + " ".join(re.findall(r"<(?:Date|Time)>[^<]*<", xml)))


def case_archive_info_time_follows_source_date_epoch():
    # zxt.info.txt in an archive still takes the clock.
    stem = "epoch"
    rc, err = run("--setup-form", "HLK-CL-S4-N", "--setup-filew", f"{stem}.tar.xz", "--exit")
    check(rc == 0, f"saved as tar.xz ({rc}, {err!r})")
    with tarfile.open(os.path.join(WORK, stem + ".tar.xz")) as t:
        info = t.extractfile("ZXT/zxt.info.txt").read().decode("utf-8", "replace")
    check("time=31.12.2024 14:05:07" in info, "zxt.info.txt: " + " ".join(re.findall(r"time=[^\r\n]*", info)))


def case_archive_info_time_follows_source_date_epoch():
    # The archive's device information file records when it was written.
    rc, err = run("--setup-form", "HLK-CL-S4-N", "--setup-filew", "epoch.tar.xz", "--exit")
    check(rc == 0, f"saved as tar.xz ({rc}, {err!r})")
    with tarfile.open(os.path.join(WORK, "epoch.tar.xz")) as t:
        info = t.extractfile("ZXT/zxt.info.txt").read().decode("utf-8", "replace")
    # 1735653907 is 2024-12-31 14:05:07 UTC.
    check("time=31.12.2024 14:05:07" in info, "zxt.info.txt: " + " ".join(re.findall(r"time=[^\r\n]*", info)))


def case_archive_says_what_it_cannot_hold_and_leaves_no_work_folders():
    # In a TMPDIR of its own: what the program's work folders hold after it ended is seen.
    tmp = os.path.join(WORK, "tmp")
    os.makedirs(tmp)
    env = dict(ENV, TMPDIR=tmp)

    def gw(*args):
        p = subprocess.run([GWCONF, *args], cwd=WORK, env=env, capture_output=True)
        return p.returncode, p.stderr.decode("utf-8", "replace")

    code, stem = "HLK-CL-S4-N", "unheld"
    write_case(code, stem, PLAIN[:1] + [("AI", None, 2, "Δ Ω Δ")] + PLAIN[2:])
    rc, err = gw("--setup-file", stem + ".csv", "--setup-filew", stem + ".tar.xz", "--exit")
    check(rc == 0, f"saved as tar.xz ({rc}, {err!r})")
    # The ANSI CSV in the archive: every character it cannot hold, how many, named by the
    # file inside the archive.
    for want in ("/ZXT/setup.csv", '"Δ"', '"Ω"', "3 characters"):
        check(want in err, f"the save's warning names {want}: {err.strip()!r}")
    rc, err = gw("--setup-file", stem + ".tar.xz", "--setup-filew", stem + ".back.csv", "--exit")
    check(rc == 0, f"the archive opened ({rc}, {err!r})")
    # Other kinds of file under the archive's name: refused, naming the user's file.
    import gzip
    import zipfile
    open(os.path.join(WORK, "gz.tar.xz"), "wb").write(gzip.compress(open(os.path.join(WORK, stem + ".csv"), "rb").read()))
    with zipfile.ZipFile(os.path.join(WORK, "zip.tar.xz"), "w") as z:
        z.writestr("a.csv", "x")
    for name, kind in (("gz.tar.xz", "gzip"), ("zip.tar.xz", "zip")):
        rc, err = gw("--setup-file", name, "--setup-filew", name + ".csv", "--exit")
        check(rc != 0 and name in err and kind in err and tmp not in err,
              f"{name}: refused naming the file and its kind, not a work folder (exit {rc}, {err.strip()!r})")
    left = [os.path.relpath(os.path.join(d, f), tmp) for d, _, fs in os.walk(tmp) for f in fs]
    check(not left, f"the work folders keep {len(left)} files: {left[:5]}")
    # A run's work folders ("g<pid>") sit in Open, Save and RW, which all running programs
    # share and so stay: nothing may be left below those.
    runs = [os.path.relpath(os.path.join(d, s), tmp) for d, sub, _ in os.walk(tmp) for s in sub
            if os.path.basename(d) in ("Open", "Save", "RW")]
    shared = [os.path.relpath(d, tmp) for d, _, _ in os.walk(tmp) if os.path.basename(d) in ("Open", "Save", "RW")]
    check(len(shared) == 3, f"the shared work folders Open, Save and RW were used: {shared}")
    check(not runs, f"the runs' work folders are left: {runs[:5]}")


def case_a_file_naming_its_product_opens_as_with_that_product_named():
    # An XML file or a BIN image names its product. Opened without --setup-form it saves a
    # CSV with ";" and without the product's defaults (a VU6's GPS enabled); with
    # --setup-form of the same product, with "," and the defaults.
    for code, fmt in (("VU6", "xml"), ("VU6", "bin"), ("HLK-CL-S4-N", "xml")):
        stem = f"named.{code}.{fmt}"
        write_case(code, stem, PLAIN)
        rc, err = run("--setup-file", stem + ".csv", "--setup-filew", f"{stem}.{fmt}", "--exit")
        check(rc == 0, f"{code}: saved as {fmt} ({rc}, {err!r})")
        outs = []
        for form, out in (([], stem + ".alone.csv"), (["--setup-form", code], stem + ".named.csv")):
            rc, err = run(*form, "--setup-file", f"{stem}.{fmt}", "--setup-filew", out, "--exit")
            check(rc == 0, f"{code}: the {fmt} opened {form} ({rc}, {err!r})")
            outs.append(open(os.path.join(WORK, out), "rb").read())
        check(outs[0][:1] == outs[1][:1] == b",", f"{code} {fmt}: separators {outs[0][:1]!r} alone, {outs[1][:1]!r} named")
        alone, named = rows(stem + ".alone.csv"), rows(stem + ".named.csv")
        caps, a = section(alone, "#General Configuration")
        _, n = section(named, "#General Configuration")
        diff = [(c, x, y) for c, x, y in zip(caps, a[0], n[0]) if x != y]
        check(not diff, f"{code} {fmt}: general settings alone against named: {diff}")


CASES = {
    "XmlAloneKeepsOutputSubTypes": case_xml_alone_keeps_output_sub_types,
    "XmlAloneKeepsWhatTheXmlHolds": case_xml_alone_keeps_what_the_xml_holds,
    "XmlOpenedAndSavedKeepsItsObjects": case_xml_opened_and_saved_keeps_its_objects,
    "XmlSaveKeepsOrNamesWhatItLeavesOut": case_xml_save_keeps_or_names_what_it_leaves_out,
    "BinKeepsTheStatusAddressOfASlavePort": case_bin_keeps_the_status_address_of_a_slave_port,
    "BinSaveNamesCharactersTheImageCannotHold": case_bin_save_names_characters_the_image_cannot_hold,
    "BinSaveNamesTheNamesItLeavesOut": case_bin_save_names_the_names_it_leaves_out,
    "XmlSaveNamesAFormulaItCannotParse": case_xml_save_names_a_formula_it_cannot_parse,
    "ArchiveKeepsTheSaveHistory": case_archive_keeps_the_save_history,
    "ArchiveNamesAHandEditedCsvItDoesNotRead": case_archive_names_a_hand_edited_csv_it_does_not_read,
    "XmlDateFollowsSourceDateEpoch": case_xml_date_follows_source_date_epoch,
    "ArchiveInfoTimeFollowsSourceDateEpoch": case_archive_info_time_follows_source_date_epoch,
    "AFileNamingItsProductOpensAsWithThatProductNamed": case_a_file_naming_its_product_opens_as_with_that_product_named,
    "ArchiveInfoTimeFollowsSourceDateEpoch": case_archive_info_time_follows_source_date_epoch,
    "ArchiveSaysWhatItCannotHoldAndLeavesNoWorkFolders": case_archive_says_what_it_cannot_hold_and_leaves_no_work_folders,
}

if __name__ == "__main__":
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    CASES[CASE]()
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    sys.exit(1 if failures else 0)
