// The OPC object rows of the street-light controller.
#include "setup_slObjects.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_pseudo.h"
#include "setup_localTimeUTC.h"
#include "setup_modelRoutines.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"

namespace gw {

const char* const SLObjectFieldCaptions[SLObjectFieldsCount] = {
    "Source",   "Feeder", "Position", "Basetype", "Subtype",   "OPC Name",  "Used",           "OPC ID", "Feedback ID",
    "Addr. Up", "Name",   "Off text", "On text",  "Alarm min", "Alarm max", "AlarmValidTime", "Unit",   "Periodic Save"};

namespace {

std::int32_t IntOr0(const std::string& s) {
  std::int32_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() ? v : 0;
}

std::string Browse(std::uint8_t pos) {
  return pos < SLPositionCount ? std::string(SLBrowseNames[pos]) : std::string();
}

// "BROWSENAME", and the OPC ID after a blank when there is one.
std::string NoPositionName(std::int32_t node, bool always = false) {
  std::string s = Browse(0);
  if (always || node != 0) s += " " + std::to_string(node);
  return s;
}

bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

int Cmp(std::int64_t a, std::int64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

}  // namespace

int compareSource(const TSLObject& a, const TSLObject& b) {
  if (int c = Cmp(a.dev_id, b.dev_id)) return c;
  return Cmp(a.ob_id, b.ob_id);
}

int compareFeederPos(const TSLObject& a, const TSLObject& b) {
  if (int c = Cmp(std::abs(static_cast<std::int64_t>(a.FFeeder)), std::abs(static_cast<std::int64_t>(b.FFeeder)))) return c;
  if (int c = Cmp(std::abs(static_cast<std::int64_t>(a.FPosition)), std::abs(static_cast<std::int64_t>(b.FPosition))))
    return c;
  return compareSource(a, b);
}

int compareAddrUp(const TSLObject& a, const TSLObject& b) {
  if (int c = Cmp(a.FAddrUp, b.FAddrUp)) return c;
  return compareSource(a, b);
}

int compareNodeID(const TSLObject& a, const TSLObject& b) {
  if (int c = Cmp(a.FNodeID, b.FNodeID)) return c;
  return compareSource(a, b);
}

bool SLAlarmCheckValid(const std::string& raw) {
  const auto b = raw.find_first_not_of(' ');
  if (b == std::string::npos) return true;
  const std::string t = raw.substr(b, raw.find_last_not_of(' ') - b + 1);
  if (IntOr0(t) != 0 || t == "0") return true;
  int parts[3] = {0, 0, 0}, n = 0;
  std::size_t at = 0;
  while (n < 3) {
    const std::size_t colon = t.find(':', at);
    const std::string piece = t.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
    if (piece.empty() || piece.size() > 2 || piece.find_first_not_of("0123456789") != std::string::npos) return false;
    parts[n++] = IntOr0(piece);
    if (colon == std::string::npos) break;
    at = colon + 1;
    if (n == 3) return false;
  }
  return n >= 2 && parts[0] < 24 && parts[1] < 60 && parts[2] < 60;
}

bool SLFieldEditable(const TSLObject& r, SLObjectFields f) {
  switch (f) {
    case sl_ofSource:
    case sl_ofBaseType:
    case sl_ofAddrUp: return false;
    case sl_ofFeedback: return r.FBaseType == sl_btDO || r.FBaseType == sl_btAO;
    default: return true;
  }
}

std::vector<std::pair<int, std::string>> SLSubtypeChoices(SLObjectBaseTypes t) {
  std::vector<std::pair<int, std::string>> v{{0, "None"}};
  for (int p = 1; p < static_cast<int>(SLPositionCount); ++p)
    if (SLPositionsByBaseType[t].Contains(static_cast<std::uint8_t>(p))) v.emplace_back(p, SLSignalName(t, static_cast<std::uint8_t>(p)));
  return v;
}

std::uint8_t TSLObjectList::defaultBrowsePos(SLObjectBaseTypes t) {
  switch (t) {
    case sl_btTX:
    case sl_btST: return 1;
    case sl_btDI: return 3;
    case sl_btDO: return 14;
    case sl_btAI: return 16;
    case sl_btAO: return 20;
    default: return 0;
  }
}

std::unique_ptr<TSLObject> TSLObjectList::newSLObject(Objekt& o) const {
  auto r = std::make_unique<TSLObject>();
  r->FFeeder = o.Feeder;
  r->FPosition = o.Position;
  r->FFtype = o.FType;
  r->FNodeID = o.NodeID;
  r->FBrowseName = o.BrowseName;
  r->FOffState = o.OffState;
  r->FOnState = o.OnState;
  r->FUsed = o.Used ? 1 : 0;
  r->FAlarmDown = o.AlarmMin;
  r->FAlarmUp = o.AlarmMax;
  r->FAlarmCheck = UTCTimeTextToLocal(o.AlarmCheck);
  r->FUnit = o.UnitStr;
  r->FFeedback = o.FeedbackID;
  r->FPeriodicSave = o.PeriodicSave ? 1 : 0;
  r->FBaseType = o.BaseType();
  r->FAddrUp = static_cast<std::int32_t>(o.objectAddrUp());
  r->Dupaddr = o.duplicateUpAddr();
  r->FName = o.Comment();
  r->ob_id = o.id();
  if (r->FBrowseName == "-" || r->FBrowseName.empty()) r->FBrowseName = Browse(defaultBrowsePos(r->FBaseType));
  if (dynamic_cast<ObjektFrm*>(&o)) {
    r->dev_id = -3;
    r->FSource = "F-" + std::to_string(r->ob_id + 1);
  } else if (dynamic_cast<ObjektZRK*>(&o)) {
    r->dev_id = o.objectType() == otDI ? -2 : -1;
    r->FSource = "IO-" + std::to_string(r->ob_id);
  } else {
    Device* d = o.OwnerDevice();
    r->dev_id = d ? d->id() : 0;
    r->FSource = "O-" + std::to_string(r->dev_id + 1) + "-" + std::to_string(r->ob_id + 1);
  }
  return r;
}

void TSLObjectList::synchronizeWithRegularObjects() {
  FRows.clear();
  SLPasteSource = nullptr;
  synced = false;
  struct Guard {
    bool& s;
    ~Guard() { s = true; }
  } guard{synced};
  if (!FDoc) return;
  const auto add = [&](Objekt* o) {
    if (!o) return;
    FRows.push_back(newSLObject(*o));
    FRows.back()->FID = Count();
  };
  const auto wanted = [&](const Objekt* o) { return !excludeNoNode || o->NodeID != 0; };
  for (Device* d : *FDoc->DeviceList) {
    if (d->OPCLinkID() <= 0) continue;
    for (Objekt* o : d->ObjectList())
      if (wanted(o)) add(o);
  }
  for (std::int32_t i = 0; i < FDoc->FormulaCount(); ++i) {
    ObjektFrm* f = FDoc->GetFrmObjX(i);
    if (f && wanted(f) && f->FrmOPCLinkID != 0) add(f);
  }
  if (TXioData* x = FDoc->xio()) {
    for (std::int32_t i = 0; i < x->countDI(); ++i)
      if (ObjektZRK* o = x->GetoDI(i); o && wanted(o) && o->IoOpcId() != 0) add(o);
    for (std::int32_t i = 0; i < x->countDO(); ++i)
      if (ObjektZRK* o = x->GetoDO(i); o && wanted(o) && o->IoOpcId() != 0) add(o);
  }
  CheckDupNode();
}

bool TSLObjectList::findSLObject(std::int32_t gridRow, TSLObject*& row) const {
  row = nullptr;
  if (!synced || FRows.empty() || gridRow < 1 || gridRow > Count()) return false;
  for (const auto& r : FRows)
    if (r->FID == gridRow) {
      row = r.get();
      return true;
    }
  return false;
}

SLObjectFields TSLObjectList::colToField(int col) {
  if (col < 0 || col >= static_cast<int>(SLObjectFieldsCount)) return sl_ofSource;
  return static_cast<SLObjectFields>(col);
}

Objekt* TSLObjectList::getObj(std::int32_t dev, std::int32_t ob) const {
  if (!FDoc) return nullptr;
  if (dev >= 0) {
    for (Device* d : *FDoc->DeviceList) {
      if (d->OPCLinkID() <= 0 || d->id() != dev) continue;
      for (Objekt* o : d->ObjectList())
        if (o->id() == ob) return o;
    }
    return nullptr;
  }
  if (dev == -3) {
    for (std::int32_t i = 0; i < FDoc->FormulaCount(); ++i)
      if (ObjektFrm* f = FDoc->GetFrmObjX(i); f && f->id() == ob) return f;
    return nullptr;
  }
  TXioData* x = FDoc->xio();
  if (!x) return nullptr;
  if (dev == -2) {
    for (std::int32_t i = 0; i < x->countDI(); ++i)
      if (ObjektZRK* o = x->GetoDI(i); o && o->id() == ob) return o;
  } else if (dev == -1) {
    for (std::int32_t i = 0; i < x->countDO(); ++i)
      if (ObjektZRK* o = x->GetoDO(i); o && o->id() == ob) return o;
  }
  return nullptr;
}

void TSLObjectList::saveSLObjValues() {
  for (const auto& r : FRows) {
    Objekt* o = getObj(r->dev_id, r->ob_id);
    if (!o) continue;
    o->Feeder = r->FFeeder;
    o->Position = r->FPosition;
    o->FType = r->FFtype;
    o->NodeID = r->FNodeID;
    o->BrowseName = r->FBrowseName;
    o->SetComment(r->FName);
    o->OffState = r->FOffState;
    o->OnState = r->FOnState;
    o->Used = r->FUsed == 1;
    o->AlarmMin = r->FAlarmDown;
    o->AlarmMax = r->FAlarmUp;
    o->AlarmCheck = LocalTimeTextToUTC(r->FAlarmCheck);
    o->UnitStr = r->FUnit;
    o->FeedbackID = r->FFeedback;
    o->PeriodicSave = r->FPeriodicSave == 1;
    o->SlID = r->FID;
  }
}

void TSLObjectList::CheckDupNode() {
  for (auto& r : FRows) r->Dupnode = false;
  // Sorted by OPC ID, equal ids sit side by side: no pairwise walk over thousands of rows.
  std::vector<TSLObject*> v;
  v.reserve(FRows.size());
  for (auto& r : FRows)
    if (r->FNodeID != 0) v.push_back(r.get());
  std::sort(v.begin(), v.end(), [](const TSLObject* a, const TSLObject* b) { return a->FNodeID < b->FNodeID; });
  for (std::size_t i = 1; i < v.size(); ++i)
    if (v[i]->FNodeID == v[i - 1]->FNodeID) v[i]->Dupnode = v[i - 1]->Dupnode = true;
}

std::string TSLObjectList::SLObjGetDisplText(const TSLObject& r, SLObjectFields f) {
  switch (f) {
    case sl_ofSource: return r.FSource;
    case sl_ofFeeder: return std::to_string(r.FFeeder);
    case sl_ofPosition: return std::to_string(r.FPosition);
    case sl_ofBaseType: return std::string(SLObjectBaseTypeNames[r.FBaseType]);
    case sl_ofFeederType: return r.FFtype == 0 ? "None" : SLSignalName(r.FBaseType, r.FFtype);
    case sl_ofBrowseName: return r.FBrowseName;
    case sl_ofUsed: return std::string(ObjectNoYesNames[r.FUsed == 1 ? 1 : 0]);
    case sl_ofNodeID: return std::to_string(r.FNodeID);
    case sl_ofFeedback: return std::to_string(r.FFeedback);
    case sl_ofAddrUp: return std::to_string(r.FAddrUp);
    case sl_ofName: return r.FName;
    case sl_ofOff: return r.FOffState;
    case sl_ofOn: return r.FOnState;
    case sl_ofAlarmDown: return std::to_string(r.FAlarmDown);
    case sl_ofAlarmUp: return std::to_string(r.FAlarmUp);
    case sl_ofAlarmCheck: return r.FAlarmCheck;
    case sl_ofUnit: return r.FUnit;
    case sl_ofPeriodicSave: return std::string(ObjectNoYesNames[r.FPeriodicSave == 1 ? 1 : 0]);
  }
  return {};
}

void TSLObjectList::SLObjEditChange(TSLObject& r, SLObjectFields f, const std::string& text) {
  switch (f) {
    case sl_ofFeeder: r.FFeeder = IntOr0(text); break;
    case sl_ofPosition: r.FPosition = IntOr0(text); break;
    case sl_ofFeedback: r.FFeedback = IntOr0(text); break;
    case sl_ofAlarmDown: r.FAlarmDown = IntOr0(text); break;
    case sl_ofAlarmUp: r.FAlarmUp = IntOr0(text); break;
    case sl_ofBrowseName: r.FBrowseName = text; break;
    case sl_ofName: r.FName = text; break;
    case sl_ofOff: r.FOffState = text; break;
    case sl_ofOn: r.FOnState = text; break;
    case sl_ofAlarmCheck: r.FAlarmCheck = text; break;
    case sl_ofUnit: r.FUnit = text; break;
    case sl_ofFeederType:
      r.FBrowseName = r.FFtype == 0 ? NoPositionName(r.FNodeID) : Browse(r.FFtype);
      break;
    case sl_ofNodeID:
      r.FNodeID = IntOr0(text);
      CheckDupNode();
      if (r.FFtype == 0 && (r.FBrowseName.starts_with(Browse(0)) || Blank(r.FBrowseName)))
        r.FBrowseName = NoPositionName(r.FNodeID);
      break;
    default: break;
  }
}

void TSLObjectList::SLObjComboObjectChange(TSLObject& r, SLObjectFields f, int i) {
  switch (f) {
    case sl_ofFeederType: {
      if (i < 0 || i >= static_cast<int>(SLPositionCount)) return;
      const auto p = static_cast<std::uint8_t>(i);
      r.FFtype = p;
      if (p == 0) {
        r.FBrowseName = NoPositionName(r.FNodeID);
      } else if (r.FBaseType == sl_btDI || r.FBaseType == sl_btDO || r.FBaseType == sl_btAI || r.FBaseType == sl_btAO) {
        std::string s = Browse(p);
        const bool fx = p == 10 || p == 12 || p == 13;
        if (r.FBaseType == sl_btDI && fx) s += "State";
        else if (r.FBaseType == sl_btDO && fx) s += "Control";
        else if (r.FBaseType == sl_btAO && p == 19) s += "_RV";
        if (r.FBaseType == sl_btAO && p >= 20) s = "AnalogControl";
        r.FBrowseName = s;
      }
      break;
    }
    case sl_ofUsed:
      r.FUsed = i == 1 ? 1 : 0;
      if (i == 1) {
        if (r.FNodeID == 0) r.FNodeID = r.FAddrUp;
        r.FBrowseName = r.FFtype == 0 ? NoPositionName(r.FNodeID, true) : Browse(r.FFtype);
      }
      break;
    case sl_ofPeriodicSave: r.FPeriodicSave = i == 1 ? 1 : 0; break;
    default: break;
  }
}

std::string TSLObjectList::SLObjChangeID(const TSLObject& r, SLObjectFields f) {
  return SLObjGetDisplText(r, f) + "_" + SLObjGetDisplText(r, sl_ofBrowseName) + "_" +
         SLObjGetDisplText(r, sl_ofNodeID);
}

void TSLObjectList::pasteFromCTRLAction(std::int32_t gridRow, int col) {
  TSLObject* R = nullptr;
  const TSLObject* S = SLPasteSource;
  if (!S || !findSLObject(gridRow, R)) return;
  switch (colToField(col)) {
    case sl_ofFeeder: R->FFeeder = S->FFeeder + 1; break;
    case sl_ofPosition: R->FPosition = S->FPosition + 1; break;
    case sl_ofUsed: R->FUsed = S->FUsed; break;
    case sl_ofNodeID: R->FNodeID = S->FNodeID; break;
    case sl_ofFeedback: R->FFeedback = S->FFeedback; break;
    case sl_ofName: R->FName = S->FName; break;
    case sl_ofOff: R->FOffState = S->FOffState; break;
    case sl_ofOn: R->FOnState = S->FOnState; break;
    case sl_ofAlarmDown: R->FAlarmDown = S->FAlarmDown; break;
    case sl_ofAlarmUp: R->FAlarmUp = S->FAlarmUp; break;
    case sl_ofAlarmCheck: R->FAlarmCheck = S->FAlarmCheck; break;
    case sl_ofUnit: R->FUnit = S->FUnit; break;
    case sl_ofPeriodicSave: R->FPeriodicSave = S->FPeriodicSave; break;
    default: break;
  }
}

void TSLObjectList::Sort(TSLSortOrder order) {
  int (*cmp)(const TSLObject&, const TSLObject&) = compareSource;
  if (order == sl_soFeederPos) cmp = compareFeederPos;
  else if (order == sl_soAddrUp) cmp = compareAddrUp;
  else if (order == sl_soNodeID) cmp = compareNodeID;
  std::sort(FRows.begin(), FRows.end(), [cmp](const auto& a, const auto& b) { return cmp(*a, *b) < 0; });
  std::int32_t n = 0;
  for (auto& r : FRows) r->FID = ++n;
}

}  // namespace gw
