#!/usr/bin/env python3
"""A display that is named but cannot be opened ends the windowed run with the program's
own message and status 1, not with the platform plugin's abort.

usage: gwconf_display.py GWCONF WORKDIR
"""
import os
import subprocess
import sys

GWCONF, WORK = sys.argv[1], sys.argv[2]
os.makedirs(WORK, exist_ok=True)
BASE = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
# A display number no X server serves here.
n = next(i for i in range(97, 200) if not os.path.exists(f"/tmp/.X11-unix/X{i}"))
failures = 0

CASES = [
    ("unreachable display", {"DISPLAY": f":{n}"}),
    ("unreachable display, screen named", {"DISPLAY": f":{n}.0"}),
    ("xcb asked for, no display", {"QT_QPA_PLATFORM": "xcb"}),
    ("xcb asked for, unreachable display", {"QT_QPA_PLATFORM": "xcb", "DISPLAY": f"unix:{n}"}),
]
for name, extra in CASES:
    p = subprocess.run([GWCONF], cwd=WORK, env={**BASE, **extra}, capture_output=True, timeout=60)
    err = p.stderr.decode("utf-8", "replace")
    if p.returncode != 1 or not err.startswith("gwconf: no display"):
        failures += 1
        print(f"FAILED: {name}: status {p.returncode}, {err!r}")
sys.exit(1 if failures else 0)
