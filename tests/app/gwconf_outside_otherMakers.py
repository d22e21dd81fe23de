#!/usr/bin/env python3
"""Runs the built gwconf on files as other tools and people leave them: a CSV edited in a
text editor, a setup archive packed again by hand with Python's tarfile, a save whose folder
cannot be written. Each case is one known fault, named on the command line; the case fails
while the fault stands.

usage: gwconf_outside_otherMakers.py GWCONF WORKDIR CASE
"""
import io
import lzma
import os
import shutil
import sys
import tarfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gwconf_rows import add_two_devices, checker, runner  # noqa: E402

GWCONF, CASE = os.path.abspath(sys.argv[1]), sys.argv[3]
WORK = os.path.join(os.path.abspath(sys.argv[2]), CASE)
ENV = dict(os.environ, SOURCE_DATE_EPOCH="1735653907", TZ="UTC", QT_QPA_PLATFORM="offscreen")
PRODUCT = "HLK-CL-S4-N"
failures = []
check = checker(failures)
run = runner(GWCONF, WORK, ENV)


def path(name):
    return os.path.join(WORK, name)


def new_config(name):
    rc, err = run("--setup-form", PRODUCT, "--setup-filew", name, "--exit")
    check(rc == 0, f"new configuration {name} ({rc}, {err!r})")


def case_save_failure_names_the_folder_and_errno():
    # Every format's save into a "folder" that is a regular file: not saved, and the message
    # names that folder and the errno, as the CSV and BIN saves do.
    new_config("conf.csv")
    open(path("plain"), "w").write("a file, not a folder\n")
    for ext in ("csv", "bin", "xml", "tar.xz"):
        target = os.path.join(path("plain"), "x." + ext)
        rc, err = run("--setup-file", "conf.csv", "--setup-filew", target, "--exit")
        check(rc != 0, f"{ext}: a save below a regular file reported success")
        check(path("plain") in err and "ENOTDIR" in err,
              f"{ext}: the message names the folder {path('plain')!r} and ENOTDIR: {err.strip()!r}")


def case_archive_member_twice_is_named():
    # tar keeps both members of one name and unpacks the last; an archive packed so by hand
    # is refused or its reading names the member, not read silently from one of the two.
    new_config("conf.tar.xz")
    members = []
    with tarfile.open(path("conf.tar.xz"), "r:xz") as t:
        for m in t.getmembers():
            members.append((m, t.extractfile(m).read() if m.isfile() else None))
    hostname = [m for m, _ in members if m.name.lstrip("./") == "etc/hostname"]
    check(len(hostname) == 1, f"the saved archive holds etc/hostname once: {[m.name for m, _ in members]}")
    if not hostname:
        return
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.GNU_FORMAT) as t:
        for m, data in members:
            t.addfile(m, io.BytesIO(data) if data is not None else None)
        second = tarfile.TarInfo(hostname[0].name)
        second.size = len(b"another\n")
        t.addfile(second, io.BytesIO(b"another\n"))
    open(path("twice.tar.xz"), "wb").write(lzma.compress(raw.getvalue(), format=lzma.FORMAT_XZ))
    rc, err = run("--setup-file", "twice.tar.xz", "--setup-filew", "back.tar.xz", "--exit")
    check(rc != 0 or "etc/hostname" in err,
          f"the member given twice is refused or named (exit {rc}, {err.strip()!r})")
    if rc != 0:
        return
    # Read as tar unpacks it: the last copy, which the next save then holds.
    with tarfile.open(path("back.tar.xz"), "r:xz") as t:
        back = [t.extractfile(m).read() for m in t.getmembers() if m.name.lstrip("./") == "etc/hostname"]
    check(back == [b"another\n"], f"the last copy of etc/hostname is read: the next save holds {back}")


def case_section_given_twice_is_reported():
    # A one-record section given twice (a block pasted again in a text editor): the model holds
    # one, so the other is reported with its line rather than dropped without a word.
    new_config("conf.csv")
    lines = open(path("conf.csv"), "rb").read().decode("cp1252").split("\r\n")
    at = lines.index("#General Configuration")
    block = lines[at:at + 3]
    check(block[2].startswith("'") and "192.168.0.111" in block[2], f"the general record: {block[2]!r}")
    again = [block[0], block[1], block[2].replace("192.168.0.111", "10.1.2.3")]
    end = lines.index("#Port Configuration")
    lines[end:end] = again
    open(path("twice.csv"), "wb").write("\r\n".join(lines).encode("cp1252"))
    second = end + 1
    rc, err = run("--setup-file", "twice.csv", "--setup-filew", "back.csv", "--exit")
    check(f"line {second}" in err.lower() or f"line {second + 2}" in err.lower(),
          f"the second #General Configuration (line {second}) is reported (exit {rc}, {err.strip()!r})")


def case_xml_hand_edited_numbers_are_refused_naming_them():
    # A number edited by hand in the XML that its field cannot hold (not a number, too large,
    # no baud rate) is refused naming it, as a link address of -1 or above 65535 is, not read
    # as 0, saturated or replaced by another value without a word.
    rc, err = run("--setup-form", PRODUCT, "--setup-filew", "new.csv", "--exit")
    check(rc == 0, f"new configuration ({rc}, {err!r})")
    lines = open(path("new.csv"), "rb").read().decode("cp1252").split("\r\n")
    add_two_devices(lines, [[("DI", 1, 1), ("AI", 2, 2)], [("DO", 3, 3), ("CN", 4, 4)]])
    open(path("conf.csv"), "wb").write("\r\n".join(lines).encode("cp1252"))
    rc, err = run("--setup-file", "conf.csv", "--setup-filew", "conf.xml", "--exit")
    check(rc == 0, f"saved as XML ({rc}, {err!r})")
    xml = open(path("conf.xml"), encoding="utf-8").read()
    edits = [
        ("<LinkAddress>1</LinkAddress>", "<LinkAddress>abc</LinkAddress>", "abc"),
        ("<LinkAddress>1</LinkAddress>", "<LinkAddress>0x10</LinkAddress>", "0x10"),
        ("<AsduAddress>1</AsduAddress>", "<AsduAddress>70000</AsduAddress>", "70000"),
        ("<Address>1</Address>", "<Address>99999999999</Address>", "99999999999"),
        ("<Address>1</Address>", "<Address>zz</Address>", "zz"),
        ("<BaudRate>300</BaudRate>", "<BaudRate>301</BaudRate>", "301"),
    ]
    for n, (old, new, text) in enumerate(edits):
        check(old in xml, f"the saved XML holds {old}")
        open(path(f"edit{n}.xml"), "w", encoding="utf-8").write(xml.replace(old, new, 1))
        rc, err = run("--setup-file", f"edit{n}.xml", "--setup-filew", f"edit{n}.csv", "--exit")
        check(rc != 0 and text in err, f"{new}: refused naming {text!r} (exit {rc}, {err.strip()!r})")


def case_csv_serial_cells_outside_their_lists_are_refused():
    # The serial cells of a port name an entry of their lists (15 baud rates, 3 parities, 2 stop
    # bit and 2 data bit settings); another number edited into the CSV is refused naming its
    # line, not taken and then saved as an empty element (<BaudRate/>) in the XML a device reads.
    new_config("new.csv")
    lines = open(path("new.csv"), "rb").read().decode("cp1252").split("\r\n")
    add_two_devices(lines, [[("DI", 1, 1)], [("AI", 2, 2)]])
    row = lines.index("#Port Configuration") + 2
    captions = lines[row - 1].lstrip("#").split(",")
    base = lines[row].split(",")
    # caption, last entry of its list with the XML text it gives (a control), values past the end
    table = [
        ("Baud", "14", "<BaudRate>921600</BaudRate>", ("16", "99", "255")),
        ("Parity", "2", "<Parity>even</Parity>", ("3", "7")),
        ("StopB", "1", "<StopBits>2</StopBits>", ("2", "5")),
        ("DataB", "1", "<DataBits>7</DataBits>", ("2", "4")),
    ]
    for caption, last, text, beyond in table:
        col = captions.index(caption)
        check(base[col] == "'0", f"{caption}: the first port's cell {base[col]!r}")
        for value in (last,) + beyond:
            cells = list(base)
            cells[col] = "'" + value
            lines[row] = ",".join(cells)
            name = f"{caption}{value}"
            open(path(name + ".csv"), "wb").write("\r\n".join(lines).encode("cp1252"))
            rc, err = run("--setup-file", name + ".csv", "--setup-filew", name + ".xml", "--exit")
            xml = open(path(name + ".xml"), encoding="utf-8").read() if rc == 0 else ""
            if value == last:
                check(rc == 0 and text in xml, f"{caption} {value} saved as {text} ({rc}, {err!r})")
                continue
            check(rc != 0 and f"line {row + 1}" in err.lower(),
                  f"{caption} {value}: refused naming line {row + 1} (exit {rc}, {err.strip()!r})")
            check(text.split(">")[0] + "/>" not in xml,
                  f"{caption} {value}: the XML holds an empty {text.split('>')[0]}/>")


    # The ports grid stores its last rate, 921600, as 15: a file holding it opens.
    cells = list(base)
    cells[captions.index("Baud")] = "'15"
    lines[row] = ",".join(cells)
    open(path("Baud15.csv"), "wb").write("\r\n".join(lines).encode("cp1252"))
    rc, err = run("--setup-file", "Baud15.csv", "--setup-filew", "Baud15.out.csv", "--exit")
    check(rc == 0 and os.path.exists(path("Baud15.out.csv")), f"Baud 15 from the grid opened ({rc}, {err!r})")


def case_csv_unknown_object_type_texts_are_named():
    # A type or sub-type text that names none (a typo in a text editor) is read as the first
    # entry, an AI becoming a DI; the load says so with the line and the text, so that the
    # change is not made without a word.
    new_config("new.csv")
    lines = open(path("new.csv"), "rb").read().decode("cp1252").split("\r\n")
    # The first object of a device is its status object (a DI); the AI after it is edited.
    add_two_devices(lines, [[("DI", 1, 1), ("AI", 2, 2)], [("DI", 3, 3)]])
    row = [n for n, line in enumerate(lines) if line.startswith("'2,'AI,")][0]
    captions = lines[lines.index("#Object Configuration") + 1].lstrip("#").split(",")
    for caption, value in (("ObjTyp", "XX"), ("ObjSubTypUp", "ZZ"), ("ObjTyp", "A1")):
        cells = lines[row].split(",")
        cells[captions.index(caption)] = "'" + value
        edited = list(lines)
        edited[row] = ",".join(cells)
        name = f"{caption}_{value}"
        open(path(name + ".csv"), "wb").write("\r\n".join(edited).encode("cp1252"))
        rc, err = run("--setup-file", name + ".csv", "--setup-filew", name + ".back.csv", "--exit")
        if rc == 0 and not err:
            back = open(path(name + ".back.csv"), "rb").read().decode("cp1252")
            print(f"{caption} {value!r} read without a word as:", [r[:30] for r in back.split("\r\n") if r.startswith("'2,")])
        check(f"line {row + 1}" in err.lower() and value in err,
              f"{caption} {value!r}: named with line {row + 1} (exit {rc}, {err.strip()!r})")


CASES = {
    "CsvUnknownObjectTypeTextsAreNamed": case_csv_unknown_object_type_texts_are_named,
    "CsvSerialCellsOutsideTheirListsAreRefused": case_csv_serial_cells_outside_their_lists_are_refused,
    "XmlHandEditedNumbersAreRefusedNamingThem": case_xml_hand_edited_numbers_are_refused_naming_them,
    "SaveFailureNamesTheFolderAndErrno": case_save_failure_names_the_folder_and_errno,
    "ArchiveMemberTwiceIsNamed": case_archive_member_twice_is_named,
    "SectionGivenTwiceIsReported": case_section_given_twice_is_reported,
}

if __name__ == "__main__":
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    CASES[CASE]()
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    sys.exit(1 if failures else 0)
