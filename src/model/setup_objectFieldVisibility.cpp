/*
 * Decides which columns a grid shows and which fields an object may edit, from constant lists and
 * sets. TFieldSets::init picks a list by grid and device kind, computes the hidden fields from the
 * document, then fills the visible columns and their reverse index. ObjectFieldMask starts from a
 * set chosen by object type and adjusts it for protocol, subtype and features. Fields in the
 * grid's list but missing from the mask are disabled, and ResetDisabledObjectFields writes
 * defaults into them. Hidden columns still count there, so hiding a column does not protect its
 * value from the reset.
 */
#include "setup_objectFieldVisibility.h"

#include <bit>

#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_io.h"

namespace gw {

namespace {

using F = TGWObjectFields;
using FS = TGWObjectFieldsSet;

// ---- Column lists ----

const TGWObjectFieldsArray kObjQB5 = {
    gw_ofEmpty,    gw_ofDevnr,  gw_ofObjnr,    gw_ofType,     gw_ofAnalogGroup,      gw_ofSubTypeUp,
    gw_ofSubTypeDown, gw_ofInvert, gw_ofFnCode, gw_ofInfonr,   gw_ofIndex,            gw_ofObjAddrDown,
    gw_ofObjAddrUp, gw_ofComment, gw_ofDB1Fs,  gw_ofDB2Fs,    gw_ofRawMin,           gw_ofRawMax,
    gw_ofScaleMin, gw_ofScaleMax, gw_ofForbPorts, gw_ofCritMinFsOnEvNr, gw_ofCritMaxFsOffEvNr, gw_ofForbidCalling,
    gw_ofChNr,     gw_ofNoFlags};

// The order here is the display order, because Fill copies the list front to back. kObjOther is
// derived from this list, so a column added here appears for those device kinds too.
const TGWObjectFieldsArray kObjFull = {
    gw_ofEmpty,       gw_ofDevnr,       gw_ofObjnr,     gw_ofType,        gw_ofSubTypeUp,
    gw_ofSubTypeDown, gw_ofInvert,      gw_ofFnCode,    gw_ofInfonr,      gw_ofIndex,
    gw_of61850Dataset, gw_ofObjAddrDown, gw_of61850,    gw_ofObjAddrUp,   gw_ofObjName,
    gw_ofObjFullName, gw_ofComment,     gw_ofDB1Fs,     gw_ofDB2Fs,       gw_ofRawMin,
    gw_ofRawMax,      gw_ofScaleMin,    gw_ofScaleMax,  gw_ofForbPorts,   gw_ofCritMinFsOnEvNr,
    gw_ofCritMaxFsOffEvNr, gw_ofIntermediateEvNr, gw_ofErrorEvNr, gw_ofForbidCalling, gw_ofChNr,
    gw_ofNoFlags,     gw_ofNoCsvLog,    gw_ofNoMainLog, gw_ofGIOff,       gw_ofProps,
    gw_ofFilterChange};

// There is no gw_ofType column here, so for this kind ResetDisabledObjectFields leaves an object's
// type alone whatever the mask says.
const TGWObjectFieldsArray kObjQBM = {
    gw_ofEmpty,   gw_ofDevnr,   gw_ofObjnr,     gw_ofSubTypeUp, gw_ofSubTypeDown, gw_ofInvert,
    gw_of61850,   gw_ofObjAddrUp, gw_ofComment, gw_ofForbPorts, gw_ofNoFlags,     gw_ofNoCsvLog,
    gw_ofNoMainLog, gw_ofGIOff, gw_ofProps,     gw_ofFilterChange};

// Takes the list by value, so the caller's constant stays unchanged while the copy loses each
// occurrence of the field.
TGWObjectFieldsArray Without(TGWObjectFieldsArray list, F f) {
  std::erase(list, f);
  return list;
}

// Must stay below kObjFull: globals of one source file are initialised from top to bottom, and a
// copy taken earlier would not see the finished list.
const TGWObjectFieldsArray kObjOther = Without(kObjFull, gw_ofDB2Fs);

const TGWObjectFieldsArray kFrmQB5 = {
    gw_ofObjnr,   gw_ofType,    gw_ofSubTypeUp, gw_ofInvert,    gw_ofObjAddrUp,     gw_ofDB1Fs,
    gw_ofDB2Fs,   gw_ofRawMin,  gw_ofRawMax,    gw_ofScaleMin,  gw_ofScaleMax,      gw_ofForbPorts,
    gw_offModule, gw_offLEDno,  gw_offFormula,  gw_ofComment,   gw_ofCritMinFsOnEvNr, gw_ofCritMaxFsOffEvNr,
    gw_ofForbidCalling, gw_offDOaddr, gw_offExecutionCount, gw_offDelay, gw_offDenyDO};

// Without gw_ofProps in this list, init fills no property lists and gw_ofNoMainLog and
// gw_ofNoCsvLog keep columns of their own. kFrmOther has gw_ofProps, so there the same two fields
// are hidden.
const TGWObjectFieldsArray kFrmZRKA = {
    gw_ofObjnr,   gw_ofType,     gw_ofSubTypeUp, gw_ofInvert,   gw_ofObjAddrUp,  gw_ofDB1Fs,
    gw_ofRawMin,  gw_ofRawMax,   gw_ofScaleMin,  gw_ofScaleMax, gw_ofForbPorts,  gw_offLEDno,
    gw_offFormula, gw_ofComment, gw_ofForbidCalling, gw_offDOaddr, gw_offExecutionCount, gw_offDelay,
    gw_offDenyDO, gw_offBlinkLED, gw_offEnableFirstControl, gw_ofNoMainLog, gw_ofNoCsvLog};

const TGWObjectFieldsArray kFrmOther = {
    gw_ofObjnr,   gw_offOPCLinkID, gw_ofType,     gw_ofSubTypeUp, gw_ofInvert,   gw_ofObjAddrUp,
    gw_ofObjName, gw_ofObjFullName, gw_ofDB1Fs,   gw_ofRawMin,    gw_ofRawMax,   gw_ofScaleMin,
    gw_ofScaleMax, gw_ofForbPorts, gw_offFormula, gw_ofComment,   gw_ofForbidCalling, gw_offDOaddr,
    gw_offExecutionCount, gw_offDelay, gw_offDenyDO, gw_offEnableFirstControl, gw_ofNoFlags, gw_ofNoMainLog,
    gw_ofNoCsvLog, gw_ofProps,     gw_ofFilterChange};

// Reached in two ways: by asking for qbmioDI_old, or by asking for qbmioDI when the product is not
// of the new QBMio type, in which case init swaps the list.
const TGWObjectFieldsArray kQbmioDIOld = {gw_ofObjnr,     gw_ofSubTypeUp, gw_ofInvert,
                                          gw_ofObjAddrUp, gw_ofComment,   gw_ofForbPorts};
const TGWObjectFieldsArray kQbmioDOOld = {gw_ofObjnr,   gw_ofSubTypeDown, gw_ofInvert,     gw_ofObjAddrUp,
                                          gw_ofComment, gw_ofForbPorts,   gw_ozrkPulseLen};
const TGWObjectFieldsArray kQbmioDI = {
    gw_ofObjnr,     gw_ofOPCLinkID, gw_ofSubTypeUp, gw_ofInvert,       gw_ofObjAddrUp,
    gw_ofObjName,   gw_ofObjFullName, gw_ofComment, gw_ofForbPorts,    gw_ozrkTolerantph,
    gw_ozrkIntolerantph, gw_ozrkBaseper, gw_ozrkChangecnt, gw_ozrkLockoutMult};
// Besides gw_ofIFR this list holds the fields that ObjectFieldMask takes away when ifr() is 1:
// invert, up address, both pulse fields and forbidden ports. Those cells stay in the grid but
// cannot be edited for such an object.
const TGWObjectFieldsArray kQbmioDO = {
    gw_ofObjnr,   gw_ofOPCLinkID,   gw_ofSubTypeDown, gw_ofInvert,     gw_ofObjAddrUp,    gw_ofObjName,
    gw_ofObjFullName, gw_ofComment, gw_ofForbPorts,   gw_ozrkPulseLen, gw_ozrkPulseCount, gw_ofIFR};
const TGWObjectFieldsArray kQbmioXX = {
    gw_ofObjnr,   gw_ofType,    gw_ofSubTypeUp, gw_ofSubTypeDown, gw_ofInvert,  gw_ofObjAddrDown,
    gw_ofObjAddrUp, gw_ofComment, gw_ofForbPorts, gw_ofDB1Fs,     gw_ofRawMin,  gw_ofRawMax,
    gw_ofScaleMin, gw_ofScaleMax, gw_ofCritMinFsOnEvNr, gw_ofCritMaxFsOffEvNr, gw_ofNoFlags};
const TGWObjectFieldsArray kSlcioDI = {gw_ofObjnr,   gw_ofOPCLinkID,   gw_ofSubTypeUp,
                                       gw_ofInvert,  gw_ofObjAddrUp,   gw_ofObjName,
                                       gw_ofObjFullName, gw_ofComment, gw_ofForbPorts};
const TGWObjectFieldsArray kSlcioDO = {gw_ofObjnr,   gw_ofOPCLinkID,   gw_ofSubTypeDown, gw_ofInvert,
                                       gw_ofObjAddrUp, gw_ofObjName,   gw_ofObjFullName, gw_ofComment,
                                       gw_ofForbPorts, gw_ofIFR};
const TGWObjectFieldsArray kZrkioX1 = {
    gw_ofObjnr,       gw_ofType,         gw_ofSubType,       gw_ofInvert,     gw_ozrkDIDOAIAOno,
    gw_ofObjAddrUp,   gw_ofComment,      gw_ofForbPorts,     gw_ofForbidCalling, gw_ozrkTolerantph,
    gw_ozrkIntolerantph, gw_ozrkBaseper, gw_ozrkChangecnt,   gw_ozrkLockoutMult, gw_ozrkImpcnt};
const TGWObjectFieldsArray kZrkioX2 = {gw_ofObjnr,        gw_ofType,      gw_ofSubType,
                                       gw_ofInvert,       gw_ozrkDIDOAIAOno, gw_ofObjAddrUp,
                                       gw_ofComment,      gw_ofForbPorts, gw_ozrkPulseLen};

// The field goes to the end of the copy, so it becomes the last column of the derived list.
TGWObjectFieldsArray With(TGWObjectFieldsArray list, F f) {
  list.push_back(f);
  return list;
}

// Depends on kZrkioX1 being initialised above it, in the same way as kObjOther depends on
// kObjFull.
const TGWObjectFieldsArray kZrkioY1 = With(kZrkioX1, gw_ozrkPulseLen);
const TGWObjectFieldsArray kZrkioY2 = {
    gw_ofObjnr,   gw_ofType,     gw_ofSubType,  gw_ozrkMeasRange, gw_ozrkDIDOAIAOno, gw_ofObjAddrUp,
    gw_ofComment, gw_ofDB1Fs,    gw_ofDB2Fs,    gw_ofScaleMin,    gw_ofScaleMax,     gw_ofForbPorts,
    gw_ofCritMinFsOnEvNr, gw_ofCritMaxFsOffEvNr, gw_ofForbidCalling, gw_ozrkAvgper,  gw_ozrkZerozone};

const TGWObjectFieldsArray kPropsA = {gw_ofNoFlags, gw_ofNoCsvLog, gw_ofNoMainLog, gw_ofFilterChange};
// Differs from kPropsA only by gw_ofFilterChange, which ObjectFieldMask likewise withholds from
// objects other than DI, AI and CN. The two places have to change together.
const TGWObjectFieldsArray kPropsA2 = {gw_ofNoFlags, gw_ofNoCsvLog, gw_ofNoMainLog};

// Holds the same fields as kPropsA, as a set. They are hidden as separate columns wherever the
// list has gw_ofProps, so a property added to one must be added to the other.
const FS kPropFields = {gw_ofNoFlags, gw_ofNoCsvLog, gw_ofNoMainLog, gw_ofFilterChange};

bool Contains(const TGWObjectFieldsArray& list, F f) { return std::find(list.begin(), list.end(), f) != list.end(); }

// from .. to, both included.
FS Span(F from, F to) {
  // The result follows the declaration order of the enum: a field inserted between the two ends
  // joins each set built with this span, and reordering the enum changes those sets. If from lies
  // after to, the set is empty.
  FS s;
  for (int i = from; i <= to; ++i) s.Include(static_cast<F>(i));
  return s;
}

// ---- Fields by object kind ----

const FS kStatusFields = {gw_ofEmpty,     gw_ofDevnr,     gw_ofObjnr,       gw_ofOPCLinkID,  gw_ofSubTypeUp,
                          gw_ofSubTypeDown, gw_ofSubType, gw_ofInvert,      gw_ofObjAddrUp,  gw_ozrkDIDOAIAOno,
                          gw_ofObjName,   gw_ofObjFullName, gw_ofComment,   gw_ofForbPorts,  gw_ofNoFlags,
                          gw_ofNoCsvLog,  gw_ofNoMainLog, gw_ofGIOff,       gw_ofProps,      gw_ofFilterChange};

// The explicit fields are joined with two enum ranges, one of gw_ozrk and one of gw_off fields.
// Listing a field that a range already covers is harmless, since this is a set union.
const FS kDIFields = FS{gw_ofEmpty,     gw_ofDevnr,     gw_ofObjnr,       gw_ofOPCLinkID,  gw_ofType,
                        gw_ofSubTypeUp, gw_ofSubTypeDown, gw_ofSubType,   gw_ofInvert,     gw_ofObjAddrDown,
                        gw_of61850Dataset, gw_of61850,  gw_ofObjAddrUp,   gw_ofObjName,    gw_ofObjFullName,
                        gw_ofComment,   gw_ofForbPorts, gw_ofForbidCalling, gw_ofChNr,     gw_ofNoFlags,
                        gw_ofNoCsvLog,  gw_ofNoMainLog, gw_ofGIOff,       gw_ofProps,      gw_ofFilterChange} |
                     Span(gw_ozrkTolerantph, gw_ozrkDIDOAIAOno) | Span(gw_offOPCLinkID, gw_offEnableFirstControl);

const FS kAIFields = Span(gw_ofEmpty, gw_ofSubType) |
                     FS{gw_ofObjAddrDown, gw_of61850Dataset, gw_of61850,     gw_ofObjAddrUp,   gw_ozrkDIDOAIAOno,
                        gw_ozrkMeasRange, gw_ozrkAvgper,     gw_ozrkZerozone, gw_ofObjName,    gw_ofObjFullName,
                        gw_ofComment,     gw_ofForbidCalling, gw_ofChNr,      gw_ofNoFlags,     gw_ofNoCsvLog,
                        gw_ofNoMainLog,   gw_ofGIOff,        gw_ofProps,      gw_ofFilterChange} |
                     Span(gw_ofDB1Fs, gw_ofForbPorts) | Span(gw_offOPCLinkID, gw_offEnableFirstControl);

const FS kCNFields = Span(gw_ofEmpty, gw_ofType) |
                     FS{gw_ofSubTypeDown, gw_ofSubType, gw_ofObjAddrDown, gw_of61850Dataset, gw_of61850,
                        gw_ofObjAddrUp,   gw_ofObjName, gw_ofObjFullName, gw_ofComment,      gw_ofDB1Fs,
                        gw_ofForbPorts,   gw_ofNoFlags, gw_ofNoCsvLog,    gw_ofNoMainLog,    gw_ofGIOff,
                        gw_ofProps,       gw_ofFilterChange} |
                     Span(gw_ozrkTolerantph, gw_ozrkDIDOAIAOno);

const FS kAOFields = Span(gw_ofEmpty, gw_ofSubType) |
                     FS{gw_ofObjAddrDown, gw_of61850Dataset, gw_of61850,   gw_ofObjAddrUp, gw_ozrkDIDOAIAOno,
                        gw_ozrkMeasRange, gw_ofObjName,      gw_ofObjFullName, gw_ofComment, gw_ofForbidCalling,
                        gw_ofChNr,        gw_ofNoFlags,      gw_ofNoCsvLog, gw_ofNoMainLog, gw_ofGIOff,
                        gw_ofProps,       gw_ofFilterChange} |
                     Span(gw_ofRawMin, gw_ofForbPorts);

// Shared by the five output types TX, ST, DO, DO_FN and DO_P139; differences between them are
// applied later, as in the gw_ofForbidCalling step for a ZRK object of type DO.
const FS kOutFields = Span(gw_ofEmpty, gw_ofType) |
                      FS{gw_ofSubTypeUp,   gw_ofSubTypeDown, gw_ofSubType,     gw_ofInvert,    gw_ofObjAddrDown,
                         gw_of61850Dataset, gw_of61850,      gw_ofObjAddrUp,   gw_ozrkDIDOAIAOno, gw_ozrkPulseLen,
                         gw_ozrkPulseCount, gw_ofObjName,    gw_ofObjFullName, gw_ofComment,   gw_ofForbPorts,
                         gw_ofForbidCalling, gw_ofChNr,      gw_ofNoFlags,     gw_ofNoCsvLog,  gw_ofNoMainLog,
                         gw_ofIFR,          gw_ofProps,      gw_ofFilterChange};

FS ObjectFieldMaskByType(const Objekt* obj, bool zrk, bool status) {
  // Status objects get one set whatever their type. It lacks gw_ofType, so where the object table
  // has that column, the reset before a save turns a status object of another type into DI.
  if (status) {
    FS s = kStatusFields;
    if (zrk) s.Exclude(gw_ofComment);
    return s;
  }
  FS s;
  switch (obj->objectType()) {
    case otDI: s = kDIFields; break;
    case otAI: s = kAIFields; break;
    case otCN:
      s = kCNFields;
      if (zrk) s |= FS{gw_ofInvert, gw_ofForbidCalling};
      break;
    case otAO:
      s = kAOFields;
      // For ZRK objects both dead band fields and both critical limits are added, while the
      // subtype and forbidden calling are removed. The sets must be edited on the local copy s, as
      // kAOFields is shared by all AO objects.
      if (zrk) {
        s |= FS{gw_ofDB1Fs, gw_ofDB2Fs, gw_ofCritMinFsOnEvNr, gw_ofCritMaxFsOffEvNr};
        s -= FS{gw_ofSubType, gw_ofForbidCalling};
      }
      break;
    case otTX:
    case otST:
    case otDO:
    case otDO_FN:
    case otDO_P139:
      s = kOutFields;
      if (zrk && obj->objectType() == otDO) s.Exclude(gw_ofForbidCalling);
      break;
    // A type not listed above starts with an empty set, so nearly all of its fields count as
    // disabled unless a later protocol rule adds some.
    default: break;
  }
  return s;
}

bool AnyDeviceWithProtocol(TGWSetupData* conf, std::uint8_t protocol) { return conf->getFirstDeviceWith(protocol); }

// Expects hide to be set and ObjectFieldsA to be empty, because it appends. With the list A, B, C
// and B hidden, FObjectFields holds all three, ObjectFieldsA becomes A, C, and the reverse index
// gives 0 for A, -1 for B and 1 for C.
void Fill(TFieldSets& fs, const TGWObjectFieldsArray& list) {
  for (F f : list) fs.FObjectFields.Include(f);
  for (F f : list)
    if (!fs.hide.Contains(f)) fs.ObjectFieldsA.push_back(f);
  fs.reverseIndex.fill(-1);
  for (std::size_t i = 0; i < fs.ObjectFieldsA.size(); ++i)
    fs.reverseIndex[fs.ObjectFieldsA[i]] = static_cast<std::int16_t>(i);
}

// Without a document the kind is svNone, which leads GridFieldList to kObjOther for the object
// table and to kFrmOther for the formula table.
TForm_SetupVer KindOf(const TGWSetupData* conf) { return conf ? conf->gwVersion2() : svNone; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Column lists

const TGWObjectFieldsArray& GridFieldList(TObjGridType grid, TForm_SetupVer kind) {
  // Returns references to globals of this source file, so callers may keep the address, as init
  // does. It must not be called while globals of other source files are being constructed, since
  // these lists may not exist yet.
  switch (grid) {
    case objTable:
      switch (kind) {
        case svQB5: return kObjQB5;
        case svVU6e:
        case svQBMC:
        case svVUV:
        case svHLG: return kObjFull;
        case svQBM: return kObjQBM;
        default: return kObjOther;
      }
    case frmTable:
      if (kind == svQB5) return kFrmQB5;
      if (kind == svZRK_A) return kFrmZRKA;
      return kFrmOther;
    case qbmioDI_old: return kQbmioDIOld;
    case qbmioDO_old: return kQbmioDOOld;
    case qbmioDI: return kQbmioDI;
    case qbmioDO: return kQbmioDO;
    case qbmioXX: return kQbmioXX;
    case slcioDI: return kSlcioDI;
    case slcioDO: return kSlcioDO;
    case zrkioX1: return kZrkioX1;
    case zrkioX2: return kZrkioX2;
    case zrkioY1: return kZrkioY1;
    case zrkioY2: return kZrkioY2;
  }
  // Reached only by a value outside the enumerators, as each of them has a case that returns.
  return kObjOther;
}

void TFieldSets::init() {
  FObjectFields = {};
  hide = {};
  ObjectFieldsA.clear();
  ObjectPropsA.clear();
  reverseIndex.fill(-1);
}

void TFieldSets::init(TObjGridType grid, TGWSetupData* conf) {
  // Clearing comes first because Fill appends to ObjectFieldsA; a second init on the same object
  // would otherwise double the columns.
  init();
  const TForm_SetupVer kind = KindOf(conf);
  const TGWObjectFieldsArray* list = &GridFieldList(grid, kind);
  if (grid == objTable || grid == frmTable) {
    if (conf) hide = grid == objTable ? HiddenObjectTableFields(conf) : HiddenFormulaTableFields(conf);
    if (Contains(*list, gw_ofProps)) {
      ObjectPropsA = kPropsA;
      ObjectPropsA2 = kPropsA2;
    }
  } else if (conf) {
    // The product decides this, not the device kind, so GridFieldList cannot make the choice. Code
    // that calls GridFieldList directly for qbmioDI or qbmioDO gets the new lists even for an old
    // product.
    if (!conf->product()->IsNewQBMioType()) {
      if (grid == qbmioDI) list = &kQbmioDIOld;
      if (grid == qbmioDO) list = &kQbmioDOOld;
    }
    hide = HiddenIoTableFields(conf);
  }
  // Has to be last: it reads hide, and list may have been swapped for an old one just above.
  Fill(*this, *list);
}

// ---------------------------------------------------------------------------------------
// Hidden columns

TGWObjectFieldsSet HiddenObjectTableFields(TGWSetupData* conf) {
  // gw_of61850 is hidden in the object table for every document; the conditions below only add to
  // this set.
  FS h{gw_of61850};
  if (!conf->getFirstPortWith(gw_pctModemCallout)) h.Include(gw_ofForbidCalling);
  // The dataset column needs both the product's setup group and a device with protocol 13; missing
  // either one hides it.
  if (!conf->product()->bsetupGroup_61850() || !AnyDeviceWithProtocol(conf, 13)) h.Include(gw_of61850Dataset);
  if (!AnyDeviceWithProtocol(conf, 11))
    h |= FS{gw_ofCritMinFsOnEvNr, gw_ofCritMaxFsOffEvNr, gw_ofIntermediateEvNr, gw_ofErrorEvNr, gw_ofChNr};
  // Looks for the same pair, protocol 1 with subversion 3, that ObjectFieldMask requires before it
  // enables these two fields. If one test changes, the other must follow, or editable fields end
  // up hidden.
  if (!conf->getFirstDeviceWith(1, 3)) h |= FS{gw_ofFnCode, gw_ofInfonr};
  if (Contains(GridFieldList(objTable, conf->gwVersion2()), gw_ofProps)) h |= kPropFields;
  return h;
}

TGWObjectFieldsSet HiddenFormulaTableFields(TGWSetupData* conf) {
  FS h;
  if (!conf->getFirstPortWith(gw_pctModemCallout)) h.Include(gw_ofForbidCalling);
  // The formula grid uses gw_offOPCLinkID and the I/O grids use gw_ofOPCLinkID. They are different
  // enumerators, so each function has to hide its own.
  if (!conf->CanSaveOPC()) h.Include(gw_offOPCLinkID);
  if (Contains(GridFieldList(frmTable, conf->gwVersion2()), gw_ofProps)) h |= kPropFields;
  return h;
}

TGWObjectFieldsSet HiddenIoTableFields(TGWSetupData* conf) {
  FS h;
  if (!conf->CanSaveOPC()) h.Include(gw_ofOPCLinkID);
  return h;
}

// ---------------------------------------------------------------------------------------
// Editable fields

TGWObjectFieldsSet ObjectFieldMask(const Objekt* obj, Device* dev, Port* prt, TGWSetupData* conf) {
  // Every save asks this of every object: the cast and the status are taken once, and the
  // cheap tests go before the dearer ones.
  const auto* z = dynamic_cast<const ObjektZRK*>(obj);
  const bool status = obj->status();
  FS s = ObjectFieldMaskByType(obj, z != nullptr, status);
  const std::uint8_t type = obj->objectType();
  // Without a port the protocol is taken as 22, a value that none of the tests below look for, so
  // the fields tied to a protocol are removed.
  const std::uint8_t proto = prt ? prt->Protocol : 22;
  // Status objects skip the protocol and ifr rules in this block, but the steps after it apply to
  // them as well.
  if (!status) {
    if (obj->ifr() == 1) s -= FS{gw_ofInvert, gw_ofObjAddrUp, gw_ozrkPulseLen, gw_ozrkPulseCount, gw_ofForbPorts};
    if (dev && prt && proto == 1 && dev->ProtocolSubVersionNr() == 3) {
      if (type == otAI) s.Include(gw_ofIndex);
      else s.Exclude(gw_ofIndex);
      s |= FS{gw_ofFnCode, gw_ofInfonr};
      s.Exclude(gw_ofObjAddrDown);
      if (type == otDO) s.Exclude(gw_ofSubTypeDown);
    } else {
      // Also removes gw_ofIndex, which the base set may have brought in through a span. The rules
      // further down that add the index again must therefore stay after this line.
      s -= FS{gw_ofFnCode, gw_ofInfonr, gw_ofIndex};
    }
    const FS spaEvents{gw_ofCritMinFsOnEvNr, gw_ofCritMaxFsOffEvNr, gw_ofIntermediateEvNr, gw_ofErrorEvNr};
    if (proto == 11) {
      // Added for all types and then narrowed: a DI object keeps the four event fields and the
      // channel, while an AI object loses the four events and the index and keeps only gw_ofChNr
      // from this step.
      s |= FS{gw_ofIntermediateEvNr, gw_ofErrorEvNr, gw_ofChNr};
      if (type == otDI) {
        s |= spaEvents;
      } else {
        s -= spaEvents;
        s.Exclude(gw_ofIndex);
      }
      if (obj->fallback) s.Exclude(gw_ofCritMaxFsOffEvNr);
    } else {
      s -= FS{gw_ofIntermediateEvNr, gw_ofErrorEvNr, gw_ofChNr};
    }
    // The third case with an index: protocol 3, type DI and down subtype 2. The branch above has
    // already removed the field, so it is put back here.
    if (proto == 3 && type == otDI && obj->objectSubTypeDown == 2) s.Include(gw_ofIndex);
  }
  // Stands outside the status block because kStatusFields contains gw_ofFilterChange too; a DO
  // status object loses it here.
  if (type != otDI && type != otAI && type != otCN) s.Exclude(gw_ofFilterChange);
  if (proto != 9 && proto != 13) s -= FS{gw_of61850Dataset, gw_of61850};
  // Runs after the removals above, so with protocol 13 every enabled object, status objects
  // included, can edit its index.
  if (proto == 13) s.Include(gw_ofIndex);
  if (obj->objectSubTypeDown == 18 && obj->canBeVHPReadySubType()) s.Exclude(gw_ofDB1Fs);
  // Overrides everything before it. With an empty mask, each column of the object table that has a
  // default is reset at the next save, including the type, so a disabled ZRK object keeps none of
  // those settings.
  if (z && !z->enabled()) return {};
  // conf may be null here, in which case the feature rule is skipped. Either feature is enough,
  // provided the counter can have a profile subtype.
  if (type == otCN && conf &&
      (conf->features.Contains(sf_ForbidSpecialEvgenCounterTypes_R4912) ||
       conf->features.Contains(sf_AllowSpecialEvgenCounterTypesInWebServer_R4912)) &&
      obj->canHaveProfileSubtype({otCN}))
    s.Exclude(gw_ofForbPorts);
  return s;
}

bool IsObjectFieldEnabled(TGWObjectFields field, const Objekt* obj, Device* dev, Port* prt, TGWSetupData* conf,
                          const TFieldSets& fieldSets) {
  // The sets are handled as 64-bit masks, so fields numbered 64 or higher are refused before any
  // set is asked. The grid must also have the field; a hidden column still counts as present.
  return static_cast<int>(field) < 64 && ObjectFieldMask(obj, dev, prt, conf).Contains(field) &&
         fieldSets.FObjectFields.Contains(field);
}

TGWObjectFieldsSet DisabledObjectFields(const Objekt* obj, TGWSetupData* conf, const TFieldSets& fieldSets) {
  // An object without an owner device gets a null port as well, and the mask then falls back to
  // the protocol value for no port.
  Device* dev = obj->OwnerDevice();
  Port* prt = dev ? dev->OwnerPort() : nullptr;
  return fieldSets.FObjectFields - ObjectFieldMask(obj, dev, prt, conf);
}

void ResetObjectField(Objekt* obj, TGWObjectFields field) {
  // Setters with side effects (the up-address counter, mirrored texts) run only when
  // the value changes, so a save of a clean configuration touches nothing.
  switch (field) {
    case gw_ofType:
      if (obj->objectType() != otDI) obj->SetobjectType(otDI);
      break;
    case gw_ofAnalogGroup: obj->analogGroup = 0; break;
    case gw_ofSubTypeUp: obj->SetobjectSubTypeUp(0); break;
    // The default depends on the class: 1 for a ZRK object and 0 for any other.
    case gw_ofSubTypeDown: obj->objectSubTypeDown = dynamic_cast<ObjektZRK*>(obj) ? 1 : 0; break;
    case gw_ofInvert: obj->invertResult = 0; break;
    case gw_ofFnCode: obj->fnCode = 0; break;
    case gw_ofInfonr: obj->infoCode = 0; break;
    case gw_ofIndex: obj->index = 1; break;
    case gw_ofObjAddrDown:
      // One column stands for two stored addresses, so both are cleared; leaving the Modbus one
      // would keep part of a disabled setting.
      obj->SetobjectAddrDown(0);
      obj->SetModbusAddrDown(0);
      break;
    case gw_ofObjAddrUp:
      if (obj->AddrUpHolder().objectAddrUp() != 0) obj->SetobjectAddrUp(0);
      break;
    case gw_ofComment: obj->SetComment(""); break;
    case gw_ofDB1Fs: obj->MidDeadBand = 0; break;
    case gw_ofDB2Fs:
      // The defaults are not all zero: the high dead band returns to 4 and only the zero dead band
      // to 0.
      obj->HighDeadBand = 4;
      obj->ZeroDeadBand = 0;
      break;
    case gw_ofRawMin: obj->LowMin = 0; break;
    case gw_ofRawMax: obj->LowMax = 0; break;
    case gw_ofScaleMin: obj->HiMin = 0; break;
    case gw_ofScaleMax: obj->HiMax = 0; break;
    case gw_ofForbPorts:
      if (obj->forbiddenPorts() != 0) obj->SetforbiddenPorts(0);
      break;
    case gw_ofCritMinFsOnEvNr:
      // A limit of 65 with channel -1 counts as already being at the default. Both are compared,
      // because either may differ while the other does not.
      if (obj->critMin != 65 || obj->onCh() != -1) obj->SetonEvNrStr("");
      break;
    case gw_ofCritMaxFsOffEvNr:
      if (obj->critMax != 65 || obj->offCh() != -1) obj->SetoffEvNrStr("");
      break;
    case gw_ofIntermediateEvNr: obj->intermediateEvNr = 65; break;
    case gw_ofErrorEvNr: obj->errorEvNr = 65; break;
    case gw_ofForbidCalling: obj->callingforbidden = 0; break;
    case gw_ofChNr: obj->channelNr = 0; break;
    case gw_ofNoFlags: obj->noFlags = 0; break;
    case gw_ofNoCsvLog: obj->noCsvLog = false; break;
    case gw_ofNoMainLog: obj->noMainLog = false; break;
    case gw_ofGIOff: obj->GIOff = false; break;
    // Unlike the other flags, this one defaults to true.
    case gw_ofFilterChange: obj->FilterChange = true; break;
    // Columns such as gw_ofObjnr, gw_ofObjName and gw_of61850 can be in the disabled set but have
    // no case, so their values survive a save.
    default: break;
  }
}

void ResetDisabledObjectFields(TGWSetupData* conf) {
  TFieldSets fs;
  // Only fields in the object table's list for this device kind can be reset; fields found only in
  // formula or I/O lists are out of reach here.
  fs.init(objTable, conf);
  // The owner port is looked up once per device, not once per object: every save runs this.
  Device* lastDev = nullptr;
  Port* prt = nullptr;
  for (Device* d : *conf->DeviceList)
    for (Objekt* o : d->ObjectList()) {
      Device* dev = o->OwnerDevice();
      if (dev != lastDev || !dev) {
        prt = dev ? dev->OwnerPort() : nullptr;
        lastDev = dev;
      }
      // Computed once, before the first reset. If the type changes to DI in the loop below, fields
      // that were disabled for the old type are still reset, even those a DI object could edit.
      const FS disabled = fs.FObjectFields - ObjectFieldMask(o, dev, prt, conf);
      // Only the disabled fields, lowest first as a walk over every field would take them.
      for (std::uint64_t m = disabled.ToMask(); m != 0; m &= m - 1)
        ResetObjectField(o, static_cast<F>(std::countr_zero(m)));
    }
}

}  // namespace gw
