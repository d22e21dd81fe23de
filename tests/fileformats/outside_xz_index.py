#!/usr/bin/env python3
"""Writes an xz file whose index understates what it unpacks to: make MIB CLAIM OUT.
MIB MiB of zeros, an index that claims CLAIM bytes. xz checks the index only at the end."""
import lzma
import struct
import sys
import zlib


def vli(n):
    out = b""
    while True:
        b, n = n & 0x7F, n >> 7
        if n:
            out += bytes([b | 0x80])
        else:
            return out + bytes([b])


def read_vli(d, i):
    n = s = 0
    while True:
        b = d[i]
        i += 1
        n |= (b & 0x7F) << s
        s += 7
        if not b & 0x80:
            return n, i


def main():
    mib, claim, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    c = lzma.LZMACompressor(format=lzma.FORMAT_XZ, check=lzma.CHECK_CRC32, preset=0)
    chunk = b"\0" * (1 << 20)
    d = b"".join(c.compress(chunk) for _ in range(mib)) + c.flush()
    footer = d[-12:]
    size = (struct.unpack("<I", footer[4:8])[0] + 1) * 4
    index = d[-12 - size:-12]
    count, i = read_vli(index, 1)
    records = []
    for _ in range(count):
        unpadded, i = read_vli(index, i)
        _, i = read_vli(index, i)
        records.append(unpadded)
    body = b"\0" + vli(count) + b"".join(vli(u) + vli(claim // count) for u in records)
    body += b"\0" * (-len(body) % 4)
    body += struct.pack("<I", zlib.crc32(body))
    backward = struct.pack("<I", len(body) // 4 - 1)
    flags = footer[8:10]
    tail = struct.pack("<I", zlib.crc32(backward + flags)) + backward + flags + b"YZ"
    with open(out, "wb") as f:
        f.write(d[:-12 - size] + body + tail)


if __name__ == "__main__":
    main()
