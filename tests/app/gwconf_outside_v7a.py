#!/usr/bin/env python3
"""Faults found by trying branch v7a's gwconf from outside (not registered with ctest: each
case prints FAULT while the fault is there). A VU6 configuration with two ports, two
devices and three objects each is saved, edited as a person would, opened and saved again.

usage: gwconf_outside_v7a.py GWCONF WORKDIR
"""
import os
import resource
import subprocess
import sys

GWCONF, WORK = os.path.abspath(sys.argv[1]), sys.argv[2]
ENV = dict(os.environ, SOURCE_DATE_EPOCH="1735653907", TZ="UTC")
faults = []


def fault(cond, what):
    print(("FAULT: " if cond else "ok:    ") + what)
    if cond:
        faults.append(what)


def run(*args, env=ENV, timeout=60):
    try:
        p = subprocess.run([GWCONF, *args], cwd=WORK, env=env, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, "", "timeout"
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def path(name):
    return os.path.join(WORK, name)


def write(name, lines):
    open(path(name), "wb").write("\r\n".join(lines).encode("cp1252"))


def load_save(lines, name="in.csv"):
    """rc, stderr and the saved lines of one open and save."""
    write(name, lines)
    open(path("out.csv"), "wb").write(b"keep")
    rc, _, err = run("--setup-file", name, "--setup-filew", "out.csv", "--exit")
    out = open(path("out.csv"), "rb").read()
    return rc, err, ([] if out == b"keep" else out.decode("cp1252").split("\r\n"))


os.makedirs(WORK, exist_ok=True)
rc, _, err = run("--setup-form", "VU6", "--setup-filew", "new.csv", "--exit")
assert rc == 0, err
L = open(path("new.csv"), "rb").read().decode("cp1252").split("\r\n")
port = "'1,'0,'0,'1,'2,'1,'1,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'localtime,'No,'p%d,'0,'1,','0"
dev = "'%d,'1,'1,'%d,'2,'2,'1,'%d,'1,'0,'d%d,'0,'0,'30,'0,'0,'0,'0,'-1,'0,','1,'0,'1,','"
obj = ("'%d,'DI,'SN,'Normal,'0,'0,'1,'%d,'0,'0,'%d,'0,'0,'0,'0,'0,'0,'None,'o%d,'0,'0,'65,'65,'0,'0,'0,'0,',"
       "'-1,'0,'0,'0,'0,'0,'1,'")
at = L.index("#Port Configuration") + 2
L[at:at] = [port % i for i in range(2)]
at = L.index("#Device Configuration") + 2
L[at:at] = [dev % (d + 1, d + 1, d, d) for d in range(2)]
at = L.index("#Object Configuration") + 2
L[at:at] = [obj % (k + 1, k, k + 1, k) for k in range(3)] + ["#nextDeviceObjects 2"] + \
           [obj % (k + 1, k, 1001 + k, k) for k in range(3)]
rc, err, good = load_save(L)
assert rc == 0 and err == "", err
objects = sum(1 for l in good if l.startswith("'") and ",'DI," in l)
assert objects == 6


def objs(lines):
    return sum(1 for l in lines if l.startswith("'") and ",'DI," in l)


# 1. A file without caption lines (as older files are) whose object keyword is misspelled:
# the keyword is taken as the empty 61850 section's caption and the object rows are read as
# report-control rows; exit 0, no message, four of six objects gone.
KW = {"#General Configuration", "#Port Configuration", "#Port TCP/IP Configuration", "#Time Zones",
      "#Device Configuration", "#61850 Device Configuration", "#61850 ReportControl Configuration",
      "#Object Configuration", "#History"}
nocaps, skip = [], False
for l in good:
    if skip and l.startswith("#"):
        skip = False
        continue
    skip = l in KW
    nocaps.append(l)
rc, err, out = load_save(nocaps)
assert rc == 0 and objs(out) == 6, (rc, err)
mis = ["#Objects Configuration" if l == "#Object Configuration" else l for l in nocaps]
rc, err, out = load_save(mis)
fault(rc == 0 and objs(out) != 6, f"captionless file, misspelled object keyword: rc={rc}, objects {objs(out)} of 6, "
      f"stderr {err!r}")
# The same with only the empty report-control section's caption removed.
m = good[:]
i = m.index("#61850 ReportControl Configuration")
del m[i + 1]
m[m.index("#Object Configuration")] = "#Objects Configuration"
rc, err, out = load_save(m)
fault(rc == 0 and objs(out) != 6, f"empty section without caption, misspelled object keyword: rc={rc}, objects "
      f"{objs(out)} of 6, stderr {err!r}")

# 2. A forbidden-ports cell the range check passes but the range does not hold: "None"
# silently, exit 0 (an object forbidden on a port becomes sendable on every port).
o = good.index("#Object Configuration") + 3
for cell in ("'300", "'-1", "'5..3", "'65536"):
    row = good[o].split(",")
    row[17] = cell
    m = good[:]
    m[o] = ",".join(row)
    rc, err, out = load_save(m)
    got = [l for l in out if l.startswith("'2,'DI")][0].split(",")[17] if out else None
    fault(rc == 0 and got == "'None" and err == "", f"forbidden ports {cell}: rc={rc}, saved as {got}, stderr {err!r}")

# 3. A time-zone line with a comma (a person typed it, or a spreadsheet left it unquoted):
# dropped or cut, exit 0, no message.
tz = good.index("#Time Zones") + 2
for line, want in (("A,B##UTC0", "A"), (",x##UTC0", "x"), ("X##UTC0,extra", "extra")):
    m = good[:]
    m.insert(tz, line)
    rc, err, out = load_save(m)
    zones = out[out.index("#Time Zones") + 2:out.index("#Device Configuration")] if out else []
    fault(rc == 0 and err == "" and not any(want in z for z in zones),
          f"time-zone line {line!r}: rc={rc}, zones saved {zones[4:]}, stderr {err!r}")

# 4. A removed "#nextDeviceObjects" marker: the second device's objects join the first
# device, which then holds two status objects; exit 0, no message.
m = [l for l in good if not l.startswith("#nextDeviceObjects")]
rc, err, out = load_save(m)
fault(rc == 0 and err == "" and not any(l.startswith("#nextDeviceObjects") for l in out),
      f"marker removed: rc={rc}, every object now on device 1, stderr {err!r}")

# 5. A named pipe as the configuration: opened twice, the second open waits for a writer
# forever.
fifo = path("fifo.csv")
if os.path.exists(fifo):
    os.remove(fifo)
os.mkfifo(fifo)
p = subprocess.Popen([GWCONF, "--setup-file", "fifo.csv", "--setup-filew", "fifo-out.csv", "--exit"], cwd=WORK,
                     env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
with open(fifo, "wb") as w:
    w.write("\r\n".join(good).encode("cp1252"))
try:
    p.wait(timeout=5)
    fault(False, "a named pipe is read once")
except subprocess.TimeoutExpired:
    p.kill()
    p.wait()
    fault(True, "a named pipe as --setup-file: gwconf still waits 5 s after the writer closed it")
os.remove(fifo)

# 6. The command line: a repeated option and a file named twice are taken silently.
open(path("first.csv"), "wb").write(b"keep")
rc, _, err = run("--setup-form", "QB5", "--setup-filew", "first.csv", "--setup-filew", "second.csv", "--exit")
fault(rc == 0 and open(path("first.csv"), "rb").read() == b"keep",
      f"--setup-filew twice: rc={rc}, the first file not written, no message ({err!r})")
write("positional.csv", good)
rc, _, err = run("positional.csv", "--setup-file", "new.csv", "--setup-filew", "pos-out.csv", "--exit")
out = open(path("pos-out.csv"), "rb").read().decode("cp1252").split("\r\n") if rc == 0 else []
fault(rc == 0 and objs(out) == 0, f"a file argument and --setup-file: the argument is dropped silently ({err!r})")
# A password that starts with "--" is refused and shown.
rc, _, err = run("--ssh-pw", "--S3cret", "--setup-form", "QB5", "--setup-filew", "pw.csv", "--exit")
fault("S3cret" in err, f"--ssh-pw --S3cret: the password is printed: {err.splitlines()[:2]}")
# SOURCE_DATE_EPOCH=0 is a valid date (1970-01-01); main ignored it, v7a refuses it.
rc, _, err = run("--setup-form", "QB5", "--setup-filew", "sde.csv", "--exit", env=dict(ENV, SOURCE_DATE_EPOCH="0"))
fault(rc != 0, f"SOURCE_DATE_EPOCH=0: rc={rc} {err.strip()!r}")

# 7. UTF-8 text under a first line that names the ANSI code page (a spreadsheet saved it as
# UTF-8 without a mark): read as code-page text, saved as mojibake, no message.
p0 = good.index("#Port Configuration") + 2
m = good[:]
m[p0] = m[p0].replace("'p0,", "'P\u00e4rnu,")
open(path("u8body.csv"), "wb").write("\r\n".join(m).encode("utf-8"))
open(path("out.csv"), "wb").write(b"keep")
rc, _, err = run("--setup-file", "u8body.csv", "--setup-filew", "out.csv", "--exit")
saved = open(path("out.csv"), "rb").read()
fault(rc == 0 and err == "" and "P\u00c3\u00a4rnu".encode("cp1252") in saved,
      f"UTF-8 body, 1252 first line: saved as 'P\u00c3\u00a4rnu', no message ({err!r})")

# 8. A data line of 20 MB of commas inside the port section: dropped as blank (fine), but
# the reading takes about 21 bytes of memory per byte of the line (the first line is read
# in small memory since v7a; the data lines are not).
m = good[:]
m.insert(p0, "," * 20_000_000)
write("commas.csv", m)
before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
rc, _, err = run("--setup-file", "commas.csv", "--setup-filew", "out.csv", "--exit")
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
fault(peak > 10 * 20_000 and peak > before, f"20 MB line of commas in a section: peak {peak // 1024} MB (rc={rc})")
os.remove(path("commas.csv"))

# 9. The built-in I/O rows ("#QBM2 IO") are taken by position, not by their Nr cell: a 23rd
# row is dropped, and with row 1 deleted row 2's settings land on point 1; exit 0, no message.
rc, _, err = run("--setup-form", "HLK-CL-S4-DD-PI", "--setup-filew", "io.csv", "--exit")
io = open(path("io.csv"), "rb").read().decode("cp1252").split("\r\n")
q = io.index("#QBM2 IO") + 2
m = io[:]
m.insert(q + 22, "'23,'DI,'SN,'Normal,'0,'0,'None,'5,'5,'500,'5,'1,'0,'0,'extra,'0")
rc, err, out = load_save(m)
fault(rc == 0 and err == "" and not any("'extra" in l for l in out), f"a 23rd built-in I/O row: dropped, rc={rc}")
m = io[:]
m[q + 1] = m[q + 1].replace("'5,'5,'500", "'7,'8,'900")
del m[q]
rc, err, out = load_save(m)
first = out[out.index("#QBM2 IO") + 2] if out else ""
fault(rc == 0 and err == "" and first.startswith("'1,") and "'7,'8,'900" in first,
      f"built-in I/O row 1 deleted: row 2's settings saved on point 1 ({first[:45]}), rc={rc}")
# SOURCE_DATE_EPOCH is turned into local time: the output depends on TZ, and the last second
# of 9999 (UTC) is refused east of UTC.
rc, _, err = run("--setup-form", "QB5", "--setup-filew", "sde.csv", "--exit",
                 env=dict(ENV, SOURCE_DATE_EPOCH="253402300799", TZ="Pacific/Kiritimati"))
fault(rc != 0, f"SOURCE_DATE_EPOCH=253402300799 with TZ=Pacific/Kiritimati: rc={rc} {err.strip()!r}")

print(f"{len(faults)} faults shown")
sys.exit(1 if faults else 0)
