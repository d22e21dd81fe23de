#!/usr/bin/env python3
"""Writes one hostile setup archive (tar inside xz) for the archive tests: make CASE OUT."""
import io
import sys
import tarfile


def add_file(t, name, data=b"x\n"):
    info = tarfile.TarInfo(name)
    info.size = len(data)
    t.addfile(info, io.BytesIO(data))


def build(case, out):
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.GNU_FORMAT) as t:
        add_file(t, "ZXT/zxt.conf.txt", b"SetupDevice=HLK-CL-S4-N\n")
        if case == "dotdot":
            add_file(t, "ZXT/../../escaped.txt")
        elif case == "absolute":
            add_file(t, "/tmp/gw_absolute_escape.txt")
        elif case == "symlink":
            info = tarfile.TarInfo("etc/hostname")
            info.type = tarfile.SYMTYPE
            info.linkname = "/etc/shadow"
            t.addfile(info)
        elif case == "hardlink":
            info = tarfile.TarInfo("etc/hosts")
            info.type = tarfile.LNKTYPE
            info.linkname = "ZXT/zxt.conf.txt"
            t.addfile(info)
        elif case == "device":
            info = tarfile.TarInfo("etc/null")
            info.type = tarfile.CHRTYPE
            info.devmajor, info.devminor = 1, 3
            t.addfile(info)
        elif case == "fifo":
            info = tarfile.TarInfo("etc/pipe")
            info.type = tarfile.FIFOTYPE
            t.addfile(info)
        elif case == "bomb":
            add_file(t, "ZXT/big.bin", b"\0" * (3 << 20))
        else:
            raise SystemExit("unknown case " + case)
    import lzma
    with open(out, "wb") as f:
        f.write(lzma.compress(raw.getvalue(), format=lzma.FORMAT_XZ))


if __name__ == "__main__":
    build(sys.argv[1], sys.argv[2])
