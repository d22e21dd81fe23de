#include "setup_findAddrRef.h"

#include <string_view>

#include "setup_data_pseudo.h"
#include "setup_datab_doc.h"
#include "setup_frm.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"

namespace gw {

namespace {

constexpr const char* kCaptions[] = {"Obj.Addr. ^", "Name",     "Obj.Addr. v",
                                     "Formula",     "DO/AO addr.", "Forb. DO",
                                     "Signals Blocking obj.addr.^", "Status Address"};

// The captions' case-blind alphabetical order.
constexpr TAddrRefLocation kTextOrder[] = {orl_DOAO,    orl_forbidDO,  orl_formula,   orl_name,
                                           orl_upAddr,  orl_downAddr,  orl_dev_block, orl_prt_status};

std::string LowerAZ(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

bool Equals(std::uint32_t v, const std::string& s) { return std::to_string(v) == s; }
bool Equals(std::int32_t v, const std::string& s) { return std::to_string(v) == s; }

void ObjectSearch(TGWSetupBaseData& conf, const std::string& findAddr, TAddrRef<Objekt>::TRefList& refs) {
  const std::string s = LowerAZ(findAddr);
  const std::vector<Objekt*> diag = conf.GetDiagnosticObjects(true);
  auto byNameAndUp = [&](Objekt* o) {
    const bool up = Equals(o->GetobjectAddrUp(), s);
    if (up) refs.Add(o, orl_upAddr);
    if (LowerAZ(o->AddrName()) == s) refs.Add(o, orl_name);
    return up;
  };
  for (std::int32_t i = 0; i < conf.DeviceCount(); ++i) {
    Device* dev = conf.GetDevF(i);
    TGWObjektList& objs = dev->ObjectList();
    for (std::int32_t j = 0; j < objs.Count(); ++j) {
      Objekt* o = objs.Items(j);
      if (!byNameAndUp(o)) continue;
      for (Objekt* d : diag)
        if (d->GetobjectAddrDown() == o->GetobjectAddrUp() && d->SubTypeUp() == 2) refs.Add(d, orl_downAddr);
    }
    if (dev->PortNr() == 102) {
      for (std::int32_t j = 0; j < objs.Count(); ++j) {
        Objekt* o = objs.Items(j);
        if (!Equals(o->GetobjectAddrDown(), s)) continue;
        for (std::int32_t k = 0; k < objs.Count(); ++k) {
          Objekt* d = objs.Items(k);
          if (d->GetobjectAddrDown() == o->GetobjectAddrUp() && d->GetobjectAddrUp() == o->GetobjectAddrDown())
            refs.Add(o, orl_downAddr);
        }
      }
    }
  }
  for (std::int32_t i = 0; i < conf.FormulaCount(); ++i) {
    Objekt* f = conf.GetFrmObj(i);
    byNameAndUp(f);
    auto* frm = dynamic_cast<ObjektFrm*>(f);
    if (!frm) continue;
    for (const TFrmToken& t : frm->parser().GetaddrList())
      if (AddrRefContainsDotted(t.addr(), s)) {
        refs.Add(f, orl_formula);
        break;
      }
    if (AddrRefContainsDotted(frm->DOAOName(), s)) refs.Add(f, orl_DOAO);
    if (AddrRefContainsDotted(frm->FormulaDenyDOName(), s)) refs.Add(f, orl_forbidDO);
  }
  if (TXioData* xio = conf.xio()) {
    TGWObjektList& objs = xio->obj();
    for (std::int32_t j = 0; j < objs.Count(); ++j) byNameAndUp(objs.Items(j));
  }
}

std::int32_t ObjectKey(const Objekt* o) {
  if (dynamic_cast<const ObjektZRK*>(o)) return 65536;
  if (dynamic_cast<const ObjektFrm*>(o)) return 65535;
  return o->OwnerDevice()->id();
}

bool ObjectBefore(Objekt* a, Objekt* b) {
  std::int32_t ka = 0, kb = 0;
  if (a->OwnerDeviceBase() && b->OwnerDeviceBase()) {
    ka = ObjectKey(a);
    kb = ObjectKey(b);
  }
  if (ka != kb) return ka < kb;
  return a->id() < b->id();
}

}  // namespace

std::string AddrRefLocationText(std::uint8_t location) {
  return location <= orl_prt_status ? kCaptions[location] : "?";
}

std::string AddrRefLocationSetText(TAddrRefLocationSet set) {
  std::string r;
  for (TAddrRefLocation l : kTextOrder) {
    if (!(set & (1U << l))) continue;
    if (!r.empty()) r += ", ";
    const std::string c = AddrRefLocationText(l);
    r += c.find(' ') != std::string::npos ? "\"" + c + "\"" : c;
  }
  return r;
}

bool AddrRefContainsDotted(const std::string& text, const std::string& lowered) {
  return ("." + LowerAZ(text) + ".").find("." + lowered + ".") != std::string::npos;
}

void FindAllReferencesToObjUpAddrObj(TGWSetupBaseData& conf, const std::string& findAddr,
                                     TAddrRefResult<Objekt>* list) {
  TAddrRef<Objekt>::FindAllRefToListStr(ObjectSearch, ObjectBefore, conf, findAddr, list);
}

void FindAllReferencesToObjUpAddrDev(TGWSetupBaseData& conf, const std::string& findAddr,
                                     TAddrRefResult<Device>* list) {
  TAddrRef<Device>::FindAllRefToListStr(
      [](TGWSetupBaseData& c, const std::string& s, TAddrRef<Device>::TRefList& refs) {
        for (std::int32_t i = 0; i < c.DeviceCount(); ++i)
          if (Equals(c.GetDevF(i)->SignalBlocking, s)) refs.Add(c.GetDevF(i), orl_dev_block);
      },
      [](Device* a, Device* b) { return a->id() < b->id(); }, conf, findAddr, list);
}

void FindAllReferencesToObjUpAddrPrt(TGWSetupBaseData& conf, const std::string& findAddr,
                                     TAddrRefResult<Port>* list) {
  TAddrRef<Port>::FindAllRefToListStr(
      [](TGWSetupBaseData& c, const std::string& s, TAddrRef<Port>::TRefList& refs) {
        for (std::int32_t i = 0; i < c.PortCount(); ++i) {
          Port* p = c.PortList->Items(i);
          if ((p->protocol() == 0 || p->protocol() == 2) && Equals(p->statusAddr, s)) refs.Add(p, orl_prt_status);
        }
      },
      [](Port* a, Port* b) { return a->id() < b->id(); }, conf, findAddr, list);
}

}  // namespace gw
