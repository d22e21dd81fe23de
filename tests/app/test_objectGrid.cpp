// The object grid against the recording grid: captions, cell texts, editors, the checks
// and the write-back of edits, colours, hints, sizing, and the device groups of the
// objects page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "setup_UpAddrCounting.h"
#include "setup_data.h"
#include "setup_dataToGridObjects.h"
#include "setup_general.h"
#include "setup_productConfSettings.h"

namespace gw {
namespace {

// A document with one port of the given protocol and one device on it holding `n` objects.
struct Doc {
  // Grids keep working on the raw pointer they are given, so a Doc has to outlive every Grid
  // filled from it. The tests declare the Doc first for that reason.
  std::unique_ptr<TGWSetupData> d = std::make_unique<TGWSetupData>();
  // The product code is set before initDefaults. The tests count on a document without devices
  // afterwards: with no AddDevice, the grid has just its header and one empty row.
  explicit Doc(const char* code = "HLK-CL-S4-N") {
    d->product()->SetCode(code);
    d->initDefaults();
    d->ResetArrays();
  }
  // Each call adds a port of its own, so two devices of one document can use different protocols.
  // The argument objects is the total wanted, not the number to add.
  Device* AddDevice(std::uint8_t protocol, std::int32_t objects) {
    Port* p = d->AddPortsPS(nullptr, -1, 1);
    p->SetProtocol(protocol);
    Device* dev = d->AddDevicesPS(nullptr, false, -1, 1);
    dev->SetPortNr(p->id());
    // A new device may already hold objects, such as a status object. With one there and 3 wanted,
    // 2 are added; if it has enough, none are added or removed.
    if (objects > dev->objectCount()) d->AddObjectsPS(dev, nullptr, -1, objects - dev->objectCount());
    dev->nodeOpen = true;  // the groups have tests of their own
    dev->SetInUse(true);
    return dev;
  }
  // k counts from 0, while the grid numbers objects from 1. Index 0 may be the status object, so
  // most tests work from index 1 on.
  Objekt* Obj(Device* dev, std::int32_t k) { return dev->ObjectList().Items(k); }
};

// The adapter over a recording grid, filled with the document.
struct Grid {
  // Declared before the adapter, which takes its address; destruction runs in reverse, so the
  // adapter goes while its grid still exists.
  TFakeGrid g;
  TDataToGridObjects a{&g};
  explicit Grid(TGWSetupData* doc, bool tree = true) {
    // Must be set before filling, since tree mode decides whether a closed device gets one row or
    // a row per object.
    a.SetobjectExpandCollapseEnabled(tree);
    a.dataToGrid(doc);
  }
  // Negative when the field has no column for this document, so tests check the result where a
  // column is not certain.
  std::int32_t Col(TGWObjectFields f) const { return a.FieldColumn(f); }
  std::int32_t Row(const Objekt* o) const { return a.RowOf(o); }
  std::string Text(TGWObjectFields f, const Objekt* o) { return g.DisplayText(Col(f), Row(o)); }
};

TEST(ObjectGrid, CaptionsAndTheirQB5Variants) {
  struct Case {
    TGWObjectFields f;
    const char* general;
    const char* qb5;
  } cases[] = {
      {gw_ofDevnr, "Dev. No.", "Dev. No."},
      {gw_ofObjAddrUp, "Obj. Addr. ^", "Obj. Addr. ^"},
      {gw_ofObjAddrDown, "Obj. Addr. v", "Obj. Addr. v"},
      {gw_ozrkMeasRange, "Meas. Range", "Meas. Range"},
      {gw_ofDB2Fs, "ZDB, %Fs", "ZDB, %Fs"},
      {gw_ofCritMinFsOnEvNr, "On Ev. No.", "Crit Min, %Fs; On Ev. No."},
      {gw_ofCritMaxFsOffEvNr, "Off Ev. No.", "Crit Max, %Fs; Off Ev. No."},
      {gw_offEnableFirstControl, "Enable First Control", "Enable First Control"},
      {gw_ofEmpty, "", ""},
      {gw_ofIFR, "", ""},
  };
  Doc hlk, qb5("QB5");
  TFakeGrid g1, g2;
  TDataToGridObjects a(&g1), b(&g2);
  // Captions depend on the product, which an adapter learns from the document it is filled with;
  // the fill therefore comes before GetTableHeader.
  a.dataToGrid(hlk.d.get());
  b.dataToGrid(qb5.d.get());
  for (const Case& c : cases) {
    EXPECT_EQ(a.GetTableHeader(c.f), c.general) << int(c.f);
    EXPECT_EQ(b.GetTableHeader(c.f), c.qb5) << int(c.f);
  }
  // The header row shows the captions of its columns.
  ASSERT_GE(a.FieldColumn(gw_ofType), 0);
  EXPECT_EQ(g1.DisplayText(a.FieldColumn(gw_ofType), 0), "Type");
  EXPECT_EQ(a.FieldName(a.FieldColumn(gw_ofType)), "gw_ofType");
}

// Asks the adapter for each text by object, port and field. DisplayText would not do here, because
// it blanks the cells of fields disabled for the object.
TEST(ObjectGrid, CellTextOfEveryKindOfField) {
  Doc doc;
  Device* dev = doc.AddDevice(1, 3);
  Objekt* o = doc.Obj(dev, 1);
  o->SetobjectType(1);
  o->analogGroup = 2;
  o->invertResult = 1;
  o->fnCode = 17;
  o->infoCode = 200;
  o->index = 9;
  // Shown in decimal as 1 x 65536 + 2 x 256 + 3 = 66051.
  o->SetobjectAddrUp(0x010203);
  o->SetComment("Pump 1");
  // Stored in hundredths: 250 is shown as "2.5".
  o->MidDeadBand = 250;
  o->LowMin = -1.5f;
  o->HiMax = 100;
  // Stored in halves: 7 is shown as "3.5".
  o->critMin = 7;
  o->channelNr = 4321;
  o->noCsvLog = true;
  o->noMainLog = false;
  TGridView g0;
  TDataToGridObjects a(&g0);
  a.dataToGrid(doc.d.get());
  Port* p = dev->OwnerPortQuiet();
  struct Case {
    TGWObjectFields f;
    const char* text;
  } cases[] = {
      {gw_ofType, "AI"},          {gw_ofAnalogGroup, "G2"},  {gw_ofInvert, "Yes"},
      {gw_ofFnCode, "17"},        {gw_ofInfonr, "200"},      {gw_ofIndex, "9"},
      {gw_ofObjAddrUp, "66051"},  {gw_ofComment, "Pump 1"},  {gw_ofDB1Fs, "2.5"},
      {gw_ofRawMin, "-1.5"},      {gw_ofScaleMax, "100"},    {gw_ofCritMinFsOnEvNr, "3.5"},
      {gw_ofIntermediateEvNr, ""}, {gw_ofChNr, "4321"},      {gw_ofNoCsvLog, "Yes"},
      {gw_ofNoMainLog, "No"},     {gw_ofForbidCalling, "No"}, {gw_ozrkMeasRange, "+ Range"},
      {gw_offFormula, ""},        {gw_ozrkTolerantph, ""},   {gw_ofEmpty, ""},
  };
  o->objectSubTypeDown = 1;
  for (const Case& c : cases) EXPECT_EQ(a.GetCellText(o, p, c.f), c.text) << int(c.f);
  // Every type code by its name.
  const std::pair<std::uint8_t, const char*> types[] = {{0, "DI"},   {1, "AI"},  {2, "CN"},    {3, "TX"},
                                                        {4, "ST"},   {100, "DO"}, {101, "AO"}, {102, "DO_FN"},
                                                        {103, "DO_P139"}};
  // The text is read from the object at each call, so changing the type needs no new fill of the
  // grid.
  for (const auto& [code, name] : types) {
    o->SetobjectType(code);
    EXPECT_EQ(a.GetCellText(o, p, gw_ofType), name);
  }
  // The up address in the other number formats.
  o->SetobjectType(1);
  // The number format belongs to the adapter's common settings, not to the object, whose address
  // stays 0x010203.
  a.com()->SetAddrNumberFormat(anf_hexbytegroups);
  EXPECT_EQ(a.GetCellText(o, p, gw_ofObjAddrUp), FormatAddrNumber(0x010203, anf_hexbytegroups, 3));
  // Guards against a formatter that ignores the format, which would make both sides of the line
  // above equal in plain decimal.
  EXPECT_NE(a.GetCellText(o, p, gw_ofObjAddrUp), "66051");
}

// The meaning of the sub-type byte depends on the port: 2 reads "IT W" on the master and "IT" on
// the slave, while 13 reads "IT" on the master and "Int32" on the slave. The text alone therefore
// does not identify the byte.
TEST(ObjectGrid, ModbusMasterShowsTheWordOrderOfIntegers) {
  Doc doc;
  Device* master = doc.AddDevice(3, 2);
  Device* slave = doc.AddDevice(2, 2);
  Grid grid(doc.d.get());
  struct Case {
    Device* dev;
    std::uint8_t sub;
    const char* text;
  } cases[] = {{master, 2, "IT W"}, {master, 13, "IT"}, {master, 1, "FP"}, {slave, 2, "IT"}, {slave, 13, "Int32"}};
  for (const Case& c : cases) {
    Objekt* o = doc.Obj(c.dev, 1);
    o->SetobjectType(1);
    o->objectSubTypeDown = c.sub;
    EXPECT_EQ(grid.a.GetCellText(o, c.dev->OwnerPortQuiet(), gw_ofSubTypeDown), c.text) << int(c.sub);
    // The combined column follows the up side for inputs.
    EXPECT_EQ(grid.a.GetCellText(o, c.dev->OwnerPortQuiet(), gw_ofSubType), o->setObjectSubTypeUpFromNrToStr());
  }
}

TEST(ObjectGrid, DeviceAndObjectNumbersAndRowsWithoutObject) {
  Doc doc;
  doc.AddDevice(1, 2);
  Device* dev2 = doc.AddDevice(1, 3);
  // Without tree mode each object has its own row, whether or not its device is open.
  Grid grid(doc.d.get(), false);
  Objekt* o = doc.Obj(dev2, 2);
  // Both numbers count from 1: the second device added is "2", and the object at index 2 is "3".
  EXPECT_EQ(grid.Text(gw_ofDevnr, o), "2");
  EXPECT_EQ(grid.Text(gw_ofObjnr, o), "3");
  // No objects at all: a header and one empty row.
  Doc empty;
  Grid none(empty.d.get());
  EXPECT_EQ(none.g.RowCount(), 2);
  EXPECT_EQ(none.g.DisplayText(none.Col(gw_ofType), 1), "");
  // The row has no object behind it, so an edit would have nothing to write to.
  EXPECT_FALSE(none.g.CanEdit(none.Col(gw_ofComment), 1));
  EXPECT_EQ(none.g.CellColour(none.Col(gw_ofComment), 1), TGridView::clBtnFace);
}

TEST(ObjectGrid, EditorKindsByFieldAndPort) {
  Doc doc;
  Device* iec = doc.AddDevice(1, 3);
  Device* spa = doc.AddDevice(11, 3);
  Device* mb = doc.AddDevice(3, 3);
  Grid grid(doc.d.get());
  TDataToGridMainObj& a = grid.a;
  struct Case {
    Device* dev;
    std::uint8_t type;
    TGWObjectFields f;
    TObjEditorType kind;
  } cases[] = {
      {iec, 0, gw_ofDevnr, oedNone},          {iec, 0, gw_ofObjFullName, oedNone},
      {iec, 0, gw_ofType, oedComboList},      {iec, 0, gw_ofInvert, oedComboList},
      {iec, 0, gw_ofFnCode, oedNumeric},      {iec, 0, gw_ofComment, oedNormal},
      {iec, 1, gw_ofDB1Fs, oedFloat},         {iec, 0, gw_ofObjAddrUp, oedNumeric},
      {iec, 0, gw_ofObjAddrDown, oedNumeric}, {mb, 100, gw_ofObjAddrDown, oedNormal},
      {spa, 0, gw_ofCritMinFsOnEvNr, oedNormal}, {iec, 0, gw_ofCritMinFsOnEvNr, oedFloat},
      {spa, 0, gw_ofErrorEvNr, oedNormal},    {iec, 0, gw_ofErrorEvNr, oedNumeric},
      {spa, 0, gw_ofSubTypeDown, oedComboList}, {iec, 0, gw_ofSubTypeDown, oedComboList},
      {mb, 1, gw_ofSubTypeDown, oedComboList}, {mb, 2, gw_ofSubTypeDown, oedNumeric},
      {iec, 1, gw_ofSubTypeDown, oedNone},    {iec, 100, gw_ofSubTypeDown, oedCustom},
      {iec, 0, gw_ofOPCLinkID, oedDefault},
  };
  // The editor depends on the protocol, the object's type and the field together. For the down
  // sub-type, protocol 3 gives a list for type 1 and a numeric editor for type 2, while protocol 1
  // gives no editor for type 1.
  for (const Case& c : cases) {
    Objekt* o = doc.Obj(c.dev, 1);
    o->SetobjectType(c.type);
    // Preset to oedDefault, which is also what the last case expects to find afterwards.
    TObjEditorType k = oedDefault;
    a.GetEditorType(o, c.f, k);
    EXPECT_EQ(k, c.kind) << "protocol " << int(c.dev->OwnerPortQuiet()->protocol()) << " type " << int(c.type)
                         << " field " << int(c.f);
  }
  // Up addresses in byte groups are free text.
  a.com()->SetAddrNumberFormat(anf_bytegroups);
  TObjEditorType k = oedDefault;
  a.GetEditorType(doc.Obj(iec, 1), gw_ofObjAddrUp, k);
  EXPECT_EQ(k, oedNormal);
}

// PrepareEditor fills the one editor description the adapter holds, so Editor() has to be read
// before the next PrepareEditor replaces it.
TEST(ObjectGrid, EditorContents) {
  Doc doc;
  Device* iec = doc.AddDevice(1, 2);
  Device* spa = doc.AddDevice(11, 3);
  Grid grid(doc.d.get());
  TDataToGridMainObj& a = grid.a;
  Objekt* o = doc.Obj(iec, 1);
  o->SetobjectType(1);
  o->analogGroup = 3;
  a.PrepareEditor(o, gw_ofAnalogGroup);
  EXPECT_EQ(a.Editor().items, (std::vector<std::string>{"none", "G1", "G2", "G3"}));
  // A position in the list, not a stored value. Group 3 is at position 3 because "none" takes
  // position 0.
  EXPECT_EQ(a.Editor().selected, 3);
  a.PrepareEditor(o, gw_ofType);
  EXPECT_EQ(a.Editor().items, (std::vector<std::string>{"DI", "AI", "CN", "DO", "AO", "DO_FN"}));
  // Runs parallel to items and gives the code stored for each entry: "DO" at position 3 stands for
  // type 100.
  EXPECT_EQ(a.Editor().values, (std::vector<std::int32_t>{0, 1, 2, 100, 101, 102}));
  EXPECT_EQ(a.Editor().selected, 1);
  o->fnCode = 42;
  a.PrepareEditor(o, gw_ofFnCode);
  // Three characters are enough for the largest byte, 255.
  EXPECT_EQ(a.Editor().maxLength, 3);
  EXPECT_EQ(a.Editor().text, "42");
  a.PrepareEditor(o, gw_ofComment);
  EXPECT_EQ(a.Editor().maxLength, 100);
  o->SetobjectAddrUp(123);
  a.PrepareEditor(o, gw_ofObjAddrUp);
  // Eight characters hold the largest up address accepted, 16777215.
  EXPECT_EQ(a.Editor().maxLength, 8);
  EXPECT_EQ(a.Editor().text, "123");
  // SPA-Bus: a DI offers "FB" after "V-DB", an AI does not; the entry is the byte's character.
  Objekt* di = doc.Obj(spa, 1);
  Objekt* ai = doc.Obj(spa, 2);
  di->SetobjectType(0);
  ai->SetobjectType(1);
  di->objectSubTypeDown = 'S';
  a.PrepareEditor(di, gw_ofSubTypeDown);
  // Stops here if the list is shorter, since positions 12 and 13 are read next.
  ASSERT_EQ(a.Editor().items.size(), 14U);
  EXPECT_EQ(a.Editor().items[12], "V-DB");
  EXPECT_EQ(a.Editor().items[13], "FB");
  EXPECT_EQ(a.Editor().selected, 2);
  a.PrepareEditor(ai, gw_ofSubTypeDown);
  EXPECT_EQ(a.Editor().items.size(), 13U);
}

TEST(ObjectGrid, SubTypePopupsPackTheirChoicesIntoOneByte) {
  Doc doc;
  Device* dnp = doc.AddDevice(5, 2);
  Device* mb = doc.AddDevice(3, 2);
  Grid grid(doc.d.get());
  TDataToGridMainObj& a = grid.a;
  // A DO on a DNP3 master: "Double", "Direct Execute", "Inherited"; closing it unchanged
  // gives the qualifier bits of "Inherited" to a value below 8.
  Objekt* d = doc.Obj(dnp, 1);
  d->SetobjectType(100);
  d->objectSubTypeDown = 1;
  TObjEditorType k = oedDefault;
  a.GetEditorType(d, gw_ofSubTypeDown, k);
  EXPECT_EQ(k, oedCustom);
  // GetEditorType also chooses which popup panel belongs to the object, so it has to run before
  // EditLink is read.
  EXPECT_EQ(a.EditLink(), spFrame1);
  // Set and Get are named from the popup's side: Set decodes the object's byte into a state, and
  // Get writes a state back into the object.
  TSubTypePopupState s = a.SubTypePopupSet(d, spFrame1);
  EXPECT_EQ(s.kind, 1);
  EXPECT_EQ(s.mode, 0);
  EXPECT_EQ(s.qualifier, 0);
  a.SubTypePopupGet(d, spFrame1, s);
  // Kind 1, mode 0 and qualifier 0 are packed as 1 + 0 x 2 + (0 + 1) x 8 = 9, so here an untouched
  // popup does change the byte.
  EXPECT_EQ(d->objectSubTypeDown, 9);
  // Select Execute, "Persistent output" (position 4): 1 + 2 + (4 + 1) x 8.
  s.mode = 1;
  s.qualifier = 4;
  a.SubTypePopupGet(d, spFrame1, s);
  EXPECT_EQ(d->objectSubTypeDown, 43);
  // Decoding 43 gives back the position: 43 / 8 is 5, less the 1 added when packing.
  EXPECT_EQ(a.SubTypePopupSet(d, spFrame1).qualifier, 4);
  // An AO on a Modbus master with 17: the tenth format of the default panel.
  Objekt* ao = doc.Obj(mb, 1);
  ao->SetobjectType(101);
  ao->objectSubTypeDown = 17;
  a.GetEditorType(ao, gw_ofSubTypeDown, k);
  EXPECT_EQ(a.EditLink(), spFrame3);
  s = a.SubTypePopupSet(ao, spFrame3);
  // In this panel kind is a position in the list and not the byte itself: position 9 belongs to
  // 17, and position 8, set next, to 16.
  EXPECT_EQ(s.kind, 9);
  s.kind = 8;
  a.SubTypePopupGet(ao, spFrame3, s);
  EXPECT_EQ(ao->objectSubTypeDown, 16);
  // DO_FN: parameter x 2 + kind.
  Objekt* fn = doc.Obj(mb, 1);
  fn->SetobjectType(102);
  a.GetEditorType(fn, gw_ofSubTypeDown, k);
  EXPECT_EQ(a.EditLink(), spFrame2);
  // Packs 37 x 2 + 1 = 75; reading it back halves 75 to 37, with the remainder 1 as the kind.
  a.SubTypePopupGet(fn, spFrame2, TSubTypePopupState{1, 0, 0, 37});
  EXPECT_EQ(fn->objectSubTypeDown, 75);
  EXPECT_EQ(a.SubTypePopupSet(fn, spFrame2).parameter, 37);
}

// Holds for this panel with a value it can represent. The DNP3 panel behaves differently: there,
// closing it unchanged turns 1 into 9.
TEST(ObjectGrid, APopupClosedUnchangedLeavesTheDocumentUnchanged) {
  Doc doc;
  Device* mb = doc.AddDevice(3, 2);
  Grid grid(doc.d.get());
  Objekt* ao = doc.Obj(mb, 1);
  ao->SetobjectType(101);
  ao->objectSubTypeDown = 3;
  // Comes after the set-up, so that a change seen at the end can only be the popup's.
  doc.d->confSaved();
  const auto s = grid.a.SubTypePopupSet(ao, spFrame3);
  grid.a.SubTypePopupGet(ao, spFrame3, s);
  EXPECT_EQ(ao->objectSubTypeDown, 3);
  EXPECT_FALSE(doc.d->confChanged());
}

TEST(ObjectGrid, ValidationLimitsAndMessages) {
  Doc doc;
  Device* iec = doc.AddDevice(1, 2);
  Device* two = doc.AddDevice(37, 2);
  Grid grid(doc.d.get());
  TDataToGridMainObj& a = grid.a;
  Objekt* o = doc.Obj(iec, 1);
  struct Case {
    TGWObjectFields f;
    const char* value;
    bool valid;
  } cases[] = {
      {gw_ofIndex, "1", true},      {gw_ofIndex, "0", false},     {gw_ofIndex, "-1", false},
      {gw_ofIndex, "255", true},    {gw_ofIndex, "256", false},   {gw_ofIndex, "", false},
      {gw_ofIndex, "7x", false},   {gw_ofObjAddrUp, "16777215", true},
      {gw_ofObjAddrUp, "16777216", false}, {gw_ofComment, "anything", true},
  };
  // The index takes 1 to 255, and 0, empty text and trailing letters are refused. An up address
  // may go to 16777215, the largest value of three bytes.
  for (const Case& c : cases) {
    std::string v = c.value;
    ASSERT_GE(a.FieldColumn(c.f), 0) << int(c.f);
    EXPECT_EQ(a.CellValidate(a.FieldColumn(c.f), grid.Row(o), v), c.valid) << int(c.f) << " " << c.value;
  }
  // One down address above the limit: the range with an empty second line.
  const std::uint32_t limit = o->DownAddressLimit();
  // Widened to 64 bits before adding, so a limit of 4294967295 would not wrap to 0 and turn into a
  // valid entry.
  std::string v = std::to_string(std::uint64_t(limit) + 1);
  EXPECT_FALSE(a.CellValidate(a.FieldColumn(gw_ofObjAddrDown), grid.Row(o), v));
  EXPECT_EQ(a.InvalidEntryTitle(), "Error!");
  // The title and text describe the last refused entry, so they are read straight after the
  // failing CellValidate.
  EXPECT_EQ(a.InvalidEntryText(), "Allowed value range: 0.." + std::to_string(limit) + "\r\n");
  // Two down addresses in a form that is not their own normal one.
  Objekt* d = doc.Obj(two, 1);
  d->SetobjectType(100);
  // The format line is expected for objects that take two down addresses, so the test makes sure
  // this is one of them.
  ASSERT_EQ(d->MaxDownAddressCount(), 2);
  v = "1/2/3";
  EXPECT_FALSE(a.CellValidate(a.FieldColumn(gw_ofObjAddrDown), grid.Row(d), v));
  EXPECT_EQ(a.InvalidEntryText(),
            "Allowed value range: 0.." + std::to_string(d->DownAddressLimit()) + "\r\nAllowed format: onAddr/offAddr");
  // A pair has to match its own normalized form to be accepted, so it is normalized with the
  // object's limit before being checked.
  v = NormalizeSlashPair("4/5", static_cast<std::int32_t>(d->DownAddressLimit()));
  EXPECT_TRUE(a.CellValidate(a.FieldColumn(gw_ofObjAddrDown), grid.Row(d), v));
}

TEST(ObjectGrid, ARefusedTextNeverReachesTheObject) {
  Doc doc;
  Device* iec = doc.AddDevice(1, 2);
  Grid grid(doc.d.get());
  Objekt* o = doc.Obj(iec, 1);
  o->index = 5;
  doc.d->confSaved();
  const std::int32_t c = grid.Col(gw_ofIndex), r = grid.Row(o);
  ASSERT_GE(c, 0);
  // Typing "3", "30", "300" into the index: nothing is written while typing; the commit is refused.
  for (const char* t : {"3", "30", "300"}) grid.g.events().OnEditChange ? grid.g.events().OnEditChange(c, r, t) : void();
  // Still the old value after three keystroke events: typing alone does not write, CommitEdit
  // does.
  EXPECT_EQ(o->index, 5);
  // 300 would have been stored as its low byte, 44.
  EXPECT_FALSE(grid.g.CommitEdit(c, r, "300"));
  EXPECT_EQ(o->index, 5);
  EXPECT_FALSE(doc.d->confChanged());
  // The same cell takes a value within range, which shows that the refusal came from the value and
  // not from the cell.
  EXPECT_TRUE(grid.g.CommitEdit(c, r, "30"));
  EXPECT_EQ(o->index, 30);
  EXPECT_TRUE(doc.d->confChanged());
}

// CommitEdit takes the text as the user leaves it, so list fields are matched by their caption:
// "AI" becomes type 1 and "Yes" becomes 1.
TEST(ObjectGrid, WriteBackOfTextsAndChoices) {
  Doc doc;
  Device* iec = doc.AddDevice(1, 2);
  Grid grid(doc.d.get());
  Objekt* o = doc.Obj(iec, 1);
  const std::int32_t r = grid.Row(o);
  EXPECT_TRUE(grid.g.CommitEdit(grid.Col(gw_ofComment), r, "Breaker"));
  EXPECT_EQ(o->Comment(), "Breaker");
  EXPECT_TRUE(grid.g.CommitEdit(grid.Col(gw_ofObjAddrUp), r, "4711"));
  EXPECT_EQ(o->objectAddrUp(), 4711U);
  // A choice from a list, committed as its text.
  EXPECT_TRUE(grid.g.CommitEdit(grid.Col(gw_ofType), r, "AI"));
  EXPECT_EQ(o->objectType(), 1);
  // Turning the object into an AI also sets this flag; it is a side effect of the type change and
  // not an edit of its own.
  EXPECT_TRUE(o->noMainLog);
  EXPECT_TRUE(grid.g.CommitEdit(grid.Col(gw_ofInvert), r, "Yes"));
  EXPECT_EQ(o->invertResult, 1);
  // Choosing DO for an AI resets its down sub-type.
  o->objectSubTypeDown = 2;
  // Position 3 is "DO" in the type list DI, AI, CN, DO, AO, DO_FN. The sub-type is set to 2
  // beforehand so that its reset to 0 can be seen.
  grid.a.ApplyComboChoice(o, gw_ofType, 3, "DO");
  EXPECT_EQ(o->objectType(), 100);
  EXPECT_EQ(o->objectSubTypeDown, 0);
}

TEST(ObjectGrid, RelatedGridsShareOneListAndRepaintTheSameField) {
  Doc doc;
  doc.AddDevice(1, 2);
  Grid g1(doc.d.get()), g2(doc.d.get()), g3(doc.d.get());
  g2.a.Relate(&g3.a);
  // g2 already shares a list with g3, so relating g1 to g2 has to join all three and not just the
  // pair.
  g1.a.Relate(&g2.a);
  for (Grid* g : {&g1, &g2, &g3}) EXPECT_EQ(g->a.RelatedList().size(), 3U);
  g1.a.Relate(&g3.a);  // already related: nothing changes
  EXPECT_EQ(g1.a.RelatedList().size(), 3U);
  EXPECT_EQ(&g1.a.RelatedList(), &g3.a.RelatedList());
  g2.g.log.clear();
  g1.a.RepaintFieldColumn(g1.Col(gw_ofObjAddrUp));
  // g2 looks up the field's column in its own layout, since its columns need not match those of
  // g1. The row recorded is -1, which is no row of the grid.
  EXPECT_EQ(g2.g.log, (std::vector<std::string>{"RepaintCell " + std::to_string(g2.Col(gw_ofObjAddrUp)) + ",-1"}));
  {
    // A related grid that goes leaves the others working.
    Grid gone(doc.d.get());
    g1.a.Relate(&gone.a);
    EXPECT_EQ(g3.a.RelatedList().size(), 4U);
  }
  // The adapter takes itself off the shared list when it is destroyed; a repaint would otherwise
  // go to an adapter that no longer exists.
  EXPECT_EQ(g3.a.RelatedList().size(), 3U);
  g1.a.RepaintFieldColumn(g1.Col(gw_ofComment));
  // The grid whose list the others use goes first.
  auto owner = std::make_unique<Grid>(doc.d.get());
  // owner lives on the heap so that it can be destroyed before other, against the usual order of
  // scope.
  Grid other(doc.d.get());
  owner->a.Relate(&other.a);
  owner.reset();
  // The list outlives the adapter it came from and now holds just the one that is left.
  EXPECT_EQ(other.a.RelatedList(), (std::vector<TDataToGridMainObj*>{&other.a}));
  other.a.RepaintFieldColumn(other.Col(gw_ofComment));
}

// Only the digits at the very end count: "V 1.9" becomes "V 1.10". Leading zeros keep the width,
// as in "A09" to "A10", all nines grow by a digit, and text without a number gets "1". The long
// case exceeds 64 bits, so the digits cannot go through an integer of that size.
TEST(ObjectGrid, IncrementTrailingNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"Pump7", "Pump8"}, {"A09", "A10"}, {"Pump", "Pump1"}, {"12", "13"}, {"", "1"}, {"X99", "X100"},
      {"V 1.9", "V 1.10"}, {"N99999999999999999999", "N100000000000000000000"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(IncrementTrailingNumber(in), out) << in;
}

// The weight is the colour's share out of 256: 256 leaves the colour alone, 0 gives the pure tint.
// Each byte is blended on its own, with red in the lowest one.
TEST(ObjectGrid, BlendColors) {
  struct Case {
    std::uint32_t colour, tint;
    std::int32_t weight;
    std::uint32_t result;
  } cases[] = {
      {0x00FFFFFF, 0x000000FF, 230, 0x00E6E6FF},  // 255*230/256 = 229.1 -> 229 = E5? see below
      {0x00FFFFFF, 0x00FF0000, 240, 0x00FFEFEF},
      {0x00123456, 0x00123456, 100, 0x00123456},
      {0x00000000, 0x00FFFFFF, 0, 0x00FFFFFF},
      {0x0000FFFF, 0x000000FF, 256, 0x0000FFFF},
  };
  // Tint + (Colour - Tint) * Weight / 256, fraction dropped:
  // 0 + 255*230/256 = 229 (E5) for the bytes the red tint has 0 in.
  cases[0].result = 0x00E5E5FF;
  // 0 + 255*240/256 = 239 (EF).
  for (const Case& c : cases) EXPECT_EQ(BlendColors(c.colour, c.tint, c.weight), c.result) << std::hex << c.colour;
}

TEST(ObjectGrid, ColoursOfDuplicatesDisabledCellsDeletionAndSelection) {
  Doc doc;
  Device* iec = doc.AddDevice(1, 3);
  Grid grid(doc.d.get());
  Objekt* a = doc.Obj(iec, 1);
  Objekt* b = doc.Obj(iec, 2);
  a->SetobjectAddrUp(500);
  b->SetobjectAddrUp(500);
  // Parks the selection on the header row, so the tint of a selected row does not mix into the
  // colours compared.
  grid.g.SetSelection({0, 0, 0, 0});
  const std::int32_t up = grid.Col(gw_ofObjAddrUp);
  ASSERT_TRUE(a->upAddrState()->isDuplicateUpAddrTypeInUse());
  EXPECT_EQ(grid.g.CellColour(up, grid.Row(a)), TDataToGridMainObj::clYellow);
  EXPECT_EQ(grid.g.CellColour(up, grid.Row(b)), TDataToGridMainObj::clYellow);
  EXPECT_EQ(grid.g.CellColour(grid.Col(gw_ofComment), grid.Row(a)), TDataToGridMainObj::clWhite);
  b->SetobjectAddrUp(501);
  // Changing b also has to clear the mark on a, although a itself was not touched.
  EXPECT_EQ(grid.g.CellColour(up, grid.Row(a)), TDataToGridMainObj::clWhite);
  // A row marked for deletion keeps its colour, tinted red; the selected row blue.
  b->SetpreCommit(gw_pcDelete);
  // White blended with red at weight 230, as in the BlendColors cases; the selected row below is
  // white blended with blue at weight 240.
  EXPECT_EQ(grid.g.CellColour(grid.Col(gw_ofComment), grid.Row(b)), 0x00E5E5FFU);
  grid.g.SetSelection({0, grid.Row(a), 3, grid.Row(a)});
  EXPECT_EQ(grid.g.CellColour(grid.Col(gw_ofComment), grid.Row(a)), 0x00FFEFEFU);
  // A field not enabled for the object: grey, its text the same grey.
  std::int32_t disabledCol = -1;
  // Looks for a disabled column instead of naming one, and passes over gw_ofEmpty, which has no
  // field behind it.
  for (std::int32_t c = 1; c < grid.g.ColCount() && disabledCol < 0; ++c)
    if (grid.a.IsCellDisabled(c, grid.Row(b)) && grid.a.ColumnField(c) != gw_ofEmpty) disabledCol = c;
  ASSERT_GE(disabledCol, 0);
  // Takes the deletion mark off again, because its red tint would alter the grey compared below.
  b->SetpreCommit(gw_pcNone);
  std::uint32_t brush = 0, font = 0;
  // Takes the row first and then the column, the other way round from CellColour and DisplayText.
  grid.a.GetCellColours(grid.Row(b), disabledCol, brush, font);
  EXPECT_EQ(brush, TGridView::clBtnFace);
  EXPECT_EQ(font, brush);
  // Its text is not shown; the type's always is.
  EXPECT_EQ(grid.g.DisplayText(disabledCol, grid.Row(b)), "");
  EXPECT_EQ(grid.Text(gw_ofType, b), "DI");
  grid.a.GetCellColours(grid.Row(b), grid.Col(gw_ofType), brush, font);
  EXPECT_NE(font, brush);
}

TEST(ObjectGrid, RepeatingAddressHintShowsFiveOfSix) {
  Doc doc;
  // Eight objects, so that indexes 1 to 7 can share one address: the first then has six others, of
  // which the hint lists five.
  Device* iec = doc.AddDevice(1, 8);
  Grid grid(doc.d.get());
  for (int k = 1; k <= 7; ++k) {
    doc.Obj(iec, k)->SetobjectAddrUp(900);
    doc.Obj(iec, k)->SetComment("C" + std::to_string(k));
  }
  const std::string h = grid.g.Hint(grid.Col(gw_ofObjAddrUp), grid.Row(doc.Obj(iec, 1)));
  // A search from the end that may only match at position 0, which makes it a test for the
  // beginning of the text.
  ASSERT_EQ(h.rfind("Repeating addr^ and type (in use) [5/6]\r\n", 0), 0U) << h;
  // Five lines, each "<id padded>: <comment>\r\n".
  std::size_t lines = 0;
  for (std::size_t p = 0; (p = h.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
  // Six line ends: one for the heading and five for the objects listed.
  EXPECT_EQ(lines, 6U);
  EXPECT_NE(h.find(": C2\r\n"), std::string::npos);
  EXPECT_EQ(h.find(": C1\r\n"), std::string::npos);  // never the object itself
  // An address no one else has gives no hint.
  doc.Obj(iec, 1)->SetobjectAddrUp(901);
  EXPECT_EQ(grid.g.Hint(grid.Col(gw_ofObjAddrUp), grid.Row(doc.Obj(iec, 1))), "");
}

TEST(ObjectGrid, PaintingNeverChangesTheModel) {
  Doc doc;
  Device* dev = doc.AddDevice(1, 4);
  Device* mb = doc.AddDevice(3, 4);
  doc.Obj(mb, 1)->SetobjectType(101);
  doc.Obj(dev, 2)->SetobjectType(100);
  dev->nodeOpen = mb->nodeOpen = true;
  Grid grid(doc.d.get());
  // Filling the grid may mark the document, so the mark is cleared and the counter read after it.
  doc.d->confSaved();
  const std::int32_t before = doc.d->confChangedCountTotal();
  // Row 0 and column 0 are included, so the header and the fixed column are asked as well. The
  // editor queries belong here too: merely asking for an editor must not write to an object.
  for (std::int32_t r = 0; r < grid.g.RowCount(); ++r)
    for (std::int32_t c = 0; c < grid.g.ColCount(); ++c) {
      grid.g.DisplayText(c, r);
      grid.g.CellColour(c, r);
      grid.g.Hint(c, r);
      grid.g.Borders(c, r);
      grid.g.EditorType(c, r);
      grid.g.EditorItems(c, r);
      grid.g.CanEdit(c, r);
    }
  // The total is compared as well as the flag, so a change that was made and then marked as saved
  // would still be noticed.
  EXPECT_EQ(doc.d->confChangedCountTotal(), before);
  EXPECT_FALSE(doc.d->confChanged());
}

TEST(ObjectGrid, ColumnSizingMeasuresFewCellsAndHidesUnusedNames) {
  Doc doc;
  Device* dev = doc.AddDevice(1, 6);
  dev->nodeOpen = true;
  doc.Obj(dev, 3)->SetComment(std::string(30, 'x'));
  Grid grid(doc.d.get());
  const std::int32_t c = grid.Col(gw_ofComment);
  // 30 characters of 7 px, 2 x 2 offset, 2 x 1 line, 2.
  EXPECT_EQ(grid.g.ColWidths(c), 30 * 7 + 4 + 2 + 2);
  const std::int32_t name = grid.Col(gw_ofObjName);
  if (name >= 0) {
    // Width 0 hides the column as long as no object has a name.
    EXPECT_EQ(grid.g.ColWidths(name), 0);
    doc.Obj(dev, 2)->SetAddrName("pump");
    grid.g.DisplayText(0, 0);  // the corner cell, as a repaint asks it
    // The new name shows up in the width only once the grid is asked for a cell, so the column is
    // widened during the repaint and not by SetAddrName.
    EXPECT_GT(grid.g.ColWidths(name), 0);
  }
  std::int32_t w = 900;
  grid.a.UpdateColumnSize(c, w);
  // Widths are held between 10 and 500, while column 0 is set to 20 whatever is asked for.
  EXPECT_EQ(w, 500);
  w = 3;
  grid.a.UpdateColumnSize(c, w);
  EXPECT_EQ(w, 10);
  w = 77;
  grid.a.UpdateColumnSize(0, w);
  EXPECT_EQ(w, 20);
}

// ---- Device groups ----

struct Tree : ::testing::Test {
  Doc doc;
  std::vector<Device*> devs;
  // Call it before the Grid is built, since the rows are laid out then. AddDevice leaves every
  // device open, so all are closed again here.
  void Make(std::initializer_list<std::int32_t> counts) {
    for (std::int32_t n : counts) devs.push_back(doc.AddDevice(1, n));
    for (Device* d : devs) d->nodeOpen = false;
  }
  // nodeStart is the grid row of a device's first object, with the header as row 0; the first
  // device therefore starts at 1.
  std::vector<std::int32_t> Starts() const {
    std::vector<std::int32_t> s;
    for (Device* d : devs) s.push_back(d->nodeStart);
    return s;
  }
};

TEST_F(Tree, ClosedDevicesTakeOneRowAndOpeningInsertsTheRest) {
  Make({5, 5, 5});
  Grid grid(doc.d.get());
  ASSERT_EQ(devs[0]->objectCount(), 5);
  // The header and one row for each of the three devices.
  EXPECT_EQ(grid.g.RowCount(), 4);
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{1, 2, 3}));
  for (std::int32_t r : {1, 2, 3}) EXPECT_EQ(grid.g.NodeSpan(r), 1);
  // The argument is a grid row and not a device index; with all groups closed, row 3 is the third
  // device.
  grid.a.ExpandNode(3);
  EXPECT_TRUE(devs[2]->nodeOpen);
  EXPECT_EQ(grid.g.RowCount(), 8);
  EXPECT_EQ(grid.g.NodeSpan(3), 5);
  for (std::int32_t k = 0; k < 5; ++k) EXPECT_EQ(grid.g.Objects(2, 3 + k), devs[2]->ObjectList().Items(k));
  grid.a.ExpandNode(1);
  // The first group now fills rows 1 to 5, which moves the second to 6 and the third, still open,
  // to 7.
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{1, 6, 7}));
  EXPECT_EQ(grid.g.NodeSpan(7), 5);
  EXPECT_FALSE(grid.a.needsUpdate());
  // Closing the first again: its four other rows go, the later groups move up.
  grid.a.ContractNode(1);
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{1, 2, 3}));
  // The header, two closed devices with a row each, and five rows for the third.
  EXPECT_EQ(grid.g.RowCount(), 8);
  EXPECT_EQ(grid.g.Objects(2, 2), devs[1]->ObjectList().Items(0));
}

TEST_F(Tree, TheGridsNodeButtonsGoThroughTheAdapter) {
  Make({4, 2});
  Grid grid(doc.d.get());
  // Called on the grid this time: its events have to reach the adapter, which changes nodeOpen and
  // the rows.
  grid.g.ExpandNode(1);  // as a click on the node button
  EXPECT_TRUE(devs[0]->nodeOpen);
  EXPECT_EQ(grid.g.RowCount(), 1 + 4 + 1);
  grid.g.ContractNode(1);
  EXPECT_FALSE(devs[0]->nodeOpen);
  EXPECT_EQ(grid.g.RowCount(), 3);
}

TEST_F(Tree, TheGroupRowShowsAndTakesItsNodeButton) {
  Make({3, 1});
  Grid grid(doc.d.get());
  grid.a.enableEvents(true);
  EXPECT_EQ(grid.g.DisplayText(0, 1), "+");
  EXPECT_EQ(grid.g.DisplayText(0, 2), "");  // nothing to open
  // Click takes the row first, while DisplayText takes the column first.
  grid.g.Click(1, 0);
  EXPECT_TRUE(devs[0]->nodeOpen);
  EXPECT_EQ(grid.g.RowCount(), 1 + 3 + 1);
  EXPECT_EQ(grid.g.DisplayText(0, 1), "\xE2\x88\x92");
  grid.g.Click(2, 0);  // a row inside the group: no button
  EXPECT_TRUE(devs[0]->nodeOpen);
  grid.g.Click(1, 0);
  EXPECT_FALSE(devs[0]->nodeOpen);
  EXPECT_EQ(grid.g.RowCount(), 3);
}

TEST_F(Tree, ExpandAllThenContractAllAndSingleObjectDevices) {
  Make({1, 10, 3});
  Grid grid(doc.d.get());
  grid.a.ExpandNode(1);  // only its first object: no rows, but open
  // The flag is set even though no row is added, so the device counts as open if it gets more
  // objects later.
  EXPECT_TRUE(devs[0]->nodeOpen);
  EXPECT_EQ(grid.g.RowCount(), 4);
  grid.a.ExpandAll();
  EXPECT_EQ(grid.g.RowCount(), 1 + 1 + 10 + 3);
  // One row for the first device puts the second at 2, and its ten rows put the third at 12.
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{1, 2, 12}));
  grid.a.ContractNode(2);
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{1, 2, 3}));
  grid.a.ContractAll();
  EXPECT_EQ(grid.g.RowCount(), 4);
}

TEST_F(Tree, FastNodeUpdateRefreshesOnlyThatGroup) {
  Make({3, 2});
  devs[0]->nodeOpen = true;
  Grid grid(doc.d.get());
  EXPECT_EQ(grid.g.RowCount(), 1 + 3 + 1);
  const int shapesBefore = grid.g.shapeChanges;
  doc.d->AddObjectsPS(devs[0], nullptr, -1, 1);
  grid.a.SetFastNodeUpdate(2);
  grid.a.dataToGrid(doc.d.get());
  // The request holds for one fill: dataToGrid uses it and sets it back to -1, so the next fill
  // covers the whole grid again.
  EXPECT_EQ(grid.a.FastNodeUpdate(), -1);
  EXPECT_EQ(grid.g.RowCount(), 1 + 4 + 1);
  EXPECT_EQ(grid.g.NodeSpan(1), 4);
  // The group grew from three rows to four, so the next device moves from row 4 to row 5 although
  // its own rows were not refreshed.
  EXPECT_EQ(devs[1]->nodeStart, 5);
  EXPECT_EQ(grid.g.Objects(2, 4), devs[0]->ObjectList().Items(3));
  EXPECT_EQ(grid.g.Objects(2, 5), devs[1]->ObjectList().Items(0));
  EXPECT_FALSE(grid.a.needsUpdate());
  (void)shapesBefore;
}

TEST_F(Tree, NeedsUpdateWhenRowsNoLongerMatch) {
  Make({3, 3});
  devs[0]->nodeOpen = devs[1]->nodeOpen = true;
  Grid grid(doc.d.get());
  EXPECT_FALSE(grid.a.needsUpdate());
  EXPECT_FALSE(grid.a.needsUpdate());  // no change since: no work
  // Objects added behind the grid's back.
  doc.d->AddObjectsPS(devs[1], nullptr, -1, 2);
  doc.d->confChange(true);  // as the window marks every add
  EXPECT_TRUE(grid.a.needsUpdate());
  grid.a.dataToGrid(doc.d.get());
  EXPECT_FALSE(grid.a.needsUpdate());
}

TEST_F(Tree, WithoutTreeModeClosedDevicesStillShowAllTheirObjects) {
  Make({4, 3});
  Grid grid(doc.d.get(), false);
  EXPECT_EQ(grid.g.RowCount(), 1 + 4 + 3);
  EXPECT_FALSE(grid.g.IsNode(1));
  // ExpandSelectDevNode works on the device of the clicked cell, so that is set by hand. Without
  // tree mode the call must leave both the flag and the rows alone.
  grid.a.ClickedCell()->dev = devs[1];
  grid.a.ExpandSelectDevNode();
  EXPECT_FALSE(devs[1]->nodeOpen);
  EXPECT_EQ(grid.g.RowCount(), 8);
}

TEST_F(Tree, CopyCommandNumbersUpAddressesAndComments) {
  Make({4});
  devs[0]->nodeOpen = true;
  Grid grid(doc.d.get());
  Objekt* first = devs[0]->ObjectList().Items(0);
  first->SetobjectAddrUp(100);
  const std::int32_t up = grid.Col(gw_ofObjAddrUp);
  // Each step moves down one row and copies from the row above, adding 1: 100 in row 1 gives 101,
  // 102 and 103 in rows 2 to 4.
  for (std::int32_t r = 2; r <= 4; ++r) grid.a.CellChanging(r - 1, up, r, up, true, false);
  for (std::int32_t k = 1; k < 4; ++k)
    EXPECT_EQ(devs[0]->ObjectList().Items(k)->objectAddrUp(), 100U + std::uint32_t(k)) << k;
  const std::int32_t cm = grid.Col(gw_ofComment);
  Objekt* o1 = devs[0]->ObjectList().Items(1);
  if (devs[0]->hasStatusObject) {
    // Copies start after the status object.
    o1 = devs[0]->ObjectList().Items(2);
  }
  o1->SetComment("Pump7");
  const std::int32_t r1 = grid.Row(o1);
  // With the last two flags swapped, the step copies nothing but remembers the object it lands on
  // as the source of the steps that follow.
  grid.a.CellChanging(r1 - 1, cm, r1, cm, false, true);
  EXPECT_EQ(grid.a.globalCopiedObj, o1);
  for (std::int32_t r = r1 + 1; r < grid.g.RowCount(); ++r) grid.a.CellChanging(r - 1, cm, r, cm, true, false);
  // Makes sure there is a row below the source; otherwise the loop above would have copied nothing
  // and the next line would read past the last row.
  ASSERT_LT(r1 + 1, grid.g.RowCount());
  EXPECT_EQ(static_cast<Objekt*>(grid.g.Objects(2, r1 + 1))->Comment(), "Pump8");
}

}  // namespace
}  // namespace gw
