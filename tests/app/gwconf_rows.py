"""For the gwconf scripts: rows written into a saved CSV configuration (two ports, two
devices, one a port, and each device's objects), the check that collects failures and the
run of the program."""
import subprocess

TPORT = "'1,'0,'0,'1,'2,'1,'1,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'localtime,'No,'p%d,'0,'1,','0"
TDEV = "'%d,'1,'1,'%d,'2,'2,'1,'%d,'1,'0,'d%d,'0,'0,'30,'0,'0,'0,'0,'-1,'0,','1,'0,'1,','"
TOBJ = ("'%d,'%s,'SN,'Normal,'0,'0,'1,'%d,'0,'0,'%d,'0,'0,'0,'0,'0,'0,'None,'o%d,'0,'0,'65,'65,'0,'0,'0,'0,',"
        "'-1,'0,'0,'0,'0,'0,'1,'")


def object_row(nr, typ, k, up, name):
    """A TOBJ row whose up sub-type cell is its type's first: NR for an AI, SN else."""
    row = TOBJ % (nr, typ, k, up, name)
    return row.replace(",'SN,", ",'NR,", 1) if typ == "AI" else row


def add_two_devices(T, objects):
    """T: the file's lines, changed in place. objects: for each of the two devices a list
    of (type, up address, name number)."""
    at = T.index("#Port Configuration") + 2
    T[at:at] = [TPORT % i for i in range(2)]
    at = T.index("#Device Configuration") + 2
    T[at:at] = [TDEV % (d + 1, d + 1, d, d) for d in range(2)]
    at = T.index("#Object Configuration") + 2
    first, second = ([object_row(k + 1, typ, k, up, name) for k, (typ, up, name) in enumerate(dev)] for dev in objects)
    T[at:at] = first + ["#nextDeviceObjects 2"] + second


def checker(failures):
    """check(cond, what): a failed condition is printed and kept in failures."""
    def check(cond, what):
        if not cond:
            failures.append(what)
            print("FAIL:", what)
    return check


def runner(gwconf, work, env, with_stdout=False):
    """run(*args): gwconf run in work; (exit status, stderr), or (status, stdout, stderr)."""
    def run(*args):
        p = subprocess.run([gwconf, *args], cwd=work, env=env, capture_output=True)
        err = p.stderr.decode("utf-8", "replace")
        return (p.returncode, p.stdout.decode("utf-8", "replace"), err) if with_stdout else (p.returncode, err)
    return run
