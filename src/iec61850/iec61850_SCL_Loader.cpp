#include "iec61850_SCL_Loader.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "gw_text.h"
#include "setup_fileFunctions.h"

namespace gw {

namespace {

// An element of the walk with the namespace its children are matched in.
struct TEl {
  pugi::xml_node node;
  const std::string* ns = nullptr;
  explicit operator bool() const { return static_cast<bool>(node); }
};

bool IsNamed(pugi::xml_node c, std::string_view tag) {
  return c.type() == pugi::node_element && XMLLocalName(c.name()) == tag;
}

// The attribute as the views find it: by its qualified name, else a prefixed attribute
// by its local name.
pugi::xml_attribute FindAttr(pugi::xml_node n, std::string_view name) {
  pugi::xml_attribute local;
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
    std::string_view q = a.name();
    if (q == name) return a;
    if (!local && q.find(':') != std::string_view::npos && !q.starts_with("xmlns:") && XMLLocalName(q) == name)
      local = a;
  }
  return local;
}

// Text attributes read as the views read them while null converts to empty text.
std::string_view Attr(pugi::xml_node n, std::string_view name) {
  pugi::xml_attribute a = FindAttr(n, name);
  return a ? std::string_view(a.value()) : std::string_view();
}

// The node value of an attribute: null when absent or empty.
std::optional<std::string> AttrValue(pugi::xml_node n, std::string_view name) {
  pugi::xml_attribute a = FindAttr(n, name);
  if (!a || !*a.value()) return std::nullopt;
  return std::string(a.value());
}

// Object addresses join names with "$", and a "." inside a name part becomes one too.
std::string Dollars(std::string s) {
  std::replace(s.begin(), s.end(), '.', '$');
  return s;
}

std::uint8_t FcType(std::string_view fc) {
  if (fc == "MX") return 1;
  if (fc == "CO") return 100;
  if (fc == "SP") return 101;
  return 0;  // "ST" and every other constraint
}

std::string Join(std::initializer_list<std::string_view> parts) {
  std::size_t n = 0;
  for (auto p : parts) n += p.size();
  std::string s;
  s.reserve(n);
  for (auto p : parts) s += p;
  return s;
}

// The instance names of one report control block.
std::vector<std::string> ReportInstances(const std::string& path, pugi::xml_node rc, std::string_view rptMax,
                                         bool hasRptEnabled, std::vector<std::string>& warnings,
                                         const std::string& where) {
  const bool buffered = XMLValueToBool(AttrValue(rc, "buffered"), false);
  const std::string base = Join({path, buffered ? "$BR$" : "$RP$", Attr(rc, "name")});
  pugi::xml_attribute indexedAttr = FindAttr(rc, "indexed");
  const bool indexed = !indexedAttr || std::string_view(indexedAttr.value()) == "true";
  if (!indexed) return {base};
  std::int32_t count = 1;
  if (hasRptEnabled && !TryStrToInt(rptMax, count)) count = 1;
  if (count <= 0) count = 1;
  // A count beyond any device's would only fill memory with names.
  constexpr std::int32_t kMaxInstances = 1000;
  if (count > kMaxInstances) {
    warnings.push_back("WARNING: " + where + ": report control block " + base + " declares " + std::to_string(count) +
                       " instances; the first " + std::to_string(kMaxInstances) + " are listed");
    count = kMaxInstances;
  }
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 1; i <= count; ++i) {
    std::string num = std::to_string(i);
    if (num.size() < 2) num.insert(0, 1, '0');
    names.push_back(base + num);
  }
  return names;
}

// A value that cannot be read, and the object it ends.
struct TUnreadable {
  std::string text;
};

}  // namespace

// The state of one Load.
struct T61850SCL_DXML::TWalk {
  T61850SCL_DXML& L;
  T61850Data& data;
  std::shared_ptr<TXMLDocument> doc;
  std::string where;

  std::unordered_set<std::string> nsPool;
  std::vector<TEl> lnodeTypes, doTypes, daTypes;

  struct TLists {
    bool built = false;
    std::vector<TEl> a, b;
  };
  std::vector<TLists> lntDOs;   // DO of each LNodeType
  std::vector<TLists> dotDAs;   // DA (a) and SDO (b) of each DOType
  std::vector<TLists> datBDAs;  // BDA of each DAType

  // The controllable data objects of a logical node type, as its templates give them.
  struct TControl {
    std::string doName;
    std::uint8_t typ = 0;
    std::uint16_t subType = 0, subTypeDown = 0;
    bool withIoa = false;
    std::string suffix;  // after the logical node path
  };
  std::vector<std::optional<std::vector<TControl>>> controls;

  std::unordered_map<const void*, std::vector<TEl>> doiIndex;
  struct TLNIndex {
    std::unordered_map<std::string, TEl> lns;
    TEl ln0;
  };
  std::unordered_map<const void*, TLNIndex> lnIndex;
  std::string key;

  TWalk(T61850SCL_DXML& loader, T61850Data& model) : L(loader), data(model) {}

  const std::string* Intern(std::string ns) { return &*nsPool.insert(std::move(ns)).first; }

  const std::string* ChildNs(pugi::xml_node c, const TEl& p) {
    if (!p.ns->empty()) return p.ns;  // the child was matched in it
    std::string ns = XMLChildNamespace(c, p.node, *p.ns);
    return ns.empty() ? p.ns : Intern(std::move(ns));
  }

  // The children a list of the views holds: the tag as local name, in the owner's namespace.
  template <class F>
  void Items(const TEl& p, std::string_view tag, F&& f) {
    for (pugi::xml_node c = p.node.first_child(); c; c = c.next_sibling()) {
      if (!IsNamed(c, tag) || !XMLChildInNamespace(c, p.node, *p.ns)) continue;
      f(TEl{c, ChildNs(c, p)});
    }
  }
  std::vector<TEl> ItemList(const TEl& p, std::string_view tag) {
    std::vector<TEl> v;
    Items(p, tag, [&v](const TEl& e) { v.push_back(e); });
    return v;
  }
  // The single child a getter of the views reads; none when absent (nothing is created).
  TEl Child(const TEl& p, std::string_view tag) {
    for (pugi::xml_node c = p.node.first_child(); c; c = c.next_sibling())
      if (IsNamed(c, tag) && XMLChildInNamespace(c, p.node, *p.ns)) return TEl{c, ChildNs(c, p)};
    return {};
  }
  // The first item with the name.
  TEl Named(const std::vector<TEl>& items, std::string_view name) {
    for (const TEl& e : items)
      if (Attr(e.node, "name") == name) return e;
    return {};
  }
  TEl NamedChild(const TEl& p, std::string_view tag, std::string_view name) {
    for (pugi::xml_node c = p.node.first_child(); c; c = c.next_sibling())
      if (IsNamed(c, tag) && Attr(c, "name") == name && XMLChildInNamespace(c, p.node, *p.ns))
        return TEl{c, ChildNs(c, p)};
    return {};
  }

  // --- type indexes

  void BuildTypeIndexes(const TEl& dtt) {
    L.FDOTDAList.Clear();
    L.FLNTList.Clear();
    L.FDOTList.Clear();
    L.FDATList.Clear();
    if (dtt) {
      Items(dtt, "LNodeType", [this](const TEl& e) {
        L.FLNTList.Add(Join({Attr(e.node, "id"), Attr(e.node, "lnClass")}), static_cast<std::int32_t>(lnodeTypes.size()));
        lnodeTypes.push_back(e);
      });
      Items(dtt, "DOType", [this](const TEl& e) {
        L.FDOTList.Add(std::string(Attr(e.node, "id")), static_cast<std::int32_t>(doTypes.size()));
        doTypes.push_back(e);
      });
      Items(dtt, "DAType", [this](const TEl& e) {
        L.FDATList.Add(std::string(Attr(e.node, "id")), static_cast<std::int32_t>(daTypes.size()));
        daTypes.push_back(e);
      });
    }
    lntDOs.assign(lnodeTypes.size(), {});
    controls.assign(lnodeTypes.size(), std::nullopt);
    dotDAs.assign(doTypes.size(), {});
    datBDAs.assign(daTypes.size(), {});
  }

  std::int32_t Find(const T61850SearchList<std::int32_t>& list, std::string_view k) const {
    std::int32_t v = -1;
    return list.Find(k, v) ? v : -1;
  }
  std::int32_t LNodeTypeOf(pugi::xml_node ln) {
    key.assign(Attr(ln, "lnType"));
    key += Attr(ln, "lnClass");
    return Find(L.FLNTList, key);
  }
  const std::vector<TEl>& DOsOf(std::int32_t lnt) {
    TLists& l = lntDOs[static_cast<std::size_t>(lnt)];
    if (!l.built) {
      l.a = ItemList(lnodeTypes[static_cast<std::size_t>(lnt)], "DO");
      l.built = true;
    }
    return l.a;
  }
  TLists& DOTypeLists(std::int32_t dot) {
    TLists& l = dotDAs[static_cast<std::size_t>(dot)];
    if (!l.built) {
      l.a = ItemList(doTypes[static_cast<std::size_t>(dot)], "DA");
      l.b = ItemList(doTypes[static_cast<std::size_t>(dot)], "SDO");
      l.built = true;
    }
    return l;
  }
  std::int32_t DOTypeOf(pugi::xml_node x) { return Find(L.FDOTList, Attr(x, "type")); }
  std::int32_t DATypeOf(pugi::xml_node x) { return Find(L.FDATList, Attr(x, "type")); }
  // The DA of a DOType by name, through the lookups made so far.
  TEl DAOf(std::int32_t dot, std::string_view name) {
    key.assign(Attr(doTypes[static_cast<std::size_t>(dot)].node, "id"));
    key += name;
    std::int32_t pos = -1;
    const std::vector<TEl>& das = DOTypeLists(dot).a;
    if (!L.FDOTDAList.Find(key, pos)) {
      pos = -1;
      for (std::size_t i = 0; i < das.size(); ++i)
        if (Attr(das[i].node, "name") == name) {
          pos = static_cast<std::int32_t>(i);
          break;
        }
      L.FDOTDAList.InsertSorted(key, pos);
    }
    return pos >= 0 ? das[static_cast<std::size_t>(pos)] : TEl{};
  }
  TEl BDAOf(std::int32_t dat, std::string_view name) {
    TLists& l = datBDAs[static_cast<std::size_t>(dat)];
    if (!l.built) {
      l.a = ItemList(daTypes[static_cast<std::size_t>(dat)], "BDA");
      l.built = true;
    }
    return Named(l.a, name);
  }
  std::string_view BType(const TEl& e) { return e ? Attr(e.node, "bType") : std::string_view(); }

  // --- instance data

  const std::vector<TEl>& DOIsOf(const TEl& ln) {
    auto it = doiIndex.find(ln.node.internal_object());
    if (it == doiIndex.end()) it = doiIndex.emplace(ln.node.internal_object(), ItemList(ln, "DOI")).first;
    return it->second;
  }

  // The IEC 60870-5-101/104 information object address found below an instance element:
  // the first non-zero "ioa" of an Address in a Private, depth first in document order.
  std::int32_t IoaOf(pugi::xml_node e) {
    struct TFrame {
      pugi::xml_node next;
      std::string lastNs;
    };
    std::vector<TFrame> stack;
    stack.push_back({e.first_child(), {}});
    while (!stack.empty()) {
      pugi::xml_node c = stack.back().next;
      if (!c) {
        stack.pop_back();
        continue;
      }
      stack.back().next = c.next_sibling();
      if (c.type() != pugi::node_element || XMLLocalName(c.name()) != "Private") {
        if (c.first_child()) stack.push_back({c.first_child(), {}});
        continue;
      }
      const std::string_view type = Attr(c, "type");
      std::string ns;
      if (type == "IEC_60870_5_104" || type == "IEC_60870_5_101") {
        ns = XMLLookupNamespace(c, type);
        stack.back().lastNs = ns;
      } else {
        ns = stack.back().lastNs;
      }
      for (pugi::xml_node a = c.first_child(); a; a = a.next_sibling()) {
        if (a.type() != pugi::node_element || XMLLocalName(a.name()) != "Address") continue;
        if (!ns.empty() && XMLNamespaceOf(a) != ns) continue;
        std::optional<std::string> v = AttrValue(a, "ioa");
        std::int32_t ioa = 0;
        try {
          ioa = XMLValueToInt32(v, false);
        } catch (const Error&) {
          throw TUnreadable{v.value_or("")};
        }
        if (ioa != 0) return ioa;
        break;
      }
    }
    return 0;
  }

  // The text of the first Val of a DAI; the error of the views when it holds no single text.
  std::string FirstValText(const TEl& dai) {
    TEl val = Child(dai, "Val");
    return val ? TXMLNode(doc, val.node, &TXMLNode::Info).Text() : std::string();
  }

  void Unreadable(const TIEDItem* ied, const std::string& addr, const TUnreadable& u) {
    L.Warnings.push_back("WARNING: " + where + ", IED \"" + ied->name() + "\": object " + addr +
                         " is left out: its IEC 60870-5 address (ioa \"" + u.text + "\") is no integer");
  }

  // --- logical nodes of a logical device

  const TLNIndex& LNsOf(const TEl& ld) {
    auto it = lnIndex.find(ld.node.internal_object());
    if (it != lnIndex.end()) return it->second;
    TLNIndex ix;
    Items(ld, "LN", [&](const TEl& ln) {
      std::string k = Join({Attr(ln.node, "lnClass"), std::string_view("\0", 1), Attr(ln.node, "prefix"),
                            std::string_view("\0", 1), Attr(ln.node, "inst")});
      ix.lns.emplace(std::move(k), ln);  // the first of equal names
    });
    ix.ln0 = Child(ld, "LN0");
    return lnIndex.emplace(ld.node.internal_object(), std::move(ix)).first->second;
  }

  TEl FindLN(const TEl& ld, std::string_view lnClass, std::string_view prefix, std::string_view inst) {
    const TLNIndex& ix = LNsOf(ld);
    key.assign(lnClass);
    key += '\0';
    key += prefix;
    key += '\0';
    key += inst;
    auto it = ix.lns.find(key);
    if (it != ix.lns.end()) return it->second;
    // A member may point into logical node zero.
    if (ix.ln0 && prefix.empty() && Attr(ix.ln0.node, "lnClass") == lnClass && Attr(ix.ln0.node, "inst") == inst)
      return ix.ln0;
    return {};
  }

  // --- dataset members

  void Members(TIEDItem* ied, TDatasetItem* ds, const TEl& dataSet, const std::vector<TEl>& lds, std::size_t& cur) {
    std::int32_t k = 0;
    Items(dataSet, "FCDA", [&](const TEl& fcda) { Member(ied, ds, fcda.node, lds, cur, k++); });
  }

  void Member(TIEDItem* ied, TDatasetItem* ds, pugi::xml_node f, const std::vector<TEl>& lds, std::size_t& cur,
              std::int32_t index) {
    const std::string_view ldInst = Attr(f, "ldInst"), prefix = Attr(f, "prefix"), lnClass = Attr(f, "lnClass"),
                           lnInst = Attr(f, "lnInst"), doName = Attr(f, "doName"), daName = Attr(f, "daName"),
                           fc = Attr(f, "fc");
    // The logical device, which stays the current one for the members that follow.
    const TEl* ld = nullptr;
    if (cur < lds.size() && Attr(lds[cur].node, "inst") == ldInst) {
      ld = &lds[cur];
    } else {
      for (std::size_t i = 0; i < lds.size(); ++i)
        if (Attr(lds[i].node, "inst") == ldInst) {
          ld = &lds[i];
          cur = i;
          break;
        }
      if (!ld && !lds.empty()) cur = lds.size() - 1;
    }
    const std::uint8_t typ = FcType(fc);
    if (typ == 100) return;  // commands are the logical nodes' own, not a dataset's
    T61850Obj* o = ied->NewObj();
    o->Setdataset(ds);
    o->Setied(ied);
    o->SetdatSetIndx(index);
    const std::string memberAddr = Dollars(Join({ied->name(), ldInst, "/", prefix, lnClass, lnInst, "$", fc, "$",
                                                 doName, daName.empty() ? "" : "$", daName}));
    o->Setaddr(memberAddr);
    o->Settyp(typ);
    if (typ == 1) o->SetsubType(1);
    std::vector<T61850Obj*> more;
    auto done = [&] {
      ds->objList().push_back(o);
      ds->objList().insert(ds->objList().end(), more.begin(), more.end());
    };
    if (!ld) return done();
    const TEl ln = FindLN(*ld, lnClass, prefix, lnInst);
    if (!ln) return done();
    std::vector<std::string_view> parts;
    for (std::size_t b = 0;;) {
      const std::size_t e = doName.find('.', b);
      parts.push_back(doName.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
      if (e == std::string_view::npos) break;
      b = e + 1;
    }
    if (parts[0].empty()) return done();
    const TEl doi = Named(DOIsOf(ln), parts[0]);
    std::string desc;
    try {
      if (doi) {
        desc = Attr(doi.node, "desc");
        o->Setdesc(desc);
        TEl sdi = parts.size() >= 2 ? NamedChild(doi, "SDI", parts[1]) : TEl{};
        if (sdi) {
          o->SetIECaddr(IoaOf(sdi.node));
        } else {
          for (const char* name : {"stVal", "general", "dirGeneral"})
            if (TEl dai = NamedChild(doi, "DAI", name)) {
              o->SetIECaddr(IoaOf(dai.node));
              break;
            }
        }
        if (TEl ctl = NamedChild(doi, "DAI", "ctlModel"); ctl && Child(ctl, "Val")) o->SetctlModel(FirstValText(ctl));
      }
    } catch (const TUnreadable& u) {
      Unreadable(ied, memberAddr, u);
      ied->DiscardNewObj(o);
      return;
    }
    const std::int32_t lnt = LNodeTypeOf(ln.node);
    if (lnt < 0) return done();
    const TEl doEl = Named(DOsOf(lnt), parts[0]);
    if (!doEl) return done();
    const std::int32_t dot = DOTypeOf(doEl.node);
    if (dot < 0) return done();
    if (typ == 1) {
      if (parts.size() != 1) return done();
      // A measured value reported whole stands for each of its sub-data objects.
      const std::vector<TEl>& sdos = DOTypeLists(dot).b;
      for (std::size_t i = 0; i < sdos.size(); ++i) {
        const std::string_view sdoName = Attr(sdos[i].node, "name");
        if (i == 0) {
          o->Setaddr(memberAddr + "$" + Dollars(std::string(sdoName)));
          continue;
        }
        T61850Obj* s = ied->NewObj();
        const std::string addr = memberAddr + "$" + Dollars(std::string(sdoName));
        s->Setdesc(desc);
        s->Setdataset(ds);
        s->Setied(ied);
        s->SetdatSetIndx(static_cast<std::int32_t>(i));
        s->Settyp(typ);
        s->SetsubType(1);
        s->Setaddr(addr);
        if (doi)
          if (TEl sdi = NamedChild(doi, "SDI", sdoName)) {
            try {
              s->SetIECaddr(IoaOf(sdi.node));
            } catch (const TUnreadable& u) {
              Unreadable(ied, addr, u);
              ied->DiscardNewObj(s);
              continue;
            }
          }
        more.push_back(s);
      }
      return done();
    }
    if (typ != 0) return done();
    // A status value: counters, double points and step positions by their templates.
    TEl stVal = DAOf(dot, "stVal");
    TEl value = stVal ? stVal : DAOf(dot, "actVal");
    if (value && BType(value) == "INT32") {
      o->Settyp(2);
      return done();
    }
    if (stVal) {
      if (BType(stVal) == "BOOLEAN") o->SetsubType(0);
      if (BType(stVal) == "Dbpos") o->SetsubType(1);
    }
    if (TEl vw = DAOf(dot, "valWTr"); vw && BType(vw) == "Struct") {
      const std::int32_t dat = DATypeOf(vw.node);
      if (dat >= 0 && BType(BDAOf(dat, "posVal")) == "INT8") {
        o->Settyp(1);
        o->SetsubType(1);
      }
    }
    done();
  }

  // --- commands and setpoints

  const std::vector<TControl>& ControlsOf(std::int32_t lnt) {
    auto& slot = controls[static_cast<std::size_t>(lnt)];
    if (slot) return *slot;
    std::vector<TControl> out;
    for (const TEl& doEl : DOsOf(lnt)) {
      const std::int32_t dot = DOTypeOf(doEl.node);
      if (dot < 0) continue;
      const std::string_view doName = Attr(doEl.node, "name"), cdc = Attr(doTypes[static_cast<std::size_t>(dot)].node, "cdc");
      TControl c;
      c.doName = doName;
      if (TEl oper = DAOf(dot, "Oper")) {
        const bool bsc = cdc == "BSC";
        bool binary = true, integer = false;
        const std::int32_t dat = DATypeOf(oper.node);
        if (dat >= 0)
          if (TEl ctlVal = BDAOf(dat, "ctlVal")) {
            binary = bsc || BType(ctlVal) == "BOOLEAN";
            integer = BType(ctlVal) == "INT32" || BType(ctlVal) == "INT8";
          }
        const std::string_view fc = Attr(oper.node, "fc");
        c.suffix = Dollars(Join({"$", fc, "$", doName}));
        if (binary) {
          c.typ = FcType(fc);
          c.subTypeDown = (bsc || cdc == "DPC") ? 1 : 0;
          if (DAOf(dot, "SBOw") || DAOf(dot, "SBO")) c.subTypeDown |= 2;
          c.withIoa = true;
        } else if (integer) {
          c.typ = 101;
          c.subTypeDown = 4;
          c.subType = 2;
          c.withIoa = true;
        } else {
          continue;
        }
      } else if (TEl setVal = DAOf(dot, "setVal")) {
        if (Attr(setVal.node, "fc") != "SP") continue;
        c.typ = 101;
        c.subTypeDown = 4;
        c.subType = 2;
        c.suffix = Dollars(Join({"$SP$", doName, "$", Attr(setVal.node, "name")}));
      } else if (TEl setMag = DAOf(dot, "setMag")) {
        bool numeric = false;
        const std::int32_t dat = DATypeOf(setMag.node);
        TEl i;
        if (dat >= 0) {
          if (TEl f = BDAOf(dat, "f")) numeric = BType(f) == "FLOAT32";
          i = BDAOf(dat, "i");
          if (i) numeric = BType(i) == "INT32";
        }
        if (!numeric) continue;
        c.typ = 101;
        c.subTypeDown = 4;
        c.subType = 2;
        c.suffix = Dollars(Join({"$", Attr(setMag.node, "fc"), "$", doName, "$", Attr(setMag.node, "name"), "$",
                                 i ? "i" : "f"}));
      } else {
        continue;
      }
      out.push_back(std::move(c));
    }
    slot = std::move(out);
    return *slot;
  }

  void Controls(TIEDItem* ied, const TEl& ln, const std::string& path) {
    const std::int32_t lnt = LNodeTypeOf(ln.node);
    if (lnt < 0) return;
    const std::vector<TControl>& cs = ControlsOf(lnt);
    if (cs.empty()) return;
    const std::string base = Dollars(path);
    for (const TControl& c : cs) {
      T61850Obj* o = ied->NewObj();
      o->Setied(ied);
      o->Settyp(c.typ);
      o->SetsubType(c.subType);
      o->SetsubTypeDown(c.subTypeDown);
      o->Setaddr(base + c.suffix);
      if (TEl doi = Named(DOIsOf(ln), c.doName)) {
        o->Setdesc(std::string(Attr(doi.node, "desc")));
        if (c.withIoa)
          if (TEl oper = NamedChild(doi, "SDI", "Oper")) {
            try {
              o->SetIECaddr(IoaOf(oper.node));
            } catch (const TUnreadable& u) {
              Unreadable(ied, o->addr(), u);
              ied->DiscardNewObj(o);
              continue;
            }
          }
        // Of several "ctlModel" instances the last with a value counts.
        Items(doi, "DAI", [&](const TEl& dai) {
          if (Attr(dai.node, "name") == "ctlModel" && Child(dai, "Val")) o->SetctlModel(FirstValText(dai));
        });
      }
      ied->objListT().push_back(o);
    }
  }

  // --- the walk

  struct TDsOf {
    TDatasetItem* ds;
    std::size_t ln;
  };
  struct TPendingReport {
    std::vector<std::string> names;
    std::string datSet;
    std::size_t ln;
  };

  // Datasets, then commands and setpoints, then report control blocks of one logical node.
  void LogicalNode(TIEDItem* ied, const TEl& ln, const std::string& path, std::size_t lnNo, const std::vector<TEl>& lds,
                   std::size_t ldNo, std::vector<TDsOf>& ldDatasets, std::vector<TPendingReport>& reports) {
    Items(ln, "DataSet", [&](const TEl& dsEl) {
      TDatasetItem* ds = ied->AddDataset();
      const std::string_view name = Attr(dsEl.node, "name");
      ds->Setname(std::string(name));
      ds->Setdesc(std::string(Attr(dsEl.node, "desc")));
      ds->Setaddr(Join({path, "$", name}));
      ldDatasets.push_back({ds, lnNo});
      std::size_t cur = ldNo;
      Members(ied, ds, dsEl, lds, cur);
    });
    Controls(ied, ln, path);
    Items(ln, "ReportControl", [&](const TEl& rc) {
      TEl rpt = Child(rc, "RptEnabled");
      std::vector<std::string> names =
          ReportInstances(path, rc.node, rpt ? Attr(rpt.node, "max") : std::string_view(), static_cast<bool>(rpt),
                          L.Warnings, where + ", IED \"" + ied->name() + "\"");
      ied->rpcList().insert(ied->rpcList().end(), names.begin(), names.end());
      reports.push_back({std::move(names), std::string(Attr(rc.node, "datSet")), lnNo});
    });
  }

  void IED(TIEDItem* ied, const TEl& iedEl) {
    Items(iedEl, "AccessPoint", [&](const TEl& ap) {
      if (!ap.node.first_child()) return;
      TEl server = Child(ap, "Server");
      if (!server || !server.node.first_child()) return;
      const std::vector<TEl> lds = ItemList(server, "LDevice");
      for (std::size_t d = 0; d < lds.size(); ++d) {
        const TEl& ld = lds[d];
        const std::string prefix = Join({ied->name(), Attr(ld.node, "inst"), "/"});
        std::vector<TDsOf> ldDatasets;
        std::vector<TPendingReport> reports;
        std::size_t lnNo = 0;
        if (TEl ln0 = Child(ld, "LN0"))
          LogicalNode(ied, ln0, Join({prefix, Attr(ln0.node, "lnClass"), Attr(ln0.node, "inst")}), lnNo, lds, d,
                      ldDatasets, reports);
        Items(ld, "LN", [&](const TEl& ln) {
          ++lnNo;
          LogicalNode(ied, ln, Join({prefix, Attr(ln.node, "prefix"), Attr(ln.node, "lnClass"), Attr(ln.node, "inst")}),
                      lnNo, lds, d, ldDatasets, reports);
        });
        // A report control block sends a dataset of its own logical device: the one of its
        // logical node, else the first of that name in the device.
        for (const TPendingReport& r : reports) {
          TDatasetItem* target = nullptr;
          for (const TDsOf& x : ldDatasets)
            if (x.ds->name() == r.datSet && (x.ln == r.ln || !target)) {
              target = x.ds;
              if (x.ln == r.ln) break;
            }
          if (target) target->rpcList().insert(target->rpcList().end(), r.names.begin(), r.names.end());
        }
      }
    });
  }

  void Addresses(const TEl& com) {
    Items(com, "SubNetwork", [&](const TEl& sub) {
      Items(sub, "ConnectedAP", [&](const TEl& cap) {
        TIEDItem* ied = data.GetIED(Attr(cap.node, "iedName"));
        if (!ied) return;
        TEl address = Child(cap, "Address");
        if (!address) return;
        Items(address, "P", [&](const TEl& p) {
          const std::string_view type = Attr(p.node, "type");
          pugi::xml_node t = p.node.first_child();
          std::string text = !t ? std::string()
                             : (t == p.node.last_child() && t.type() == pugi::node_pcdata)
                                 ? std::string(t.value())
                                 : TXMLNode(doc, p.node, &TXMLNode::Info).Text();
          if (type == "IP") {
            ied->Setip(std::move(text));
          } else if (type == "OSI-TSEL") {
            ied->SetosiTsel(std::move(text));
            ied->FosiTselSupplied = true;
          } else if (type == "OSI-SSEL") {
            ied->SetosiSsel(std::move(text));
            ied->FosiSselSupplied = true;
          } else if (type == "OSI-PSEL") {
            ied->SetosiPsel(std::move(text));
            ied->FosiPselSupplied = true;
          } else if (type == "OSI-AP-Title") {
            ied->SetosiApTitle(std::move(text));
            ied->FosiApTitleSupplied = true;
          } else if (type == "OSI-AP-Invoke") {
            ied->SetosiApInvoke(std::move(text));
            ied->FosiApInvokeSupplied = true;
          } else if (type == "OSI-AE-Qualifier") {
            ied->SetosiAeQualifier(std::move(text));
            ied->FosiAeQualifierSupplied = true;
          } else if (type == "OSI-AE-Invoke") {
            ied->SetosiAeInvoke(std::move(text));
            ied->FosiAeInvokeSupplied = true;
          }
        });
      });
    });
  }
};

T61850SCL_DXML::T61850SCL_DXML() = default;
T61850SCL_DXML::~T61850SCL_DXML() = default;

void T61850SCL_DXML::InitData(const std::string& FileName, T61850Data& data) {
  const std::string full = std::filesystem::absolute(std::filesystem::path(FileName)).lexically_normal().string();
  std::string md5;
  TFileIdentity id;
  const bool exists = FileIdentityOf(full, id);
  if (exists && FBuffer.data && FBufferPath == full && FBuffer.id == id) {
    md5 = FBufferMD5;
  } else {
    // Bytes of another file, or of this one before it changed, are of no use.
    FBuffer = TFileBuffer();
    FBufferPath.clear();
    if (exists) md5 = KnownFileMD5(full, id);
  }
  if (md5.empty()) {
    FBuffer = ReadFileBuffer(full, Limits.MaxFileBytes);
    FBufferPath = full;
    FBufferMD5 = BytesMD5Hex(std::string_view(FBuffer.data, FBuffer.size));
    RememberFileMD5(full, FBuffer.id, FBufferMD5);
    md5 = FBufferMD5;
  }
  data.SetFileName(full);
  data.Setmd5sum(md5);
  data.SetparserVer(currentParserVersion);
  data.SetdigestChecked(true);
}

void T61850SCL_DXML::Load(const std::string& FileName, T61850Data& data) {
  Warnings.clear();
  InitData(FileName, data);
  const std::string full = data.FileName();
  TFileBuffer bytes;
  if (FBuffer.data && FBufferPath == full) {
    bytes = std::move(FBuffer);
  } else {
    // The digest came from memory: it holds for these bytes when the file is unchanged.
    TFileIdentity known;
    const bool had = FileIdentityOf(full, known);
    bytes = ReadFileBuffer(full, Limits.MaxFileBytes);
    if (!had || !(known == bytes.id) || KnownFileMD5(full, bytes.id) != data.md5sum()) {
      data.Setmd5sum(BytesMD5Hex(std::string_view(bytes.data, bytes.size)));
      RememberFileMD5(full, bytes.id, data.md5sum());
    }
  }
  FBufferPath.clear();
  TXMLDocOptions options;
  options.BlankTextOnlyAlone = true;
  const std::size_t size = bytes.size;
  TXMLSCL scl = LoadSCLOwnedBuffer(bytes.Release(), size, "File \"" + full + "\"", Limits, options);

  // Absent or empty values read as false, 0 or empty text for the length of the load.
  std::shared_ptr<TXMLDocument> doc = scl.OwnerDocument();
  struct TStrictNull {
    std::shared_ptr<TXMLDocument> doc;
    bool was;
    ~TStrictNull() { doc->SetStrictNull(was); }
  } strict{doc, doc->StrictNull()};
  doc->SetStrictNull(false);

  TWalk w(*this, data);
  w.doc = doc;
  w.where = "File \"" + full + "\"";
  data.Setversion(scl.Header().version());
  xml_COM = scl.Communication();
  xml_DTT = scl.DataTypeTemplates();
  const TEl root{scl.Node(), w.Intern(scl.NamespaceURI())};
  w.BuildTypeIndexes(TEl{xml_DTT.Node(), w.ChildNs(xml_DTT.Node(), root)});
  data.clearLists();
  TXMLTIEDList ieds = scl.IED();
  for (std::int32_t i = 0; i < ieds.Count(); ++i) {
    TXMLTIED view = ieds.Items(i);
    TIEDItem* ied = data.AddIED();
    ied->Setname(std::string(Attr(view.Node(), "name")));
    ied->Setdesc(std::string(Attr(view.Node(), "desc")));
    // Absent service elements are created empty, so the markup is never empty text.
    TXMLTServices services = view.Services();
    ied->SetreportSettingsXml(services.ReportSettings().XML());
    ied->SetdynDataSetXml(services.DynDataSet().XML());
    w.IED(ied, TEl{view.Node(), w.ChildNs(view.Node(), root)});
  }
  data.updateLists();
  w.Addresses(TEl{xml_COM.Node(), w.ChildNs(xml_COM.Node(), root)});
}

}  // namespace gw
