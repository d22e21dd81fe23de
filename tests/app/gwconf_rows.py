"""Rows written into a saved CSV configuration by the gwconf scripts: two ports, two
devices (one a port) and each device's objects."""

TPORT = "'1,'0,'0,'1,'2,'1,'1,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'localtime,'No,'p%d,'0,'1,','0"
TDEV = "'%d,'1,'1,'%d,'2,'2,'1,'%d,'1,'0,'d%d,'0,'0,'30,'0,'0,'0,'0,'-1,'0,','1,'0,'1,','"
TOBJ = ("'%d,'%s,'SN,'Normal,'0,'0,'1,'%d,'0,'0,'%d,'0,'0,'0,'0,'0,'0,'None,'o%d,'0,'0,'65,'65,'0,'0,'0,'0,',"
        "'-1,'0,'0,'0,'0,'0,'1,'")


def add_two_devices(T, objects):
    """T: the file's lines, changed in place. objects: for each of the two devices a list
    of (type, up address, name number)."""
    at = T.index("#Port Configuration") + 2
    T[at:at] = [TPORT % i for i in range(2)]
    at = T.index("#Device Configuration") + 2
    T[at:at] = [TDEV % (d + 1, d + 1, d, d) for d in range(2)]
    at = T.index("#Object Configuration") + 2
    first, second = ([TOBJ % (k + 1, typ, k, up, name) for k, (typ, up, name) in enumerate(dev)] for dev in objects)
    T[at:at] = first + ["#nextDeviceObjects 2"] + second
