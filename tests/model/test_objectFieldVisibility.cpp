// The columns of the object grids per product, what a configuration hides, and which
// fields an object may edit in its device and port.
#include <gtest/gtest.h>

#include <vector>

#include "setup_data_fixture.h"
#include "setup_data_pseudo.h"
#include "setup_objectFieldVisibility.h"
#include "setup_typeDefs_io.h"

namespace gw {
namespace {

using test::AddDevice;
using test::AddPort;
using test::MakeDoc;

// The list depends on both the grid and the product: objTable has 26 columns for svQB5 but 36 for
// svVU6e. A column added to or taken from a list must change its row here.
TEST(FieldVisibility, ColumnCountsPerProductFamily) {
  struct Case {
    TObjGridType grid;
    TForm_SetupVer kind;
    std::size_t columns;
  } cases[] = {
      {objTable, svQB5, 26},  {objTable, svVU6e, 36},  {objTable, svHLG, 36},  {objTable, svQBM, 16},
      {objTable, svVU6, 35},  {objTable, svZRK_XA, 35}, {frmTable, svQB5, 23}, {frmTable, svZRK_A, 23},
      {frmTable, svVU6, 27},  {qbmioDI_old, svQBM, 6}, {qbmioDO_old, svQBM, 7}, {qbmioDI, svQBM, 14},
      {qbmioDO, svQBM, 12},   {qbmioXX, svQBM, 17},    {slcioDI, svVUV, 9},    {slcioDO, svVUV, 10},
      {zrkioX1, svZRK_A, 15}, {zrkioX2, svZRK_A, 9},   {zrkioY1, svZRK_A, 16}, {zrkioY2, svZRK_A, 17},
  };
  // Grid and kind are printed on failure because the loop gives the rows no other label.
  for (const Case& c : cases) EXPECT_EQ(GridFieldList(c.grid, c.kind).size(), c.columns) << c.grid << " " << c.kind;
  const auto& y1 = GridFieldList(zrkioY1, svZRK_A);
  EXPECT_EQ(y1.back(), gw_ozrkPulseLen);
  // The two lists must differ by one column, 35 against 36, so a change to one has to be matched
  // in the other.
  EXPECT_EQ(GridFieldList(objTable, svVU6).size() + 1, GridFieldList(objTable, svVU6e).size());
}

TEST(FieldVisibility, QB5ObjectGrid) {
  auto doc = MakeDoc("QB5");
  TFieldSets fs;
  fs.init(objTable, doc.get());
  // FObjectFields holds the full list of the grid, hidden columns included; ObjectFieldsA below
  // holds what is left after hiding.
  EXPECT_EQ(fs.FObjectFields.Count(), 26u);
  // No SPA-Bus, no modem call-out, no 103 master with sub-version 3 in an empty document.
  const TGWObjectFieldsSet hidden{gw_of61850,         gw_ofForbidCalling, gw_of61850Dataset,
                                  gw_ofCritMinFsOnEvNr, gw_ofCritMaxFsOffEvNr, gw_ofIntermediateEvNr,
                                  gw_ofErrorEvNr,     gw_ofChNr,          gw_ofFnCode,
                                  gw_ofInfonr};
  // The hide set may name fields the grid does not have. Ten are hidden here but six of them are
  // in the QB5 list, so 20 columns stay and not 16.
  EXPECT_EQ(fs.hide, hidden);
  EXPECT_EQ(fs.ObjectFieldsA.size(), 26u - 6u);  // 26 minus the hidden ones the QB5 list has
  // A field that is not shown has index -1, so callers must test for that before using
  // reverseIndex as a position.
  EXPECT_EQ(fs.reverseIndex[gw_ofChNr], -1);
  EXPECT_EQ(fs.reverseIndex[gw_of61850], -1);
  EXPECT_EQ(fs.reverseIndex[gw_ofEmpty], 0);
  // reverseIndex counts positions in ObjectFieldsA, the visible list, not in the full one. Looking
  // a field up and reading that position must give the field back.
  EXPECT_EQ(fs.ObjectFieldsA[static_cast<std::size_t>(fs.reverseIndex[gw_ofNoFlags])], gw_ofNoFlags);
  EXPECT_TRUE(fs.ObjectPropsA.empty());

  // A SPA-Bus device and a modem call-out port bring their columns back.
  Port* spa = AddPort(*doc, 11, gw_pctModemCallout);
  AddDevice(*doc, spa);
  // Hiding is worked out from the document during init, so the same TFieldSets is initialised
  // again after the device and port were added.
  fs.init(objTable, doc.get());
  EXPECT_FALSE(fs.hide.Contains(gw_ofChNr));
  EXPECT_FALSE(fs.hide.Contains(gw_ofForbidCalling));
  EXPECT_GE(fs.reverseIndex[gw_ofChNr], 0);
}

TEST(FieldVisibility, CombinedPropertyColumn) {
  auto doc = MakeDoc("VU6e");
  TFieldSets fs;
  fs.init(objTable, doc.get());
  // On VU6e these four flags lose their own columns and are shown together in gw_ofProps.
  for (TGWObjectFields f : {gw_ofNoFlags, gw_ofNoCsvLog, gw_ofNoMainLog, gw_ofFilterChange}) {
    EXPECT_TRUE(fs.hide.Contains(f)) << f;
    EXPECT_EQ(fs.reverseIndex[f], -1) << f;
  }
  EXPECT_GE(fs.reverseIndex[gw_ofProps], 0);
  // The flags in the combined column depend on the object type: four for AI, three for DO.
  EXPECT_EQ(fs.GetObjectProps(otAI).size(), 4u);
  EXPECT_EQ(fs.GetObjectProps(otDO).size(), 3u);
  fs.init();
  EXPECT_EQ(fs.GetObjectProps(otDO).size(), 3u);  // the second list survives a plain init
  EXPECT_TRUE(fs.GetObjectProps(otAI).empty());
}

TEST(FieldVisibility, BuiltInIoGrids) {
  auto doc = MakeDoc("QBM-C");
  TFieldSets fs;
  fs.init(qbmioDI, doc.get());
  // With a document, the product chooses between the 14-column list and the old 6-column one, so
  // the expected count asks the product the same question.
  EXPECT_EQ(fs.FObjectFields.Count(), doc->product()->IsNewQBMioType() ? 14u : 6u);
  // A null document is allowed: the newer 14-column list is taken and nothing is hidden.
  fs.init(qbmioDI, nullptr);
  EXPECT_EQ(fs.FObjectFields.Count(), 14u);
  EXPECT_TRUE(fs.hide.Empty());
  EXPECT_EQ(fs.ObjectFieldsA.size(), 14u);
  // Without OPC data the OPC link column hides.
  auto vu6 = MakeDoc("VU6");
  fs.init(slcioDI, vu6.get());
  EXPECT_TRUE(fs.hide.Contains(gw_ofOPCLinkID));
  auto vuv = MakeDoc("HLK-LA-R4-HH");
  fs.init(slcioDI, vuv.get());
  EXPECT_FALSE(fs.hide.Contains(gw_ofOPCLinkID));
}

TEST(FieldVisibility, EditableFieldsPerKindAndProtocol) {
  struct Case {
    const char* what;
    std::uint8_t protocol;
    std::int32_t subVer103;  // sub-version set on an IEC 103 device, 0 none
    std::uint8_t type;
    bool fallback;
    std::uint8_t ifr;
    // A row names just the fields of interest; a field in neither list is not checked. For
    // example, fallback on a SPA DI takes gw_ofCritMaxFsOffEvNr away but leaves
    // gw_ofCritMinFsOnEvNr editable.
    std::vector<TGWObjectFields> on, off;
  } cases[] = {
      {"SPA DI fallback", 11, 0, otDI, true, 0, {gw_ofCritMinFsOnEvNr, gw_ofChNr, gw_ofErrorEvNr}, {gw_ofCritMaxFsOffEvNr}},
      {"SPA DI", 11, 0, otDI, false, 0, {gw_ofCritMinFsOnEvNr, gw_ofCritMaxFsOffEvNr}, {gw_ofIndex}},
      {"SPA AI", 11, 0, otAI, false, 0, {gw_ofChNr}, {gw_ofCritMinFsOnEvNr, gw_ofIntermediateEvNr, gw_ofErrorEvNr, gw_ofIndex}},
      {"103 AO", 1, 3, otAO, false, 0, {gw_ofFnCode, gw_ofInfonr}, {gw_ofIndex, gw_ofObjAddrDown}},
      {"103 AI", 1, 3, otAI, false, 0, {gw_ofIndex, gw_ofFnCode}, {gw_ofObjAddrDown}},
      {"103 DO", 1, 3, otDO, false, 0, {gw_ofFnCode}, {gw_ofSubTypeDown, gw_ofObjAddrDown}},
      {"101 AI", 1, 0, otAI, false, 0, {gw_ofObjAddrDown, gw_ofFilterChange}, {gw_ofFnCode, gw_ofIndex, gw_ofChNr}},
      {"61850 DI", 13, 0, otDI, false, 0, {gw_of61850, gw_of61850Dataset, gw_ofIndex}, {}},
      {"Modbus DI AI bit", 3, 0, otDI, false, 0, {gw_ofIndex}, {gw_of61850}},
      {"DO no up address", 1, 0, otDO, false, 1, {gw_ofObjAddrDown}, {gw_ofInvert, gw_ofObjAddrUp, gw_ofForbPorts, gw_ozrkPulseLen, gw_ofFilterChange}},
      {"CN", 1, 0, otCN, false, 0, {gw_ofDB1Fs, gw_ofFilterChange}, {gw_ofInvert, gw_ofRawMin}},
  };
  for (const Case& c : cases) {
    auto doc = MakeDoc("VU6e");
    Port* p = AddPort(*doc, c.protocol);
    Device* d = AddDevice(*doc, p, 1);
    // Protocol 1 covers two cases: with sub-version 3 the device counts as IEC 103 and offers
    // function code fields, without it the down address is editable instead.
    if (c.subVer103) d->ProtocolSubVersion().SetSubVerProto1(c.subVer103);
    // Item 0 is the device's status object, which has a mask of its own, so the ordinary object
    // starts at 1.
    Objekt* o = d->ObjectList().Items(1);
    o->SetobjectType(c.type);
    o->fallback = c.fallback;
    o->Setifr(c.ifr);
    // The Modbus row expects gw_ofIndex to be editable for a DI with this down subtype, so it must
    // be set before the mask is taken.
    if (c.protocol == 3) o->objectSubTypeDown = 2;
    const TGWObjectFieldsSet m = ObjectFieldMask(o, d, p, doc.get());
    for (TGWObjectFields f : c.on) EXPECT_TRUE(m.Contains(f)) << c.what << " field " << int(f);
    for (TGWObjectFields f : c.off) EXPECT_FALSE(m.Contains(f)) << c.what << " field " << int(f);
  }
}

TEST(FieldVisibility, StatusAndBuiltInObjects) {
  auto doc = MakeDoc("ZRK-A");
  Device* d = AddDevice(*doc, AddPort(*doc, 1), 1);
  Objekt* status = d->ObjectList().Items(0);
  ASSERT_TRUE(status->status());
  // A status object keeps its comment editable while its type is fixed.
  TGWObjectFieldsSet m = ObjectFieldMask(status, d, d->OwnerPort(), doc.get());
  EXPECT_TRUE(m.Contains(gw_ofComment));
  EXPECT_FALSE(m.Contains(gw_ofType));
  ObjektZRK zrk;
  zrk.SetobjectType(otAO);
  // Built-in objects have no device or port, so the mask must cope with null for both.
  m = ObjectFieldMask(&zrk, nullptr, nullptr, doc.get());
  EXPECT_TRUE(m.Contains(gw_ofDB2Fs));
  EXPECT_FALSE(m.Contains(gw_ofSubType));
  zrk.Setenabled(false);
  // Disabling a built-in object empties its whole mask, whatever its type.
  EXPECT_TRUE(ObjectFieldMask(&zrk, nullptr, nullptr, doc.get()).Empty());
  TFieldSets fs;
  fs.init(zrkioY2, doc.get());
  // The field has to be in the object's mask and in the grid. The disabled object fails the first
  // test; the same call succeeds once it is enabled again, which shows that the grid does have the
  // column.
  EXPECT_FALSE(IsObjectFieldEnabled(gw_ofDB2Fs, &zrk, nullptr, nullptr, doc.get(), fs));
  zrk.Setenabled(true);
  EXPECT_TRUE(IsObjectFieldEnabled(gw_ofDB2Fs, &zrk, nullptr, nullptr, doc.get(), fs));
  EXPECT_FALSE(IsObjectFieldEnabled(gw_ofInvert, &zrk, nullptr, nullptr, doc.get(), fs));  // not in the grid
}

TEST(FieldVisibility, SavingResetsWhatAnObjectMayNotHave) {
  auto doc = MakeDoc("VU6");
  Device* d = AddDevice(*doc, AddPort(*doc, 0), 2);
  Objekt* ao = d->ObjectList().Items(1);
  ao->SetobjectType(otAO);
  ao->fnCode = 9;
  ao->infoCode = 8;
  ao->index = 7;
  ao->HiMax = 12.5f;  // editable: kept
  Objekt* dout = d->ObjectList().Items(2);
  dout->SetobjectType(otDO);
  dout->FilterChange = false;
  dout->SetonEvNrStr("3-7");
  // One call walks the whole document, so both objects are checked after it.
  ResetDisabledObjectFields(doc.get());
  EXPECT_EQ(ao->fnCode, 0);
  EXPECT_EQ(ao->infoCode, 0);
  // A reset gives a field the value a new object has, which need not be zero: index returns to 1
  // and FilterChange to true.
  EXPECT_EQ(ao->index, 1);
  EXPECT_EQ(ao->HiMax, 12.5f);
  EXPECT_TRUE(dout->FilterChange);
  // Resetting the on-event field has to clear both parts, critMin back to 65 and the channel back
  // to -1.
  EXPECT_EQ(dout->critMin, 65);
  EXPECT_EQ(dout->onCh(), -1);
}

// Each object is judged by its own device's port: devices on ports of different protocols,
// side by side and alternating, keep or lose the channel number only SPA ports have.
TEST(FieldVisibility, SavingJudgesEachDeviceByItsOwnPort) {
  const struct {
    std::vector<std::uint8_t> protocols;  // one device per entry, each on a port of this protocol
    std::vector<std::uint16_t> kept;      // channel number of each device's object 1 afterwards
  } cases[] = {
      {{11, 1, 11}, {5, 0, 5}},
      {{1, 11}, {0, 5}},
      {{11, 11, 1, 1}, {5, 5, 0, 0}},
  };
  for (const auto& c : cases) {
    auto doc = MakeDoc("VU6");
    std::vector<Objekt*> objs;
    for (const std::uint8_t proto : c.protocols) {
      Objekt* o = AddDevice(*doc, AddPort(*doc, proto), 2)->ObjectList().Items(1);
      o->channelNr = 5;
      // The pointers are kept while further devices are added, so the test relies on objects
      // staying where they are as the document grows.
      objs.push_back(o);
    }
    // The reset runs once, after the devices are all in place. In the row 11, 1, 11 a port
    // remembered from the device before would wipe the third channel number or spare the second.
    ResetDisabledObjectFields(doc.get());
    // kept is indexed by device, so both lists of a row need the same length.
    for (std::size_t i = 0; i < objs.size(); ++i)
      EXPECT_EQ(objs[i]->channelNr, c.kept[i]) << "device " << i << " of case starting " << int(c.protocols[0]);
  }
}

TEST(FieldVisibility, ResetTable) {
  ObjektZRK z;
  z.objectSubTypeDown = 5;
  ResetObjectField(&z, gw_ofSubTypeDown);
  // The default depends on the class of the object: a built-in one returns to 1, while the plain
  // Objekt below returns to 0.
  EXPECT_EQ(z.objectSubTypeDown, 1);
  Objekt o;
  o.objectSubTypeDown = 5;
  o.HighDeadBand = 9;
  o.ZeroDeadBand = 3;
  o.SetModbusAddrDown(44);
  o.SetobjectAddrDown(44);
  o.SetComment("x");
  ResetObjectField(&o, gw_ofSubTypeDown);
  // One field can stand for several members: gw_ofDB2Fs resets HighDeadBand to 4 and ZeroDeadBand
  // to 0, and gw_ofObjAddrDown clears the object address and the Modbus address.
  ResetObjectField(&o, gw_ofDB2Fs);
  ResetObjectField(&o, gw_ofObjAddrDown);
  ResetObjectField(&o, gw_ofComment);
  ResetObjectField(&o, gw_ofObjName);  // no default: left alone
  EXPECT_EQ(o.objectSubTypeDown, 0);
  EXPECT_EQ(o.HighDeadBand, 4);
  EXPECT_EQ(o.ZeroDeadBand, 0);
  EXPECT_EQ(o.objectAddrDown(), 0u);
  EXPECT_EQ(o.ModbusAddrDown(), 0);
  EXPECT_EQ(o.Comment(), "");
}

}  // namespace
}  // namespace gw
