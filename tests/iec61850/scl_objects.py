#!/usr/bin/env python3
"""Lists what an SCL file yields for the configuration, written apart from the C++ loader
(ElementTree, no shared code), so that the loader's results can be checked against it.

For each file: one line "IED name|ip|datasets|rpc count", then per object
"OBJ typ|addr|subType|subTypeDown|ioa|ctlModel|datSetIndx|dataset", dataset members
dataset by dataset first, then the commands and setpoints, IED by IED; last a line
"TOTAL ieds datasets objects rpc".

Rules: the members of every dataset (fc CO gives none; a measured data object reported
whole stands for each of its sub-data objects; status values refined by their templates),
the commands and setpoints of every logical node by its type, IEC 60870-5 addresses from
Private elements, report control block instances attached to the dataset of their own
logical node, else of their own logical device.
"""
import sys
import xml.etree.ElementTree as ET


def split(tag):
    if tag.startswith("{"):
        ns, local = tag[1:].split("}", 1)
        return ns, local
    return "", tag


def items(el, tag):
    ns = split(el.tag)[0]
    out = []
    for c in el:
        if not isinstance(c.tag, str):
            continue
        cns, local = split(c.tag)
        if local == tag and (ns == "" or cns == ns):
            out.append(c)
    return out


def first(el, tag):
    it = items(el, tag)
    return it[0] if it else None


def named(els, name):
    for e in els:
        if e.get("name", "") == name:
            return e
    return None


def has_child_nodes(el):
    return len(el) > 0 or (el.text is not None and el.text != "")


FC = {"ST": 0, "MX": 1, "CO": 100, "SP": 101}


class Scl:
    def __init__(self, path):
        self.prefixes = {}
        for event, (prefix, uri) in ET.iterparse(path, events=["start-ns"]):
            self.prefixes.setdefault(prefix, uri)
        self.root = ET.parse(path).getroot()
        dtt = first(self.root, "DataTypeTemplates")
        self.lnt, self.dot, self.dat = {}, {}, {}
        if dtt is not None:
            for e in items(dtt, "LNodeType"):
                self.lnt.setdefault(e.get("id", "") + e.get("lnClass", ""), e)
            for e in items(dtt, "DOType"):
                self.dot.setdefault(e.get("id", ""), e)
            for e in items(dtt, "DAType"):
                self.dat.setdefault(e.get("id", ""), e)

    def da(self, dot, name):
        return named(items(dot, "DA"), name)

    def bda(self, da):
        t = self.dat.get(da.get("type", "")) if da is not None else None
        return t

    def ioa(self, el):
        last = ""
        for c in el:
            if not isinstance(c.tag, str):
                continue
            if split(c.tag)[1] != "Private":
                r = self.ioa(c)
                if r:
                    return r
                continue
            t = c.get("type", "")
            if t in ("IEC_60870_5_104", "IEC_60870_5_101"):
                ns = self.prefixes.get(t, "")
                last = ns
            else:
                ns = last
            for a in c:
                if not isinstance(a.tag, str):
                    continue
                ans, local = split(a.tag)
                if local != "Address" or (ns and ans != ns):
                    continue
                v = a.get("ioa", "")
                r = int(v) if v else 0
                if r:
                    return r
                break
        return 0


def val_text(el):
    # A control model is compared without the blanks around it.
    return "".join(items(el, "Val")[0].itertext()).strip()


def ctl_default(s, dot):
    # The Val of the type's DA "ctlModel": the default the instances override.
    d = s.da(dot, "ctlModel") if dot is not None else None
    return val_text(d) if d is not None and items(d, "Val") else ""


def ctl_first(doi):
    d = named(items(doi, "DAI"), "ctlModel")
    if d is not None and items(d, "Val"):
        return val_text(d)
    return ""


def ctl_last(doi):
    v = ""
    for d in items(doi, "DAI"):
        if d.get("name", "") == "ctlModel" and items(d, "Val"):
            v = val_text(d)
    return v


def dollars(s):
    return s.replace(".", "$")


def load(path):
    s = Scl(path)
    ieds = []
    for ied in items(s.root, "IED"):
        name = ied.get("name", "")
        rec = {"name": name, "ip": "0.0.0.0", "datasets": [], "controls": [], "rpc": []}
        ieds.append(rec)
        for ap in items(ied, "AccessPoint"):
            if not has_child_nodes(ap):
                continue
            server = first(ap, "Server")
            if server is None or not has_child_nodes(server):
                continue
            lds = items(server, "LDevice")
            for d, ld in enumerate(lds):
                pre = name + ld.get("inst", "") + "/"
                nodes = []
                ln0 = first(ld, "LN0")
                if ln0 is not None:
                    nodes.append((ln0, pre + ln0.get("lnClass", "") + ln0.get("inst", "")))
                for ln in items(ld, "LN"):
                    nodes.append((ln, pre + ln.get("prefix", "") + ln.get("lnClass", "") + ln.get("inst", "")))
                ld_ds, reports = [], []
                for k, (ln, lnpath) in enumerate(nodes):
                    for dsel in items(ln, "DataSet"):
                        ds = {"name": dsel.get("name", ""), "objs": [], "rpc": []}
                        rec["datasets"].append(ds)
                        ld_ds.append((ds, k))
                        members(s, name, ds, dsel, lds, d)
                    controls(s, rec, ln, lnpath)
                    for rc in items(ln, "ReportControl"):
                        names = instances(lnpath, rc)
                        rec["rpc"] += names
                        reports.append((names, rc.get("datSet", ""), k))
                for names, datset, k in reports:
                    own = [ds for ds, x in ld_ds if ds["name"] == datset and x == k]
                    any_ = [ds for ds, x in ld_ds if ds["name"] == datset]
                    target = own[0] if own else (any_[0] if any_ else None)
                    if target is not None:
                        target["rpc"] += names
    com = first(s.root, "Communication")
    if com is not None:
        for sub in items(com, "SubNetwork"):
            for cap in items(sub, "ConnectedAP"):
                rec = next((r for r in ieds if r["name"] == cap.get("iedName", "")), None)
                addr = first(cap, "Address")
                if rec is None or addr is None:
                    continue
                for p in items(addr, "P"):
                    if p.get("type", "") == "IP":
                        rec["ip"] = p.text or ""
    return ieds


def instances(path, rc):
    b = rc.get("buffered", "false").strip().lower() in ("true", "1")
    base = path + ("$BR$" if b else "$RP$") + rc.get("name", "")
    if "indexed" in rc.attrib and rc.get("indexed").strip().lower() not in ("true", "1"):
        return [base]
    rpt = first(rc, "RptEnabled")
    try:
        n = int(rpt.get("max", "")) if rpt is not None else 1
    except ValueError:
        n = 1
    n = max(n, 1)
    return ["%s%02d" % (base, i) for i in range(1, n + 1)]


def find_ln(ld, cls, prefix, inst):
    for ln in items(ld, "LN"):
        if ln.get("lnClass", "") == cls and ln.get("prefix", "") == prefix and ln.get("inst", "") == inst:
            return ln
    ln0 = first(ld, "LN0")
    if ln0 is not None and prefix == "" and ln0.get("lnClass", "") == cls and ln0.get("inst", "") == inst:
        return ln0
    return None


def members(s, iedname, ds, dsel, lds, cur):
    # Positions count the members; the further sub-data objects of a whole measured member
    # take their own position in the type (1, 2, ...).
    for k, f in enumerate(items(dsel, "FCDA")):
        g = lambda a: f.get(a, "")
        ldinst = g("ldInst")
        if cur < len(lds) and lds[cur].get("inst", "") == ldinst:
            ld = lds[cur]
        else:
            ld = None
            for i, x in enumerate(lds):
                if x.get("inst", "") == ldinst:
                    ld, cur = x, i
                    break
            if ld is None and lds:
                cur = len(lds) - 1
        typ = FC.get(g("fc"), 0)
        if typ == 100:
            continue
        addr = dollars(iedname + ldinst + "/" + g("prefix") + g("lnClass") + g("lnInst") + "$" + g("fc") + "$" +
                       g("doName") + ("$" + g("daName") if g("daName") else ""))
        o = {"typ": typ, "addr": addr, "sub": 1 if typ == 1 else 0, "down": 0, "ioa": 0, "ctl": "", "idx": k}
        more = []
        ds["objs"].append(o)
        if ld is None:
            continue
        ln = find_ln(ld, g("lnClass"), g("prefix"), g("lnInst"))
        if ln is None:
            continue
        parts = g("doName").split(".")
        if not parts[0]:
            continue
        doi = named(items(ln, "DOI"), parts[0])
        if doi is not None:
            sdi = named(items(doi, "SDI"), parts[1]) if len(parts) >= 2 else None
            if sdi is not None:
                o["ioa"] = s.ioa(sdi)
            else:
                for n in ("stVal", "general", "dirGeneral"):
                    dai = named(items(doi, "DAI"), n)
                    if dai is not None:
                        o["ioa"] = s.ioa(dai)
                        break
            o["ctl"] = ctl_first(doi)
        lnt = s.lnt.get(ln.get("lnType", "") + ln.get("lnClass", ""))
        if lnt is None:
            continue
        do = named(items(lnt, "DO"), parts[0])
        dot = s.dot.get(do.get("type", "")) if do is not None else None
        if dot is None:
            continue
        if not o["ctl"]:
            o["ctl"] = ctl_default(s, dot)
        if typ == 1:
            if len(parts) == 1:
                sdos = items(dot, "SDO")
                for i, sdo in enumerate(sdos):
                    sname = dollars(sdo.get("name", ""))
                    if i == 0:
                        x = o
                        x["addr"] = addr + "$" + sname
                    else:
                        x = {"typ": 1, "addr": addr + "$" + sname, "sub": 1, "down": 0, "ioa": 0, "ctl": "",
                             "idx": i}
                        ds["objs"].append(x)
                    if doi is not None:
                        sd = named(items(doi, "SDI"), sdo.get("name", ""))
                        if sd is not None:
                            x["ioa"] = s.ioa(sd)
            continue
        if typ != 0:
            continue
        st = s.da(dot, "stVal")
        v = st if st is not None else s.da(dot, "actVal")
        if v is not None and v.get("bType", "") == "INT32":
            o["typ"] = 2
            continue
        if st is not None:
            if st.get("bType", "") == "BOOLEAN":
                o["sub"] = 0
            if st.get("bType", "") == "Dbpos":
                o["sub"] = 1
        vw = s.da(dot, "valWTr")
        if vw is not None and vw.get("bType", "") == "Struct":
            t = s.dat.get(vw.get("type", ""))
            pv = named(items(t, "BDA"), "posVal") if t is not None else None
            if pv is not None and pv.get("bType", "") == "INT8":
                o["typ"], o["sub"] = 1, 1


def controls(s, rec, ln, path):
    lnt = s.lnt.get(ln.get("lnType", "") + ln.get("lnClass", ""))
    if lnt is None:
        return
    for do in items(lnt, "DO"):
        dot = s.dot.get(do.get("type", ""))
        if dot is None:
            continue
        dn = do.get("name", "")
        doi = named(items(ln, "DOI"), dn)
        oper, setval, setmag = s.da(dot, "Oper"), s.da(dot, "setVal"), s.da(dot, "setMag")
        o = None
        if oper is not None:
            bsc = dot.get("cdc", "") == "BSC"
            binary, integer = True, False
            t = s.dat.get(oper.get("type", ""))
            cv = named(items(t, "BDA"), "ctlVal") if t is not None else None
            if cv is not None:
                binary = bsc or cv.get("bType", "") == "BOOLEAN"
                integer = cv.get("bType", "") in ("INT32", "INT8")
            addr = path + "$" + oper.get("fc", "") + "$" + dn
            if binary:
                down = 1 if bsc or dot.get("cdc", "") == "DPC" else 0
                if s.da(dot, "SBOw") is not None or s.da(dot, "SBO") is not None:
                    down |= 2
                o = {"typ": FC.get(oper.get("fc", ""), 0), "addr": addr, "sub": 0, "down": down}
            elif integer:
                o = {"typ": 101, "addr": addr, "sub": 2, "down": 4}
            if o is not None:
                o["ioa"] = 0
                if doi is not None:
                    sd = named(items(doi, "SDI"), "Oper")
                    if sd is not None:
                        o["ioa"] = s.ioa(sd)
        elif setval is not None:
            if setval.get("fc", "") == "SP":
                o = {"typ": 101, "addr": path + "$SP$" + dn + "$setVal", "sub": 2, "down": 4, "ioa": 0}
        elif setmag is not None:
            t = s.dat.get(setmag.get("type", ""))
            numeric, i = False, None
            if t is not None:
                f = named(items(t, "BDA"), "f")
                if f is not None:
                    numeric = f.get("bType", "") == "FLOAT32"
                i = named(items(t, "BDA"), "i")
                if i is not None:
                    numeric = i.get("bType", "") == "INT32"
            if numeric:
                o = {"typ": 101, "addr": path + "$" + setmag.get("fc", "") + "$" + dn + "$setMag$" +
                     ("i" if i is not None else "f"), "sub": 2, "down": 4, "ioa": 0}
        if o is None:
            continue
        o["addr"] = dollars(o["addr"])
        o["ctl"] = (ctl_last(doi) if doi is not None else "") or ctl_default(s, dot)
        o["idx"] = 0
        rec["controls"].append(o)


def main():
    for path in sys.argv[1:]:
        ieds = load(path)
        nds = nobj = nrpc = 0
        for r in ieds:
            print("IED %s|%s|%d|%d" % (r["name"], r["ip"], len(r["datasets"]), len(r["rpc"])))
            objs = [(o, ds["name"]) for ds in r["datasets"] for o in ds["objs"]] + [(o, "-") for o in r["controls"]]
            for ds in r["datasets"]:
                print("DS %s|%s" % (ds["name"], " ".join(ds["rpc"])))
            for o, dsn in objs:
                print("OBJ %d|%s|%d|%d|%d|%s|%d|%s" % (o["typ"], o["addr"], o["sub"], o["down"], o["ioa"], o["ctl"],
                                                     o["idx"], dsn))
            nds += len(r["datasets"])
            nobj += len(objs)
            nrpc += len(r["rpc"])
        print("TOTAL %d %d %d %d" % (len(ieds), nds, nobj, nrpc))


if __name__ == "__main__":
    main()
