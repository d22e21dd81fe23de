/*
 * Shows the objects of a configuration document as grid rows and writes cell edits back to them.
 * ResetGrid stores each column's field code in the header row's object slots, while data rows
 * carry record pointers in theirs, so a cell resolves to a field and an object with its device and
 * port. Display goes through DisplText and GetCellText; an edit passes CellValidate before
 * EditChange, or before ComboChange for a list choice, and then marks the document changed.
 * PrepareEditor builds the choice lists that the write-back reads again, so both sides must agree
 * on positions and codes. Related adapters share one list through which they repaint each other.
 */
#include "setup_dataToGridObj.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "gw_text.h"
#include "iec61850_filter.h"
#include "setup_CSVFileFormat_objects.h"
#include "setup_CSVFileFormat_sectionsGPD.h"
#include "setup_UpAddrCounting.h"
#include "setup_checkConf.h"
#include "setup_configDialogs.h"
#include "setup_data.h"
#include "setup_general.h"
#include "setup_messages.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs2.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"
#include "setup_subTypePopup.h"

namespace gw {

namespace {

// The object types asked about wherever a profile text may take the place of a down sub-type code.
// Display, editor choice, list and write-back all pass this same set, so they agree on which
// objects use the profile.
const TGWObjTypeInOutSet kDIAICN{otDI, otAI, otCN};

bool In(std::uint8_t v, std::initializer_list<std::uint8_t> l) { return std::find(l.begin(), l.end(), v) != l.end(); }

std::string YesNo(bool v) { return v ? "Yes" : "No"; }

// An unknown code gives an empty text. FillTypeCombo takes its entries from here as well, so a
// type offered there needs a name in this switch.
std::string TypeName(std::uint8_t code) {
  switch (code) {
    case 0: return "DI";
    case 1: return "AI";
    case 2: return "CN";
    case 3: return "TX";
    case 4: return "ST";
    case 100: return "DO";
    case 101: return "AO";
    case 102: return "DO_FN";
    case 103: return "DO_P139";
    default: return {};
  }
}

// A stored code beyond the list shows as an empty text instead of reading past the end.
std::string Pick(const std::vector<std::string>& l, std::size_t i) { return i < l.size() ? l[i] : std::string(); }

ObjektFrm* AsFrm(Objekt* o) { return dynamic_cast<ObjektFrm*>(o); }
ObjektZRK* AsZRK(Objekt* o) { return dynamic_cast<ObjektZRK*>(o); }

// A missing port reads as 255, a number that none of the protocol comparisons below test for.
std::uint8_t PortProtocol(Port* p) { return p ? p->protocol() : 255; }

// Integer of a cell text as typed: 0 when it is none.
std::int64_t CellInt(const std::string& v) {
  // " 12 " gives 12, while "12x" gives 0 because the conversion must reach the end of the text.
  // Callers that must tell a typed 0 from a non-number use StrictCellInt or AllDigits instead.
  std::string t = Trim(v);
  if (t.empty()) return 0;
  char* end = nullptr;
  const long long n = std::strtoll(t.c_str(), &end, 10);
  return end && *end == 0 ? n : 0;
}

// The whole text one decimal integer (blanks and line ends around it aside).
bool StrictCellInt(const std::string& v, std::int64_t& n) {
  const std::string t = Trim(v);
  const char* b = t.data();
  const char* e = b + t.size();
  if (b != e && *b == '+') ++b;
  if (b == e || !((*b >= '0' && *b <= '9') || *b == '-')) return false;
  // from_chars takes a minus but no plus, which is why the plus is stepped over by hand. A number
  // too large for 64 bits sets the error code and is refused as well.
  const auto r = std::from_chars(b, e, n);
  return r.ec == std::errc() && r.ptr == e;
}

// Plain decimal digits only: the address field holds no sign, blank, exponent or hex.
bool AllDigits(const std::string& v) {
  return !v.empty() && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// At most two decimals: 1.50 becomes 1.5 and 10.00 becomes 10. The two printed decimals guarantee
// a point that stops the zero trimming before it reaches the whole part.
std::string Format2(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.2f", v);
  std::string s = b;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// In these lists an entry's position is the stored code, both when shown through Pick and when a
// choice is written back. Reordering or inserting entries would change the meaning of existing
// configurations.
const std::vector<std::string> kMeasAI{"\xC2\xB1 Range", "+ Range", "4..20mA"};
const std::vector<std::string> kMeasAO{"0..20mA", "4..20mA"};
const std::vector<std::string> kAnalogGroups{"none", "G1", "G2", "G3"};
// The position is the value of FormulaExecutionCount, and a choice is handed on as that same
// number.
const std::vector<std::string> kExecCount{"-", "1", "5", "Infinity"};
// The position is the kind number in the down sub-type popup. The eight entries fill kinds 0 to 7,
// so the two formats SubTypePopupLists appends become kinds 8 and 9.
const std::vector<std::string> kAOFormats{"Normalized", "Scaled", "Floating point", "Int32", "UInt32",
                                          "Int32 (word swapped)", "UInt32 (word swapped)",
                                          "Floating Point (Big Endian - byte swapped)"};
// Stored as 16 plus the position, so VHPReady_vAI_response, third in the list, is code 18.
// PrepareEditor and ApplyComboChoice both rely on this offset.
const std::vector<std::string> kVHP{"VHPReady_vAO1", "VHPReady_vAO2", "VHPReady_vAI_response",
                                    "VHPReady_vAI_t1", "VHPReady_vAI_t2", "VHPReady_vAI_value"};
// The position is the stored down sub-type code of an analog input on protocols 2 and 3.
const std::vector<std::string> kModbusAIFormats{
    "Int16 (16-bit signed integer)", "Floating Point (legacy)", "32-Bit Integer word swapped",
    "Floating Point (Big Endian)", "Floating Point (Big Endian - byte swapped)", "Floating Point (Little Endian)",
    "Floating Point (Little Endian - byte swapped)", "uint16 (16-bit unsigned integer)", "64-Bit Integer",
    "FP64 (Big Endian)", "FP64 (Big Endian - Byte Swapped)", "FP64 (Little Endian)",
    "FP64 (Little Endian - Byte Swapped)", "32-Bit Integer", "UInt32", "UInt32 (word swapped)"};

// Indexed by the field code, so the names must stand in the order of TGWObjectFields. The
// assertion below catches a missing or extra name, but not two that are swapped.
const char* const kFieldNames[] = {"gw_ofEmpty","gw_ofDevnr","gw_ofObjnr","gw_ofOPCLinkID","gw_ofType","gw_ofAnalogGroup","gw_ofSubTypeUp","gw_ofSubTypeDown","gw_ofSubType","gw_ofInvert","gw_ofFnCode","gw_ofInfonr","gw_ofIndex","gw_ofObjAddrDown","gw_of61850Dataset","gw_of61850","gw_ofObjAddrUp","gw_ozrkTolerantph","gw_ozrkIntolerantph","gw_ozrkBaseper","gw_ozrkChangecnt","gw_ozrkLockoutMult","gw_ozrkImpcnt","gw_ozrkDIDOAIAOno","gw_ozrkPulseLen","gw_ozrkPulseCount","gw_ozrkMeasRange","gw_ozrkAvgper","gw_ozrkZerozone","gw_ofObjName","gw_ofObjFullName","gw_ofComment","gw_ofDB1Fs","gw_ofDB2Fs","gw_ofRawMin","gw_ofRawMax","gw_ofScaleMin","gw_ofScaleMax","gw_ofForbPorts","gw_ofCritMinFsOnEvNr","gw_ofCritMaxFsOffEvNr","gw_ofIntermediateEvNr","gw_ofErrorEvNr","gw_ofForbidCalling","gw_ofChNr","gw_ofNoFlags","gw_ofNoCsvLog","gw_ofNoMainLog","gw_offModule","gw_offOPCLinkID","gw_offLEDno","gw_offFormula","gw_offDOaddr","gw_offExecutionCount","gw_offDelay","gw_offDenyDO","gw_offBlinkLED","gw_offEnableFirstControl","gw_ofGIOff","gw_ofIFR","gw_ofProps","gw_ofFilterChange"};
static_assert(std::size(kFieldNames) == TGWObjectFieldsCount);

std::int32_t Digits(std::uint32_t v) { return static_cast<std::int32_t>(std::to_string(v).size()); }

}  // namespace

// Weight is the share of Colour in 256ths: 256 keeps Colour and 0 gives Tint. White blended with
// tint 0x000000FF at weight 230 keeps its low byte at 255, while the other two become 255 * 230 /
// 256 = 229, which gives 0x00E5E5FF.
std::uint32_t BlendColors(std::uint32_t Colour, std::uint32_t Tint, std::int32_t Weight) {
  std::uint32_t r = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::int32_t c = static_cast<std::int32_t>((Colour >> shift) & 0xFF);
    const std::int32_t t = static_cast<std::int32_t>((Tint >> shift) & 0xFF);
    // Truncated toward zero, as the integer division of the original arithmetic.
    const std::int32_t v = t + (c - t) * Weight / 256;
    r |= static_cast<std::uint32_t>(std::clamp(v, 0, 255)) << shift;
  }
  return r;
}

// Counts up the digits at the end of a text: "Pump 09" gives "Pump 10", "A99" gives "A100" and
// "X007" gives "X8". A text without a trailing number gets 1 appended, so "Feeder" becomes
// "Feeder1".
std::string IncrementTrailingNumber(const std::string& Text) {
  std::size_t p = Text.size();
  while (p > 0 && Text[p - 1] >= '0' && Text[p - 1] <= '9') --p;
  const std::string digits = Text.substr(p);
  // Long runs must not overflow: add one to the digit string itself.
  std::string n = digits.empty() ? "0" : digits;
  // The carry runs from the right: each 9 turns into 0 until a smaller digit can take the one. If
  // the index falls below 0, every digit was a 9 and a new leading 1 is needed.
  int i = static_cast<int>(n.size()) - 1;
  while (i >= 0 && n[std::size_t(i)] == '9') n[std::size_t(i--)] = '0';
  if (i < 0)
    n.insert(n.begin(), '1');
  else
    ++n[std::size_t(i)];
  // Leading zeros are dropped, as a number read and written back has none.
  std::size_t z = 0;
  while (z + 1 < n.size() && n[z] == '0') ++z;
  return Text.substr(0, p) + n.substr(z);
}

TDataToGridMainObj::TDataToGridMainObj(TGridView* Grid) : TDataToGridMain(Grid) {
  // Each adapter starts with a list that holds just itself, and the pointer selects the list in
  // force. Relate later points it at another adapter's list.
  FRelatedRefreshList.push_back(this);
  FRelatedRefreshListU = &FRelatedRefreshList;
  // While this constructor runs, virtual calls resolve to this class, so the captions set here are
  // the base ones and not those of a derived adapter.
  InitColumns();
}

TDataToGridMainObj::~TDataToGridMainObj() {
  // Leave a shared list so that the others never repaint a gone adapter.
  for (TDataToGridMainObj* o : std::vector<TDataToGridMainObj*>(*FRelatedRefreshListU)) {
    // The loop walks a copy, because the erase below changes the very list that is being walked.
    if (o == this) continue;
    auto& l = *o->FRelatedRefreshListU;
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
  }
  std::vector<TDataToGridMainObj*> rest(FRelatedRefreshList.begin(), FRelatedRefreshList.end());
  rest.erase(std::remove(rest.begin(), rest.end(), this), rest.end());
  // Reached with a non-empty rest when this adapter owns the list that others point to. That list
  // dies with this object, so the pointers must be moved before the destructor ends.
  if (FRelatedRefreshListU == &FRelatedRefreshList && !rest.empty()) {
    // Others use this adapter's list: hand them a list of their own.
    TDataToGridMainObj* keeper = rest.front();
    keeper->FRelatedRefreshList = rest;
    for (TDataToGridMainObj* o : rest) o->FRelatedRefreshListU = &keeper->FRelatedRefreshList;
  }
}

// Null both without a document and when the document is not a TGWSetupData. Callers must test the
// result.
TGWSetupData* TDataToGridMainObj::Doc() const {
  TGWSetupCData* d = ZXTData();
  return d ? dynamic_cast<TGWSetupData*>(d) : nullptr;
}

TGWObjectFields TDataToGridMainObj::ColumnField(std::int32_t ACol) const {
  if (ACol < 0 || !grid()) return gw_ofEmpty;
  // The slot holds a number dressed as a pointer, written by ResetGrid, and is not to be followed.
  // A value outside the field range reads as gw_ofEmpty, so a column that was not set up cannot
  // index past the field tables.
  const auto v = reinterpret_cast<std::uintptr_t>(grid()->Objects(ACol, HeaderRow));
  return v < TGWObjectFieldsCount ? static_cast<TGWObjectFields>(v) : gw_ofEmpty;
}

// A negative result means that the field has no column in this grid. Callers test for that before
// they use the column.
std::int32_t TDataToGridMainObj::FieldColumn(TGWObjectFields Field) const { return FFS.reverseIndex[Field]; }

// Succeeds when the row leads to an object, its device and its port. On failure the outputs found
// so far stay set and the rest are null: DisplText uses this to tell an empty row from an object
// without a port, and RightClickCell records whatever was found.
bool TDataToGridMainObj::RowObject(std::int32_t ARow, Objekt*& obj, Device*& dev, Port*& prt) const {
  obj = nullptr;
  dev = nullptr;
  prt = nullptr;
  if (ARow <= 0 || !grid() || ARow >= grid()->RowCount()) return false;
  obj = static_cast<Objekt*>(grid()->Objects(ObjCol, ARow));
  if (!obj) return false;
  dev = obj->OwnerDevice();
  if (!dev) return false;
  prt = dev->OwnerPortQuiet();
  return prt != nullptr;
}

// The combined sub-type column stands for the up sub-type on types 0 to 2 and for the down
// sub-type on the others. Resolving it first lets the editor, check and write-back switches handle
// just the two real fields.
TGWObjectFields TDataToGridMainObj::ResolveSubTypeField(TGWObjectFields f, const Objekt* obj) {
  if (f != gw_ofSubType || !obj) return f;
  return obj->objectType() <= 2 ? gw_ofSubTypeUp : gw_ofSubTypeDown;
}

// Names show when the user asked for them or when the document's address counter already holds at
// least one name. A grid without the name column answers false whatever the setting.
bool TDataToGridMainObj::ShowNames() {
  if (!FFS.FObjectFields.Contains(gw_ofObjName)) return false;
  if (com()->ShowNames()) return true;
  TGWSetupCData* d = ZXTData();
  TUpAddrCounter* c = d ? d->GlobalUpAddrCounterPtr() : nullptr;
  return c && c->dictAddrNameN().KeyCount() > 0;
}

// DevCol and ObjCol are the columns whose object slots carry the row's device and object.
// RowObject reads ObjCol, so code that fills the rows must store the object there.
void TDataToGridMainObj::InitColumns() {
  HeaderRow = 0;
  DevCol = 1;
  ObjCol = 2;
  SetCaptions();
  FFS.init();
}

void TDataToGridMainObj::SetCaptions() {
  static const std::pair<TGWObjectFields, const char*> kCaptions[] = {
      {gw_ofDevnr, "Dev. No."}, {gw_ofObjnr, "Obj. No."}, {gw_ofOPCLinkID, "OPC^ LINK ID"}, {gw_ofType, "Type"},
      {gw_ofAnalogGroup, "Analog Group"}, {gw_ofSubTypeUp, "SubType ^"}, {gw_ofSubTypeDown, "SubType v"},
      {gw_ofSubType, "SubType"}, {gw_ofInvert, "Invert"}, {gw_ofFnCode, "Fn. Code"}, {gw_ofInfonr, "Info No."},
      {gw_ofIndex, "Index"}, {gw_ofObjAddrDown, "Obj. Addr. v"}, {gw_of61850Dataset, "61850 DS"},
      {gw_of61850, "61850 v"}, {gw_ofObjAddrUp, "Obj. Addr. ^"}, {gw_ozrkTolerantph, "Tolerant ph. [ms]"},
      {gw_ozrkIntolerantph, "Intolerant ph. [ms]"}, {gw_ozrkBaseper, "Base per. [ms]"},
      {gw_ozrkChangecnt, "Change cnt."}, {gw_ozrkLockoutMult, "Lock-out mult."}, {gw_ozrkImpcnt, "Imp. cnt."},
      {gw_ozrkDIDOAIAOno, "DI no."}, {gw_ozrkPulseLen, "Pulse Len [ms]"}, {gw_ozrkPulseCount, "Pulse count"},
      {gw_ozrkMeasRange, "Meas. Range"}, {gw_ozrkAvgper, "Avg per. [ms]"}, {gw_ozrkZerozone, "Zero Zone"},
      {gw_ofObjName, "Name"}, {gw_ofObjFullName, "Full Name"}, {gw_ofComment, "Comment"},
      {gw_ofDB1Fs, "DB, %Fs"}, {gw_ofDB2Fs, "ZDB, %Fs"}, {gw_ofRawMin, "Inp. Min"}, {gw_ofRawMax, "Inp. Max"},
      {gw_ofScaleMin, "Outp. Min"}, {gw_ofScaleMax, "Outp. Max"}, {gw_ofForbPorts, "Forb. Ports ^"},
      {gw_ofCritMinFsOnEvNr, "On Ev. No."}, {gw_ofCritMaxFsOffEvNr, "Off Ev. No."},
      {gw_ofIntermediateEvNr, "Med Ev. No."}, {gw_ofErrorEvNr, "Error Ev. No."},
      {gw_ofForbidCalling, "Forbid Calling"}, {gw_ofChNr, "Ch. No."}, {gw_ofNoFlags, "NoFlags"},
      {gw_ofNoCsvLog, "NoCsvLog"}, {gw_ofNoMainLog, "NoMainLog"}, {gw_offModule, "Module"},
      {gw_offOPCLinkID, "OPC^ LINK ID"}, {gw_offLEDno, "LED no."}, {gw_offFormula, "Formula"},
      {gw_offDOaddr, "DO/AO addr."}, {gw_offExecutionCount, "Execution Count"}, {gw_offDelay, "Delay"},
      {gw_offDenyDO, "Forb. DO"}, {gw_offBlinkLED, "LED Blinking"},
      {gw_offEnableFirstControl, "Enable First Control"}, {gw_ofGIOff, "GI Off"}, {gw_ofProps, "Properties"},
      {gw_ofFilterChange, "FilterChange"}};
  // Clearing first leaves an empty header on a field missing from the table, such as gw_ofIFR,
  // instead of a caption from an earlier call.
  for (auto& h : tableHeaders) h.clear();
  for (const auto& [f, c] : kCaptions) tableHeaders[f] = c;
  TGWSetupCData* d = ZXTData();
  // On QB5 documents the critical limits and the event numbers share two columns. GetCellText
  // picks the meaning by protocol, so the header has to name both.
  if (d && d->gwVersion2() == svQB5) {
    tableHeaders[gw_ofDB1Fs] = "DB, %Fs";
    tableHeaders[gw_ofDB2Fs] = "ZDB, %Fs";
    tableHeaders[gw_ofCritMinFsOnEvNr] = "Crit Min, %Fs; On Ev. No.";
    tableHeaders[gw_ofCritMaxFsOffEvNr] = "Crit Max, %Fs; Off Ev. No.";
  }
}

std::string TDataToGridMainObj::FieldName(std::int32_t ACol) {
  return kFieldNames[ColumnField(ACol)];
}

// Prepares an empty grid; the rows are filled after this call. Old objects and cells are cleared
// before the sizes change, and the header slots are written last, once all columns exist.
void TDataToGridMainObj::ResetGrid(std::int32_t RowCount) {
  TGridView* g = grid();
  g->ClearObjects();
  g->ClearCells();
  g->RemoveAllNodes();
  // One row is fixed as the header and at least one more is kept below it, so even an empty
  // document gives two rows.
  g->SetRowCount(std::max(RowCount, 2));
  g->SetFixedRows(1);
  g->SetFixedCols(0);
  g->SetColCount(static_cast<std::int32_t>(FFS.ObjectFieldsA.size()));
  for (std::size_t i = 0; i < FFS.ObjectFieldsA.size(); ++i) {
    const TGWObjectFields f = FFS.ObjectFieldsA[i];
    g->SetObjects(static_cast<std::int32_t>(i), 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(f)));
  }
}

// Cuts the data rows loose from their records and leaves the header's field codes in place.
// Afterwards RowObject fails for these rows, so painting and clicks no longer reach the objects.
void TDataToGridMainObj::ClearGridObjects() {
  TGridView* g = grid();
  for (std::int32_t r = 1; r < g->RowCount(); ++r) {
    g->SetObjects(DevCol, r, nullptr);
    g->SetObjects(ObjCol, r, nullptr);
  }
}

// Gives the stored value as text without asking whether the field applies to the object; DisplText
// does that. EditChange and ComboChange compare its result before and after, so a field missing
// here would seem unchanged after a choice.
std::string TDataToGridMainObj::GetCellText(Objekt* Obj, Port* APort, TGWObjectFields Field) {
  if (!Obj) return {};
  const std::uint8_t proto = PortProtocol(APort);
  ObjektFrm* frm = AsFrm(Obj);
  ObjektZRK* zrk = AsZRK(Obj);
  const std::uint8_t t = Obj->objectType();
  switch (Field) {
    // The column shows the I/O object's own link number, and the Modbus down address for other
    // objects. EditChange writes it back for I/O objects alone.
    case gw_ofOPCLinkID: return zrk ? std::to_string(Obj->IoOpcId()) : std::to_string(Obj->ModbusAddrDown());
    case gw_ofType: return TypeName(t);
    case gw_ofAnalogGroup: return Pick(kAnalogGroups, Obj->analogGroup);
    case gw_ofSubTypeUp: return Obj->setObjectSubTypeUpFromNrToStr();
    case gw_ofSubTypeDown: {
      if (Obj->canHaveProfileSubtype(kDIAICN)) return Obj->profile;
      std::string s = Obj->setObjectSubTypeDownFromNrToStr();
      // On protocol 3 two names are shifted: "IT" shows as "IT W" and "Int32" shows as "IT". Each
      // case returns at once; replacing the text step by step would turn "Int32" into "IT" and
      // then into "IT W".
      if (proto == 3) {
        if (s == "IT") return "IT W";
        if (s == "Int32") return "IT";
      }
      return s;
    }
    case gw_ofSubType:
      if (t <= 2) return GetCellText(Obj, APort, gw_ofSubTypeUp);
      // Output types other than 100 and 103 leave the combined column empty.
      if (t == 100 || t == 103) return GetCellText(Obj, APort, gw_ofSubTypeDown);
      return {};
    case gw_ofInvert: return YesNo(Obj->invertResult != 0);
    case gw_ofFnCode: return std::to_string(Obj->fnCode);
    case gw_ofInfonr: return std::to_string(Obj->infoCode);
    case gw_ofIndex: return std::to_string(Obj->index);
    case gw_ofObjAddrDown:
      // These protocols and the sensor sub-types use a text as the down address, kept in S61850.
      // CellValidate and EditChange make the same distinction.
      if (proto == 9 || proto == 13 || Obj->isSensorSubType()) return Obj->S61850();
      return Obj->objectAddrDownStr();
    case gw_of61850Dataset: {
      Device* dev = Obj->OwnerDevice();
      return dev && !Obj->S61850().empty() ? dev->iec61850().GetObjectLNDSByAddr(Obj->S61850()) : std::string();
    }
    case gw_of61850: return Obj->S61850();
    case gw_ofObjAddrUp: return FormatAddrNumber(Obj->objectAddrUp(), AddrNumberFormat(), 3);
    case gw_ozrkTolerantph: return zrk ? std::to_string(zrk->fDI().tolerantPhase) : std::string();
    case gw_ozrkIntolerantph: return zrk ? std::to_string(zrk->fDI().intolerantPhase) : std::string();
    case gw_ozrkBaseper: return zrk ? std::to_string(zrk->fDI().filterBasePeriod) : std::string();
    case gw_ozrkChangecnt: return zrk ? std::to_string(zrk->fDI().bounceCnt) : std::string();
    case gw_ozrkLockoutMult: return zrk ? std::to_string(zrk->fDI().lockDownMult) : std::string();
    case gw_ozrkImpcnt: return zrk ? std::to_string(zrk->fDI().counterImpulseCount) : std::string();
    case gw_ozrkDIDOAIAOno: return std::to_string(Obj->objectAddrDown());
    case gw_ozrkPulseLen: return zrk ? std::to_string(zrk->fDO().pulseLength) : std::string();
    case gw_ozrkPulseCount: return zrk ? std::to_string(zrk->fDO().pulseCount) : std::string();
    case gw_ozrkMeasRange:
      if (t == 1) return Pick(kMeasAI, Obj->objectSubTypeDown);
      if (t == 101) return Pick(kMeasAO, Obj->objectSubTypeDown);
      return {};
    case gw_ozrkAvgper: return zrk ? std::to_string(zrk->fAI().averagePeriod) : std::string();
    case gw_ozrkZerozone: return zrk ? std::to_string(zrk->fAI().zeroZone) : std::string();
    case gw_ofObjName: return Obj->AddrName();
    case gw_ofObjFullName: return Obj->AddrFullName();
    case gw_ofComment: return Obj->Comment();
    // Kept in hundredths of a percent: a stored 150 shows as 1.5.
    case gw_ofDB1Fs: return FloatToCellText(Obj->MidDeadBand / 100.0);
    case gw_ofDB2Fs: {
      TGWSetupCData* d = ZXTData();
      // The product decides which band this column stands for: the zero band in hundredths, or the
      // high band in halves, where a stored 5 shows as 2.5. Editor, check and write-back ask the
      // same question and must stay in step.
      if (d && d->product() && d->product()->DB2isZeroDB()) return FloatToCellText(Obj->ZeroDeadBand / 100.0);
      return FloatToCellText(Obj->HighDeadBand / 2.0);
    }
    case gw_ofRawMin: return FloatToCellText(Obj->LowMin);
    case gw_ofRawMax: return FloatToCellText(Obj->LowMax);
    case gw_ofScaleMin: return FloatToCellText(Obj->HiMin);
    case gw_ofScaleMax: return FloatToCellText(Obj->HiMax);
    case gw_ofForbPorts: return Obj->string_forbiddenPorts();
    // On protocol 11 the column is an event number text. On the others it is a limit in half
    // percents, so a stored 181 shows as 90.5.
    case gw_ofCritMinFsOnEvNr: return proto == 11 ? Obj->onEvNrStr() : FloatToCellText(Obj->critMin / 2.0);
    case gw_ofCritMaxFsOffEvNr: return proto == 11 ? Obj->offEvNrStr() : FloatToCellText(Obj->critMax / 2.0);
    case gw_ofIntermediateEvNr: return proto == 11 ? Obj->medEvNrStr() : std::string();
    case gw_ofErrorEvNr: return proto == 11 ? Obj->errEvNrStr() : std::string();
    case gw_ofForbidCalling: return YesNo(Obj->callingforbidden != 0);
    case gw_ofNoFlags: return YesNo(Obj->noFlags != 0);
    case gw_ofChNr: return std::to_string(Obj->channelNr);
    case gw_ofNoCsvLog: return YesNo(Obj->noCsvLog);
    case gw_ofNoMainLog: return YesNo(Obj->noMainLog);
    case gw_ofGIOff: return YesNo(Obj->GIOff);
    case gw_ofIFR: return YesNo(Obj->ifr() != 0);
    case gw_ofProps: return Obj->GetProps(FFS.GetObjectProps(t));
    // Module codes are the even numbers 2, 4 and 6; another value shows nothing.
    case gw_offModule:
      if (!frm) return {};
      switch (frm->DIDO) {
        case 2: return "Main Mod. Al.";
        case 4: return "Exp. Mod. 1 Al.";
        case 6: return "Exp. Mod. 2 Al.";
        default: return {};
      }
    case gw_offOPCLinkID: return frm ? std::to_string(frm->FrmOPCLinkID) : std::string();
    case gw_offLEDno: return frm ? std::to_string(frm->alarmNr) : std::string();
    case gw_offFormula: return frm ? frm->Formula() : std::string();
    case gw_offDOaddr: return frm ? frm->DOAOName() : std::string();
    case gw_offDenyDO: return frm ? frm->FormulaDenyDOName() : std::string();
    case gw_offExecutionCount: return frm ? Pick(kExecCount, frm->FormulaExecutionCount) : std::string();
    case gw_offDelay: return frm ? frm->FormulaDelay.ToSecondsText() : std::string();
    case gw_offBlinkLED: return frm ? YesNo(frm->FormulaBlinkLED) : std::string();
    case gw_offEnableFirstControl: return frm ? YesNo(frm->enableFirstControl != 0) : std::string();
    case gw_ofEmpty:
    case gw_ofFilterChange:
    default: return {};
  }
}

std::string TDataToGridMainObj::DisplText(std::int32_t ACol, std::int32_t ARow, const std::string& passed) {
  // A request for the top-left cell doubles as the moment when the name columns are brought in
  // line with the current setting.
  if (ACol == 0 && ARow == 0) CheckNameColumns();
  const TGWObjectFields f = ColumnField(ACol);
  // The header is answered before the record lookup, because RowObject refuses row 0.
  if (ARow == HeaderRow) return tableHeaders[f];
  Objekt* o;
  Device* d;
  Port* p;
  if (!RowObject(ARow, o, d, p)) {
    // A row without its device or port shows nothing, but one without object keeps
    // the grid's text.
    return o ? std::string() : passed;
  }
  // A field the object has not is painted text on its own colour: not shown at all here,
  // as the grid paints every text in one colour.
  const bool alwaysText = f == gw_ofType || f == gw_ofComment || (f == gw_ofObjAddrUp && AsZRK(o));
  if (!alwaysText && !IsObjectFieldEnabled(f, o, d, p, Doc(), FFS)) return {};
  // Ids count from 0 and are shown from 1. Built-in I/O objects take the row number as their
  // object number instead.
  if (f == gw_ofDevnr) return std::to_string(d->id() + 1);
  if (f == gw_ofObjnr) return AsZRK(o) ? std::to_string(ARow) : std::to_string(o->id() + 1);
  return GetCellText(o, p, f);
}

void TDataToGridMainObj::CheckNameColumns() {
  if (!FFS.FObjectFields.Contains(gw_ofObjName)) return;
  const bool show = ShowNames();
  // FMinColWidth doubles as the remembered state: 0 means the name columns are hidden, above 0
  // that they are shown. Comparing it with the wish means the columns are resized just when the
  // state flips and not at each request for the first cell.
  const bool changed = (FMinColWidth == 0 && show) || (FMinColWidth > 0 && !show);
  if (!changed) return;
  // Recorded before the widths are set, so a nested request for the first cell would find nothing
  // left to do.
  FMinColWidth = show ? 10 : 0;
  for (TGWObjectFields f : {gw_ofObjName, gw_ofObjFullName}) {
    const std::int32_t c = FieldColumn(f);
    if (c < 0) continue;
    std::int32_t w = show ? MeasureCellWidth(c, 0) : 0;
    UpdateColumnSize(c, w);
    grid()->SetColWidths(c, w);
  }
}

// ---- Related grids ----

void TDataToGridMainObj::Relate(TDataToGridMainObj* Other) {
  if (!Other || Other == this) return;
  // Merges Other's whole group into this one. If A relates to B and B already shared a list with
  // C, both B and C are added to A's list and then point to it. A second call with the same pair
  // finds Other in the list and returns.
  auto& l = *FRelatedRefreshListU;
  if (std::find(l.begin(), l.end(), Other) != l.end()) return;
  // Other brings the grids it was related to along.
  for (TDataToGridMainObj* o : std::vector<TDataToGridMainObj*>(*Other->FRelatedRefreshListU)) {
    if (std::find(l.begin(), l.end(), o) == l.end()) l.push_back(o);
    // An adapter that owned its group's list goes back to a list of itself alone, as the members
    // now follow the merged list. Without this the old list would keep pointers that the
    // destructors no longer clean up.
    if (o->FRelatedRefreshListU == &o->FRelatedRefreshList) o->FRelatedRefreshList = {o};
    o->FRelatedRefreshListU = FRelatedRefreshListU;
  }
}

// Related grids may hold the same field at another position, so the column is looked up by field
// in each of them, and a grid without the field is left alone.
void TDataToGridMainObj::RepaintFieldColumn(std::int32_t ACol) {
  const TGWObjectFields f = ColumnField(ACol);
  grid()->RepaintCell(ACol, -1);
  for (TDataToGridMainObj* o : *FRelatedRefreshListU) {
    if (o == this || !o->grid()) continue;
    const std::int32_t c = o->FieldColumn(f);
    if (c >= 0) o->grid()->RepaintCell(c, -1);
  }
}

void TDataToGridMainObj::AutoSizeColumnRelated(std::int32_t ACol, bool AlsoRelated) {
  // The related adapters are called with false, which ends the recursion there; otherwise two
  // related grids would call each other without end.
  FastAutoSizeCol(ACol, -1);
  if (!AlsoRelated) return;
  for (TDataToGridMainObj* o : *FRelatedRefreshListU)
    if (o != this) o->AutoSizeColumnRelated(ACol, false);
}

// Scrolling to the last row first and then setting the top row makes ARow the topmost visible row
// rather than one just scrolled into view. The current cell is set again after the scrolling, and
// the update pair holds the painting back until all steps are done.
void TDataToGridMainObj::FocusCell(std::int32_t ACol, std::int32_t ARow) {
  TGridView* g = grid();
  g->BeginUpdate();
  g->SetCurrent(ACol, ARow);
  g->ScrollInView(ACol, g->RowCount() - 1);
  g->SetTopRow(ARow);
  g->SetCurrent(ACol, ARow);
  g->EndUpdate();
}

void TDataToGridMainObj::SelectFieldCell(TGWObjectFields Field, std::int32_t ARow) {
  std::int32_t c = FieldColumn(Field);
  // A field without a column falls back to column 1, so the row is still selected.
  if (c < 0) c = 1;
  grid()->SetCurrent(c, ARow);
  grid()->SetSelection({c, ARow, c, ARow});
}

// ---- Editors ----

bool TDataToGridMainObj::CanHaveLEDSubType(Objekt* Obj) {
  // LED outputs need an object whose device sits on a virtual port; built-in I/O objects are
  // excluded. The popup list and the decoding of a stored code both ask here.
  Port* p = Obj && Obj->OwnerDevice() ? Obj->OwnerDevice()->OwnerPortQuiet() : nullptr;
  return p && p->isVirtualPort() && !AsZRK(Obj);
}

// Picks the kind of editor by field, object type and protocol. Editor is left untouched where no
// case decides, so the caller's starting value stands. As a side result FEditLink names the popup
// that belongs to an oedCustom cell, and each call with a valid port resets it.
void TDataToGridMainObj::GetEditorType(Objekt* Obj, TGWObjectFields Field, TObjEditorType& Editor) {
  Device* dev = Obj ? Obj->OwnerDevice() : nullptr;
  Port* prt = dev ? dev->OwnerPortQuiet() : nullptr;
  if (!prt) return;
  const std::uint8_t pp = prt->protocol();
  const std::uint8_t t = Obj->objectType();
  FEditLink = spNone;
  switch (Field) {
    case gw_ofEmpty: case gw_ofDevnr: case gw_ofObjnr: case gw_of61850Dataset: case gw_ozrkDIDOAIAOno:
    case gw_ofObjFullName:
      Editor = oedNone;
      break;
    case gw_ofType: case gw_ofAnalogGroup: case gw_ofInvert: case gw_ozrkMeasRange: case gw_ofForbidCalling:
    case gw_ofNoFlags: case gw_ofNoCsvLog: case gw_ofNoMainLog: case gw_offModule: case gw_offExecutionCount:
    case gw_offBlinkLED: case gw_offEnableFirstControl: case gw_ofGIOff: case gw_ofIFR:
      Editor = oedComboList;
      break;
    case gw_ofSubTypeUp:
      // Version 6 objects pick the up sub-type from a list in the cell. For QB5 documents
      // ClickCell opens a dialog instead.
      Editor = Obj->GetgwVersion() == 6 ? oedComboList : oedNone;
      break;
    case gw_ofSubTypeDown: {
      if (Obj->canHaveProfileSubtype(kDIAICN)) {
        Editor = oedComboEdit;
        break;
      }
      TObjEditorType e = oedNone;
      // Decided ahead of the general rules below, which would give a virtual analog input or an
      // object on protocol 11 a number cell or no editor at all.
      if ((Obj->isVirtual({otAI}) && (Obj->canBeSensorSubType() || Obj->canBeVHPReadySubType())) || pp == 11) {
        Editor = oedComboList;
        break;
      }
      if (t <= 2) {
        // Protocols outside this set take the code as a plain number. Inside it a digital input
        // gets a list, and on protocol 3 an analog input a list and a counter a number. What
        // remains keeps no editor, for example an analog input on protocol 1.
        if (!In(pp, {0, 1, 3, 5, 13})) e = oedNumeric;
        else if (t == 0) e = oedComboList;
        else if (t == 1 && pp == 3) e = oedComboList;
        else if (t == 2 && pp == 3) e = oedNumeric;
        Editor = e;
        break;
      }
      if (In(t, {100, 101, 102, 103})) {
        if (!In(pp, {7, 9, 25, 27, 29})) {
          // Chooses the popup, and with it the bit layout of the code. Type 102 has its own. Types
          // 100 and 103 on protocol 1 or 5 use spFrame1, except that with sub-version 3 only type
          // 103 does. An analog output on a virtual port uses spFrame1 too, and the rest use
          // spFrame3.
          const bool sub3 = dev->ProtocolSubVersionNr() == 3;
          if (t == 102) FEditLink = spFrame2;
          else if ((t == 100 || t == 103) && (pp == 1 || pp == 5) && (!sub3 || t == 103)) FEditLink = spFrame1;
          else if (t == 101 && prt->isVirtualPort()) FEditLink = spFrame1;
          else FEditLink = spFrame3;
          Editor = oedCustom;
        } else {
          Editor = e;
        }
        break;
      }
      Editor = In(pp, {0, 1, 3, 5, 13}) ? e : oedNumeric;
      break;
    }
    case gw_ofFnCode: case gw_ofInfonr: case gw_ofIndex: case gw_ozrkTolerantph: case gw_ozrkIntolerantph:
    case gw_ozrkBaseper: case gw_ozrkChangecnt: case gw_ozrkLockoutMult: case gw_ozrkImpcnt: case gw_ozrkPulseLen:
    case gw_ozrkPulseCount: case gw_ozrkAvgper: case gw_ozrkZerozone: case gw_ofChNr: case gw_offLEDno:
      Editor = oedNumeric;
      break;
    case gw_ofObjAddrDown:
      // Later lines override earlier ones, so the order counts: a sensor on protocol 13 ends with
      // a plain text cell and not with the combo. Two or more address parts need text because of
      // the slashes between them.
      Editor = Obj->MaxDownAddressCount() >= 2 ? oedNormal : oedNumeric;
      if (pp == 13) Editor = oedComboEdit;
      if (Obj->isSensorSubType()) Editor = oedNormal;
      if (pp == 9) Editor = oedNormal;
      break;
    case gw_of61850:
      // The first object of a device, id 0, keeps the caller's default here.
      if (Obj->id() != 0) Editor = (dev->PortNr() == 102 || pp == 9) ? oedNormal : oedComboEdit;
      break;
    case gw_ofObjAddrUp:
      // Just the plain value view is a number; the grouped views hold text that TryParseAddrNumber
      // reads back.
      Editor = AddrNumberFormat() != anf_int ? oedNormal : oedNumeric;
      break;
    case gw_ofObjName: case gw_ofComment: case gw_offDOaddr: case gw_offDenyDO: case gw_ofProps:
      Editor = oedNormal;
      break;
    case gw_ofDB1Fs: case gw_ofDB2Fs: case gw_ofRawMin: case gw_ofRawMax: case gw_ofScaleMin: case gw_ofScaleMax:
      Editor = oedFloat;
      break;
    case gw_ofCritMinFsOnEvNr: case gw_ofCritMaxFsOffEvNr:
      Editor = pp == 11 ? oedNormal : oedFloat;
      break;
    case gw_ofIntermediateEvNr: case gw_ofErrorEvNr:
      Editor = pp == 11 ? oedNormal : oedNumeric;
      break;
    case gw_ofOPCLinkID:
      if (AsZRK(Obj)) Editor = oedNumeric;
      break;
    case gw_offOPCLinkID:
      if (AsFrm(Obj)) Editor = oedNumeric;
      break;
    case gw_offDelay:
      if (AsFrm(Obj)) Editor = oedNormal;
      break;
    default: break;
  }
}

void TDataToGridMainObj::SetNumericEditor(std::int32_t MaxLength, std::int64_t Value) {
  FEditor.maxLength = MaxLength;
  FEditor.hasText = true;
  FEditor.text = std::to_string(Value);
}

// Items and values run in parallel: the grid reports the chosen position, and ApplyComboChoice
// takes the type code from the same position in values. Both vectors must grow together.
void TDataToGridMainObj::FillTypeCombo(const std::vector<std::uint8_t>& Types) {
  for (std::uint8_t t : Types) {
    FEditor.items.push_back(TypeName(t));
    FEditor.values.push_back(t);
  }
}

// The position is the stored value, 0 for No and 1 for Yes. A selection of -1 leaves none marked.
void TDataToGridMainObj::FillYesNo(std::int32_t selected) {
  FEditor.items = {"No", "Yes"};
  FEditor.selected = selected;
}

// Rebuilds FEditor from scratch for one cell. It runs when an editor opens and again when a choice
// is written back, since the position of a choice means nothing without the list it came from.
// Without a port the editor stays empty.
void TDataToGridMainObj::PrepareEditor(Objekt* Obj, TGWObjectFields Field) {
  FEditor = TCellEditor{};
  Device* dev = Obj ? Obj->OwnerDevice() : nullptr;
  Port* prt = dev ? dev->OwnerPortQuiet() : nullptr;
  if (!prt) return;
  const std::uint8_t pp = prt->protocol();
  const std::uint8_t t = Obj->objectType();
  ObjektFrm* frm = AsFrm(Obj);
  ObjektZRK* zrk = AsZRK(Obj);
  // A stored code that has no entry selects nothing instead of pointing past the list.
  auto list = [&](const std::vector<std::string>& items, std::int32_t sel) {
    FEditor.items = items;
    FEditor.selected = sel >= 0 && sel < static_cast<std::int32_t>(items.size()) ? sel : -1;
  };
  switch (Field) {
    case gw_ofType:
      // A device with an OPC link number offers types 3 and 4 in place of the counter and type
      // 102. Type 103 is offered on protocol 1 with sub-version 3.
      if (dev->OPCLinkID() >= 1) FillTypeCombo({0, 100, 1, 101, 3, 4});
      else if (pp == 1 && dev->ProtocolSubVersionNr() == 3) FillTypeCombo({0, 1, 2, 100, 101, 102, 103});
      else FillTypeCombo({0, 1, 2, 100, 101, 102});
      for (std::size_t i = 0; i < FEditor.values.size(); ++i)
        if (FEditor.values[i] == t) FEditor.selected = static_cast<std::int32_t>(i);
      break;
    case gw_ofAnalogGroup: list(kAnalogGroups, Obj->analogGroup); break;
    case gw_ofSubTypeUp: {
      if (Obj->GetgwVersion() != 6) break;
      const bool virt = prt->isVirtualPort();
      if (t == 101) {
        // The entry combines two stored values: wtime 1 adds 3 to the sub-type, and wtime 2 stands
        // for "Any" at position 7. Sub-type 1 with wtime 1 thus selects position 4, "Scaled w.T".
        // ApplyComboChoice splits the position in the same way.
        list({"Normalized", "Scaled", "Floating point", "Normalized w.T", "Scaled w.T", "Float w.T", "Bitstring w.T",
              "Any"},
             Obj->wtime == 1 ? Obj->SubTypeUp() + 3 : Obj->wtime == 2 ? 7 : Obj->SubTypeUp());
      } else if (t == 100) {
        list({"Any", "NTime", "WTime"}, Obj->SubTypeUp());
      } else {
        // Positions are those of the full name list, so the choice index is the code.
        std::vector<std::string> all{"Single", "Double", "Normalized", "Floating Point", "Step Position", "Scaled",
                                     "Object Diagnostics", "Formula Diagnostics", "Bitstring w.T"};
        // A virtual port offers more kinds than the others. Types other than 0 and 1 reach this
        // point with nothing to offer and get an empty list.
        std::vector<std::string> offer;
        if (t == 0) offer = virt ? std::vector<std::string>{"Single", "Double", "Object Diagnostics", "Formula Diagnostics"}
                                 : std::vector<std::string>{"Single", "Double"};
        else if (t == 1) offer = virt ? std::vector<std::string>{"Normalized", "Floating Point", "Step Position", "Scaled",
                                                                 "Bitstring w.T"}
                                      : std::vector<std::string>{"Normalized", "Floating Point", "Step Position", "Scaled"};
        // The index in the full list is the code kept in values, so it can differ from the
        // position shown: an analog input shows "Scaled" at position 3 while its code is 5.
        for (std::size_t i = 0; i < all.size(); ++i)
          if (std::find(offer.begin(), offer.end(), all[i]) != offer.end()) {
            FEditor.items.push_back(all[i]);
            FEditor.values.push_back(static_cast<std::int32_t>(i));
            if (static_cast<std::int32_t>(i) == Obj->SubTypeUp()) FEditor.selected = static_cast<std::int32_t>(FEditor.items.size() - 1);
          }
      }
      break;
    }
    case gw_ofSubTypeDown: {
      const std::uint8_t sub = Obj->objectSubTypeDown;
      if (Obj->canHaveProfileSubtype(kDIAICN)) {
        std::vector<std::string> l;
        if (t == 0) l = {"battery-bad", "battery-empty", "battery-tester-status", "battery-testing", "gps-invalid",
                         "missing-power", "ntp-invalid", "power1", "power2"};
        else if (t == 1) l = {"cps-api-ai"};
        else l = {"minutes-from-year-begin", "seconds-from-sunrise", "seconds-from-sunset", "seconds-since-day-begin",
                  "seconds-since-day-begin-utc", "seconds-to-sunrise", "seconds-to-sunset"};
        auto it = std::find(l.begin(), l.end(), Obj->profile);
        // A stored profile that the list does not know is added at its end, so it is shown as
        // selected instead of being lost. The iterator is taken anew because push_back may
        // invalidate the old one.
        if (it == l.end()) {
          l.push_back(Obj->profile);
          it = l.end() - 1;
        }
        list(l, static_cast<std::int32_t>(it - l.begin()));
      } else if (Obj->isVirtual({otAI})) {
        // Codes are sparse here: 0 is the default, 3 to 7 are the sensors and 16 to 21 the
        // VHPReady entries. Which groups appear depends on the object, so the position alone does
        // not tell the code.
        FEditor.items = {"default"};
        FEditor.values = {0};
        if (Obj->canBeSensorSubType()) {
          const char* s[] = {"temperature sensor", "humidity sensor", "light sensor", "voltage", "current"};
          for (int i = 0; i < 5; ++i) {
            FEditor.items.push_back(s[i]);
            FEditor.values.push_back(3 + i);
          }
        }
        if (Obj->canBeVHPReadySubType())
          for (int i = 0; i < 6; ++i) {
            FEditor.items.push_back(kVHP[std::size_t(i)]);
            FEditor.values.push_back(16 + i);
          }
        // A stored code that is not on offer shows as the default entry.
        FEditor.selected = 0;
        for (std::size_t i = 0; i < FEditor.values.size(); ++i)
          if (FEditor.values[i] == sub) FEditor.selected = static_cast<std::int32_t>(i);
      } else if (pp == 11) {
        std::vector<std::string> l{"I", "O", "S", "V", "M", "F", "T", "D", "C", "B", "A", "I-DB", "V-DB"};
        if (t == 0) l.push_back("FB");
        std::int32_t sel = -1;
        for (std::size_t i = 0; i < l.size(); ++i)
          if (l[i] == std::string(1, static_cast<char>(sub))) sel = static_cast<std::int32_t>(i);
        list(l, sel);
      } else if (t <= 2) {
        if (!In(pp, {0, 1, 2, 3, 5, 13})) SetNumericEditor(3, sub);
        else if (t == 0 && In(pp, {0, 1, 5, 13})) list({"Normal", "Fallback"}, sub);
        else if (t == 0 && pp == 3) list({"Normal", "Fallback", "AI-Bit"}, sub);
        else if (t == 1 && (pp == 2 || pp == 3)) list(kModbusAIFormats, sub);
        else if (pp == 2 || pp == 3) SetNumericEditor(3, sub);
      } else if (t == 100 || t == 101 || t == 103) {
        // The popups read their lists through SubTypePopupSet.
      } else if (t == 102) {
        // Bit 0 is the choice and the remaining bits are the parameter: a stored 7 selects "Reset
        // process" with parameter 3. The spFrame2 popup uses the same split.
        list({"GI", "Reset process"}, sub & 1);
        FEditor.hasText = true;
        FEditor.text = std::to_string(sub >> 1);
      } else if (!In(pp, {0, 1, 3, 5, 13})) {
        SetNumericEditor(3, sub);
      }
      break;
    }
    case gw_ofInvert: FillYesNo(Obj->invertResult); break;
    case gw_ofForbidCalling: FillYesNo(Obj->callingforbidden); break;
    case gw_ofNoFlags: FillYesNo(Obj->noFlags); break;
    case gw_ofIFR: FillYesNo(Obj->ifr()); break;
    case gw_ofNoCsvLog: FillYesNo(frm ? frm->noCsvLog : -1); break;
    case gw_ofNoMainLog: FillYesNo(frm ? frm->noMainLog : -1); break;
    case gw_ofGIOff: FillYesNo(-1); break;
    case gw_ofFnCode: SetNumericEditor(3, Obj->fnCode); break;
    case gw_ofInfonr: SetNumericEditor(3, Obj->infoCode); break;
    case gw_ofIndex: SetNumericEditor(pp == 3 ? 2 : 3, Obj->index); break;
    case gw_ofObjAddrDown: {
      // The typing length follows from the largest address. A limit of 65535 has 5 digits, so a
      // pair gets 2 * 5 + 1 = 11 characters and a triple 3 * 5 + 2 = 17, slashes included.
      const std::int32_t d = Digits(Obj->DownAddressLimit());
      const std::int32_t n = Obj->MaxDownAddressCount();
      if (Obj->isSensorSubType() || pp == 9) {
        FEditor.maxLength = 128;
        FEditor.hasText = true;
        FEditor.text = Obj->S61850();
      } else if (pp == 13) {
        FEditor.items = {Obj->S61850()};
        FEditor.selected = 0;
      } else if (n == 2 || n == 3) {
        FEditor.maxLength = n == 2 ? 2 * d + 1 : 3 * d + 2;
        FEditor.hasText = true;
        FEditor.text = Obj->objectAddrDownStr();
      } else {
        SetNumericEditor(d, Obj->objectAddrDown());
      }
      break;
    }
    case gw_of61850:
      if (Obj->id() != 0 && !prt->isVirtualPort() && pp != 9) {
        FEditor.items = {Obj->S61850()};
        FEditor.selected = 0;
      }
      break;
    case gw_ofObjAddrUp:
      // Eight characters hold 16777215, the highest address that CellValidate accepts.
      if (AddrNumberFormat() == anf_int) SetNumericEditor(8, Obj->objectAddrUp());
      else {
        FEditor.hasText = true;
        FEditor.text = FormatAddrNumber(Obj->objectAddrUp(), AddrNumberFormat(), 3);
      }
      break;
    case gw_ofObjName: FEditor.maxLength = 16; break;
    case gw_ofComment: FEditor.maxLength = static_cast<std::int32_t>(kCSVObjectCommentChars); break;
    case gw_ofDB1Fs:
      FEditor.maxLength = 6;
      FEditor.hasText = true;
      // The editor starts with two decimals, which is the full precision of a value stored in
      // hundredths.
      FEditor.text = Format2(Obj->MidDeadBand / 100.0);
      break;
    case gw_ofDB2Fs: {
      TGWSetupCData* doc = ZXTData();
      FEditor.maxLength = 6;
      FEditor.hasText = true;
      FEditor.text = doc && doc->product() && doc->product()->DB2isZeroDB() ? Format2(Obj->ZeroDeadBand / 100.0)
                                                                          : Format2(Obj->HighDeadBand / 2.0);
      break;
    }
    case gw_ofRawMin: case gw_ofRawMax: case gw_ofScaleMin: case gw_ofScaleMax: {
      const float v = Field == gw_ofRawMin ? Obj->LowMin : Field == gw_ofRawMax ? Obj->LowMax
                      : Field == gw_ofScaleMin ? Obj->HiMin : Obj->HiMax;
      FEditor.hasText = true;
      FEditor.text = FloatToCellText(v);
      break;
    }
    case gw_ofCritMinFsOnEvNr: case gw_ofCritMaxFsOffEvNr:
      if (pp == 11) {
        FEditor.maxLength = 6;
        FEditor.hasText = true;
        FEditor.text = Field == gw_ofCritMinFsOnEvNr ? Obj->onEvNrStr() : Obj->offEvNrStr();
      } else {
        FEditor.maxLength = 4;
      }
      break;
    case gw_ofIntermediateEvNr: case gw_ofErrorEvNr:
      if (pp == 11) {
        FEditor.maxLength = 6;
        FEditor.hasText = true;
        FEditor.text = Field == gw_ofIntermediateEvNr ? Obj->medEvNrStr() : Obj->errEvNrStr();
      }
      break;
    case gw_ofChNr: SetNumericEditor(5, Obj->channelNr); break;
    case gw_ofOPCLinkID:
      if (zrk) {
        FEditor.hasText = true;
        FEditor.text = std::to_string(zrk->IoOpcId());
      }
      break;
    // The lengths passed in these cases merely limit the typing; whether the number fits its field
    // is decided by CellValidate.
    case gw_ozrkTolerantph: if (zrk) SetNumericEditor(3, zrk->fDI().tolerantPhase); break;
    case gw_ozrkIntolerantph: if (zrk) SetNumericEditor(5, zrk->fDI().intolerantPhase); break;
    case gw_ozrkBaseper: if (zrk) SetNumericEditor(5, zrk->fDI().filterBasePeriod); break;
    case gw_ozrkChangecnt: if (zrk) SetNumericEditor(3, zrk->fDI().bounceCnt); break;
    case gw_ozrkLockoutMult: if (zrk) SetNumericEditor(3, zrk->fDI().lockDownMult); break;
    case gw_ozrkImpcnt: if (zrk) SetNumericEditor(5, zrk->fDI().counterImpulseCount); break;
    case gw_ozrkPulseLen: if (zrk) SetNumericEditor(8, zrk->fDO().pulseLength); break;
    case gw_ozrkPulseCount: if (zrk) SetNumericEditor(3, zrk->fDO().pulseCount); break;
    case gw_ozrkAvgper: if (zrk) SetNumericEditor(5, zrk->fAI().averagePeriod); break;
    case gw_ozrkZerozone: if (zrk) SetNumericEditor(3, zrk->fAI().zeroZone); break;
    case gw_ozrkMeasRange: list(t == 1 ? kMeasAI : kMeasAO, Obj->objectSubTypeDown); break;
    case gw_offModule:
      if (frm) {
        // Items and module codes run in parallel: position 0, 1 or 2 stands for code 2, 4 or 6.
        FEditor.items = {"Main Mod. Al.", "Exp. Mod. 1 Al.", "Exp. Mod. 2 Al."};
        FEditor.values = {2, 4, 6};
        for (std::size_t i = 0; i < 3; ++i)
          if (FEditor.values[i] == frm->DIDO) FEditor.selected = static_cast<std::int32_t>(i);
      }
      break;
    case gw_offOPCLinkID:
      if (frm) {
        FEditor.hasText = true;
        FEditor.text = std::to_string(frm->FrmOPCLinkID);
      }
      break;
    case gw_offLEDno: if (frm) SetNumericEditor(2, frm->alarmNr); break;
    case gw_offDOaddr: case gw_offDenyDO: if (frm) FEditor.maxLength = 48; break;
    case gw_offExecutionCount: if (frm) list(kExecCount, -1); break;
    case gw_offDelay:
      if (frm) {
        FEditor.maxLength = 5;
        FEditor.hasText = true;
        FEditor.text = frm->FormulaDelay.ToSecondsText();
      }
      break;
    case gw_offBlinkLED: if (frm) FillYesNo(frm->FormulaBlinkLED ? 1 : 0); break;
    case gw_offEnableFirstControl: if (frm) FillYesNo(frm->enableFirstControl); break;
    default: break;
  }
}

// Starts from oedDefault and clears the popup link, so a header cell or a row without an object
// cannot inherit the link of the cell asked about before.
TObjEditorType TDataToGridMainObj::CellEditorType(std::int32_t ACol, std::int32_t ARow) {
  TObjEditorType e = oedDefault;
  FEditLink = spNone;
  if (ARow <= 0 || !grid()) return e;
  auto* o = static_cast<Objekt*>(grid()->Objects(ObjCol, ARow));
  if (!o) return e;
  GetEditorType(o, ResolveSubTypeField(ColumnField(ACol), o), e);
  return e;
}

// Splits the stored sub-type byte into the popup's choices. SubTypePopupGet packs them again, so
// each bit position used here must match the one used there.
TSubTypePopupState TDataToGridMainObj::SubTypePopupSet(Objekt* Obj, TSubTypePopup popup) {
  TSubTypePopupState s;
  const std::uint8_t sub = Obj->objectSubTypeDown;
  const bool isDO = Obj->objectType() == 100;
  const std::uint8_t pp = PortProtocol(Obj->OwnerDevice() ? Obj->OwnerDevice()->OwnerPortQuiet() : nullptr);
  const bool aoVirtual = Obj->objectType() == 101 && Obj->isVirtual();
  // Applies to digital outputs alone. Regulating Step and LED share bit 2 of the code, and
  // steppoint tells them apart: 2 means Regulating Step, while 0 together with bit 2 means LED
  // where the object may have one.
  auto doKind = [&] {
    if (!isDO) return;
    if ((sub & 4) && Obj->steppoint == 0 && CanHaveLEDSubType(Obj)) s.kind = 3;
    else if (Obj->steppoint == 2) s.kind = 2;
  };
  switch (popup) {
    case spFrame1:
      // For outputs in this layout bit 0 is the kind, bit 1 the mode, and the qualifier is kept
      // one higher from bit 3 on. A stored 19 is kind 1, mode 1 and qualifier 19 / 8 - 1 = 1.
      s.kind = sub & 1;
      doKind();
      if (aoVirtual) {
        // A virtual analog output needs three bits for its format, so the mode moves to bit 3 and
        // the qualifier starts at bit 4. A stored 26 reads as kind 2, mode 1, qualifier 1. From 48
        // on the number would pass the three offered qualifiers and falls back to 0.
        s.kind = sub & 7;
        s.mode = (sub >> 3) & 1;
        s.qualifier = sub < 48 ? sub >> 4 : 0;
      } else {
        s.mode = (sub >> 1) & 1;
        // Codes below 8 carry no qualifier; the division would give -1 for them, so they read as
        // the first entry.
        s.qualifier = sub < 8 ? 0 : sub / 8 - 1;
      }
      break;
    case spFrame3:
      s.kind = sub & 7;
      // The mask leaves out bit 3, the mode, so 16 and 24 both mean kind 8 and 17 and 25 both mean
      // kind 9. The three low bits alone would read them as kinds 0 and 1.
      if (pp == 3 && (sub & 0x37) == 16) s.kind = 8;
      if (pp == 3 && (sub & 0x37) == 17) s.kind = 9;
      if (isDO) {
        // A digital output uses just bit 0 for Single or Double, so the three-bit reading above is
        // replaced before the step and LED kinds are looked at.
        s.kind = sub & 1;
        doKind();
      }
      s.mode = (sub >> 3) & 1;
      break;
    case spFrame2:
      s.kind = sub & 1;
      s.parameter = sub >> 1;
      break;
    case spNone: break;
  }
  // An LED output has no choice between direct and select execution, so the popup blocks the mode.
  s.modeEnabled = !(isDO && s.kind == 3);
  return s;
}

// Packs the popup's choices into the sub-type byte and steppoint, as the inverse of
// SubTypePopupSet. The values from before are kept, so that the document is marked changed only
// when one of the two differs.
void TDataToGridMainObj::SubTypePopupGet(Objekt* Obj, TSubTypePopup popup, const TSubTypePopupState& s) {
  const bool isDO = Obj->objectType() == 100;
  const std::uint8_t pp = PortProtocol(Obj->OwnerDevice() ? Obj->OwnerDevice()->OwnerPortQuiet() : nullptr);
  const bool aoVirtual = Obj->objectType() == 101 && Obj->isVirtual();
  const std::uint8_t before = Obj->objectSubTypeDown;
  const std::uint8_t stepBefore = Obj->steppoint;
  std::int32_t k = s.kind;
  auto doKind = [&] {
    if (!isDO) return;
    // Both kinds are stored as 4, bit 2, with steppoint telling which one it is. The other kinds
    // reset steppoint to 0, or an earlier Regulating Step would still be read back.
    if (k == 3 || k == 2) {
      Obj->steppoint = k == 2 ? 2 : 0;
      k = 4;
    } else {
      Obj->steppoint = 0;
    }
  };
  std::int32_t sub = before;
  switch (popup) {
    case spFrame1:
      doKind();
      // Kind 2, mode 1 and qualifier 1 give 2 + 8 + 16 = 26, the value that SubTypePopupSet takes
      // apart.
      if (aoVirtual) sub = k + s.mode * 8 + s.qualifier * 16;
      else sub = k + s.mode * 2 + (s.qualifier + 1) * 8;
      break;
    case spFrame3:
      // Kinds 8 and 9 do not fit into the three kind bits and would run into the mode bit, so they
      // are stored as 16 and 17.
      if (pp == 3 && k == 8) k = 16;
      else if (pp == 3 && k == 9) k = 17;
      doKind();
      sub = k + s.mode * 8;
      break;
    case spFrame2:
      sub = s.parameter * 2 + s.kind;
      break;
    case spNone: return;
  }
  Obj->objectSubTypeDown = static_cast<std::uint8_t>(sub);
  // A popup closed without a new choice leaves the document as it was.
  if (Obj->objectSubTypeDown != before || Obj->steppoint != stepBefore)
    if (TGWSetupData* d = Doc()) d->confChange(true);
}

// Supplies the texts for the popup, where an entry's position is the kind, mode or qualifier
// number used by SubTypePopupSet and SubTypePopupGet. An empty list means that the object has no
// such choice.
TSubTypePopupLists TDataToGridMainObj::SubTypePopupLists(Objekt* Obj, TSubTypePopup popup) {
  TSubTypePopupLists l;
  Device* dev = Obj ? Obj->OwnerDevice() : nullptr;
  Port* prt = dev ? dev->OwnerPortQuiet() : nullptr;
  if (!prt || popup == spNone) return l;
  if (popup == spFrame2) {
    l.kinds = {"GI", "Reset process"};
    return l;
  }
  const std::uint8_t pp = prt->protocol();
  const std::uint8_t t = Obj->objectType();
  if (t == 100 || t == 103) {
    l.kinds = {"Single", "Double"};
    if (t == 100) {
      // Must stand at position 2 with LED after it at position 3, since those are the numbers used
      // when the code is packed and split.
      l.kinds.emplace_back("Regulating Step");
      if (CanHaveLEDSubType(Obj)) l.kinds.emplace_back("LED");
    }
  } else if (t == 101) {
    l.kinds = kAOFormats;
    if (pp == 2 || pp == 3) {
      // These two become positions 8 and 9, the kinds that protocol 3 stores as 16 and 17.
      l.kinds.emplace_back("Floating Point (Little Endian)");
      l.kinds.emplace_back("Floating Point (Little Endian - byte swapped)");
    } else if (popup == spFrame1 && prt->isVirtualPort()) {
      l.qualifiers = {"default", "VHPReady_vAO1", "VHPReady_vAO2"};
    }
  }
  l.modes = {"Direct Execute", "Select Execute"};
  // The same condition under which GetEditorType gives spFrame1 to digital outputs: with
  // sub-version 3 just type 103 keeps the qualifiers.
  if (popup == spFrame1 && (pp == 1 || pp == 5) && !(dev->ProtocolSubVersionNr() == 3 && t != 103))
    l.qualifiers = {"Inherited", "No additional definition", "Short-pulse duration", "Long-pulse duration",
                    "Persistent output"};
  return l;
}

bool TDataToGridMainObj::EditSubTypeDownCell(std::int32_t ARow, std::int32_t ACol) {
  Objekt* o;
  Device* d;
  Port* p;
  if (!RowObject(ARow, o, d, p) || com()->EditingDisabled()) return false;
  if (CellEditorType(ACol, ARow) != oedCustom) return false;
  // Copied at once, because FEditLink is reset by the next question about an editor, which a
  // repaint or a dialog may cause.
  const TSubTypePopup link = FEditLink;
  TSubTypePopupState st = SubTypePopupSet(o, link);
  const TSubTypePopupLists lists = SubTypePopupLists(o, link);
  const auto& edit = ObjectCellDialogs().EditSubTypeDown;
  // An installed dialog takes the place of the built-in popup. A cancelled one returns here before
  // anything is written.
  if (!(edit ? edit(link, lists, st) : RunSubTypeDownPopup(link, lists, st))) return false;
  const std::uint8_t sub = o->objectSubTypeDown, step = o->steppoint;
  SubTypePopupGet(o, link, st);
  // Confirming the same choice counts as no edit, so there is no repaint and the caller gets
  // false.
  if (o->objectSubTypeDown == sub && o->steppoint == step) return false;
  grid()->RepaintRow(ARow);
  FastAutoSizeCol(ACol, ARow);
  return true;
}

// ---- Editing ----

bool TDataToGridMainObj::IsCellDisabled(std::int32_t ACol, std::int32_t ARow) {
  Objekt* o;
  Device* d;
  Port* p;
  // A row that does not lead to a port counts as disabled, which spares the callers a check of
  // their own.
  if (!RowObject(ARow, o, d, p)) return true;
  return !IsObjectFieldEnabled(ColumnField(ACol), o, d, p, Doc(), FFS);
}

// Decides whether an editor may open at all. A press with just Ctrl or just Shift is a copy
// command handled by CellChanging, so it must not open an editor as well. CellEditorType is asked
// last, after the cheaper refusals.
bool TDataToGridMainObj::CanEditCell(std::int32_t ARow, std::int32_t ACol) {
  if (ACol == 0 || ARow == 0) return false;
  if (TDataToGridCommonSettings::globalCTRLpressed() || TDataToGridCommonSettings::globalSHIFTpressed()) return false;
  if (IsCellDisabled(ACol, ARow) || com()->EditingDisabled()) return false;
  return CellEditorType(ACol, ARow) != oedNone;
}

// Checks a typed or pasted text before EditChange stores it. It may also rewrite the text, as for
// comments and names. A refusal can leave a title and text for the grid's message, both cleared at
// the start so that an old message is not shown again. A row without records passes, because
// EditChange ignores it.
bool TDataToGridMainObj::CellValidate(std::int32_t ACol, std::int32_t ARow, std::string& Value) {
  Objekt* o;
  Device* d;
  Port* p;
  if (!RowObject(ARow, o, d, p)) return true;
  const TGWObjectFields f = ResolveSubTypeField(ColumnField(ACol), o);
  FInvalidEntryTitle.clear();
  FInvalidEntryText.clear();
  const std::int64_t n = CellInt(Value);
  const std::uint8_t pp = p->protocol();
  ObjektZRK* zrk = AsZRK(o);
  ObjektFrm* frm = AsFrm(o);
  auto range = [&](std::int64_t lo, std::int64_t hi) { return n >= lo && n <= hi; };
  // A number cell takes only a number its field holds: anything else would be stored cut
  // or as 0, and the value shown before would be lost.
  auto refuse = [&](const std::string& allowed) {
    FInvalidEntryTitle = "Error!";
    FInvalidEntryText = allowed + "\r\n";
    return false;
  };
  auto intIn = [&](std::int64_t lo, std::int64_t hi) {
    std::int64_t v = 0;
    if (StrictCellInt(Value, v) && v >= lo && v <= hi) return true;
    return refuse("Allowed value range: " + std::to_string(lo) + ".." + std::to_string(hi));
  };
  // Text that is no number becomes NaN, which fails every comparison below and is therefore
  // refused rather than taken as 0.
  const double r = CellTextToFloat(Value, std::numeric_limits<double>::quiet_NaN());
  // Hundredths in a word, or halves in a byte (truncated), as the write-back stores them.
  auto hundredths = [&] {
    // The write-back rounds to a whole number of hundredths in 16 bits: 655.35 gives 65535 and
    // passes, while 655.36 gives 65536 and is refused.
    return (r >= 0 && r * 100 < 65535.5) ? true : refuse("Allowed value range: 0.." + FloatToCellText(655.35));
  };
  auto halves = [&] {
    // The write-back cuts instead of rounding, so 127.9 still fits as 255 halves and is accepted,
    // whereas 128 would need 256.
    return (r >= 0 && r * 2 < 256) ? true : refuse("Allowed value range: 0.." + FloatToCellText(127.5));
  };
  auto real = [&] { return std::isfinite(r) && std::fabs(r) <= FLT_MAX ? true : refuse("Allowed value: a number"); };
  constexpr std::int64_t kInt32Lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kInt32Hi = std::numeric_limits<std::int32_t>::max();
  switch (f) {
    case gw_ofSubTypeDown: {
      TObjEditorType e = oedDefault;
      GetEditorType(o, f, e);
      // Just a number cell is checked here; a sub-type chosen from a list or set in the popup
      // needs no range.
      return e != oedNumeric || intIn(0, 255);
    }
    case gw_ofFnCode: return intIn(0, 255);
    // The information number is one byte in the object and in the files.
    case gw_ofInfonr: return intIn(0, 255);
    case gw_ofIndex: return pp == 3 ? intIn(1, 32) : intIn(1, 255);
    case gw_ofChNr: return intIn(0, 65535);
    case gw_ofDB1Fs: return hundredths();
    case gw_ofDB2Fs: {
      TGWSetupData* doc = Doc();
      return doc && doc->product() && doc->product()->DB2isZeroDB() ? hundredths() : halves();
    }
    case gw_ofRawMin: case gw_ofRawMax: case gw_ofScaleMin: case gw_ofScaleMax: return real();
    // On protocol 11 these cells hold event number texts, which pass unchecked here. Elsewhere any
    // number passes, and EditChange brings it into 0 to 100.
    case gw_ofCritMinFsOnEvNr: case gw_ofCritMaxFsOffEvNr: return pp == 11 || real();
    case gw_ofOPCLinkID: return !zrk || intIn(kInt32Lo, kInt32Hi);
    case gw_offOPCLinkID: return !frm || intIn(kInt32Lo, kInt32Hi);
    case gw_ofObjAddrDown: {
      FInvalidEntryText.clear();
      if (pp == 9 || pp == 13 || o->isSensorSubType()) return true;
      const std::int32_t count = o->MaxDownAddressCount();
      const auto limit = static_cast<std::int32_t>(o->DownAddressLimit());
      bool ok;
      if (count == 2) {
        // A text is valid when normalising it changes nothing, so an incomplete pair or a part
        // above the limit is refused instead of being silently corrected.
        ok = Value == NormalizeSlashPair(Value, limit);
        if (!ok) FInvalidEntryText = "Allowed format: onAddr/offAddr";
      } else if (count == 3) {
        ok = Value == NormalizeSlashTriple(Value, limit);
        if (!ok) FInvalidEntryText = "Allowed format: onAddr/offAddr/execAddr";
      } else {
        // The digit test has to come with the range test: CellInt turns "abc" into 0, which would
        // lie within the range.
        ok = AllDigits(Value) && range(0, limit);
      }
      if (!ok) {
        FInvalidEntryTitle = "Error!";
        // The range goes in front of the format hint set above. For a single address that hint is
        // empty and just the range remains.
        FInvalidEntryText =
            "Allowed value range: 0.." + std::to_string(limit) + "\r\n" + FInvalidEntryText;
      }
      return ok;
    }
    case gw_ofObjAddrUp: {
      std::uint32_t a = 0;
      // The highest value is 2^24 - 1, three bytes. The text is read in the view format now in
      // force, so the same digits can be valid in one view and refused in another.
      return TryParseAddrNumber(Value, AddrNumberFormat(), a) && a <= 16777215;
    }
    case gw_ozrkTolerantph: case gw_ozrkChangecnt: case gw_ozrkLockoutMult: case gw_ozrkZerozone:
      return !zrk || intIn(0, 255);
    case gw_ozrkIntolerantph: case gw_ozrkBaseper: case gw_ozrkImpcnt: case gw_ozrkPulseLen: case gw_ozrkAvgper:
    case gw_ozrkPulseCount:
      return !zrk || intIn(0, 65535);
    case gw_offLEDno: return !frm || intIn(0, 32);
    case gw_of61850:
      // This entry is a notice and no address. It is replaced by the stored text, which EditChange
      // then recognises as unchanged.
      if (Value == "No XML loaded!!") Value = o->S61850();
      return true;
    case gw_ofComment:
      // A comment or name is one line in the files: a pasted line end becomes the blank
      // the save would make of it, so that what is shown is what is saved.
      Value = CSVOneLine(Value);
      // Cut as the editor cuts typing: the file holds no more.
      if (Utf16Length(Value) > kCSVObjectCommentChars) Value = CSVCutChars(Value, kCSVObjectCommentChars);
      return true;
    case gw_ofObjName: Value = CSVOneLine(Value); return true;
    default: return true;
  }
}

// Writes an accepted text into the object and marks the document changed. In the hooked path
// CellValidate has run before, so most fields are stored without a further range check. Choices
// from a list go through ComboChange instead.
void TDataToGridMainObj::EditChange(std::int32_t ACol, std::int32_t ARow, const std::string& Value) {
  Objekt* o;
  Device* d;
  Port* p;
  if (!RowObject(ARow, o, d, p)) return;
  const TGWObjectFields f = ResolveSubTypeField(ColumnField(ACol), o);
  const std::string old = GetCellText(o, p, f);
  // A text confirmed as it was shown is no edit: the shown text may be rounded (delays in
  // tenths, factors in six decimals), and writing it back would lose the stored value.
  if (Value == old) return;
  // A slash marks an address with several parts, which is no single number. The number forms are
  // then 0, and the address cases work on the text itself.
  const bool slash = Value.find('/') != std::string::npos;
  const std::int64_t n = slash ? 0 : CellInt(Value);
  const double r = slash ? 0.0 : CellTextToFloat(Value, 0);
  const std::uint8_t pp = p->protocol();
  // The masks cut to the field's width. They lose nothing as long as CellValidate has already held
  // the number to that range.
  const auto byte = static_cast<std::uint8_t>(n & 0xFF);
  const auto word = static_cast<std::uint16_t>(n & 0xFFFF);
  ObjektZRK* zrk = AsZRK(o);
  ObjektFrm* frm = AsFrm(o);
  TGWSetupData* doc = Doc();
  bool changedElse = false;
  switch (f) {
    case gw_ofSubTypeDown: {
      // Asked again because the same column can be a number, a list or a popup depending on the
      // object. Only the number form is written here; text for the other forms must not be stored
      // as a number.
      TObjEditorType e = oedDefault;
      GetEditorType(o, f, e);
      if (e == oedNumeric) o->objectSubTypeDown = byte;
      break;
    }
    case gw_ofFnCode: o->fnCode = byte; break;
    case gw_ofInfonr: o->infoCode = byte; break;
    case gw_ofIndex: o->index = byte; break;
    case gw_ofObjAddrDown:
      if (Value != o->objectAddrDownStr()) {
        if (pp == 9 || pp == 13 || o->isSensorSubType()) {
          if (Value != "No XML loaded!!") o->SetS61850(Value);
        } else {
          o->SetobjectAddrDownStr(Value);
        }
        changedElse = true;
      }
      // Must follow the write: it refreshes the duplicate flags that the next line reads. A new
      // address can also clear or set the flag of other rows, so the whole grid is repainted.
      d->findDuplicateDownObjectAddresses();
      SetEditorColour(o->duplicateDownAddr, clYellow, clWhite);
      grid()->Repaint();
      break;
    case gw_of61850:
      if (Value != "No XML loaded!!") {
        o->SetS61850(Value);
        d->findDuplicateDownObjectAddresses();
        SetEditorColour(o->duplicateDownAddr, clYellow, clWhite);
        RepaintFieldColumn(ACol);
      }
      break;
    case gw_ofObjAddrUp: {
      std::uint32_t a = 0;
      // An unreadable or equal address changes nothing, which also spares the duplicate colours
      // and the column repaint.
      if (TryParseAddrNumber(Value, AddrNumberFormat(), a) && a != o->objectAddrUp()) {
        o->SetobjectAddrUp(a);
        SetEditorColour(o->upAddrState()->isDuplicateUpAddrTypeInUse(), clYellow, clWhite);
        // A formula object needs an up address, so 0 is marked like a duplicate. GetCellColours
        // paints the cell by the same rule.
        if (frm && o->objectAddrUp() == 0) SetEditorColour(true, clYellow, clWhite);
        RepaintFieldColumn(ACol);
      }
      break;
    }
    case gw_ofObjName:
      o->SetAddrName(Value);
      RepaintFieldColumn(FieldColumn(gw_ofObjName));
      // The full name column shows a text derived from the same object, so it is repainted along
      // with the name where the grid has it.
      if (FieldColumn(gw_ofObjFullName) >= 0) RepaintFieldColumn(FieldColumn(gw_ofObjFullName));
      break;
    case gw_ofComment: o->SetComment(Value); break;
    // Rounded and not cut: 1.15 * 100 comes out slightly below 115 in binary floating point and
    // would otherwise be stored as 114.
    case gw_ofDB1Fs: o->MidDeadBand = static_cast<std::uint16_t>(std::lround(r * 100)); break;
    case gw_ofDB2Fs:
      // Uses the unit that GetCellText reads for this product. The zero band is rounded to
      // hundredths; the high band is cut to halves, so a typed 2.7 is stored as 5 and shows as
      // 2.5.
      if (doc && doc->product() && doc->product()->DB2isZeroDB())
        o->ZeroDeadBand = static_cast<std::uint16_t>(std::lround(r * 100));
      else
        o->HighDeadBand = static_cast<std::uint8_t>(static_cast<std::int64_t>(r * 2));
      break;
    case gw_ofRawMin: o->LowMin = static_cast<float>(r); break;
    case gw_ofRawMax: o->LowMax = static_cast<float>(r); break;
    case gw_ofScaleMin: o->HiMin = static_cast<float>(r); break;
    case gw_ofScaleMax: o->HiMax = static_cast<float>(r); break;
    case gw_ofForbPorts:
      if (o->GetgwVersion() == 5) {
        // Version 5 takes at most ten characters, each 0 or 1. Another text leaves the stored
        // ports as they were.
        if (Value.size() <= 10 && Value.find_first_not_of("01") == std::string::npos) o->SetBinStr_forbiddenPorts(Value);
      } else {
        o->Setstring_forbiddenPorts(Value);
      }
      break;
    case gw_ofCritMinFsOnEvNr: case gw_ofCritMaxFsOffEvNr: {
      const bool on = f == gw_ofCritMinFsOnEvNr;
      if (pp == 11) {
        if (on) o->SetonEvNrStr(Value);
        else o->SetoffEvNrStr(Value);
      } else {
        // Held to 0 to 100 and stored in halves, so the byte stays within 0 to 200. A typed 99.9
        // becomes 199 and shows as 99.5.
        const auto v = static_cast<std::uint8_t>(static_cast<std::int64_t>(std::clamp(r, 0.0, 100.0) * 2));
        (on ? o->critMin : o->critMax) = v;
      }
      break;
    }
    case gw_ofIntermediateEvNr: o->SetmedEvNrStr(Value); break;
    case gw_ofErrorEvNr: o->SeterrEvNrStr(Value); break;
    case gw_ofChNr: o->channelNr = static_cast<std::uint16_t>(std::clamp<std::int64_t>(n, 0, 65535)); break;
    case gw_ofProps:
      o->SetProps(Value, FFS.GetObjectProps(o->objectType()));
      // One text sets several properties that can also have columns of their own, hence the whole
      // row.
      grid()->RepaintRow(ARow);
      break;
    case gw_ofOPCLinkID: if (zrk) zrk->SetIoOpcId(static_cast<std::int32_t>(n)); break;
    case gw_ozrkTolerantph: if (zrk) zrk->fDI().tolerantPhase = byte; break;
    case gw_ozrkChangecnt: if (zrk) zrk->fDI().bounceCnt = byte; break;
    case gw_ozrkLockoutMult: if (zrk) zrk->fDI().lockDownMult = byte; break;
    case gw_ozrkZerozone: if (zrk) zrk->fAI().zeroZone = byte; break;
    case gw_ozrkIntolerantph: if (zrk) zrk->fDI().intolerantPhase = word; break;
    case gw_ozrkBaseper: if (zrk) zrk->fDI().filterBasePeriod = word; break;
    case gw_ozrkImpcnt: if (zrk) zrk->fDI().counterImpulseCount = word; break;
    case gw_ozrkPulseLen: if (zrk) zrk->fDO().pulseLength = word; break;
    case gw_ozrkPulseCount: if (zrk) zrk->fDO().pulseCount = word; break;
    case gw_ozrkAvgper: if (zrk) zrk->fAI().averagePeriod = word; break;
    case gw_offOPCLinkID: if (frm) frm->FrmOPCLinkID = static_cast<std::int32_t>(n); break;
    case gw_offLEDno: if (frm) frm->alarmNr = byte; break;
    case gw_offFormula:
      if (frm) {
        frm->SetFormula(Value);
        // The colour depends on whether the formula just stored can be translated, so SetFormula
        // has to come first.
        SetEditorColour(doc && doc->formulaToRPN_e(frm), clWhite, clError);
      }
      break;
    case gw_offDOaddr:
      if (frm) {
        frm->SetDOAOName(Value);
        // A formula that is to execute but whose output resolves to address 0 is marked at once.
        // GetCellColours keeps the same mark after the editor closes.
        SetEditorColour(frm->FormulaExecutionCount != gw_etNone && frm->objectAddrDown() == 0, clYellow, clWhite);
        grid()->RepaintRow(ARow);
      }
      break;
    case gw_offDenyDO: if (frm) frm->SetFormulaDenyDOName(Value); break;
    case gw_offDelay: if (frm) frm->FormulaDelay = ParseDurationMs(Value, "s"); break;
    default: break;
  }
  if ((Value != old || changedElse) && doc) doc->confChange(true);
}

void TDataToGridMainObj::ComboChange(std::int32_t ACol, std::int32_t ARow, std::int32_t AItemIndex,
                                     const std::string& ASelection) {
  Objekt* o;
  Device* d;
  Port* p;
  if (!RowObject(ARow, o, d, p)) return;
  const TGWObjectFields f = ResolveSubTypeField(ColumnField(ACol), o);
  // The shown text before and after the choice decides whether anything changed, so picking the
  // entry already in force does not mark the document.
  const std::string old = GetCellText(o, p, f);
  ApplyComboChoice(o, f, AItemIndex, ASelection);
  if (GetCellText(o, p, f) != old) {
    if (TGWSetupData* doc = Doc()) doc->confChange(true);
    grid()->RepaintRow(ARow);
    // The duplicate mark on the up address also depends on the object type, so a new type can
    // change the colour of other rows in that column.
    if (FieldColumn(gw_ofObjAddrUp) >= 0) grid()->RepaintCell(FieldColumn(gw_ofObjAddrUp), -1);
  }
}

void TDataToGridMainObj::ApplyComboChoice(Objekt* Obj, TGWObjectFields Field, std::int32_t i, const std::string& s) {
  Device* dev = Obj ? Obj->OwnerDevice() : nullptr;
  Port* prt = dev ? dev->OwnerPortQuiet() : nullptr;
  // A position of -1 means that nothing was chosen. It must not reach the casts below, which would
  // turn it into 255.
  if (!prt || i < 0) return;
  const std::uint8_t pp = prt->protocol();
  const std::uint8_t t = Obj->objectType();
  ObjektFrm* frm = AsFrm(Obj);
  switch (Field) {
    case gw_ofType: {
      // FEditor may still describe another cell, so the type list is built again for this object
      // before the position is turned into a code.
      PrepareEditor(Obj, gw_ofType);
      if (i >= static_cast<std::int32_t>(FEditor.values.size())) return;
      const auto code = static_cast<std::uint8_t>(FEditor.values[std::size_t(i)]);
      if (code != t) {
        Obj->SetobjectType(code);
        // A sub-type code means something else for each type, so the old one is not carried over.
        Obj->objectSubTypeDown = 0;
        if (TGWSetupData* doc = Doc()) doc->confChange(true);
      }
      // What follows applies even when the same type is chosen again. An analog input starts
      // without a group, analog inputs and counters are kept out of both logs, and type 102 has
      // its down address set to 0.
      if (code == 1) Obj->analogGroup = 0;
      if (code == 1 || code == 2) {
        Obj->noMainLog = true;
        Obj->noCsvLog = true;
      }
      if (code == 102) Obj->SetobjectAddrDown(0);
      break;
    }
    case gw_ofAnalogGroup: Obj->analogGroup = static_cast<std::uint8_t>(i); break;
    case gw_ofSubTypeUp:
      if (t == 0 || t == 1) {
        // The list shows a subset: its entry's own code is what is stored.
        PrepareEditor(Obj, gw_ofSubTypeUp);
        // The position is looked up in values: "Scaled" at position 3 of an analog input's list
        // gives code 5.
        const std::int32_t code = i < static_cast<std::int32_t>(FEditor.values.size()) ? FEditor.values[std::size_t(i)] : i;
        Obj->SetSubTypeUp(static_cast<std::uint8_t>(code));
        Obj->wtime = s == "Bitstring w.T" ? 1 : -1;
      } else if (i == 7) {
        // The other types keep two values for one choice, the reverse of the selection in
        // PrepareEditor: position 7 is sub-type 0 with wtime 2, positions 0 to 2 are the sub-type
        // itself, and positions 3 to 6 lose 3 and get wtime 1. Position 4 thus gives sub-type 1
        // with wtime 1.
        Obj->SetSubTypeUp(0);
        Obj->wtime = 2;
      } else if (i < 3) {
        Obj->SetSubTypeUp(static_cast<std::uint8_t>(i));
        Obj->wtime = 0;
      } else {
        Obj->SetSubTypeUp(static_cast<std::uint8_t>(i - 3));
        Obj->wtime = 1;
      }
      // A built-in I/O object's up sub-type decides which of the built-in objects are in use.
      if (AsZRK(Obj))
        if (TGWSetupData* doc = Doc(); doc && doc->updateIOObjectsEnabled() && grid()) grid()->Repaint();
      break;
    case gw_ofSubTypeDown:
      if (Obj->canHaveProfileSubtype(kDIAICN)) {
        Obj->profile = s;
      } else if (Obj->isVirtual({otAI})) {
        // VHPReady entries are found by their text, because their position depends on whether the
        // sensors stand before them. Sensors follow the default entry, so positions 1 to 5 become
        // codes 3 to 7.
        auto it = std::find(kVHP.begin(), kVHP.end(), s);
        if (it != kVHP.end()) Obj->objectSubTypeDown = static_cast<std::uint8_t>(16 + (it - kVHP.begin()));
        else if (Obj->canBeSensorSubType()) Obj->objectSubTypeDown = static_cast<std::uint8_t>(i == 0 ? 0 : i + 2);
      } else if (pp == 11) {
        // The first eleven entries are single letters and are stored as the character, so "I"
        // becomes 73. Later entries are stored as their position, 11 upwards, which cannot be
        // mistaken for a letter.
        Obj->objectSubTypeDown = static_cast<std::uint8_t>(i <= 10 && !s.empty() ? static_cast<unsigned char>(s[0]) : i);
      } else if ((t == 0 && In(pp, {0, 1, 3, 13})) || (t == 1 && (pp == 2 || pp == 3))) {
        Obj->objectSubTypeDown = static_cast<std::uint8_t>(i);
      }
      if (t == 102) Obj->objectSubTypeDown = static_cast<std::uint8_t>(i);
      break;
    case gw_ofInvert: Obj->invertResult = static_cast<std::uint8_t>(i); break;
    case gw_ozrkMeasRange: Obj->objectSubTypeDown = static_cast<std::uint8_t>(i); break;
    case gw_ofForbidCalling: Obj->callingforbidden = static_cast<std::uint8_t>(i); break;
    case gw_ofNoFlags: Obj->noFlags = static_cast<std::uint8_t>(i); break;
    case gw_ofNoCsvLog: Obj->noCsvLog = i == 1; break;
    case gw_ofNoMainLog: Obj->noMainLog = i == 1; break;
    case gw_ofGIOff: Obj->GIOff = i == 1; break;
    // Positions 0, 1 and 2 become module codes 2, 4 and 6, the values that GetCellText names.
    case gw_offModule: if (frm && i < 3) frm->DIDO = static_cast<std::uint8_t>(2 + 2 * i); break;
    case gw_offExecutionCount: if (frm) frm->Setbyte_FormulaExecutionCount(static_cast<std::uint8_t>(i)); break;
    case gw_offBlinkLED: if (frm) frm->FormulaBlinkLED = i != 0; break;
    case gw_offEnableFirstControl: if (frm) frm->enableFirstControl = static_cast<std::uint8_t>(i); break;
    default: break;
  }
}

// Copies one field for a Ctrl click in CellChanging. Most values are taken over as they are, while
// addresses and comments are counted up by one so that a run of clicks numbers a series. False
// means that the field is not known here or could not be copied, and the caller then tries the
// formula and filter fields.
bool TDataToGridMainObj::CopyObjectField(Objekt* src, Objekt* dst, TGWObjectFields f, std::uint8_t proto) {
  switch (f) {
    case gw_ofType:
      dst->SetobjectType(src->objectType());
      // Set as ApplyComboChoice does for a chosen type: analog inputs and counters stay out of
      // both logs.
      if (dst->objectType() == 1 || dst->objectType() == 2) dst->noMainLog = dst->noCsvLog = true;
      return true;
    case gw_ofSubTypeUp:
      dst->objectSubTypeDown = src->objectSubTypeDown;
      dst->SetobjectSubTypeUp(src->objectSubTypeUp());
      return true;
    case gw_ofSubTypeDown:
      dst->profile = src->profile;
      dst->objectSubTypeDown = src->objectSubTypeDown;
      return true;
    case gw_ofInvert: dst->invertResult = src->invertResult; return true;
    case gw_ofFnCode: dst->fnCode = src->fnCode; return true;
    case gw_ofInfonr: dst->infoCode = src->infoCode; return true;
    case gw_ofIndex: dst->index = src->index; return true;
    case gw_ofObjAddrDown:
      // Protocol 3 objects also carry a Modbus address, which is counted up together with the
      // plain down address.
      if (proto == 3) dst->SetModbusAddrDown(src->ModbusAddrDown() + 1);
      dst->SetobjectAddrDown(src->objectAddrDown() + 1);
      return true;
    case gw_ofObjAddrUp: dst->SetobjectAddrUp(src->objectAddrUp() + 1); return true;
    case gw_ofComment: {
      // The number counted up must not push the comment past what the files hold.
      const std::string next = IncrementTrailingNumber(src->Comment());
      // Refused rather than cut, since cutting would drop the counted digits. CellChanging tells
      // the user about it.
      if (Utf16Length(next) > kCSVObjectCommentChars) return false;
      dst->SetComment(next);
      return true;
    }
    case gw_ofDB1Fs: dst->MidDeadBand = src->MidDeadBand; return true;
    case gw_ofDB2Fs:
      // Both bands go along, because the product decides which of them the column shows.
      dst->ZeroDeadBand = src->ZeroDeadBand;
      dst->HighDeadBand = src->HighDeadBand;
      return true;
    case gw_ofRawMin: dst->LowMin = src->LowMin; return true;
    case gw_ofRawMax: dst->LowMax = src->LowMax; return true;
    case gw_ofScaleMin: dst->HiMin = src->HiMin; return true;
    case gw_ofScaleMax: dst->HiMax = src->HiMax; return true;
    case gw_ofForbPorts: dst->Setstring_forbiddenPorts(src->string_forbiddenPorts()); return true;
    case gw_ofIntermediateEvNr: dst->intermediateEvNr = src->intermediateEvNr; return true;
    case gw_ofErrorEvNr: dst->errorEvNr = src->errorEvNr; return true;
    case gw_ofNoFlags: dst->noFlags = src->noFlags; return true;
    case gw_ofNoCsvLog: dst->noCsvLog = src->noCsvLog; return true;
    case gw_ofNoMainLog: dst->noMainLog = src->noMainLog; return true;
    case gw_ofGIOff: dst->GIOff = src->GIOff; return true;
    case gw_ofFilterChange: dst->FilterChange = src->FilterChange; return true;
    case gw_ofProps:
      // The properties column bundles these four flags, so they are copied together.
      dst->noFlags = src->noFlags;
      dst->noCsvLog = src->noCsvLog;
      dst->noMainLog = src->noMainLog;
      dst->FilterChange = src->FilterChange;
      return true;
    default: return false;
  }
}

bool TDataToGridMainObj::CopyFormulaField(Objekt* src, Objekt* dst, TGWObjectFields f) {
  ObjektFrm* s = AsFrm(src);
  ObjektFrm* d = AsFrm(dst);
  // Both ends must be formula objects; false lets CellChanging go on to the filter fields.
  if (!s || !d) return false;
  switch (f) {
    case gw_offModule: d->DIDO = s->DIDO; return true;
    case gw_offLEDno: d->alarmNr = s->alarmNr; return true;
    case gw_offFormula: d->SetFormula(s->Formula()); return true;
    case gw_offDOaddr: d->SetDOAOName(s->DOAOName()); return true;
    case gw_offExecutionCount: d->FormulaExecutionCount = s->FormulaExecutionCount; return true;
    case gw_offDelay: d->FormulaDelay = s->FormulaDelay; return true;
    case gw_offDenyDO: d->SetFormulaDenyDOName(s->FormulaDenyDOName()); return true;
    case gw_offBlinkLED: d->FormulaBlinkLED = s->FormulaBlinkLED; return true;
    case gw_offEnableFirstControl: d->enableFirstControl = s->enableFirstControl; return true;
    default: return false;
  }
}

bool TDataToGridMainObj::CopyFilterField(Objekt* src, Objekt* dst, TGWObjectFields f) {
  ObjektZRK* s = AsZRK(src);
  ObjektZRK* d = AsZRK(dst);
  // These settings exist on built-in I/O objects alone, so both ends must be such objects. Each
  // field is copied unchanged within its DI, DO or AI part.
  if (!s || !d) return false;
  switch (f) {
    case gw_ozrkTolerantph: d->fDI().tolerantPhase = s->fDI().tolerantPhase; return true;
    case gw_ozrkIntolerantph: d->fDI().intolerantPhase = s->fDI().intolerantPhase; return true;
    case gw_ozrkBaseper: d->fDI().filterBasePeriod = s->fDI().filterBasePeriod; return true;
    case gw_ozrkChangecnt: d->fDI().bounceCnt = s->fDI().bounceCnt; return true;
    case gw_ozrkLockoutMult: d->fDI().lockDownMult = s->fDI().lockDownMult; return true;
    case gw_ozrkImpcnt: d->fDI().counterImpulseCount = s->fDI().counterImpulseCount; return true;
    case gw_ozrkPulseLen: d->fDO().pulseLength = s->fDO().pulseLength; return true;
    case gw_ozrkPulseCount: d->fDO().pulseCount = s->fDO().pulseCount; return true;
    case gw_ozrkAvgper: d->fAI().averagePeriod = s->fAI().averagePeriod; return true;
    case gw_ozrkZerozone: d->fAI().zeroZone = s->fAI().zeroZone; return true;
    default: return false;
  }
}

void TDataToGridMainObj::DropCopyMark() {
  // The mark is an object together with the cell it was taken from, and the three values are reset
  // together.
  globalCopiedObj = nullptr;
  globalCopiedCol = globalCopiedRow = -1;
}

void TDataToGridMainObj::CheckKeptRecords() {
  TDataToGridMain::CheckKeptRecords();
  const TGWSetupData* doc = Doc();
  // The mark outlives single clicks, so its object may have been removed since. Dropping it here
  // keeps a later Ctrl click from copying out of a record that is gone.
  if (globalCopiedObj && !(doc && doc->HoldsObject(globalCopiedObj))) DropCopyMark();
}

bool TDataToGridMainObj::CellChanging(std::int32_t OldRow, std::int32_t /*OldCol*/, std::int32_t NewRow,
                                      std::int32_t NewCol, bool ctrl, bool shift) {
  bool allow = true;
  // Only recorded: a move of the current cell (keys, or the press before a click) opens
  // nothing; the click that follows runs the click's commands once.
  RecordClickedCell(NewRow, NewCol);
  // The row is checked against the grid's size before its object slot is read. A row without an
  // object or device allows the move and runs no command.
  auto* o = NewRow > 0 && NewRow < grid()->RowCount() ? static_cast<Objekt*>(grid()->Objects(ObjCol, NewRow)) : nullptr;
  Device* d = o ? o->OwnerDevice() : nullptr;
  if (!d) return allow;
  TGWSetupData* doc = Doc();
  const std::int32_t id = o->id();
  // For the first object of a device there is none before it, so the object stands in for itself.
  // The test src != o further down then prevents a copy onto itself.
  Objekt* prev = id > 0 ? d->ObjectList().Items(id - 1) : o;
  // Restarts the document's change test, so that the question near the end covers just what this
  // move changed.
  if (doc) doc->initConfChangedTest();
  const TGWObjectFields f = ResolveSubTypeField(ColumnField(NewCol), o);
  const bool aboveEnabled = !IsCellDisabled(NewCol, NewRow - 1);
  bool copied = false;
  if (IsCellDisabled(NewCol, NewRow)) {
    allow = false;
  } else {
    // A Shift press marks the object as the source for later Ctrl clicks in the same column. The
    // first object of a device cannot be marked.
    if (shift && id > 0) {
      globalCopiedObj = o;
      globalCopiedCol = NewCol;
      globalCopiedRow = NewRow;
    }
    if (ctrl) {
      Port* prt = d->OwnerPortQuiet();
      const std::uint8_t pp = PortProtocol(prt);
      Objekt* src = nullptr;
      // Addresses continue a series, so they take the object before and ignore the mark. The down
      // address on protocols 3 and 11 is left to the general branch.
      const bool addr = (f == gw_ofObjAddrDown && pp != 3 && pp != 11) || f == gw_ofObjAddrUp;
      if (addr) {
        // The first object of a device continues from the last object of the device before it, if
        // that one has any. The search starts at index 1 because the first device has none before
        // it.
        if (id != 0) src = prev;
        else if (doc) {
          for (std::int32_t i = 1; i < doc->DeviceCount(); ++i)
            if (doc->GetDevF(i) == d) {
              Device* before = doc->GetDevF(i - 1);
              if (before->objectCount() > 0) src = before->ObjectList().Items(before->objectCount() - 1);
            }
        }
      } else if (id > 0 && (!d->hasStatusObject || id > 1)) {
        // The mark counts only in the column where it was set. This branch skips the first object
        // of a device, and with a status object in front also the second, so the status object is
        // not used as a source.
        const bool mark = globalCopiedObj && NewCol == globalCopiedCol;
        const bool sameType = [&](Objekt* x) { return x && x->objectType() == o->objectType(); }(globalCopiedObj);
        // The type itself may be copied from any object. The other fields need a source of the
        // same type, since sub-type codes and settings mean something else on another type.
        if (f == gw_ofType) src = mark ? globalCopiedObj : prev;
        else if (f == gw_ofSubTypeUp || f == gw_ofSubTypeDown)
          src = mark && sameType ? globalCopiedObj : prev->objectType() == o->objectType() ? prev : nullptr;
        else
          src = mark && sameType ? globalCopiedObj
                                 : (prev->objectType() == o->objectType() && aboveEnabled ? prev : nullptr);
      }
      // The three copies are tried in turn and the first that knows the field ends the chain.
      // Testing for a copy onto the object itself keeps an address from counting itself up.
      if (src && src != o &&
          (CopyObjectField(src, o, f, pp) || CopyFormulaField(src, o, f) || CopyFilterField(src, o, f))) {
        copied = true;
        if (addr) {
          // The flags are refreshed before the repaint that shows them.
          d->findDuplicateDownObjectAddresses();
          RepaintFieldColumn(NewCol);
        }
        if (doc) doc->confChange(true);
      } else if (src && src != o && f == gw_ofComment) {
        // Reached when a source existed but the counted-up comment was refused for its length;
        // without a word the click would seem to have been ignored.
        ShowMessage("The comment was not copied: with its number counted up it would be longer than the " +
                        std::to_string(kCSVObjectCommentChars) + " characters a configuration file holds.",
                    {}, mtWarning);
      }
    }
  }
  if (f != gw_ofComment && doc && doc->confChangedTest()) {
    grid()->RepaintCell(NewCol, -1);
    grid()->RepaintRow(NewRow);
  }
  // A built-in I/O object's up sub-type decides which of the built-in objects are in use.
  if (copied && f == gw_ofSubTypeUp && AsZRK(o) && doc && doc->updateIOObjectsEnabled()) grid()->Repaint();
  // The current row is tinted by GetCellColours, so both the row left and the row entered need a
  // repaint.
  if (OldRow != NewRow) {
    grid()->RepaintRow(OldRow);
    grid()->RepaintRow(NewRow);
  }
  return allow;
}

// ---- Colours, hints, sizes ----

void TDataToGridMainObj::GetCellColours(std::int32_t ARow, std::int32_t ACol, std::uint32_t& BrushColour,
                                        std::uint32_t& FontColour) {
  // These colours remain for a row without records and for a field the object does not have; in
  // the latter case the tints at the end still apply.
  BrushColour = FontColour = TGridView::clBtnFace;
  Objekt* o;
  Device* d;
  Port* p;
  if (!RowObject(ARow, o, d, p)) return;
  const TGWObjectFields f = ResolveSubTypeField(ColumnField(ACol), o);
  const bool enabled = IsObjectFieldEnabled(ColumnField(ACol), o, d, p, Doc(), FFS);
  ObjektFrm* frm = AsFrm(o);
  if (enabled) {
    BrushColour = clWhite;
    bool spaSkip = false;
    // On protocol 11 an address is repeated only when channel, address, sub-type and type all
    // match, so the three columns that form it are marked together, and the general address rule
    // below is skipped.
    if (d->Protocol() == 11 && (f == gw_ofSubTypeDown || f == gw_ofObjAddrDown || f == gw_ofChNr)) {
      spaSkip = true;
      if (o->duplicateDownAddr &&
          d->isSpabusObjectSame(o->channelNr, o->objectAddrDown(), o->objectSubTypeDown, o->objectType()))
        BrushColour = clYellow;
    }
    // A digital input with sub-type 2, "AI-Bit", on protocol 3 is not marked for a repeated
    // address.
    if (!spaSkip && f == gw_ofObjAddrDown && o->duplicateDownAddr &&
        !(d->Protocol() == 3 && o->objectType() == 0 && o->objectSubTypeDown == 2))
      BrushColour = clYellow;
    if (f == gw_of61850 && o->duplicateDownAddr && d->PortNr() != 102) BrushColour = clYellow;
    if (f == gw_ofObjAddrUp && o->upAddrState()->isDuplicateUpAddrTypeInUse()) BrushColour = clYellow;
    if (f == gw_ofObjName || f == gw_ofObjFullName) {
      TGWSetupCData* doc = ZXTData();
      TUpAddrCounter* c = doc ? doc->GlobalUpAddrCounterPtr() : nullptr;
      // Objects without a name are not counted as repeating each other.
      if (c && !o->AddrName().empty() && c->GetNameCount(o->AddrFullName()) > 1) BrushColour = clYellow;
    }
    if (frm && f == gw_ofObjAddrUp && o->objectAddrUp() == 0) BrushColour = clYellow;
    TGWSetupData* doc = Doc();
    if (frm && doc) {
      std::string err, warn;
      switch (f) {
        case gw_offFormula:
          // Yellow is a warning and clError a failure. The failure is tested second and so
          // overrides the warning; the address checks below keep the same order.
          if (doc->GetFormulaNotInUse().contains(frm)) BrushColour = clYellow;
          if (!doc->formulaToRPNTest(frm)) BrushColour = clError;
          break;
        case gw_offDOaddr:
          if (frm->FormulaExecutionCount != gw_etNone && frm->objectAddrDown() == 0) BrushColour = clYellow;
          CheckFormulaDOAOAddress(doc, frm, err, warn);
          if (!warn.empty()) BrushColour = clYellow;
          if (!err.empty()) BrushColour = clError;
          break;
        case gw_offExecutionCount:
          if (frm->objectAddrDown() != 0 && frm->FormulaExecutionCount == gw_etNone) BrushColour = clYellow;
          break;
        case gw_offDenyDO:
          CheckFormulaDenyDOAddress(doc, frm, err, warn);
          if (!warn.empty()) BrushColour = clYellow;
          if (!err.empty()) BrushColour = clError;
          break;
        default: break;
      }
    }
  }
  // The tints come after the marks so that a yellow or error cell stays recognisable under them. A
  // white cell in the selected row becomes 0x00FFEFEF, as 255 * 240 / 256 gives 239 for the two
  // lower bytes.
  if (o->preCommit() == gw_pcDelete) BrushColour = BlendColors(BrushColour, 0x000000FF, 230);
  if (ARow == grid()->Selection().top) BrushColour = BlendColors(BrushColour, 0x00FF0000, 240);
  const bool alwaysText = f == gw_ofType || f == gw_ofComment || (f == gw_ofObjAddrUp && AsZRK(o));
  // A field the object does not have gets text in the colour of its background and so cannot be
  // seen. Type, comment and the up address of built-in I/O objects stay readable.
  FontColour = enabled || alwaysText ? 0x00000000 : BrushColour;
}

// Lists the other objects that share this one's up address, grouped by how closely they match.
// Empty when there are none.
std::string TDataToGridMainObj::RepeatingAddressHint(Objekt* Obj) {
  TUpAddrState* st = Obj->upAddrState();
  const TObjDict* all = st->objListUpAddr();
  if (!all) return {};
  std::vector<Objekt*> others;
  for (TUpAddrObject* u : *all)
    if (Objekt* x = AsObjekt(u); x && x != Obj) others.push_back(x);
  if (others.empty()) return {};
  std::size_t w = 5;
  for (Objekt* x : others) w = std::max(w, ObjectDisplayId(*x).size());
  // Ordered from the narrowest match to the widest. The loop below stops at the first group that
  // contains the object, so each one is listed once, under its closest match.
  static const std::pair<TCounterIDType, const char*> kGroups[] = {
      {cidAddrTypeInUse, "Repeating addr^ and type (in use)"},
      {cidAddrType, "Repeating addr^ and type"},
      {cidAddr, "Repeating addr^"}};
  std::vector<std::string> lines[3];
  for (Objekt* x : others) {
    for (int g = 0; g < 3; ++g) {
      const TObjDict* set = st->GetObjList(kGroups[g].first);
      if (set && set->Contains(x)) {
        std::string id = ObjectDisplayId(*x);
        // Ids are padded to the longest one so that the comments line up; taking the larger size
        // means an id is not cut.
        id.resize(std::max(w, id.size()), ' ');
        lines[g].push_back(id + ": " + x->Comment());
        break;
      }
    }
  }
  std::string out;
  for (int g = 0; g < 3; ++g) {
    if (lines[g].empty()) continue;
    std::sort(lines[g].begin(), lines[g].end());
    // Five entries at most are shown per group, and the header tells how many there are, for
    // example [5/12].
    const std::size_t shown = std::min<std::size_t>(5, lines[g].size());
    out += std::string(kGroups[g].second) + " [" + std::to_string(shown) + "/" + std::to_string(lines[g].size()) + "]\r\n";
    for (std::size_t i = 0; i < shown; ++i) out += lines[g][i] + "\r\n";
  }
  return out;
}

std::string TDataToGridMainObj::GridHint(std::int32_t ARow, std::int32_t ACol) {
  // An empty result means no hint, as for the header or a row outside the grid.
  if (ARow <= 0 || ARow >= grid()->RowCount()) return {};
  auto* o = static_cast<Objekt*>(grid()->Objects(ObjCol, ARow));
  if (!o) return {};
  const TGWObjectFields f = ResolveSubTypeField(ColumnField(ACol), o);
  Device* d = o->OwnerDevice();
  const std::uint8_t pp = PortProtocol(d ? d->OwnerPortQuiet() : nullptr);
  switch (f) {
    case gw_ofObjAddrDown: return o->objectType() == 100 && pp == 11 ? "Format: ON ADDR/OFF ADDR" : "";
    case gw_ofObjAddrUp: return o->objectAddrUp() != 0 && !o->upAddrState()->isUnique() ? RepeatingAddressHint(o) : "";
    case gw_ofObjFullName: {
      TGWSetupCData* doc = ZXTData();
      TUpAddrCounter* c = doc ? doc->GlobalUpAddrCounterPtr() : nullptr;
      return !o->AddrName().empty() && c && c->GetNameCount(o->AddrFullName()) > 1 ? "Repeating name" : "";
    }
    case gw_ofForbPorts: return "Double Click On This Cell To Edit Forbidden Ports More Conveniently";
    case gw_ofCritMinFsOnEvNr: case gw_ofCritMaxFsOffEvNr: case gw_ofIntermediateEvNr: case gw_ofErrorEvNr:
      return pp == 11 ? "2 Optional formats. \"ChNr-EvNr\" or just \"EvNr\" - in that case value in Ch.Nr. field is "
                        "used.\nE.g \"22-33\" or just \"22\""
                      : "";
    case gw_offFormula: return FormulaErrorText(o);
    case gw_offDOaddr: case gw_offDenyDO: {
      ObjektFrm* frm = AsFrm(o);
      TGWSetupData* doc = Doc();
      if (!frm || !doc) return {};
      std::string err, warn;
      if (f == gw_offDOaddr) CheckFormulaDOAOAddress(doc, frm, err, warn);
      else CheckFormulaDenyDOAddress(doc, frm, err, warn);
      // An error hides the warning, just as the error colour wins in GetCellColours.
      return err.empty() ? warn : err;
    }
    default: return {};
  }
}

std::string TDataToGridMainObj::FormulaErrorText(Objekt* Obj) {
  ObjektFrm* frm = AsFrm(Obj);
  TGWSetupData* doc = Doc();
  if (!frm || !doc) return {};
  std::string err;
  // A formula that cannot be translated gives its error. One that can may still be unused, and the
  // text then names the object responsible by its up address, or 0 when none is known.
  if (!doc->formulaToRPN(frm, err)) return err;
  const auto& notInUse = doc->GetFormulaNotInUse();
  if (const auto it = notInUse.find(frm); it != notInUse.end())
    return "Formula not in use via @" + std::to_string(it->second ? it->second->objectAddrUp() : 0);
  return {};
}

void TDataToGridMainObj::UpdateColumnSize(std::int32_t ACol, std::int32_t& AWidth) {
  const std::int32_t maxW = FMaxColWidth > 0 ? FMaxColWidth : 500;
  AWidth = std::clamp(AWidth, 10, maxW);
  const TGWObjectFields f = ColumnField(ACol);
  // Has to follow the clamp, which would lift a hidden column back to 10. Resetting FMinColWidth
  // lets CheckNameColumns notice when names are to be shown again.
  if ((f == gw_ofObjName || f == gw_ofObjFullName) && !ShowNames()) {
    FMinColWidth = 0;
    AWidth = 0;
  }
}

std::int32_t TDataToGridMainObj::WidthOfLongestTexts(std::int32_t ACol) {
  TGridView* g = grid();
  // Measuring each cell would be slow on long lists, so only the three longest texts and the
  // header are measured. Three are taken because the longest text need not be the widest in a
  // proportional font. Row 1 is a valid start, as ResetGrid keeps at least two rows.
  std::int32_t rows[3] = {1, 1, 1};
  std::size_t lens[3] = {0, 0, 0};
  for (std::int32_t r = 1; r < g->RowCount(); ++r) {
    const std::size_t n = g->DisplayText(ACol, r).size();
    for (int k = 0; k < 3; ++k)
      if (n > lens[k]) {
        // Shifts the shorter ones down to keep the three lengths in order: with 9, 7, 4 held, a
        // text of 8 gives 9, 8, 7.
        for (int m = 2; m > k; --m) {
          lens[m] = lens[m - 1];
          rows[m] = rows[m - 1];
        }
        lens[k] = n;
        rows[k] = r;
        break;
      }
  }
  std::int32_t w = MeasureCellWidth(ACol, 0);
  for (std::int32_t r : rows) w = std::max(w, MeasureCellWidth(ACol, r));
  return w;
}

// Sizes a column from a few sample cells chosen by field, instead of measuring the whole column.
// ARow names a row just edited, whose text must fit as well; -1 means there is none.
void TDataToGridMainObj::FastAutoSizeCol(std::int32_t ACol, std::int32_t ARow) {
  TGridView* g = grid();
  if (ACol < 0 || ACol >= g->ColCount()) return;
  const TGWObjectFields f = ColumnField(ACol);
  auto own = [&] {
    g->AutoSizeCol(ACol);
    std::int32_t w = g->ColWidths(ACol);
    UpdateColumnSize(ACol, w);
    g->SetColWidths(ACol, w);
  };
  // With so few rows the grid's own measuring costs little and is exact.
  if (g->RowCount() < 4) return own();
  std::int32_t w;
  if (f == gw_ofEmpty) {
    w = 20;
  } else if (f == gw_ofDevnr || f == gw_ofObjnr) {
    // Numbers grow towards the end, so the last row holds the widest one.
    w = std::max(MeasureCellWidth(ACol, 0), MeasureCellWidth(ACol, g->RowCount() - 1));
  } else if (In(f, {gw_ofOPCLinkID, gw_ofAnalogGroup, gw_ofInvert, gw_ofObjAddrUp, gw_ofNoFlags, gw_ofNoCsvLog,
                    gw_ofNoMainLog, gw_ofGIOff, gw_ofProps, gw_ofFilterChange})) {
    // These columns hold short texts, so the header and the first data row stand for all.
    w = std::max(MeasureCellWidth(ACol, 0), MeasureCellWidth(ACol, 1));
  } else if (f == gw_ofObjName || f == gw_ofObjFullName) {
    w = ShowNames() ? WidthOfLongestTexts(ACol) : 0;
  } else if (In(f, {gw_ofType, gw_ofSubTypeUp, gw_ofSubTypeDown, gw_ofSubType, gw_ofFnCode, gw_ofInfonr, gw_ofIndex,
                    gw_ofObjAddrDown, gw_of61850Dataset, gw_of61850}) ||
             (f >= gw_ofComment && f <= gw_ofChNr)) {
    // The last condition above is a range over the field codes from gw_ofComment to gw_ofChNr, so
    // a field inserted between them in the enumeration is sized this way too.
    w = WidthOfLongestTexts(ACol);
  } else {
    return own();
  }
  if (ARow > 0) w = std::max(w, MeasureCellWidth(ACol, ARow));
  // The same upper bound as in UpdateColumnSize, but without the lower one, so hidden name columns
  // keep their width of 0.
  w = std::min(w, FMaxColWidth > 0 ? FMaxColWidth : 500);
  g->SetColWidths(ACol, w);
}

void TDataToGridMainObj::FastAutoSizeColumns() {
  for (std::int32_t c = 0; c < grid()->ColCount(); ++c) FastAutoSizeCol(c, -1);
}

void TDataToGridMainObj::AutoSizeGrid() {
  // The base step sets the row height and the first column; the field rules then size every
  // column, the first included.
  TDataToGridMain::AutoSizeGrid();
  FastAutoSizeColumns();
}

// The clicked cell as the row gives it (null record pointers where the row has none).
void TDataToGridMainObj::SetClickedCell(std::int32_t ARow, std::int32_t ACol, Objekt* o, Device* d, Port* p) {
  TClickedCell* c = ClickedCell();
  c->prt = p;
  c->dev = d;
  c->obj = o;
  c->row = ARow;
  c->col = ACol;
  c->obj_col = ColumnField(ACol);
}

TObjectCellDialogs& ObjectCellDialogs() {
  // One set for the whole program, created at first use. An entry may be empty, so each use tests
  // it before calling.
  static TObjectCellDialogs dialogs;
  return dialogs;
}

bool TDataToGridMainObj::RecordClickedCell(std::int32_t ARow, std::int32_t ACol) {
  Objekt* o;
  Device* d;
  Port* p;
  // A row without complete records leaves the previous click in place, unlike a right click, which
  // takes the cell in any case.
  if (!RowObject(ARow, o, d, p)) return false;
  SetClickedCell(ARow, ACol, o, d, p);
  return true;
}

void TDataToGridMainObj::ClickCell(std::int32_t ARow, std::int32_t ACol) {
  if (!RecordClickedCell(ARow, ACol)) return;
  Objekt* o = ClickedCell()->obj;
  // QB5 documents have no in-place editor for the up sub-type: a click opens its dialog.
  TGWSetupData* doc = Doc();
  const auto& edit = ObjectCellDialogs().EditObjectSubTypeUp;
  // Ctrl is the copy command, already carried out by CellChanging, so it must not open the dialog
  // on top.
  if (TDataToGridCommonSettings::globalCTRLpressed() || !doc || !edit) return;
  if (ResolveSubTypeField(ColumnField(ACol), o) != gw_ofSubTypeUp || IsCellDisabled(ACol, ARow)) return;
  // The tests run in order: the dialog opens only for a QB5 document, and what follows runs only
  // if it reports a change.
  if (doc->gwVersion2() != svQB5 || !edit(*o)) return;
  doc->confChange(true);
  grid()->RepaintCell(ACol, ARow);
  FastAutoSizeCol(ACol, -1);
}

// A right click always takes the cell, so the popup that follows works on that cell.
void TDataToGridMainObj::RightClickCell(std::int32_t ARow, std::int32_t ACol) {
  ClickedCell()->reset();
  Objekt* o;
  Device* d;
  Port* p;
  RowObject(ARow, o, d, p);
  SetClickedCell(ARow, ACol, o, d, p);
}

void TDataToGridMainObj::DblClickCell(std::int32_t ARow, std::int32_t ACol) {
  Objekt* o;
  Device* d;
  Port* p;
  TGWSetupData* doc = Doc();
  if (!RowObject(ARow, o, d, p) || !doc) return;
  // Restarts the change test so that the check at the end repaints the row only for a change made
  // by this double click.
  doc->initConfChangedTest();
  const TGWObjectFields f = ResolveSubTypeField(ColumnField(ACol), o);
  const TObjectCellDialogs& dlg = ObjectCellDialogs();
  const bool enabled = !IsCellDisabled(ACol, ARow);
  // A dialog that is not installed is passed over, and the document is marked only when the dialog
  // reports a change.
  auto run = [&](const std::function<bool(Objekt&)>& edit) {
    if (edit && edit(*o)) doc->confChange(true);
  };
  switch (f) {
    case gw_ofObjAddrDown:
      // Pairs on protocol 11 and three-part addresses have dialogs of their own. Neither asks
      // whether the cell is enabled, in contrast to the CPS settings below.
      if (o->MaxDownAddressCount() == 2 && p->protocol() == 11) run(dlg.EditSpabusDataNumbers);
      else if (o->MaxDownAddressCount() == 3) run(dlg.EditCommandAddress);
      if (enabled && o->canHaveProfileSubtype(kDIAICN) && o->profile == "cps-api-ai") run(dlg.EditCPSSettings);
      break;
    case gw_ofCritMinFsOnEvNr: case gw_ofCritMaxFsOffEvNr: case gw_ofIntermediateEvNr: case gw_ofErrorEvNr:
      if (enabled && p->protocol() == 11 && dlg.EditSpabusEventNumbers && dlg.EditSpabusEventNumbers(*o, f))
        doc->confChange(true);
      break;
    case gw_ofProps:
      if (enabled && dlg.EditObjectProperties && dlg.EditObjectProperties(*o, FFS.GetObjectProps(o->objectType())))
        doc->confChange(true);
      break;
    case gw_ofSubTypeDown:
      // Marks the document and repaints by itself.
      if (enabled) EditSubTypeDownCell(ARow, ACol);
      break;
    case gw_offFormula:
      if (auto* frm = dynamic_cast<ObjektFrm*>(o); frm && enabled && dlg.EditFormula) {
        // The in-place editor the double click opened would write its older text over the window's.
        grid()->HideInplaceEdit();
        // Started again after the in-place editor has closed, so that the test below covers what
        // the formula window does.
        doc->initConfChangedTest();
        if (dlg.EditFormula(*frm)) doc->confChange(true);
      }
      break;
    default:
      // The launchers mark the document themselves when their dialog accepted a change.
      EditObjectCell(*doc, *o, f);
      break;
  }
  if (doc->confChangedTest()) grid()->RepaintRow(ARow);
}

// Adds the entries that fit the clicked column. PopupMenuPopup calls this after it has checked the
// clicked cell and emptied the menu, so the object used here is still in the document.
void TDataToGridMainObj::AddPopupMenuItems() {
  const TClickedCell* c = ClickedCell();
  TGridPopupMenu* m = popupMenu();
  if (!m || !c) return;
  const TGWObjectFields f = c->obj_col;
  if (f == gw_ofObjAddrUp || f == gw_offDOaddr) {
    TGridMenuItem& view = m->Add("Addr. view");
    const std::pair<const char*, TAddrNumberFormat> kViews[] = {
        {"hex groups", anf_hexbytegroups}, {"byte groups", anf_bytegroups}, {"value", anf_int}};
    for (const auto& [caption, format] : kViews) {
      TGridMenuItem& item = view.items.emplace_back();
      item.caption = caption;
      item.checked = AddrNumberFormat() == format;
      // The format is captured by value, because the loop variable is gone when the entry is
      // clicked.
      item.onClick = [this, format] { AddrViewClick(format); };
    }
  }
  // Offered just while the names are hidden and the grid has a name column to show.
  if (f == gw_ofObjAddrUp && !ShowNames() && FieldColumn(gw_ofObjName) >= 0)
    m->Add("Show names", [this] { ShowNamesClick(); });
  if (c->obj && (f == gw_ofObjAddrUp || f == gw_ofObjName || f == gw_ofObjFullName))
    m->Add("Find by address", [this] { FindByAddressClick(); });
  TGWSetupData* doc = Doc();
  if (f == gw_ofComment && ObjectCellDialogs().CommentPrefix && doc && doc->product() &&
      doc->product()->baseForm() != svQB5)
    m->Add("Comment Prefix", [this] {
      const TClickedCell* cc = ClickedCell();
      // The column is noted before the window opens, since the clicked cell may be reset or
      // replaced while it is open.
      const std::int32_t col = cc->col;
      if (const auto& open = ObjectCellDialogs().CommentPrefix) open(cc->dev ? cc->dev->id() + 1 : 1);
      RepaintFieldColumn(col);
    });
}

void TDataToGridMainObj::AddrViewClick(TAddrNumberFormat Format) {
  // The format lives in the common settings, so related grids take it too; RepaintFieldColumn
  // repaints the same field there.
  com()->SetAddrNumberFormat(Format);
  RepaintFieldColumn(ClickedCell()->col);
}

void TDataToGridMainObj::ShowNamesClick() {
  // The setting has to be in place before the sizing, which gives the name columns a width of 0 as
  // long as names are hidden.
  com()->SetShowNames(true);
  AutoSizeColumnRelated(FieldColumn(gw_ofObjName), true);
  AutoSizeColumnRelated(FieldColumn(gw_ofObjFullName), true);
}

void TDataToGridMainObj::FindByAddressClick() {
  const TClickedCell* c = ClickedCell();
  if (!c->obj) return;
  // An address is searched by its plain decimal value, whichever view is in force; from a name
  // column the name is searched.
  const std::string text = c->obj_col == gw_ofObjAddrUp ? std::to_string(c->obj->objectAddrUp()) : c->obj->AddrName();
  if (const auto& find = ObjectCellDialogs().FindByAddress) find(text);
}

bool TDataToGridMainObj::AddForbPortMenu(TGridPopupMenu& PopupMenu) {
  const TClickedCell* c = ClickedCell();
  TGWSetupData* doc = Doc();
  // Returns whether entries were added, so the caller knows if the click was on a forbidden-ports
  // cell of a document that has them in this form.
  if (c->col <= 0 || !c->obj || c->obj_col != gw_ofForbPorts || !doc) return false;
  if (doc->product() && doc->product()->baseForm() == svQB5) return false;
  const std::string& caption = GetTableHeader(gw_ofForbPorts);
  // The number passed on selects the action: 2 adds, 3 sets and 1 removes.
  PopupMenu.Add("Add to [" + caption + "]", [this] { ForbPortMenuClick(2); });
  PopupMenu.Add("Set [" + caption + "]", [this] { ForbPortMenuClick(3); });
  PopupMenu.Add("Remove from [" + caption + "]", [this] { ForbPortMenuClick(1); });
  return true;
}

void TDataToGridMainObj::ForbPortMenuClick(std::int32_t Tag) {
  // A copy, because the window opened below may cause the common clicked cell to change before the
  // repaint.
  const TClickedCell c = *ClickedCell();
  // Formula and built-in I/O objects are handled for all objects of their device, while the others
  // are addressed by the device's number counted from 1.
  if (dynamic_cast<ObjektFrm*>(c.obj)) OpenAddRemForbPorts(Tag, c.dev, "For all Formula objects", 0);
  else if (AsZRK(c.obj)) OpenAddRemForbPorts(Tag, c.dev, "For all IO objects", 0);
  else OpenAddRemForbPorts(Tag, nullptr, {}, c.dev ? c.dev->id() + 1 : 1);
  RepaintFieldColumn(c.col);
}

void TDataToGridMainObj::HookGridEvents() {
  // The base events are set first and the object grid's are added. The grid passes row and column
  // in a different order from one event to the next, so each handler below names its arguments in
  // the order of that event.
  TDataToGridMain::HookGridEvents();
  TGridEvents& e = grid()->events();
  e.OnRightClickCell = [this](std::int32_t r, std::int32_t c) { RightClickCell(r, c); };
  e.OnDblClickCell = [this](std::int32_t r, std::int32_t c) { DblClickCell(r, c); };
  e.OnEditCellDone = [this](std::int32_t c, std::int32_t r) { FastAutoSizeCol(c, r); };
  e.OnCanEditCell = [this](std::int32_t r, std::int32_t c, bool& can) { can = CanEditCell(r, c); };
  e.OnCellChanging = [this](std::int32_t oldRow, std::int32_t oldCol, std::int32_t newRow, std::int32_t newCol,
                            bool& allow) {
    // The keys are read here, at the moment of the press, and handed over as plain values, so
    // CellChanging itself does not depend on the keyboard.
    allow = CellChanging(oldRow, oldCol, newRow, newCol, TDataToGridCommonSettings::globalCTRLpressed(),
                         TDataToGridCommonSettings::globalSHIFTpressed());
  };
  // The write-back follows the check, so a text the check refuses never reaches the
  // object; a choice from a list goes through the list's own write.
  e.OnCellValidate = [this](std::int32_t c, std::int32_t r, std::string& v, bool& valid) {
    valid = CellValidate(c, r, v);
    if (!valid) {
      grid()->InvalidEntryTitle = FInvalidEntryTitle;
      grid()->InvalidEntryText = FInvalidEntryText;
      return;
    }
    const TObjEditorType k = CellEditorType(c, r);
    if (k == oedComboList || k == oedComboEdit) {
      auto* o = static_cast<Objekt*>(grid()->Objects(ObjCol, r));
      // The list is built again to turn the confirmed text into a position. A text found in it is
      // written by ComboChange; a free text in an editable combo goes on to EditChange; in a pure
      // list it is dropped.
      PrepareEditor(o, ResolveSubTypeField(ColumnField(c), o));
      const auto it = std::find(FEditor.items.begin(), FEditor.items.end(), v);
      if (it != FEditor.items.end()) {
        ComboChange(c, r, static_cast<std::int32_t>(it - FEditor.items.begin()), v);
        return;
      }
      if (k == oedComboList) return;
    }
    EditChange(c, r, v);
  };
  e.OnClickCell = [this](std::int32_t r, std::int32_t c) { ClickCell(r, c); };
  e.OnClipboardAfterPasteCell = [this](std::int32_t c, std::int32_t r, std::string& v) {
    // A pasted text passes the same check as a typed one, but a refusal here merely leaves the
    // object as it was and sets no message.
    if (CellValidate(c, r, v)) EditChange(c, r, v);
  };
  e.OnComboChange = [this](std::int32_t c, std::int32_t r, std::int32_t i, const std::string& s) { ComboChange(c, r, i, s); };
  e.OnGetDisplText = [this](std::int32_t c, std::int32_t r, std::string& v) { v = DisplText(c, r, v); };
  e.OnGetAlignment = [](std::int32_t c, std::int32_t, int& a) {
    if (c == 0) a = 0x0002 | 0x0080;  // right, vertically centred
  };
  e.OnGetCellColor = [this](std::int32_t c, std::int32_t r, std::uint32_t& colour, bool&) {
    std::uint32_t brush = colour, font = 0;
    // Cells in the fixed area have no object field to colour and go to their own method, which a
    // derived grid can use for marks.
    if (r < grid()->FixedRows() || c < grid()->FixedCols()) GetFixedCellColours(r, c, brush, font);
    else GetCellColours(r, c, brush, font);
    colour = brush;
  };
  e.OnGridHint = [this](std::int32_t r, std::int32_t c, std::string& h) { h = GridHint(r, c); };
  e.OnUpdateColumnSize = [this](std::int32_t c, std::int32_t& w) { UpdateColumnSize(c, w); };
  e.OnGetEditorType = [this](std::int32_t c, std::int32_t r, TGridEditorType& t) {
    switch (CellEditorType(c, r)) {
      case oedNone: t = edNone; break;
      case oedComboEdit: t = edComboEdit; break;
      case oedComboList: t = edComboList; break;
      // Leaves the editor type that the grid passed in.
      case oedDefault: break;
      // The down sub-type popup opens on a double click (EditSubTypeDownCell), not in the cell.
      case oedCustom: t = edNone; break;
      // Number cells take text in this grid; the check refuses what is no value.
      default: t = edNormal; break;
    }
  };
  e.OnGetEditorProp = [this](std::int32_t c, std::int32_t r, std::vector<std::string>& items) {
    if (r <= 0) return;
    auto* o = static_cast<Objekt*>(grid()->Objects(ObjCol, r));
    if (!o) return;
    // Only the entries go to the grid from here. The header and rows without an object return
    // earlier and leave the list as it was passed in.
    PrepareEditor(o, ResolveSubTypeField(ColumnField(c), o));
    items = FEditor.items;
  };
}

}  // namespace gw
