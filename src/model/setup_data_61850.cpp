// IEC 61850 devices in the document: a picked IED becomes a port and a device, its data
// objects the device's objects, each marked as added, found again or to be deleted, so
// that the main window can show the difference before the user confirms it.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "gw_text.h"
#include "iec61850_dataList.h"
#include "iec61850_filter.h"
#include "setup_datab_doc.h"

namespace gw {

namespace {

// Device uses the same number to choose the 61850 cache list and to compare objects by reference
// when it looks for duplicates.
constexpr std::uint8_t kProtocol61850 = 13;
// As a selection text this leaves an existing device's dataset lines untouched; a newly made
// device gets the default selection instead.
constexpr const char* kKeepAsIs = "keep-as-is";
constexpr const char* kDefaultSelection = "<ALLDS>\r\n<DO>\r\n";

class EAssertionFailed : public Error {
 public:
  using Error::Error;
};

}  // namespace

// The match is exact, letter case included, and the first device in list order wins.
Device* TGWSetupBaseData::findDevByIED(const std::string& iedName) const {
  for (Device* d : *DeviceList)
    if (d->iec61850().iedName == iedName) return d;
  return nullptr;
}

// Index 0 is skipped, as in Set61850Objects. An empty st finds the first object without a
// reference.
Objekt* TGWSetupBaseData::findObjBy61850(Device* dev, const std::string& st) const {
  const TGWObjektList& objs = dev->ObjectList();
  for (std::int32_t i = 1; i < objs.Count(); ++i)
    if (objs.Items(i)->S61850() == st) return objs.Items(i);
  return nullptr;
}

// An IED already bound to a device reuses it and its port, so adding it again only refreshes
// selection and objects. Null means no IED, an IED without objects, or no room.
Device* TGWSetupBaseData::Add61850Device(TIEDItem* ied, const std::string& DSString) {
  if (!ied || ied->objList().empty()) return nullptr;
  std::string selection = DSString;
  Device* dev = findDevByIED(ied->name());
  if (!dev) {
    // Both lists must have room: a port without its device would be left behind.
    if (PortCount() >= PortHardLimit() || DeviceCount() >= DeviceHardLimit()) return nullptr;
    Port* prt = AddPortsPS(nullptr, -1, 1);
    if (!prt) return nullptr;
    prt->SetProtocol(kProtocol61850);
    prt->SetComment(ied->desc());
    prt->SetconnectionType(gw_pctTcpIP);
    prt->tcp_ipRef().SetIPText(ied->ip());
    prt->tcp_ipRef().SetPort(7001);
    dev = AddDevicesPS(nullptr, true, -1, 1);
    if (!dev) return nullptr;  // the device list is full
    dev->SetComment(ied->desc());
    if (dev->ObjectList().Count() > 0) dev->ObjectList().Items(0)->SetComment(ied->desc());
    // A changed port number makes the device repair its undefined subtypes by the port's protocol,
    // so the port exists and has its protocol before this call.
    dev->SetPortNr(prt->id());
    if (selection == kKeepAsIs) selection = kDefaultSelection;
  }
  T61850Filter& filter = dev->iec61850();
  filter.setDatIED(ied->parent(), ied);
  if (selection != kKeepAsIs) filter.dsList().stl().SetText(selection);
  filter.CheckDSList();
  // Reads through the filter, so the IED and the dataset selection have to be in place by now.
  Update61850Objects(dev, true);
  confChange(true);
  return dev;
}

std::vector<TIEDItem*> TGWSetupBaseData::Add61850Devices(T61850Data* dat, const std::string& DSString) {
  std::vector<TIEDItem*> list;
  if (dat)
    for (const auto& ied : dat->iedList()) list.push_back(ied.get());
  return Add61850Devices(list, DSString);
}

std::vector<TIEDItem*> TGWSetupBaseData::Add61850Devices(const std::vector<TIEDItem*>& list,
                                                         const std::string& DSString) {
  std::vector<TIEDItem*> notMade;
  // Null and empty IEDs also yield no device but are not reported; the result holds just those
  // with objects that could not be placed.
  for (TIEDItem* ied : list)
    if (!Add61850Device(ied, DSString) && ied && !ied->objList().empty()) notMade.push_back(ied);
  return notMade;
}

std::vector<TIEDItem*> TGWSetupBaseData::Add61850Devices(const TStrObjList<TIEDItem>& stl,
                                                         const std::string& DSString) {
  std::vector<TIEDItem*> list;
  for (const auto& line : stl) list.push_back(line.object);
  return Add61850Devices(list, DSString);
}

void TGWSetupBaseData::Update61850Objects(Device* dev, bool filtered) {
  T61850Filter& filter = dev->iec61850();
  filter.getData(*iec61850List);
  // Leaving here keeps the objects and their marks as they were; going on with an empty list would
  // mark everything from index 1 on for deletion.
  if (!filter.ok()) return;
  TStrObjList<T61850Obj> list;
  filter.GetObjects(list, filtered);
  Set61850Objects(dev, list);
}

// Nothing is removed here, only marked. With objects A and B present and lines B and C, A ends as
// gw_pcDelete, B as gw_pcUpdate and C is created as gw_pcAdd.
void TGWSetupBaseData::Set61850Objects(Device* dev, const TStrObjList<T61850Obj>& objList) {
  TGWObjektList& objs = dev->ObjectList();
  for (std::int32_t i = 1; i < objs.Count(); ++i) objs.Items(i)->SetpreCommit(gw_pcDelete);
  // The first object of each reference, from index 1 on, kept as objects come: a device
  // of many objects is matched in one pass, not once per line.
  std::unordered_map<std::string, Objekt*> byRef;
  // emplace keeps the first entry, so of several objects sharing a reference the later ones stay
  // marked for deletion.
  for (std::int32_t i = 1; i < objs.Count(); ++i) byRef.emplace(objs.Items(i)->S61850(), objs.Items(i));
  for (const auto& line : objList) {
    const T61850Obj* x = line.object;
    Objekt* o = nullptr;
    if (auto it = byRef.find(line.text); it != byRef.end()) {
      o = it->second;
      // Every older object was just set to gw_pcDelete, so its first match takes the default
      // branch. The N marks arise when a reference occurs again in objList: a new object goes from
      // gw_pcAdd to gw_pcAddN, and further repeats leave it there.
      switch (o->preCommit()) {
        case gw_pcAdd:
        case gw_pcAddN: o->SetpreCommit(gw_pcAddN); break;
        case gw_pcUpdate:
        case gw_pcUpdateN: o->SetpreCommit(gw_pcUpdateN); break;
        default: o->SetpreCommit(gw_pcUpdate); break;
      }
    } else {
      o = AddObjectsPS(dev, defaultStatusObject(), -1, 1);
      if (!o) continue;  // the object list is full
      if (x) {
        o->SetobjectAddrUp(static_cast<std::uint32_t>(x->IECaddr()));
        o->SetioType(x->typ());
        // Only the low eight bits fit the field: 300 would be stored as 44.
        o->SetSubTypeUp(static_cast<std::uint8_t>(x->subType() & 0xFF));
        o->objectSubTypeDown = static_cast<std::uint8_t>(x->subTypeDownNewFormat() & 0xFF);
        if (x->typ() == 1 || x->typ() == 2) {
          o->noMainLog = true;
          o->noCsvLog = true;
        }
      }
      o->SetS61850(line.text);
      o->SetpreCommit(gw_pcAdd);
      // Without this entry a repeated line would create a second object for the same reference.
      byRef.emplace(line.text, o);
    }
    // Applies to found and new objects alike, but a comment with visible text is kept.
    if (x && Trim(o->Comment()).empty()) o->SetComment(x->desc());
  }
  // Objects marked for deletion count too, so an empty objList still turns the preview on when old
  // objects remain.
  if (objs.Count() > 1) dev->Setpreview(true);
}

void TGWSetupBaseData::Set61850Objects(Device* dev, const T61850ObjList& objList) {
  T61850Filter& filter = dev->iec61850();
  filter.getData(*iec61850List);
  if (!filter.ok()) return;
  TStrObjList<T61850Obj> list;
  list.reserve(objList.size());
  for (T61850Obj* o : objList) list.push_back(TStrObj<T61850Obj>{o->addr(), o});
  Set61850Objects(dev, list);
}

// Counts without touching any mark. Device references A and B against B, C and D give cbase 2,
// cadd 2 and cdel 1.
void TGWSetupBaseData::compare61850(Device* dev, const std::vector<std::string>& objList, std::int32_t& cbase,
                                    std::int32_t& cadd, std::int32_t& cdel) {
  // Checked before the counters are reset, so they keep their old values when this throws. Equal
  // neighbours pass, and a repeated unknown reference counts in cadd each time.
  if (!std::is_sorted(objList.begin(), objList.end(),
                      [](const std::string& a, const std::string& b) { return CompareUtf16Ordinal(a, b) < 0; }))
    throw EAssertionFailed("Assertion failure");
  cbase = cadd = cdel = 0;
  // The device's references once each (letter case aside), matched with letter case; by
  // hash, so that a device of many objects costs one pass.
  std::unordered_set<std::string> base;
  std::unordered_set<std::string> seen;
  const TGWObjektList& objs = dev->ObjectList();
  for (std::int32_t i = 0; i < objs.Count(); ++i) {
    const std::string& ref = objs.Items(i)->S61850();
    // Of "Ab" and "AB" only the first is kept; if the list then holds just "AB", that is one
    // addition and one deletion.
    if (Trim(ref).empty() || !seen.insert(LowerCase(ref)).second) continue;
    base.insert(ref);
  }
  const std::unordered_set<std::string> given(objList.begin(), objList.end());
  cbase = static_cast<std::int32_t>(base.size());
  for (const std::string& ref : base)
    if (!given.count(ref)) ++cdel;
  for (const auto& s : objList)
    if (!base.count(s)) ++cadd;
}

void TGWSetupBaseData::compare61850(Device* dev, const T61850ObjList& objList, std::int32_t& cbase, std::int32_t& cadd,
                                    std::int32_t& cdel) {
  std::vector<std::string> refs;
  refs.reserve(objList.size());
  for (const T61850Obj* o : objList) refs.push_back(o->addr());
  std::sort(refs.begin(), refs.end(),
            [](const std::string& a, const std::string& b) { return CompareUtf16Ordinal(a, b) < 0; });
  // unique drops only adjacent equals, so it relies on the sort above; afterwards each new
  // reference counts once in cadd.
  refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
  compare61850(dev, refs, cbase, cadd, cdel);
}

// Appends to dest without clearing it, one entry per device, so devices sharing a file repeat its
// name.
void TGWSetupBaseData::GetRequired61850FileNameList(std::vector<std::string>& dest) const {
  for (Device* d : *DeviceList)
    if (d->GetProtocol() == kProtocol61850) dest.push_back(d->iec61850().FileName);
}

void TGWSetupBaseData::preload61850Files() {
  std::vector<std::string> names;
  GetRequired61850FileNameList(names);
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return CompareUtf16Ordinal(a, b) < 0; });
  // Each name is tried once, so a damaged file used by several devices gives one warning.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (const auto& name : names) {
    // A damaged SCL file must not keep the configuration from opening: its devices stay
    // unbound, and the list says why.
    try {
      iec61850List->AddIfNotLoaded(name, "");
    } catch (const std::exception& e) {
      iec61850List->Warnings.push_back("WARNING: SCL file \"" + name + "\" not loaded: " + e.what());
    }
  }
}

}  // namespace gw
