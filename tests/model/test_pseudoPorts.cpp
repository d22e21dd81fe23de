// The modem and built-in I/O pseudo ports: their holders, and the loaded copies of
// their ports and devices.
#include <gtest/gtest.h>

#include "doc_fixture.h"
#include "setup_IntegerRange.h"
#include "setup_data_pseudo.h"
#include "setup_typeDefs_io.h"

namespace gw {
namespace {

using test::TestDoc;

// A loaded copy of a holder's port and device, as a file gives them: a port and a
// device like the holder's, with objects in file order.
Device* LoadCopyOf(TGWSetupBaseData& doc, TSpecialPort& h) {
  Port* p = doc.AddPortsPS(h.prt(), -1, 1);
  Device* d = doc.AddDevicesPS(h.dev(), false, -1, 1);
  d->SetPortNr(p->id());
  d->RemoveObjects(0, d->objectCount(), 0);
  return d;
}

Objekt* AddLoaded(TGWSetupBaseData& doc, Device* d, std::uint8_t type, std::uint32_t down, std::uint32_t up) {
  Objekt* o = doc.AddObjectsPS(d, nullptr, -1, 1);
  o->SetobjectType(type);
  o->SetobjectAddrDown(down);
  o->SetobjectAddrUp(up);
  return o;
}

TEST(PseudoPorts, LoadedBuiltInIoDevicesAreTakenOver) {
  struct Case {
    const char* code;
    bool qbm;
    std::uint32_t doDown;   // a down address of output 1 in a file
    std::uint32_t badDown;  // an output address the layout lacks
  } cases[] = {{"QBM-C1-D-M1", true, 102, 104}, {"HLK-LA-R4-HH", false, 2, 9}};
  for (const Case& c : cases) {
    TestDoc doc(c.code);
    doc.AddPortsPS(nullptr, -1, 1);
    TXioData& h = c.qbm ? static_cast<TXioData&>(*doc.qbmio0) : *doc.slcio0;
    Device* d = LoadCopyOf(doc, h);
    AddLoaded(doc, d, otDI, 0, 500)->SetComment("status");
    AddLoaded(doc, d, otDI, 2, 501);
    AddLoaded(doc, d, otDO, c.doDown, 502);
    AddLoaded(doc, d, otDO, c.badDown, 503);
    AddLoaded(doc, d, otAI, 1, 504);
    if (c.qbm) doc.RelinkQBMioDevice();
    else doc.RelinkSLCioDevice();
    EXPECT_EQ(h.devTmp(), d) << c.code;
    EXPECT_EQ(h.prtTmp(), doc.GetPrt(1)) << c.code;
    EXPECT_EQ(h.obj().Items(0)->objectAddrUp(), 500U) << c.code;
    EXPECT_EQ(h.GetoDI(1)->objectAddrUp(), 501U) << c.code;
    EXPECT_EQ(h.GetoDI(1)->objectAddrDown(), 2U) << c.code;
    EXPECT_EQ(h.GetoDO(1)->objectAddrUp(), 502U) << c.code;
    EXPECT_EQ(h.GetoDO(1)->objectType(), otDO) << c.code;
    for (std::int32_t i = 0; i < h.countDO(); ++i) EXPECT_NE(h.GetoDO(i)->objectAddrUp(), 503U) << c.code;
    EXPECT_EQ(h.GetoDI(0)->objectAddrUp(), 0U) << c.code;  // the file had no such input
  }
}

TEST(PseudoPorts, RelinkNeedsTheSameNamesAndAddresses) {
  TestDoc doc("QBM-C1-D-M1");
  Device* d = LoadCopyOf(doc, *doc.qbmio0);
  d->SetloDevLINKaddr(78);
  doc.RelinkQBMioDevice();
  EXPECT_EQ(doc.qbmio0->devTmp(), doc.qbmio0->dev());
  d->SetloDevLINKaddr(77);
  doc.GetPrt(0)->SetComment("other");
  doc.RelinkQBMioDevice();
  EXPECT_EQ(doc.qbmio0->devTmp(), doc.qbmio0->dev());
  doc.GetPrt(0)->SetComment("QBMIO");
  doc.RelinkQBMioDevice();
  EXPECT_EQ(doc.qbmio0->devTmp(), d);
  // The old QBM io type has nothing to relink.
  TestDoc old("QBM-C");
  Device* od = LoadCopyOf(old, *old.qbmio0);
  old.RelinkQBMioDevice();
  EXPECT_NE(old.qbmio0->devTmp(), od);
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

using test::TestDoc;

TEST(PseudoPorts, LayoutsPerProduct) {
  struct Case {
    const char* code;
    bool vuv;
    int portNr, portNrDef, protocol, ndi, ndo, nxx;
    bool status;
    std::uint32_t firstDO, lastDO;
  } cases[] = {
      {"QBM-C", false, 6, 65501, 1, 8, 3, 0, false, 11, 15},
      {"QBM-C1-B", false, 6, 65501, 1, 8, 0, 1, true, 0, 0},
      {"QBM-C1-D-M1", false, 6, 65501, 1, 8, 3, 0, true, 101, 103},
      {"QBM-C1-E", false, 6, 65501, 1, 16, 6, 0, true, 101, 106},
      {"HLK-BL-S4-CD", false, 111, 65501, 1, 8, 3, 0, true, 101, 103},
      {"HLK-LA-R4-HH", true, 6, 102, 22, 43, 8, 0, true, 1, 8},
  };
  for (const Case& c : cases) {
    TestDoc doc(c.code);
    TXioData& h = c.vuv ? static_cast<TXioData&>(*doc.slcio0) : *doc.qbmio0;
    SCOPED_TRACE(c.code);
    EXPECT_EQ(h.portNr(), c.portNr);
    EXPECT_EQ(h.portNrDef(), c.portNrDef);
    EXPECT_EQ(h.dev()->PortNr(), c.portNrDef);
    EXPECT_EQ(h.prt()->Protocol, c.protocol);
    EXPECT_EQ(h.prt()->baudRate, 10);
    EXPECT_EQ(h.prt()->queryTimeout.val, 500U);
    EXPECT_EQ(h.dev()->loDevLINKaddr(), 77);
    EXPECT_EQ(h.dev()->loDevObjAddrLen, 2);
    EXPECT_EQ(h.countDI(), c.ndi);
    EXPECT_EQ(h.countDO(), c.ndo);
    EXPECT_EQ(h.countXX(), c.nxx);
    EXPECT_EQ(h.dev()->hasStatusObject, c.status);
    ASSERT_EQ(h.obj().Count(), 1 + c.ndi + c.ndo + c.nxx);
    EXPECT_EQ(h.obj().Items(0)->Comment(), c.vuv ? "SLCIO status" : "QBMIO status");
    EXPECT_EQ(h.obj().Items(0)->objectAddrUp(), 0U);
    EXPECT_EQ(h.GetoDI(c.ndi - 1)->objectAddrDown(), static_cast<std::uint32_t>(c.ndi));
    if (c.ndo > 0) {
      EXPECT_EQ(h.GetoDO(0)->objectAddrDown(), c.firstDO);
      EXPECT_EQ(h.GetoDO(c.ndo - 1)->objectAddrDown(), c.lastDO);
      EXPECT_EQ(h.GetoDO(0)->objectSubTypeDown, c.vuv ? 40 : 1);
      EXPECT_EQ(h.GetoDO(0), h.obj().Items(c.ndi + 1));
    }
    if (c.nxx > 0) {
      EXPECT_EQ(h.GetoXX(0)->objectType(), otAI);
      EXPECT_TRUE(h.GetoXX(0)->noCsvLog);
    }
    // Outside the layout there is no object, and a write there changes nothing.
    EXPECT_EQ(h.GetoDI(c.ndi), nullptr);
    EXPECT_EQ(h.GetoDO(-1), nullptr);
    EXPECT_EQ(h.GetoDO(c.ndo), nullptr);
    EXPECT_EQ(h.GetoXX(c.nxx), nullptr);
    ObjektZRK x;
    x.SetobjectAddrUp(9);
    h.SetoDO(c.ndo, &x);
    h.SetoDI(-1, &x);
    for (Objekt* o : h.obj()) EXPECT_NE(o->objectAddrUp(), 9U);
    if (c.ndi > 0) {
      h.SetoDI(0, &x);
      EXPECT_EQ(h.GetoDI(0)->objectAddrUp(), 9U);
    }
  }
  TestDoc modem("QBM-C");
  EXPECT_EQ(modem.gprs->portNr(), 5);
  EXPECT_EQ(modem.gprs->prt()->Protocol, 17);
  EXPECT_EQ(modem.gprs->prt()->Comment(), "GPRS modem");
  EXPECT_EQ(modem.gprs->dev()->PortNr(), 102);
  ASSERT_EQ(modem.gprs->obj().Count(), 1);
  EXPECT_EQ(modem.gprs->obj().Items(0)->Comment(), "GPRS modem status");
  // The ZRK-A built-in I/O: five devices, 31 objects in the list.
  TestDoc zrk("ZRK-A");
  EXPECT_EQ(zrk.ZRKDevices->Count(), 5);
  EXPECT_EQ(zrk.zrkA().Count(), 31);
  EXPECT_EQ(zrk.zrkA().Items(30)->id(), 30);
}

// The records as the lists hold them, with their ids.
std::vector<std::pair<const void*, std::int32_t>> Lists(TGWSetupBaseData& doc) {
  std::vector<std::pair<const void*, std::int32_t>> r;
  for (Port* p : *doc.PortList) r.emplace_back(p, p->id());
  for (Device* d : *doc.DeviceList) r.emplace_back(d, d->id());
  return r;
}

// The save bracket's helpers: in at the end of the lists, out again as before.
TEST(PseudoPorts, AddThenRemoveLeavesTheListsAsTheyWere) {
  struct Case {
    const char* code;
    bool modem;
    std::int32_t ports, devices;  // what the helpers add
  } cases[] = {
      {"QBM-C1-D-M1", true, 2, 2}, {"QBM-C1-D-M1", false, 1, 1}, {"QBM-C", true, 1, 1},
      {"QBM-C", false, 0, 0},      {"HLK-LA-R4-HH", true, 2, 2}, {"HLK-CL-S4-DD-PI", true, 2, 2},
  };
  for (const Case& c : cases) {
    TestDoc doc(c.code);
    SCOPED_TRACE(std::string(c.code) + (c.modem ? " with modem" : ""));
    doc.AddPortsPS(nullptr, -1, 2);
    doc.AddDevicesPS(nullptr, false, -1, 2);
    doc.GeneralConf->GPRSModem_enabled = c.modem;
    doc.GeneralConf->GPRSModem_upAddr = 777;
    doc.GetPrt(0)->SetComment("GPRS modem");
    const auto before = Lists(doc);
    const bool vuv = doc.product()->hasSLCio();
    bool added = false;
    if (vuv) {
      added |= doc.AddSLCioPort();
      added |= doc.AddModemPort();
    } else {
      added |= doc.AddModemPort();
      added |= doc.AddQBMioPort();
    }
    EXPECT_EQ(added, c.ports > 0);
    ASSERT_EQ(doc.PortCount(), 2 + c.ports);
    ASSERT_EQ(doc.DeviceCount(), 2 + c.devices);
    for (std::int32_t i = 0; i < doc.PortCount(); ++i) EXPECT_EQ(doc.GetPrt(i)->id(), i);
    for (std::int32_t i = 2; i < doc.DeviceCount(); ++i) {
      Device* d = doc.GetDev(i);
      EXPECT_EQ(d->OwnerPort(), doc.GetPrt(d->PortNr()));
      EXPECT_GE(d->PortNr(), 2);
      if (d == doc.gprs->dev()) {
        EXPECT_EQ(d->ObjectList()[0]->objectAddrUp(), 777U);
      }
    }
    if (c.modem && c.ports > 0) {
      EXPECT_TRUE(doc.GetPrt(0)->hasRepeatedComment());  // the modem port counts while in
      // While in the lists GetPrt finds the pseudo ports there, not twice.
      EXPECT_EQ(doc.GetPrt(doc.PortCount()), doc.PortOutOfRange());
    }
    doc.removeAllSpecial();
    EXPECT_EQ(Lists(doc), before);
    EXPECT_FALSE(doc.GetPrt(0)->hasRepeatedComment());
    EXPECT_EQ(doc.gprs->dev()->PortNr(), 102);
    EXPECT_EQ(doc.qbmio0->dev()->PortNr(), 65501);
    EXPECT_EQ(doc.slcio0->dev()->PortNr(), 102);
  }
}

// A file holds the pseudo ports as ordinary ports and devices; after the load they go
// back to their holders and out of the lists.
TEST(PseudoPorts, LoadedPseudoPortsGoBackToTheirHolders) {
  TestDoc doc("QBM-C1-D-M1");
  doc.AddPortsPS(nullptr, -1, 1);
  // A modem port and device in the middle of the file, the QBM I/O at the end.
  Port* modemPort = doc.AddPortsPS(doc.gprs->prt(), -1, 1);
  Device* modem = doc.AddDevicesPS(doc.gprs->dev(), false, -1, 1);
  modem->SetPortNr(modemPort->id());
  modem->ObjectList()[0]->SetobjectAddrUp(4242);
  doc.AddPortsPS(nullptr, -1, 1);
  Device* real = doc.AddDevicesPS(nullptr, false, -1, 1);
  real->SetPortNr(2);
  Device* io = LoadCopyOf(doc, *doc.qbmio0);
  AddLoaded(doc, io, otDI, 0, 600);
  AddLoaded(doc, io, otDO, 101, 601);
  Port* realPort = doc.GetPrt(2);
  doc.findRemoveAllSpecial(true, true, true);
  EXPECT_TRUE(doc.GeneralConf->GPRSModem_enabled);
  EXPECT_EQ(doc.GeneralConf->GPRSModem_upAddr, 4242);
  EXPECT_EQ(doc.gprs->obj().Items(0)->objectAddrUp(), 4242U);
  EXPECT_EQ(doc.qbmio0->GetoDO(0)->objectAddrUp(), 601U);
  ASSERT_EQ(doc.PortCount(), 2);
  ASSERT_EQ(doc.DeviceCount(), 1);
  EXPECT_EQ(doc.GetDev(0), real);
  EXPECT_EQ(real->id(), 0);
  // The device keeps its own port, which moved up one place.
  EXPECT_EQ(real->OwnerPort(), realPort);
  EXPECT_EQ(realPort->id(), 1);
  EXPECT_EQ(doc.gprs->devTmp(), doc.gprs->dev());
  EXPECT_EQ(doc.qbmio0->prtTmp(), doc.qbmio0->prt());
}

// As loaded from a file whose modem port was not last (new numbers after the arrows):
// a plain port, the modem's port with its device, a port with a real device on it, and
// the built-in I/O with one input.
struct ModemNotLast {
  Device* modem;
  Device* real;
  Device* io;
};

ModemNotLast LoadModemNotLast(TestDoc& doc) {
  doc.AddPortsPS(nullptr, -1, 1);                            // 1 → 1
  Port* modemPort = doc.AddPortsPS(doc.gprs->prt(), -1, 1);  // 2 → 3
  Device* modem = doc.AddDevicesPS(doc.gprs->dev(), false, -1, 1);
  modem->SetPortNr(modemPort->id());
  doc.AddPortsPS(nullptr, -1, 1);                            // 3 → 2
  Device* real = doc.AddDevicesPS(nullptr, false, -1, 1);
  real->SetPortNr(2);
  Device* io = LoadCopyOf(doc, *doc.qbmio0);                 // 4 → 4
  AddLoaded(doc, io, otDI, 0, 600);
  return {modem, real, io};
}

// The ports after a loaded modem move up one place: the groups and the forbidden ports
// name them by their new numbers, and the modem and the built-in I/O by the numbers
// their pseudo ports have in the next save (after the real ports, the modem first).
TEST(PseudoPorts, PortNumbersFollowWhenALoadedModemPortWasNotLast) {
  TestDoc doc("QBM-C1-D-M1");
  const ModemNotLast loaded = LoadModemNotLast(doc);
  Device* real = loaded.real;
  ASSERT_EQ(doc.PortCount(), 4);
  ASSERT_GT(real->objectCount(), 0);
  doc.GeneralConf->SetDirectProtoTrans("1,3\r\n");
  doc.GeneralConf->SetPortMirroring("3\r\n2\r\n2..4\r\n");
  doc.GeneralConf->transparent().Setlist("4\r\nall\r\n5,9\r\n");
  Objekt* o = real->ObjectList()[0];
  o->forbiddenPorts2().SetrangeString("3");
  doc.findRemoveAllSpecial(true, true, true);
  ASSERT_EQ(doc.PortCount(), 2);
  EXPECT_EQ(doc.GeneralConf->DirectProtoTrans(), "1,2\r\n");
  EXPECT_EQ(doc.GeneralConf->PortMirroring(), "2\r\n3\r\n2..4\r\n");
  // Numbers past every port the file had stay as they were, and so does "all".
  EXPECT_EQ(doc.GeneralConf->transparent().list(),
            TIntegerRangeList("4\r\nall\r\n5,9\r\n").list());
  EXPECT_EQ(o->forbiddenPorts2().rangeString(), "2");
  // With the pseudo ports at the end, as a save leaves them, nothing moves.
  doc.AddModemPort();
  doc.AddQBMioPort();
  doc.findRemoveAllSpecial(true, true, true);
  EXPECT_EQ(doc.GeneralConf->DirectProtoTrans(), "1,2\r\n");
  EXPECT_EQ(o->forbiddenPorts2().rangeString(), "2");
}

// The objects of the built-in I/O (the "#QBM2 IO" rows) and of the modem name ports in
// their forbidden ports as well: when a loaded modem port was not last, they follow the
// port numbers as the other objects do. Port 3 of the file is port 2 after the load.
TEST(PseudoPorts, ForbiddenPortsOfTheBuiltInIoAndTheModemFollowThePorts) {
  TestDoc doc("QBM-C1-D-M1");
  const ModemNotLast loaded = LoadModemNotLast(doc);
  Device* modem = loaded.modem;
  Device* real = loaded.real;
  Device* io = loaded.io;
  AddLoaded(doc, io, otDI, 2, 601)->forbiddenPorts2().SetrangeString("3");
  ASSERT_GT(modem->objectCount(), 0);
  for (Objekt* o : modem->ObjectList()) o->forbiddenPorts2().SetrangeString("3");
  real->ObjectList()[0]->forbiddenPorts2().SetrangeString("3");
  doc.findRemoveAllSpecial(true, true, true);
  ASSERT_EQ(doc.PortCount(), 2);
  EXPECT_EQ(real->ObjectList()[0]->forbiddenPorts2().rangeString(), "2");
  EXPECT_EQ(doc.qbmio0->GetoDI(1)->forbiddenPorts2().rangeString(), "2") << "built-in I/O";
  for (Objekt* o : doc.gprs->obj()) EXPECT_EQ(o->forbiddenPorts2().rangeString(), "2") << "modem";
}

TEST(PseudoPorts, ModemFoundByItsPortAlone) {
  TestDoc doc("QBM-C");
  doc.AddPortsPS(nullptr, -1, 2);
  doc.GetPrt(1)->Protocol = 17;
  doc.RelinkModemDevice();
  EXPECT_TRUE(doc.GeneralConf->GPRSModem_enabled);
  EXPECT_EQ(doc.gprs->prtTmp(), doc.GetPrt(1));
  TestDoc vu6("VU6");
  vu6.AddPortsPS(nullptr, -1, 1);
  vu6.GetPrt(0)->Protocol = 17;
  vu6.RelinkModemDevice();
  EXPECT_FALSE(vu6.GeneralConf->GPRSModem_enabled);
}

TEST(PseudoPorts, CopyBetweenDocumentsAndClearingInTranslationGroups) {
  TestDoc a("QBM-C1-D-M1"), b("QBM-C1-E");
  a.qbmio0->GetoDI(7)->SetobjectAddrUp(70);
  a.qbmio0->GetoDO(2)->SetobjectAddrUp(72);
  a.qbmio0->GetoDO(2)->invertResult = 1;
  a.qbmio0->obj().Items(0)->SetobjectAddrUp(5);
  b.qbmio0->Copy(*a.qbmio0);
  EXPECT_EQ(b.qbmio0->obj().Items(0)->objectAddrUp(), 5U);
  EXPECT_EQ(b.qbmio0->GetoDI(7)->objectAddrUp(), 70U);
  EXPECT_EQ(b.qbmio0->GetoDO(2)->objectAddrUp(), 72U);
  EXPECT_EQ(b.qbmio0->GetoDI(8)->objectAddrUp(), 0U);
  TestDoc v1("HLK-LA-R4-HH"), v2("HLK-LA-N4-II");
  v1.slcio0->GetoDO(7)->SetobjectAddrUp(80);
  v2.slcio0->Copy(*v1.slcio0);
  EXPECT_EQ(v2.slcio0->GetoDO(7)->objectAddrUp(), 80U);

  a.qbmio0->clearDisabled();  // in no translation group: nothing
  EXPECT_EQ(a.qbmio0->GetoDO(2)->objectAddrUp(), 72U);
  a.AddPortsPS(nullptr, -1, 1);
  a.GeneralConf->DirectProtoTrans2().Add("1,2");  // port 1 and the QBM I/O port after it
  ASSERT_TRUE(a.AddQBMioPort());
  EXPECT_EQ(a.qbmio0->prt()->inTranslationGroup(), 0);
  EXPECT_EQ(a.qbmio0->GetoDO(2)->objectAddrUp(), 0U);
  EXPECT_EQ(a.qbmio0->GetoDO(2)->invertResult, 0);
  EXPECT_EQ(a.qbmio0->GetoDI(7)->objectAddrUp(), 0U);
  a.removeAllSpecial();
}

TEST(PseudoPorts, EnabledInputsOutputsAndPulseCounts) {
  struct Case {
    const char* code;
    bool out4, out6;
  } cases[] = {{"HLK-LA-R4-HH", true, true}, {"HLK-LA-N4-II", false, false}};
  for (const Case& c : cases) {
    TestDoc doc(c.code);
    TSLCioData& s = *doc.slcio0;
    s.GetoDI(2)->SetSubTypeUp(1);  // inputs 2 and 3 form a double input
    EXPECT_TRUE(doc.updateIOObjectsEnabled());
    for (std::int32_t i = 0; i < s.countDI(); ++i) EXPECT_EQ(s.GetoDI(i)->enabled(), i != 3) << c.code << " " << i;
    EXPECT_EQ(s.GetoDO(4)->enabled(), c.out4) << c.code;
    EXPECT_EQ(s.GetoDO(6)->enabled(), c.out6) << c.code;
    EXPECT_TRUE(s.GetoDO(5)->enabled()) << c.code;
    // A disabled object reports no up address.
    s.GetoDI(3)->SetobjectAddrUp(33);
    EXPECT_EQ(s.GetoDI(3)->objectAddrUp(), 0U);
  }
  TestDoc q("QBM-C1-D-M1");
  q.qbmio0->GetoDI(7)->SetSubTypeUp(1);  // the last input has no second half
  q.qbmio0->GetoDO(1)->fDO().pulseCount = 9;
  EXPECT_TRUE(q.updateIOObjectsEnabled());
  EXPECT_TRUE(q.qbmio0->GetoDI(7)->enabled());
  q.updateIOObjectsPulseCount();
  EXPECT_EQ(q.qbmio0->GetoDO(1)->fDO().pulseCount, 1);
  TestDoc none("VU6");
  EXPECT_FALSE(none.updateIOObjectsEnabled());
}

}  // namespace
}  // namespace gw
