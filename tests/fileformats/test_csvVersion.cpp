// The lowest file version that still holds a configuration, and its use by a save.
#include <gtest/gtest.h>

#include <functional>

#include "csv_fixture.h"
#include "setup_IntegerRangeFP.h"

namespace gw {
namespace {

using test::CSVFixture;

// A port of the given protocol with one device holding its status object and one
// object of the given type, and one formula.
struct TConf {
  CSVFixture x;
  // Set by the constructor from what it adds through x.doc, so that a case can change one property
  // directly. TConf never deletes them, and they are of use only as long as x lives.
  Port* port;
  Device* dev;
  Objekt* obj;
  ObjektFrm* frm;

  // The order matters: the device takes the id of the port, so the port comes first, and the
  // object is added under the device. The type is set before the log flags, which depend on it.
  TConf(const char* code, std::uint8_t protocol, std::uint8_t objType) : x(code) {
    port = x.doc->AddPortsPS(nullptr, -1, 1);
    port->Protocol = protocol;
    dev = x.doc->AddDevicesPS(nullptr, false, -1, 1);
    dev->SetPortNr(port->id());
    obj = x.doc->AddObjectsPS(dev, nullptr, -1, 1);
    obj->SetobjectType(objType);
    // AI and CN objects start with both logs off, all other types with both on. That is the state
    // that does not raise the version: the table expects 61 as soon as a DI has noCsvLog set or an
    // AI has noMainLog cleared. Other start values would hide lower results, such as the 46 of the
    // zero dead band case.
    const bool aicn = objType == otAI || objType == otCN;
    obj->noCsvLog = obj->noMainLog = aicn;
    x.doc->AddFormulasPS(nullptr, -1, 1);
    // Fetched by index, which works because this is the one formula the constructor adds.
    frm = x.doc->GetFrmObjX(0);
    // Set whatever objType is. The case "formula AI log flags" relies on it: it turns the formula
    // into an AI, leaves these flags false and expects 61.
    frm->noCsvLog = frm->noMainLog = false;
  }
  // Asks for the version inside a save bracket, which stays open until the result has been
  // computed and closes on return. Each call therefore opens and closes its own bracket.
  std::int32_t Choose(std::int32_t bound) {
    TSaveBracket bracket(*x.doc);
    return x.f.minAllowedCSVVersion(bound);
  }
};

// One row of the table: a configuration to build from code, protocol and objType, a change to make
// to it, and the version expected for the given bound.
struct TVersionCase {
  const char* name;
  const char* code;
  std::uint8_t protocol;
  std::uint8_t objType;
  // Runs on the finished TConf, so it can override anything the constructor set.
  std::function<void(TConf&)> use;
  // The lowest version the answer may take. With nothing used, 1 gives 33 and 40 gives 40, while
  // 99 gives 74, the highest version.
  std::int32_t bound;
  std::int32_t version;
};

// Most rows switch on a single feature, so a wrong result points to the rule for that feature.
// Rows that expect 33 with a change made, such as the empty interface or all ports forbidden,
// check that the change does not raise the version.
TEST(CSVVersion, TheLowestVersionThatHoldsTheConfiguration) {
  const auto none = [](TConf&) {};
  const TVersionCase cases[] = {
      {"nothing used", "VU6", 1, otDI, none, 1, 33},
      {"nothing used, bound 40", "VU6", 1, otDI, none, 40, 40},
      {"bound 74", "VU6", 1, otDI, none, 74, 74},
      {"bound above 74", "VU6", 1, otDI, none, 99, 74},
      {"Modbus batch mode", "VU6", 3, otAO, [](TConf& c) { c.dev->modbus_AOBatchMode.val = aobm_fill; }, 1, 74},
      {"Modbus batch window", "VU6", 3, otAO, [](TConf& c) { c.dev->modbus_AOBatchWindowMs.val = 20; }, 1, 74},
      {"status address", "VU6", 1, otDI, [](TConf& c) { c.port->statusAddr = 7; }, 1, 72},
      {"object name", "VU6", 1, otDI, [](TConf& c) { c.obj->SetAddrName("pump"); }, 1, 71},
      {"formula name", "VU6", 1, otDI, [](TConf& c) { c.frm->SetAddrName("sum"); }, 1, 71},
      {"IED check off", "VU6", 13, otDI, [](TConf& c) { c.dev->IEC61850_CheckIed = false; }, 1, 70},
      {"clear output buffer", "VU6", 1, otDI, [](TConf& c) { c.dev->All_ClearOutputBufOnEvent = true; }, 1, 69},
      {"no activation end expected", "VU6", 1, otDI, [](TConf& c) { c.dev->iec10XExpectActTerm = false; }, 1, 68},
      {"cyclic AI", "VU6", 0, otDI, [](TConf& c) { c.port->iec104CyclicAI = static_cast<TCyclicAISelection>(1); },
       1, 67},
      {"no test frame", "VU6", 0, otDI, [](TConf& c) { c.port->iec104SendTestFrame = false; }, 1, 66},
      {"filter change off", "VU6", 1, otDI, [](TConf& c) { c.obj->FilterChange = false; }, 1, 64},
      {"formula filter change off", "VU6", 1, otDI, [](TConf& c) { c.frm->FilterChange = false; }, 1, 64},
      {"formula flags", "VU6", 1, otDI, [](TConf& c) { c.frm->noFlags = 1; }, 1, 63},
      {"Modbus AI sub-type 14", "VU6", 3, otAI, [](TConf& c) { c.obj->objectSubTypeDown = 14; }, 1, 62},
      {"Modbus AO sub-type 0x45", "VU6", 3, otAO, [](TConf& c) { c.obj->objectSubTypeDown = 0x45; }, 1, 62},
      {"Modbus AI sub-type 12", "VU6", 3, otAI, [](TConf& c) { c.obj->objectSubTypeDown = 12; }, 1, 48},
      {"DI without CSV log", "VU6", 1, otDI, [](TConf& c) { c.obj->noCsvLog = true; }, 1, 61},
      {"AI with main log", "VU6", 1, otAI, [](TConf& c) { c.obj->noMainLog = false; }, 1, 61},
      {"GI off", "VU6", 1, otDI, [](TConf& c) { c.obj->GIOff = true; }, 1, 61},
      {"formula AI log flags", "VU6", 1, otDI, [](TConf& c) { c.frm->SetobjectType(otAI); }, 1, 61},
      {"street lights", "HLK-LA-R4-HH", 1, otDI, none, 1, 55},
      {"street lights, zero dead band", "HLK-LA-R4-HH", 1, otAI, [](TConf& c) { c.obj->ZeroDeadBand = 5; }, 1, 60},
      {"no https", "VU6", 14, otDI, [](TConf& c) { c.port->httpS = false; }, 1, 59},
      {"controller id", "VU6", 14, otDI, [](TConf& c) { c.port->httpControllerID = "c1"; }, 1, 57},
      {"http port", "VU6", 14, otDI, [](TConf& c) { c.port->httpPortNr = 8080; }, 1, 56},
      {"OPC link", "VU6", 1, otDI, [](TConf& c) { c.dev->SetOPCLinkID(3); }, 1, 53},
      {"wait time", "VU6", 1, otDI, [](TConf& c) { c.obj->wtime = 5; }, 1, 51},
      {"logging mode", "VU6", 1, otDI, [](TConf& c) { c.port->loggingMode = 1; }, 1, 50},
      {"no up address", "VU6", 1, otDI, [](TConf& c) { c.obj->Setifr(1); }, 1, 49},
      {"SPA-Bus error event", "VU6", 11, otDI, [](TConf& c) { c.obj->errorEvNr = 3; }, 1, 47},
      {"SPA-Bus on channel", "VU6", 11, otDI, [](TConf& c) { c.obj->SetonCh(2); }, 1, 47},
      {"zero dead band", "VU6", 1, otAI, [](TConf& c) { c.obj->ZeroDeadBand = 5; }, 1, 46},
      {"report control", "VU6", 13, otDI, [](TConf& c) { c.dev->iec61850RCList().AddNew(); }, 1, 46},
      {"link address length", "VU6", 1, otDI, [](TConf& c) { c.dev->LinkAddrLen = 2; }, 1, 44},
      {"ASDU transfer", "VU6", 1, otDI, [](TConf& c) { c.dev->ASDUtransfer = 0; }, 1, 43},
      {"transparent ports", "VU6", 1, otDI, [](TConf& c) { c.x.doc->GeneralConf->transparent().Add("1,2"); }, 1, 42},
      {"Modbus sub-type", "VU6", 3, otDI, [](TConf& c) { c.dev->ProtocolSubVersion().Setmodbus_subtypeBin(1); }, 1,
       39},
      {"second interface", "VU6", 1, otDI, [](TConf& c) { c.port->ifname = "eth1"; }, 1, 38},
      {"empty interface", "VU6", 1, otDI, [](TConf& c) { c.port->ifname = ""; }, 1, 33},
      {"cause of transmission", "VU6", 0, otDI, [](TConf& c) { c.port->SetCauseOfTransmissionLength(2); }, 1, 37},
      {"meter address", "VU6", 9, otDI, [](TConf& c) { c.dev->SetEN62056Address("12"); }, 1, 36},
      {"four forbidden ports", "VU6", 1, otDI, [](TConf& c) { c.obj->forbiddenPorts2().SetPortsText("1,3,5,7"); }, 1,
       35},
      {"all ports forbidden", "VU6", 1, otDI, [](TConf& c) { c.obj->forbiddenPorts2().SetAllPorts(); }, 1, 33},
      // Below 35 the ports are stored as the family's word: a set it cannot give back needs the list.
      {"forbidden port above 31", "VU6", 1, otDI, [](TConf& c) { c.obj->forbiddenPorts2().SetPortsText("2,40"); }, 1,
       35},
      {"forbidden ports within the word", "VU6", 1, otDI,
       [](TConf& c) { c.obj->forbiddenPorts2().SetPortsText("2,31"); }, 1, 33},
      {"formula's forbidden port above 31", "VU6", 1, otDI,
       [](TConf& c) { c.frm->forbiddenPorts2().SetPortsText("33"); }, 1, 35},
      {"QB5: forbidden port above 10", "QB5", 1, otDI, [](TConf& c) { c.obj->forbiddenPorts2().SetPortsText("11"); },
       1, 35},
      {"QB5: forbidden ports within the mask", "QB5", 1, otDI,
       [](TConf& c) { c.obj->forbiddenPorts2().SetPortsText("1,10"); }, 1, 33},
      {"SMS port", "VU6", 26, otDI, none, 1, 34},
      // Without the XML capability those versions are passed over, whatever is used.
      {"QB5: batch mode, status address, name", "QB5", 3, otDI,
       [](TConf& c) {
         // On VU6 the rows above expect 61 to 74 for these settings one by one. Here they are all
         // set at once and the answer still stays at 33; the next row shows that a Modbus sub-type
         // does count on QB5.
         c.dev->modbus_AOBatchMode.val = aobm_fill;
         c.port->statusAddr = 7;
         c.obj->SetAddrName("x");
         c.obj->FilterChange = false;
         c.frm->noFlags = 1;
         c.obj->GIOff = true;
       },
       1, 33},
      {"QB5: Modbus AI sub-type 14", "QB5", 3, otAI, [](TConf& c) { c.obj->objectSubTypeDown = 14; }, 1, 62},
      {"OPC of the electric kind", "VU6-e0112-L1XX-C0", 34, otDI, none, 1, 73},
      {"OPC port on VU6", "VU6", 34, otDI, none, 1, 33},
  };
  for (const TVersionCase& c : cases) {
    // Built anew for each row, so that no change carries over to the next.
    TConf conf(c.code, c.protocol, c.objType);
    c.use(conf);
    EXPECT_EQ(conf.Choose(c.bound), c.version) << c.name;
  }
}

// Choose also leaves its finding in FOPCForElectric. Both configurations share one device code and
// differ in the protocol, 34 against 1.
TEST(CSVVersion, TheElectricOPCTestIsKeptForTheWriters) {
  TConf opc("VU6-e0112-L1XX-C0", 34, otDI);
  opc.Choose(1);
  EXPECT_TRUE(opc.x.f.FOPCForElectric);
  TConf plain("VU6-e0112-L1XX-C0", 1, otDI);
  // Set beforehand, so that the check below proves that Choose clears the flag and does not merely
  // leave it at its initial value.
  plain.x.f.FOPCForElectric = true;
  plain.Choose(1);
  EXPECT_FALSE(plain.x.f.FOPCForElectric);
}

TEST(CSVVersion, ASaveWithABoundWritesTheChosenVersionAndRestoresTheCurrentOne) {
  TConf c("VU6", 1, otDI);
  // A second interface needs version 38, which differs from both the 33 of a plain configuration
  // and the 74 of a save without a bound, so the first line shows which way was taken.
  c.port->ifname = "eth1";
  TStrings out;
  // A value that none of the saves writes, so a change by the save without a bound would show.
  c.x.f.SetconfFileVer(12);
  ASSERT_TRUE(c.x.f.saveCSVConf(out, false, 0));
  EXPECT_TRUE(out[0].starts_with(";.;74;")) << out[0];
  EXPECT_EQ(c.x.f.confFileVer(), 12);  // no bound: left as it was

  // The list is passed again without being cleared: the checks of out[0] hold only if a save
  // replaces the earlier lines.
  ASSERT_TRUE(c.x.f.saveCSVConf(out, false, 1));
  EXPECT_TRUE(out[0].starts_with(";.;38;")) << out[0];
  EXPECT_EQ(c.x.f.confFileVer(), 38);
  // The chosen version stays in confFileVer, but SaveCSVVersion is back at 74, so the next save
  // without a bound writes 74 again.
  EXPECT_EQ(c.x.f.SaveCSVVersion, 74);
  ASSERT_TRUE(c.x.f.saveCSVConf(out, false, 0));
  EXPECT_TRUE(out[0].starts_with(";.;74;")) << out[0];

  // With 0 as the argument, minver now serves as the bound: the configuration needs 38, the bound
  // lifts it to 40.
  c.x.f.Setminver(40);
  ASSERT_TRUE(c.x.f.saveCSVConf(out, false, 0));
  EXPECT_TRUE(out[0].starts_with(";.;40;")) << out[0];
  ASSERT_TRUE(c.x.f.saveCSVConf(out, false, 1));  // the bound given wins over minver
  EXPECT_TRUE(out[0].starts_with(";.;38;")) << out[0];
  // After five saves every bracket that was opened has been closed again.
  EXPECT_EQ(c.x.doc->SaveDepth(), 0);
}

}  // namespace
}  // namespace gw
