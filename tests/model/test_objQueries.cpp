// Objects found by up address or name, and the other questions the document answers
// about its objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "doc_fixture.h"
#include "setup_IntegerRangeFP.h"
#include "setup_data_pseudo.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"

namespace gw {
namespace {

using test::TestDoc;

struct Named : TestDoc {
  Objekt* pump;
  Objekt* zero;
  Named() {
    AddPortsPS(nullptr, -1, 1);
    AddDevicesPS(nullptr, false, -1, 1);
    pump = AddObjectsPS(GetDev(0), nullptr, -1, 1);
    pump->SetobjectAddrUp(1201);
    pump->SetAddrName("pump");
    zero = AddObjectsPS(GetDev(0), nullptr, -1, 1);
    zero->SetAddrName("idle");
  }
};

TEST(ObjQueries, ByUpAddressOrName) {
  Named doc;
  Objekt* o = nullptr;
  EXPECT_TRUE(doc.GetObjectByUpAddr(1201, o));
  EXPECT_EQ(o, doc.pump);
  EXPECT_FALSE(doc.GetObjectByUpAddr(1202, o));
  EXPECT_EQ(o, nullptr);
  o = doc.pump;
  EXPECT_FALSE(doc.GetObjectByUpAddrGT0(0, o));
  EXPECT_EQ(o, doc.pump);  // left as it was
  EXPECT_TRUE(doc.GetObjectByUpAddrOrName("PUMP", o));
  EXPECT_EQ(o, doc.pump);
  EXPECT_TRUE(doc.GetObjectByUpAddrOrName("1201", o));  // the address is a name too
  // A name whose object has up address 0: false, but the object is given.
  EXPECT_FALSE(doc.GetObjectByUpAddrOrName("idle", o));
  EXPECT_EQ(o, doc.zero);
  o = doc.pump;
  EXPECT_FALSE(doc.GetObjectByUpAddrOrNameGT0("", o));
  EXPECT_EQ(o, doc.pump);
  EXPECT_FALSE(doc.GetObjectByUpAddrOrName("nobody", o));
  EXPECT_EQ(o, nullptr);

  struct Case {
    const char* text;
    std::uint32_t addr;
  } cases[] = {{"123", 123}, {"pump", 1201}, {"idle", 0}, {"nobody", 0}, {"4294967295", 4294967295U}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(doc.NameToAddr(c.text), c.addr) << c.text;
  // A formula's output named by the document's objects.
  auto* f = static_cast<ObjektFrm*>(doc.AddFormulasP(nullptr, -1, 1));
  f->SetobjectAddrDownStr("pump");
  EXPECT_EQ(f->objectAddrDown(), 1201U);
}

// An address asked before the name keys exist is answered from the address keys where
// they hold one object or none, as the name keys would answer it.
TEST(ObjQueries, AnAddressIsFoundAsItsNameKeysWouldFindIt) {
  TestDoc doc;
  doc.AddPortsPS(nullptr, -1, 1);
  doc.AddDevicesPS(nullptr, false, -1, 1);
  const auto add = [&](std::uint32_t addr, const char* type, const char* name) {
    Objekt* o = doc.AddObjectsPS(doc.GetDev(0), nullptr, -1, 1);
    o->SetioTypeS(type);
    o->SetobjectAddrUp(addr);
    o->SetAddrName(name);
  };
  add(5, "DI", "five");
  add(7, "DO", "seven");
  add(7, "DI", "seven_too");
  add(0, "DO", "naught");
  // Without a duplicate among them, these need no name keys.
  const std::vector<std::string> single = {"5", "05", "6", "4294967295", "4294967296", "1"};
  // Address 0 is held by more than one object, as 7 is.
  const std::vector<std::string> texts = {"5", "05", "6", "4294967295", "4294967296", "1", "7", "0", "five", "FIVE"};
  std::vector<std::pair<bool, Objekt*>> before;
  for (const std::string& t : texts) {
    Objekt* o = nullptr;
    const bool r = doc.GetObjectByUpAddrOrName(t, o);
    before.emplace_back(r, o);
    if (t == single.back()) {
      EXPECT_FALSE(doc.GlobalUpAddrCounter->NamesKept());
    }
  }
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    Objekt* o = nullptr;
    const bool r = doc.GetObjectByUpAddrOrName(t, o);
    TUpAddrObject* named = nullptr;
    const bool found = doc.GlobalUpAddrCounter->GetObjectByName(t, named);
    Objekt* expected = found ? dynamic_cast<Objekt*>(named) : nullptr;
    EXPECT_EQ(o, expected);
    EXPECT_EQ(r, expected && expected->objectAddrUp() != 0);
    const auto at = std::find(texts.begin(), texts.end(), t);
    EXPECT_EQ(before[static_cast<std::size_t>(at - texts.begin())], std::make_pair(r, o));
  }
  EXPECT_TRUE(doc.GlobalUpAddrCounter->NamesKept());
}

TEST(ObjQueries, SmsPortsWithAPhoneNumber) {
  TestDoc doc;
  doc.AddPortsPS(nullptr, -1, 3);
  for (std::int32_t i = 0; i < 3; ++i) doc.GetPrt(i)->Protocol = 26;
  doc.GetPrt(0)->SMSData.PhoneNumber = "+3725551234";
  doc.GetPrt(2)->SMSData.PhoneNumber = "5551";
  doc.GetPrt(2)->Protocol = 14;
  EXPECT_EQ(doc.ValidSMSPortCount(), 1);
}

TEST(ObjQueries, DiagnosticObjects) {
  TestDoc doc;
  doc.AddDevicesPS(nullptr, false, -1, 2);  // no ports: both on the virtual port
  doc.GetDev(1)->SetPortNr(0);
  for (std::int32_t d = 0; d < 2; ++d) {
    for (std::uint8_t sub : {1, 2, 3}) {
      Objekt* o = doc.AddObjectsPS(doc.GetDev(d), nullptr, -1, 1);
      o->SetSubTypeUp(sub);
    }
  }
  doc.GetObj(0, 3)->SetioType(otAI);
  EXPECT_TRUE(doc.GetDiagnosticObjects(false).empty());  // never filled
  const std::vector<Objekt*>& diag = doc.GetDiagnosticObjects(true);
  ASSERT_EQ(diag.size(), 1U);
  EXPECT_EQ(diag[0], doc.GetObj(0, 2));
  EXPECT_EQ(&doc.GetDiagnosticObjects(false), &diag);
  // After its object went, the list no longer holds it.
  doc.RemoveObjects(0, 2, 1);
  EXPECT_TRUE(doc.GetDiagnosticObjects(false).empty());
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

using test::TestDoc;

// Up ports: 0 IEC up, 1 OPC up with link address 7, 2 none, 3 IEC up in a
// transparent group, 4 web server, 5 an event-generator port (down side), 6 IEC up
// as the GPS port. One device in use on port 5 and one on the virtual port.
struct Channels : TestDoc {
  Device* evgen;
  Device* onVirtual;
  Channels() : TestDoc("VU6") {
    AddPortsPS(nullptr, -1, 7);
    const std::uint8_t protocols[] = {0, 34, 22, 0, 14, 25, 0};
    for (std::int32_t i = 0; i < 7; ++i) GetPrt(i)->Protocol = protocols[i];
    GetPrt(1)->portLinkaddress = 7;
    GetPrt(3)->SetinTransparentGroup(3);
    evgen = AddDevicesPS(nullptr, false, -1, 1);
    evgen->SetPortNr(5);
    evgen->SetInUse(true);
    onVirtual = AddDevicesPS(nullptr, false, -1, 1);
    onVirtual->SetPortNr(102);
    onVirtual->SetInUse(true);
  }
  Objekt* Obj(Device* d, std::uint8_t type, std::uint32_t up) {
    Objekt* o = AddObjectsPS(d, nullptr, -1, 1);
    o->SetobjectType(type);
    o->SetobjectAddrUp(up);
    return o;
  }
};

TEST(ObjQueries, WhichUpPortForwardsWhichObject) {
  Channels doc;
  doc.GeneralConf->GPSEnabled = 1;
  doc.GeneralConf->SetGPSPort(gw_gpsRS232);  // port 2 of a VU6, which forwards nothing anyway
  Objekt* di = doc.Obj(doc.evgen, otDI, 10);
  Objekt* zero = doc.Obj(doc.evgen, otDI, 0);
  Objekt* forbidden = doc.Obj(doc.evgen, otDI, 11);
  forbidden->forbiddenPorts2().Add(1);  // port number 1: list index 0
  Objekt* tx = doc.Obj(doc.onVirtual, otTX, 12);
  Objekt* txOpc = doc.Obj(doc.onVirtual, otTX, 13);
  txOpc->SetIoOpcId(7);
  Objekt* cn = doc.Obj(doc.evgen, otCN, 14);
  struct Case {
    Objekt* obj;
    std::vector<bool> ports;  // forwarded by ports 0..6
  } cases[] = {
      {di, {true, false, false, false, true, false, true}},
      {zero, {false, false, false, false, false, false, false}},
      {forbidden, {false, false, false, false, true, false, true}},
      {tx, {false, false, false, false, false, false, false}},
      {txOpc, {false, true, false, false, false, false, false}},
      // An event-generator counter is kept from every up port by default.
      {cn, {false, false, false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    std::vector<bool> got;
    for (std::int32_t i = 0; i < 7; ++i) got.push_back(doc.IsObjForUpChannel(doc.GetPrt(i), c.obj));
    EXPECT_EQ(got, c.ports) << c.obj->objectAddrUp();
  }
  // The web servers may have them when the features say so; other up ports not.
  doc.features.Include(sf_AllowSpecialEvgenCounterTypesInWebServer_R4912);
  EXPECT_TRUE(doc.IsObjForUpChannel(doc.GetPrt(4), cn));
  EXPECT_FALSE(doc.IsObjForUpChannel(doc.GetPrt(0), cn));
  doc.features.Exclude(sf_AllowSpecialEvgenCounterTypesInWebServer_R4912);
  doc.features.Exclude(sf_ForbidSpecialEvgenCounterTypes_R4912);
  EXPECT_TRUE(doc.IsObjForUpChannel(doc.GetPrt(0), cn));
  // The configured GPS port forwards nothing (RS422 is port 4 of a VU6).
  doc.GeneralConf->SetGPSPort(gw_gpsRS422);
  EXPECT_FALSE(doc.IsObjForUpChannel(doc.GetPrt(4), di));
  EXPECT_TRUE(doc.IsObjForUpChannel(doc.GetPrt(6), di));
}

TEST(ObjQueries, UpChannelListInImageOrder) {
  TestDoc doc("QBM-C");  // the old QBM I/O type
  doc.AddPortsPS(nullptr, -1, 2);
  doc.GetPrt(1)->Protocol = 1;
  Device* used = doc.AddDevicesPS(nullptr, false, -1, 1);
  used->SetInUse(true);
  doc.AddObjectsPS(used, nullptr, -1, 1)->SetobjectAddrUp(20);
  Device* unused = doc.AddDevicesPS(nullptr, false, -1, 1);
  doc.AddObjectsPS(unused, nullptr, -1, 1)->SetobjectAddrUp(21);
  Device* virt = doc.AddDevicesPS(nullptr, false, -1, 1);
  virt->SetPortNr(102);
  virt->SetInUse(true);
  doc.AddObjectsPS(virt, nullptr, -1, 1)->SetobjectAddrUp(22);
  auto* f = static_cast<ObjektFrm*>(doc.AddFormulasP(nullptr, -1, 1));
  f->SetobjectAddrUp(30);
  f->SetFormula("@20");
  auto* g = static_cast<ObjektFrm*>(doc.AddFormulasP(nullptr, -1, 1));
  g->SetobjectAddrUp(31);
  g->SetFormula("@21");  // on a device not in use
  doc.qbmio0->GetoDI(0)->SetobjectAddrUp(40);
  doc.GeneralConf->GPRSModem_enabled = true;
  doc.gprs->obj().Items(0)->SetobjectAddrUp(50);
  struct Case {
    bool saveMode;
    std::vector<std::uint32_t> addrs;
  } cases[] = {
      // The status objects: 65001 in use, 65003 on the virtual port skipped.
      {false, {65001, 20, 22, 30, 40, 50}},
      {true, {65001, 20, 22, 30, 40}},
  };
  for (const Case& c : cases) {
    std::vector<Objekt*> list;
    EXPECT_TRUE(doc.GetObjectListForUpChannel(doc.GetPrt(0), list, c.saveMode));
    std::vector<std::uint32_t> addrs;
    for (Objekt* o : list) addrs.push_back(o->objectAddrUp());
    EXPECT_EQ(addrs, c.addrs) << c.saveMode;
  }
  std::vector<Objekt*> none;
  EXPECT_FALSE(doc.GetObjectListForUpChannel(doc.GetPrt(1), none, false));  // a polling port
  EXPECT_TRUE(none.empty());
}

TEST(ObjQueries, DeadBandNeeds) {
  struct Case {
    const char* what;
    std::uint8_t type;
    std::uint16_t mid, zero;
    bool aiRule, frmRule;
    const char* formula;
    bool ai, frm;
  } cases[] = {
      {"a DI", otDI, 0, 0, true, true, "@1", false, false},
      {"an AI without dead bands, rule on", otAI, 0, 0, true, true, "@1", false, false},
      {"an AI with a mid dead band", otAI, 100, 0, true, true, "@1", true, true},
      {"an AI with a zero dead band", otAI, 0, 3, true, true, "if(@1>2;1;0)", true, true},
      {"no AI rule", otAI, 0, 0, false, true, "@1", true, true},
      {"formula rule only, with if", otAI, 0, 0, false, true, "if (@1>2;1;0)", true, false},
      {"formula rule only, without if", otAI, 0, 0, false, true, "@1*2", true, true},
      {"formula rule only, a different case", otAI, 0, 0, false, true, "IF(@1>2;1;0)", true, true},
      {"no rules", otAI, 0, 0, false, false, "if(@1;1;0)", true, true},
  };
  for (const Case& c : cases) {
    TestDoc doc;
    doc.features.Exclude(sf_AINoZeroDB_R5416);
    doc.features.Exclude(sf_FormulaIFNoZeroDB_R5112);
    if (c.aiRule) doc.features.Include(sf_AINoZeroDB_R5416);
    if (c.frmRule) doc.features.Include(sf_FormulaIFNoZeroDB_R5112);
    ObjektFrm f;
    f.SetobjectType(c.type);
    f.MidDeadBand = c.mid;
    f.ZeroDeadBand = c.zero;
    f.SetFormula(c.formula);
    EXPECT_EQ(doc.AINeedsDeadband(&f), c.ai) << c.what;
    EXPECT_EQ(doc.FormulaNeedsDeadband(&f), c.frm) << c.what;
  }
}

TEST(ObjQueries, PositionsInTheBinaryImage) {
  struct Case {
    const char* code;
    std::uint8_t didos;
    std::int32_t firstFormula;  // after the device objects (2 devices of 2 objects)
  } cases[] = {{"ZRK-A", 2, 4 + 2 * 20 + 11}, {"ZRK-A", 7, 4 + 4 * 20 + 11}, {"QBM-C", 4, 4 + 11}, {"VU6", 4, 4}};
  for (const Case& c : cases) {
    TestDoc doc(c.code);
    doc.AddDevicesPS(nullptr, false, -1, 2);
    doc.AddObjectsPS(0, nullptr, -1, 1);
    doc.AddObjectsPS(1, nullptr, -1, 1);
    doc.AddFormulasPS(nullptr, -1, 2);
    doc.GeneralConf->DiDoDevicefilterCount = c.didos;
    doc.setObjektPosInBin();
    EXPECT_EQ(doc.GetObj(1, 1)->PosInBin, 3) << c.code;
    EXPECT_EQ(doc.GetFrmObj(0)->PosInBin, c.firstFormula) << c.code << " " << int(c.didos);
    EXPECT_EQ(doc.GetFrmObj(1)->PosInBin, c.firstFormula + 1) << c.code;
    if (std::string(c.code) == "QBM-C") {
      EXPECT_EQ(doc.qbmio().Items(10)->PosInBin, 4 + 10);
    }
    if (std::string(c.code) == "ZRK-A") {
      EXPECT_EQ(doc.GetZRKDIDOAIobj(0)->PosInBin, 4 + std::min<int>(c.didos, 4) * 20);
    }
  }
}

// A document of 8,192 objects: every object is found by its address and its name.
TEST(ObjQueries, LookupsOnALargeDocument) {
  TestDoc doc;
  doc.Setlimited(false);
  doc.AddPortsPS(nullptr, -1, 1);
  doc.AddDevicesPS(nullptr, false, -1, 64);
  std::vector<Objekt*> all;
  for (std::int32_t d = 0; d < 64; ++d) {
    doc.AddObjectsPS(d, nullptr, -1, 127);
    for (std::int32_t j = 1; j < 128; ++j) all.push_back(doc.GetObj(d, j));
  }
  std::uint32_t a = 1;
  for (Objekt* o : all) {
    o->SetobjectAddrUp(a);
    o->SetAddrName("obj" + std::to_string(a));
    ++a;
  }
  ASSERT_EQ(doc.TotalObjectCount(), 8192);
  a = 1;
  for (Objekt* o : all) {
    Objekt* byAddr = nullptr;
    Objekt* byName = nullptr;
    ASSERT_TRUE(doc.GetObjectByUpAddr(a, byAddr));
    ASSERT_TRUE(doc.GetObjectByUpAddrOrName("OBJ" + std::to_string(a), byName));
    EXPECT_EQ(byAddr, o);
    EXPECT_EQ(byName, o);
    EXPECT_EQ(doc.NameToAddr("obj" + std::to_string(a)), a);
    ++a;
  }
  EXPECT_EQ(doc.CountAddr(100), 1);
  EXPECT_EQ(doc.CountAddr(65001), 0);  // status objects are not counted
}

TEST(ObjQueries, PortsAndDevicesThatBelongTogether) {
  TestDoc doc;
  doc.AddPortsPS(nullptr, -1, 4);
  doc.GetPrt(1)->Protocol = 14;
  doc.GetPrt(2)->Protocol = 13;
  doc.GetPrt(3)->Protocol = 14;
  doc.GetPrt(3)->SetconnectionType(gw_pctTcpIP);
  doc.AddDevicesPS(nullptr, false, -1, 3);  // on the first polling port, 2
  doc.GetDev(1)->SetPortNr(0);
  EXPECT_EQ(doc.webServerCount(), 2);
  EXPECT_EQ(doc.CountDevProto(13), 2);
  EXPECT_EQ(doc.getFirstPortWith(gw_pctTcpIP), doc.GetPrt(3));
  EXPECT_EQ(doc.getFirstPortWith(gw_pctModemCallout), nullptr);
  std::vector<Device*> devs{doc.GetDev(1)};
  doc.getPortDeviceList(doc.GetPrt(2), devs);
  EXPECT_EQ(devs, (std::vector<Device*>{doc.GetDev(0), doc.GetDev(2)}));
  TIntegerRange r("2..9");
  std::vector<Port*> ports;
  doc.getPortListFromRange(&r, ports);
  EXPECT_EQ(ports, (std::vector<Port*>{doc.GetPrt(1), doc.GetPrt(2), doc.GetPrt(3)}));
  doc.getPortListFromRange(nullptr, ports);
  EXPECT_TRUE(ports.empty());
  doc.GetDev(0)->ASDUtransfer = 3;
  doc.GetDev(0)->SetInUse(true);
  doc.GetDev(1)->ASDUtransfer = 3;  // not in use
  std::vector<std::string> dest{"x"};
  EXPECT_TRUE(doc.getPortASDUtransfer(doc.GetPrt(3), dest));
  EXPECT_EQ(dest, (std::vector<std::string>{"x", "2"}));
  std::vector<std::string> empty;
  EXPECT_FALSE(doc.getPortASDUtransfer(doc.GetPrt(0), empty));
  // A formula's output named by an object of a device in use, and of one not.
  Objekt* out = doc.AddObjectsPS(doc.GetDev(0), nullptr, -1, 1);
  out->SetobjectAddrUp(300);
  out->SetioType(otAI);
  auto* f = static_cast<ObjektFrm*>(doc.AddFormulasP(nullptr, -1, 1));
  f->SetobjectAddrDownStr("300");
  Objekt* o = nullptr;
  EXPECT_TRUE(doc.GetObjectOfFormulaDOAO(f, o));
  EXPECT_EQ(o, out);
  doc.GetDev(0)->SetInUse(false);
  EXPECT_FALSE(doc.GetObjectOfFormulaDOAO(f, o));
  doc.logSettingsFix();
  EXPECT_TRUE(out->noCsvLog);
  EXPECT_TRUE(out->noMainLog);
  EXPECT_FALSE(doc.GetObj(0, 0)->noCsvLog);  // a DI keeps its settings
}

}  // namespace
}  // namespace gw
