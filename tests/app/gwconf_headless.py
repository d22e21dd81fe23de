#!/usr/bin/env python3
"""The file actions run where there is no display: DISPLAY, WAYLAND_DISPLAY and
QT_QPA_PLATFORM unset (the test's environment), as on a build server.

usage: gwconf_headless.py GWCONF WORKDIR
"""
import os
import subprocess
import sys

GWCONF, WORK = sys.argv[1], sys.argv[2]
os.makedirs(WORK, exist_ok=True)
ENV = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
ENV["SOURCE_DATE_EPOCH"] = "1767225600"
failures = 0


def run(*args):
    p = subprocess.run([GWCONF, *args], cwd=WORK, env=ENV, capture_output=True, timeout=120)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def check(ok, what):
    global failures
    if not ok:
        failures += 1
        print("FAILED:", what)


x, y = os.path.join(WORK, "x.csv"), os.path.join(WORK, "y.csv")
for f in (x, y):
    if os.path.exists(f):
        os.remove(f)
rc, _, err = run("--setup-form", "HLK-CL-S4-N", "--setup-filew", x, "--exit")
check(rc == 0 and os.path.getsize(x) > 0, f"new configuration saved ({rc}, {err!r})")
rc, _, err = run("--setup-file", x, "--setup-filew", y, "--exit")
check(rc == 0 and os.path.getsize(y) > 0, f"opened and saved again ({rc}, {err!r})")
# The platform plugin would say "could not connect to display" had a window been asked for.
check("display" not in err.lower() and "qt.qpa" not in err, f"no window system asked for: {err!r}")
rc, out, err = run("--setup-form", "HLK-CL-S4-N")
check(rc == 0 and "Device kind: HLG" in out, f"a code alone is described ({rc}, {err!r})")
rc, _, err = run("--setup-file", x, "--setup-filew", y)
check(rc == 0 and "display" not in err.lower(), f"a save-as without --exit stays headless ({rc}, {err!r})")

print(f"{0 if failures else 1} passed, {failures} failed")
sys.exit(1 if failures else 0)
