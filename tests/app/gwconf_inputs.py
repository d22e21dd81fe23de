#!/usr/bin/env python3
"""Runs the built gwconf on inputs that are no plain configuration files and on targets it
must not replace: a device, a link to one, a pipe, a read-only target; and on files whose
content the document must not take as it stands (a GPS port past the real ports, a save
history at the largest id).

usage: gwconf_inputs.py GWCONF WORKDIR
"""
import os
import re
import resource
import stat
import subprocess
import sys
import threading

from gwconf_rows import checker

GWCONF, WORK = sys.argv[1], sys.argv[2]
ENV = dict(os.environ, SOURCE_DATE_EPOCH="1735653907", TZ="UTC")
os.makedirs(WORK, exist_ok=True)
failures = []


check = checker(failures)


def limit_memory():
    # A reader without a cap runs out of this instead of the machine's memory.
    resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))


def run(*args):
    try:
        p = subprocess.run([GWCONF, *args], cwd=WORK, env=ENV, capture_output=True, timeout=30,
                           preexec_fn=limit_memory)
    except subprocess.TimeoutExpired:
        return -1, "", "(no end within 30 s)"
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def path(name):
    return os.path.join(WORK, name)


def fresh(name, content=b"keep me\r\n"):
    if os.path.lexists(path(name)):
        os.chmod(path(name), 0o644) if not os.path.islink(path(name)) else None
        os.remove(path(name))
    open(path(name), "wb").write(content)


def read(name):
    return open(path(name), "rb").read() if os.path.exists(path(name)) else b""


rc, _, err = run("--setup-form", "QBM-C1-D-M1", "--setup-filew", "base.csv", "--exit")
check(rc == 0 and err == "", f"base.csv written ({rc}, {err!r})")
base = read("base.csv")

# A device or a link to one has no size and no end: refused at the cap, clearly.
if os.path.lexists(path("zero.csv")):
    os.remove(path("zero.csv"))
os.symlink("/dev/zero", path("zero.csv"))
for name in ("zero.csv",):
    fresh("untouched.csv")
    rc, _, err = run("--setup-file", name, "--setup-filew", "untouched.csv", "--exit")
    check(rc != 0 and f'Cannot read the file "{name}": larger than the 268435456 bytes such a file may have' in err
          and read("untouched.csv") == b"keep me\r\n", f"{name}: refused ({rc}, {err!r})")

# A pipe is read to its end, once.
fifo = path("pipe.csv")
if os.path.lexists(fifo):
    os.remove(fifo)
os.mkfifo(fifo)


def feed():
    with open(fifo, "wb") as w:
        w.write(base)


writer = threading.Thread(target=feed, daemon=True)
writer.start()
rc, _, err = run("--setup-file", "pipe.csv", "--setup-filew", "piped.csv", "--exit")
writer.join(10)
check(rc == 0 and read("piped.csv").split(b"\r\n")[1:50] == base.split(b"\r\n")[1:50], f"pipe read ({rc}, {err!r})")

# A read-only target stays as it was, also for root.
fresh("readonly.csv")
os.chmod(path("readonly.csv"), 0o444)
rc, _, err = run("--setup-file", "base.csv", "--setup-filew", "readonly.csv", "--exit")
check(rc != 0 and "the file is read-only" in err and read("readonly.csv") == b"keep me\r\n",
      f"read-only target ({rc}, {err!r})")
os.chmod(path("readonly.csv"), 0o644)

# A target in a folder that is not there: the folder and the errno are named.
rc, _, err = run("--setup-file", "base.csv", "--setup-filew", "no/such/out.csv", "--exit")
check(rc != 0 and 'cannot create a file in the folder "no/such": No such file or directory (ENOENT)' in err,
      f"missing folder ({rc}, {err!r})")

# The GPS port past the real ports would take the built-in I/O's port: no port becomes the
# GPS port, and opening and saving again gives the same ports and devices.
lines = base.decode("cp1252").split("\r\n")
general = lines.index("#General Configuration") + 2
cells = lines[general].split(",")
cells[8] = "'3"
lines[general] = ",".join(cells)
open(path("gps.csv"), "wb").write("\r\n".join(lines).encode("cp1252"))
rc1, _, err1 = run("--setup-file", "gps.csv", "--setup-filew", "gps1.csv", "--exit")
rc2, _, err2 = run("--setup-file", "gps1.csv", "--setup-filew", "gps2.csv", "--exit")
check(rc1 == 0 and rc2 == 0, f"GPS files open ({rc1}, {err1!r}, {rc2}, {err2!r})")


def section(text, name):
    rows = text.decode("cp1252").split("\r\n")
    at = rows.index(name) + 2
    out = []
    while at < len(rows) and not rows[at].startswith("#"):
        out.append(rows[at])
        at += 1
    return out


for name in ("gps1.csv", "gps2.csv"):
    ports = section(read(name), "#Port Configuration")
    check(ports == section(base, "#Port Configuration"), f"{name}: the ports are the new configuration's {ports}")
    check(section(read(name), "#Device Configuration") == section(base, "#Device Configuration"),
          f"{name}: the devices are the new configuration's")

# A save history at the largest id: the rows are numbered anew, with the line said, and the
# next save gets its row.
lines = base.decode("cp1252").split("\r\n")
at = next(i for i, l in enumerate(lines) if l.startswith("'SAVE,'0,"))
lines[at] = lines[at].replace("'SAVE,'0,", "'SAVE,'2147483647,", 1)
open(path("hist.csv"), "wb").write("\r\n".join(lines).encode("cp1252"))
rc, _, err = run("--setup-file", "hist.csv", "--setup-filew", "hist1.csv", "--exit")
rows = [l for l in read("hist1.csv").decode("cp1252").split("\r\n") if l.startswith("'SAVE,")]
check(rc == 0 and f"Save history id 2147483647 on line {at + 1} leaves no id for the next save" in err
      and [r.split(",")[1] for r in rows] == ["'0", "'1"], f"history renumbered ({rc}, {err!r}, {rows})")

print("failures:", len(failures))
sys.exit(1 if failures else 0)
