// The frame of the consistency check: its lines and limits, the up ports, the up-address
// size of objects, and the formula checks the save's check file carries.
#include <gtest/gtest.h>

#include "setup_IntegerRange.h"
#include "setup_checkConf.h"
#include "setup_data_fixture.h"

namespace gw {
namespace {

using test::AddDevice;
using test::AddFormula;
using test::AddPort;
using test::MakeDoc;

// "ERROR: Formula N: ..." is the line of a formula that does not convert.
bool IsConversionLine(const std::string& l) {
  const std::string head = "ERROR: Formula ";
  if (l.rfind(head, 0) != 0) return false;
  std::size_t i = head.size();
  while (i < l.size() && l[i] >= '0' && l[i] <= '9') ++i;
  return i > head.size() && l.compare(i, 2, ": ") == 0;
}

TEST(CheckFrame, LimitsAndTexts) {
  EXPECT_EQ(TGWSetupCheck::AddrLenMask(1), 255u);
  EXPECT_EQ(TGWSetupCheck::AddrLenMask(2), 65535u);
  EXPECT_EQ(TGWSetupCheck::AddrLenMask(3), 16777215u);
  EXPECT_EQ(TGWSetupCheck::AddrLenMask(0), 16777215u);
  EXPECT_EQ(TGWSetupCheck::PortsText(TIntegerRange("3")), "port 3");
  EXPECT_EQ(TGWSetupCheck::PortsText(TIntegerRange("2,4")), "ports 2,4");
  EXPECT_EQ(TGWSetupCheck::PortsText(TIntegerRange("")), "port ");
}

// A limit reached stays reached: a warning below its own limit does not let the run go on
// writing errors past the error limit.
TEST(CheckFrame, ALimitReachedStopsTheRunForGood) {
  auto doc = MakeDoc("VU6");
  TStrings dest{"kept"};
  TGWSetupCheck c;
  c.Begin(doc.get(), &dest, 1);
  c.AddError("first");
  EXPECT_FALSE(c.Continue());
  c.AddWarning("w");  // one of two allowed warnings
  EXPECT_FALSE(c.Continue());
  c.AddErrorWarning("", "w2");
  EXPECT_FALSE(c.Continue());
  c.AddFatal("f");
  EXPECT_FALSE(c.Continue());
  EXPECT_EQ(dest, (TStrings{"kept", "ERROR: first", "WARNING: w", "WARNING: w2", "FATAL: f"}));
  EXPECT_EQ(c.CErrors(), 1);
  EXPECT_EQ(c.CWarnings(), 2);
  EXPECT_EQ(c.CFatalErrors(), 1);
}

TEST(CheckFrame, UpPortsLeaveOutTheGpsPortAndOtherProtocols) {
  auto doc = MakeDoc("VU6");
  Port* iec = AddPort(*doc, 0);
  iec->SetallowTimeSync(1);
  Port* mb = AddPort(*doc, 2);
  Port* gps = AddPort(*doc, 0);  // port 3: the RS232 line of a VU6
  gps->SetallowTimeSync(1);
  AddPort(*doc, 1);
  TStrings dest;
  TGWSetupCheck c;
  c.Begin(doc.get(), &dest, 10);
  EXPECT_EQ(c.UpPorts(), (std::vector<Port*>{iec, mb, gps}));
  EXPECT_EQ(c.TimesyncPorts(), (std::vector<Port*>{iec, gps}));
  // Once the GPS receiver is on that line, the port is neither an up port nor a time source.
  doc->GeneralConf->GPSEnabled = 1;
  doc->GeneralConf->SetGPSPort(gw_gpsRS232);
  c.Begin(doc.get(), &dest, 10);
  EXPECT_EQ(c.UpPorts(), (std::vector<Port*>{iec, mb}));
  EXPECT_EQ(c.TimesyncPorts(), std::vector<Port*>{iec});
}

TEST(CheckFrame, UpAddressTooLargeForThePortsAddressLength) {
  struct Case {
    std::uint8_t len;
    std::uint32_t up;
    bool forbidden;
    const char* line;  // nullptr: none
  } cases[] = {
      {1, 300, false, "ERROR: device 1 object 2 up.addr 300 is larger than 255 (1 bytes) in port 1 "},
      {2, 300, false, nullptr},
      {2, 70000, false, "ERROR: device 1 object 2 up.addr 70000 is larger than 65535 (2 bytes) in port 1 "},
      {1, 300, true, nullptr},
      {4, 300, false, nullptr},
  };
  for (const Case& c : cases) {
    auto doc = MakeDoc("VU6");
    Port* up = AddPort(*doc, 0);
    up->IECobjAddrLength = c.len;
    Objekt* o = AddDevice(*doc, AddPort(*doc, 1), 1)->ObjectList().Items(1);
    o->SetobjectAddrUp(c.up);
    if (c.forbidden) o->Setstring_forbiddenPorts("1");
    TStrings dest;
    TGWSetupCheck check;
    check.Begin(doc.get(), &dest, 10);
    check.CheckObjectUpAddrSize(o);
    if (c.line) EXPECT_EQ(dest, TStrings{c.line}) << c.up;
    else EXPECT_TRUE(dest.empty()) << c.up << " " << (dest.empty() ? "" : dest[0]);
  }
}

// The walk over all objects against up ports of two lengths: an address is judged by every
// port, also when it fits the longer length and not the shorter one.
TEST(CheckFrame, UpAddressSizesWalkJudgesEveryPortLength) {
  const struct {
    std::uint32_t up;
    TStrings lines;
  } cases[] = {
      {0, {}},
      {255, {}},
      {300, {"ERROR: device 1 object 2 up.addr 300 is larger than 255 (1 bytes) in port 2 "}},
      {65535, {"ERROR: device 1 object 2 up.addr 65535 is larger than 255 (1 bytes) in port 2 "}},
      {70000,
       {"ERROR: device 1 object 2 up.addr 70000 is larger than 255 (1 bytes) in port 2 ",
        "ERROR: device 1 object 2 up.addr 70000 is larger than 65535 (2 bytes) in port 1 "}},
  };
  for (const auto& c : cases) {
    auto doc = MakeDoc("VU6");
    AddPort(*doc, 0)->IECobjAddrLength = 2;
    AddPort(*doc, 0)->IECobjAddrLength = 1;
    Device* d = AddDevice(*doc, AddPort(*doc, 1), 1);
    d->SetInUse(true);  // the walk passes over devices not in use
    d->ObjectList().Items(1)->SetobjectAddrUp(c.up);
    TStrings dest, sizes;
    bool fatal = false;
    CheckConfiguration(doc.get(), dest, fatal, 100);
    for (const std::string& l : dest)
      if (l.find("object 2 up.addr ") != std::string::npos) sizes.push_back(l);
    EXPECT_EQ(sizes, c.lines) << c.up;
  }
}

TEST(CheckFrame, FormulaFindings) {
  auto doc = MakeDoc("VU6e");
  Device* d = AddDevice(*doc, AddPort(*doc, 1), 3);
  const struct {
    std::uint8_t type;
    std::uint32_t up;
    const char* name;
  } objs[] = {{otDO, 20, "valve"}, {otAI, 21, "level"}, {otAI, 21, "level2"}};
  for (int j = 0; j < 3; ++j) {
    Objekt* o = d->ObjectList().Items(j + 1);
    o->SetobjectType(objs[j].type);
    o->SetobjectAddrUp(objs[j].up);
    o->SetAddrName(objs[j].name);
  }
  ObjektFrm* f1 = AddFormula(*doc, "@20+@0");
  f1->FormulaExecutionCount = gw_et5;
  ObjektFrm* f2 = AddFormula(*doc, "@21+@99");
  f2->SetobjectAddrDown(7);
  ObjektFrm* f3 = AddFormula(*doc, "@20");
  f3->SetDOAOName("level");
  f3->SetFormulaDenyDOName("level");  // a DI formula may only be stopped by a DO
  f3->FormulaExecutionCount = gw_et1;
  ObjektFrm* f4 = AddFormula(*doc, "@20");
  f4->SetDOAOName("20");  // as a copy stores it: the up address of the DO
  f4->FormulaExecutionCount = gw_et1;
  TStrings dest;
  bool fatal = true;
  EXPECT_FALSE(CheckConfiguration(doc.get(), dest, fatal, 100));
  EXPECT_FALSE(fatal);
  const TStrings expect = {
      "ERROR: Formula 1 DO/AO control address is not set",
      "ERROR: Formula 1 uses invalid address 0",
      "ERROR: Formula 2 execution count is not set",
      "ERROR: Formula 2 address 21 references multiple objects",
      "ERROR: Formula 2 address 99 does not exist",
      "ERROR: Formula 2 DO address \"7\" does not exist",
      "ERROR: Formula 3 DO/AO address \"level\" should be referencing DO/AO object",
      "ERROR: Formula 3 Forbid DO address \"level\" should be referencing DO object",
  };
  // Reading a DO or an unknown address also keeps the formula from converting.
  TStrings formulaLines, conversions;
  for (const auto& l : dest) {
    if (l.find("Formula") == std::string::npos || l.rfind("ERROR", 0) != 0) continue;
    (IsConversionLine(l) ? conversions : formulaLines).push_back(l);
  }
  EXPECT_EQ(formulaLines, expect);
  ASSERT_EQ(conversions.size(), 4u);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(conversions[static_cast<std::size_t>(i)].rfind("ERROR: Formula " + std::to_string(i + 1) + ": ", 0), 0u);
}

TEST(CheckFrame, ACleanDocumentPasses) {
  auto doc = MakeDoc("VU6e");
  Objekt* o = AddDevice(*doc, AddPort(*doc, 1), 1)->ObjectList().Items(1);
  o->SetobjectAddrUp(5);
  TStrings dest;
  bool fatal = true;
  EXPECT_TRUE(CheckConfiguration(doc.get(), nullptr, dest, fatal, 9999));
  EXPECT_FALSE(fatal);
  for (const auto& l : dest) EXPECT_EQ(l.rfind("ERROR", 0), std::string::npos) << l;
}

}  // namespace
}  // namespace gw
