/*
 * Tests the document as owner of ports, devices, objects and formulas, from number lookup to
 * reset. A port number may mean a list entry, the place after the last port, or a fixed special
 * port, and much of the code pins down which one wins. Other tests follow the built-in I/O
 * holders, the limits, the prototypes from which new records are made, and the name lists. TestDoc
 * takes a product code, which decides what built-in I/O there is.
 */
#include <gtest/gtest.h>

#include "doc_fixture.h"
#include "iec61850_dataList.h"
#include "iec61850_filter.h"
#include "setup_data_pseudo.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"

namespace gw {
namespace {

using test::TestDoc;

TEST(Document, SpecialPortNumbers) {
  struct Case {
    const char* what;
    const char* code;
    bool modem;
    // expected for GetPrt(PortCount) and GetPrt(PortCount + 1)
    int atCount, atCountPlus1;  // 0 out of range, 1 modem, 2 QBM io
  };
  const Case cases[] = {
      {"modem and QBM io", "QBM-C", true, 1, 2},
      {"QBM io alone", "QBM-C", false, 2, 0},
      {"neither", "VU6", false, 0, 0},
      {"modem alone", "VU6", true, 1, 0},
  };
  for (const Case& c : cases) {
    TestDoc doc(c.code);
    doc.AddPortsPS(nullptr, -1, 2);
    doc.GeneralConf->GPRSModem_enabled = c.modem;
    // Indexed by the numbers in the table. With two ports, modem and QBM io take 2 and 3; with no
    // modem the io moves up to 2 and 3 is out of range.
    Port* expect[] = {doc.PortOutOfRange(), doc.gprs->prt(), doc.qbmio0->prt()};
    EXPECT_EQ(doc.GetPrt(doc.PortCount()), expect[c.atCount]) << c.what;
    EXPECT_EQ(doc.GetPrt(doc.PortCount() + 1), expect[c.atCountPlus1]) << c.what;
    EXPECT_EQ(doc.GetPrt(102), static_cast<Port*>(doc.VirtualPort())) << c.what;
    // The fixed numbers 102 and 65501 answer for every product in the table, even where the io has
    // no place after the ports.
    EXPECT_EQ(doc.GetPrt(65501), doc.qbmio0->prt()) << c.what;
    EXPECT_EQ(doc.GetPrt(1), doc.PortList->Items(1)) << c.what;
  }
}

// A list longer than the real ports (pseudo ports at its end during a save) still
// leaves the special numbers to the special ports.
TEST(Document, SpecialNumbersBeyondAFullList) {
  TestDoc doc("QBM-C");
  doc.AddPortsPS(nullptr, -1, 100);
  // Put straight into the list to get past the limit of 100 ports.
  for (int k = 0; k < 4; ++k) doc.PortList->Add(new Port());
  ASSERT_EQ(doc.PortCount(), 104);
  EXPECT_EQ(doc.FindPrt(0), doc.PortList->Items(0));
  EXPECT_EQ(doc.FindPrt(99), doc.PortList->Items(99));
  EXPECT_EQ(doc.FindPrt(100), doc.PortList->Items(100));
  EXPECT_EQ(doc.FindPrt(101), doc.PortList->Items(101));
  // The virtual port hides the list entry at 102, while its neighbours 101 and 103 are found in
  // the list.
  EXPECT_EQ(doc.FindPrt(102), static_cast<Port*>(doc.VirtualPort()));
  EXPECT_EQ(doc.FindPrt(103), doc.PortList->Items(103));
  EXPECT_EQ(doc.FindPrt(65501), doc.qbmio0->prt());
  EXPECT_EQ(doc.FindPrt(104), doc.qbmio0->prt());  // the place after the last port
  // FindPrt reports a miss as null, where GetPrt gives the out-of-range prototype.
  EXPECT_EQ(doc.FindPrt(-1), nullptr);
  EXPECT_EQ(doc.FindPrt(105), nullptr);
}

TEST(Document, PseudoPortsInTheListAreNotFoundTwice) {
  TestDoc doc("QBM-C");
  doc.GeneralConf->GPRSModem_enabled = true;
  doc.AddPortsPS(nullptr, -1, 1);
  doc.PortList->Add(doc.gprs->prt());
  doc.PortList->Add(doc.qbmio0->prt());
  // Both special ports are already list entries, so the place after the last port is not given to
  // them again.
  EXPECT_EQ(doc.GetPrt(doc.PortCount()), doc.PortOutOfRange());
  EXPECT_EQ(doc.GetPrt(65501), doc.qbmio0->prt());
  // Takes the entry out without freeing it; the holder goes on using its port.
  doc.PortList->Extract(doc.gprs->prt());
  doc.PortList->Extract(doc.qbmio0->prt());
  EXPECT_EQ(doc.PortCount(), 1);
  // Clearing the list never frees the holders' own port.
  doc.PortList->Add(doc.gprs->prt());
  doc.RemoveAllPorts();
  EXPECT_EQ(doc.gprs->prt()->Comment(), "GPRS modem");
}

TEST(Document, OutOfRangeLookupsAnswerPrototypesOrRaise) {
  TestDoc doc;
  doc.AddDevicesPS(nullptr, false, -1, 1);
  doc.AddFormulasPS(nullptr, -1, 1);
  EXPECT_EQ(doc.GetDev(1), doc.DeviceOutOfRange());
  EXPECT_EQ(doc.GetObj(0, 5), doc.ObjektOutOfRange());
  // An unknown device leads to the object prototype too, so a caller gets an object for a bad
  // device number as well as for a bad object number.
  EXPECT_EQ(doc.GetObj(7, 0), doc.ObjektOutOfRange());
  EXPECT_EQ(doc.GetPrt(-1), doc.PortOutOfRange());
  EXPECT_EQ(doc.GetFrmObj(1), doc.ObjektOutOfRange());
  // The X variant returns null for a bad index and, as checked below, keeps doing so when errors
  // are switched on.
  EXPECT_EQ(doc.GetFrmObjX(-1), nullptr);
  EXPECT_EQ(doc.GetFrmObjX(doc.FormulaCount()), nullptr);
  EXPECT_NE(doc.GetFrmObjX(0), nullptr);
  // From here the lookups that returned prototypes raise ERangeError. GetObj checks the device
  // first, so a bad device number is reported with the GetDev message.
  doc.SetErrorOnOutOfRange(true);
  struct Case {
    const char* message;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"GetPrt out of range", [&] { doc.GetPrt(3); }},
      {"GetDev out of range", [&] { doc.GetDev(1); }},
      {"GetDev out of range", [&] { doc.GetObj(1, 0); }},
      {"GetObj out of range", [&] { doc.GetObj(0, 1); }},
      {"GetFrmObj out of range", [&] { doc.GetFrmObj(-1); }},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Reached just when the call did not throw, so a silent lookup fails the test.
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const ERangeError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_NO_THROW(doc.GetFrmObjX(5));
  EXPECT_EQ(doc.GetPrt(102), static_cast<Port*>(doc.VirtualPort()));
}

TEST(Document, DefaultFormulaSetToItselfKeepsItsMembers) {
  TestDoc doc;
  auto* f = static_cast<ObjektFrm*>(doc.defaultFormulaObject());
  f->SetFormula("@1+@2");
  const std::uint16_t n = f->formulaMemberCount();
  ASSERT_GT(n, 0);
  // Source and target are the same object: a copy that cleared the target first would lose the
  // members it is about to read.
  doc.SetdefaultFormulaObject(f);
  EXPECT_EQ(f->Formula(), "@1+@2");
  EXPECT_EQ(f->formulaMemberCount(), n);
  auto* made = static_cast<ObjektFrm*>(doc.AddFormulasP(nullptr, -1, 1));
  // New formulas start from the default one, members included.
  EXPECT_EQ(made->formulaMemberCount(), n);
}

TEST(Document, LimitsLimitedAndUnlimited) {
  TestDoc doc;
  auto limits = [&] {
    return std::vector<std::int32_t>{doc.PortHardLimit(), doc.DeviceHardLimit(), doc.ObjectHardLimit(),
                                     doc.FormulaHardLimit(), doc.FormulaMembersHardLimit()};
  };
  // The ports stop at 100 either way: from there on the numbers are special ports.
  EXPECT_EQ(limits(), (std::vector<std::int32_t>{100, 256, 8192, 1024, 4096}));
  doc.Setlimited(false);
  EXPECT_EQ(limits(), (std::vector<std::int32_t>{100, 16777216, 16777216, 16777216, 16777216}));
  doc.Setlimited(true);
  EXPECT_EQ(limits(), (std::vector<std::int32_t>{100, 256, 8192, 1024, 4096}));
  doc.SetLimits(1, 2, 3, 4);
  // The first four arguments map to the first four limits. The limit for formula members is
  // derived: 4 formulas give 8 here.
  EXPECT_EQ(limits(), (std::vector<std::int32_t>{1, 2, 3, 4, 8}));
}

TEST(Document, StatusObjectsNumberedFrom65001) {
  TestDoc doc;
  // The numbering runs on from this counter, so it is set to 0 to make the first status object
  // 65001; setting it back later yields 65001 again.
  doc.defaultStatusObjectNr = 0;
  doc.AddDevicesPS(nullptr, true, -1, 3);
  for (std::int32_t i = 0; i < 3; ++i) {
    ASSERT_EQ(doc.GetDev(i)->objectCount(), 1);
    EXPECT_EQ(doc.GetObj(i, 0)->objectAddrUp(), 65001U + static_cast<std::uint32_t>(i));
    EXPECT_TRUE(doc.GetDev(i)->hasStatusObject);
    EXPECT_TRUE(doc.GetObj(i, 0)->status());
  }
  EXPECT_EQ(doc.TotalObjectCount(), 3);
  doc.defaultStatusObjectNr = 0;
  EXPECT_EQ(doc.getDefaultStatusObject()->objectAddrUp(), 65001U);
}

TEST(Document, BuiltInZrkDevices) {
  TestDoc doc("ZRK-A");
  EXPECT_EQ(doc.ZRKDevices->Count(), 5);
  EXPECT_EQ(doc.zrkA().Count(), 31);
  // A position the device does not have gives null, not a prototype.
  EXPECT_EQ(doc.GetDIDOobj(4, 0), nullptr);
  ObjektZRK* ao = doc.GetZRKDIDOAIobj(9);
  EXPECT_EQ(ao->objectType(), otAO);
  EXPECT_EQ(ao->objectAddrDown(), 4U);
  EXPECT_EQ(doc.GetDIDOobj(2, 16)->objectType(), otDO);
  // Positions count from 0 and down addresses from 1, so position 15 has address 16; position 16
  // is already an output.
  EXPECT_EQ(doc.GetDIDOobj(2, 15)->objectAddrDown(), 16U);
  EXPECT_EQ(doc.zrkA().Items(30)->id(), 30);
  EXPECT_EQ(doc.ZRKDevices->Items(3)->PortNr(), 102);
}

TEST(Document, DefaultsFromTheCurrentConfiguration) {
  TestDoc doc;
  doc.AddPortsPS(nullptr, -1, 2);
  doc.GetPrt(0)->Protocol = 2;
  doc.AddDevicesPS(nullptr, false, -1, 2);
  doc.setDefaultsFromCurrentConf();
  EXPECT_EQ(doc.DeviceCount(), 0);
  EXPECT_EQ(doc.PortCount(), 2);
  EXPECT_EQ(doc.defaultStatusObject()->objectAddrUp(), 0U);
  // The default port takes over the settings of port 0, hence protocol 2. The web server, Modbus
  // and IEC 104 prototypes get their own protocol settings and TCP ports instead.
  EXPECT_EQ(doc.defaultPort()->Protocol, 2);
  EXPECT_EQ(doc.defaultPortWebServer()->Protocol, 14);
  EXPECT_EQ(doc.defaultPortWebServer()->tcp_ip().GetPort(), 80);
  EXPECT_EQ(doc.defaultPortModBus()->tcp_ip().GetPort(), 502);
  EXPECT_EQ(doc.defaultPortIEC104()->upProtocolSubVersion(), 4);
  EXPECT_EQ(doc.defaultPortIEC104()->IECobjAddrLength, 3);
  EXPECT_EQ(doc.defaultPortIEC104()->tcp_ip().GetPort(), 2404);
  EXPECT_TRUE(doc.isDefaultConf());
  // The prototypes copied from port 0 do not count as ports of the same name.
  EXPECT_FALSE(doc.GetPrt(0)->hasRepeatedComment());
}

TEST(Document, ResetKeepsSetupVersionHandlerAndFiresReset) {
  TestDoc doc;
  int resets = 0, changes = 0;
  doc.SetOnResetData([&](TGWSetupCData*) { ++resets; });
  doc.GeneralConf->SetonSetupVerChange([&](void*, std::int32_t, std::int32_t) { ++changes; });
  doc.AddPortsPS(nullptr, -1, 1);
  doc.ResetArrays();
  EXPECT_EQ(resets, 1);
  // The reset empties the port list but must leave the handler set on GeneralConf in place, which
  // the version change below proves.
  EXPECT_EQ(doc.PortCount(), 0);
  doc.GeneralConf->SetsetupVer(9);
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST(Document, BuiltInIoHolderLayouts) {
  for (const char* code : {"QBM-C", "QBM", "ZRK-A", "VUV"}) {
    test::TestDoc doc(code);
    TQBMioData& q = *doc.qbmio0;
    const TConf_ioType t = doc.product()->ioType();
    const bool known = t == gw_iotQBM8DI || t == gw_iotQBM8DI3DO || t == gw_iotQBM16DI6DO;
    // One leading object comes before the inputs, outputs and the XX group, so the first input is
    // at index 1.
    EXPECT_EQ(q.obj().Count(), 1 + q.countDI() + q.countDO() + q.countXX()) << code;
    EXPECT_EQ(q.dev()->hasStatusObject, known) << code;
    EXPECT_EQ(q.dev()->PortNr(), 65501) << code;
    EXPECT_EQ(q.prt()->Comment(), "QBMIO") << code;
    for (std::int32_t i = 0; i < q.countDI(); ++i) {
      EXPECT_EQ(q.GetoDI(i)->objectType(), otDI);
      EXPECT_EQ(q.GetoDI(i)->objectAddrDown(), static_cast<std::uint32_t>(i + 1));
    }
    for (std::int32_t i = 0; i < q.countDO(); ++i) {
      EXPECT_EQ(q.GetoDO(i)->objectType(), otDO);
      // For gw_iotQBM the output addresses go in steps of two, 11, 13, 15; for the other types
      // they run 101, 102, 103.
      EXPECT_EQ(q.GetoDO(i)->objectAddrDown(), static_cast<std::uint32_t>(t == gw_iotQBM ? 11 + 2 * i : 101 + i));
    }
    // This list takes at most 8 inputs and 3 outputs: a holder with 16 and 6 contributes 11.
    EXPECT_EQ(doc.qbmio().Count(), std::min(q.countDI(), 8) + std::min(q.countDO(), 3)) << code;
    EXPECT_EQ(doc.slcio0->obj().Count(), 1 + doc.slcio0->countDI() + doc.slcio0->countDO()) << code;
    EXPECT_EQ(doc.slcio0->GetoDO(0)->objectAddrDown(), 1U) << code;
    EXPECT_EQ(doc.gprs->obj().Items(0)->Comment(), "GPRS modem status") << code;
  }
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST(Document, HolderMovesRenumberWithinOneType) {
  test::TestDoc doc("VUV");
  TSLCioData& s = *doc.slcio0;
  Objekt* third = s.GetoDI(2);
  // Input number 2 counted from 0 is at list index 3, behind the leading object. After the move
  // the addresses are dealt out again by position, so the moved input gets address 1.
  s.obj().CustomMove(3, 1);  // inputs 3 -> 1
  EXPECT_EQ(s.obj().Items(1), third);
  for (std::int32_t i = 1; i <= 3; ++i) EXPECT_EQ(s.obj().Items(i)->objectAddrDown(), static_cast<std::uint32_t>(i));
  Objekt* firstOut = s.GetoDO(0);
  // 1 + countDI is the index of the first output. Inputs and outputs have separate address runs,
  // so a move across the border is ignored.
  s.obj().CustomMove(1, 1 + s.countDI());  // an input onto an output: no move
  EXPECT_EQ(s.GetoDO(0), firstOut);
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST(Document, FreedSclFilesUnbindTheirDevices) {
  test::TestDoc doc;
  doc.AddDevicesPS(nullptr, false, -1, 2);
  auto file = std::make_unique<T61850Data>();
  file->SetFileName("/data/a.scd");
  TIEDItem* ied = file->AddIED();
  ied->Setname("IED1");
  // The list takes ownership. Moving the unique_ptr does not move the file object, so ied stays
  // valid.
  T61850Data* loaded = doc.iec61850List->Add(std::move(file));
  doc.GetDev(0)->iec61850().setDatIED(loaded, ied);
  doc.GetDev(1)->iec61850().SetFileAndIEDDS("other.scd->IED9");
  EXPECT_FALSE(doc.GetDev(1)->iec61850F().ok());  // nothing loaded under that name
  doc.iec61850List->ClearAndFreeData();
  EXPECT_EQ(doc.GetDev(0)->iec61850().data, nullptr);
  // Freeing the files clears the pointer into them but keeps the names, so the selection is still
  // known.
  EXPECT_EQ(doc.GetDev(0)->iec61850().iedName, "IED1");
}

// Only the ports and devices of the lists count in the name lists: not the built-in
// devices, not the prototypes a reset renews, not a record whose fields were reset.
TEST(Document, EmptyNamesCountOnlyListedRecords) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, because none of the lambdas captures anything.
    void (*prepare)(TGWSetupBaseData&);
  };
  const Case cases[] = {
      {"built once", [](TGWSetupBaseData&) {}},
      {"reset again",
       [](TGWSetupBaseData& d) {
         d.initDefaults();
         d.ResetArrays();
       }},
      {"a listed record reset and renamed",
       [](TGWSetupBaseData& d) {
         d.AddPortsPS(nullptr, -1, 1);
         d.AddDevicesPS(nullptr, false, -1, 1);
         d.GetPrt(0)->initDef();
         // Set again after initDef, because a port finds its document, and with it the name lists,
         // through its parent.
         d.GetPrt(0)->parent = &d;
         d.GetPrt(0)->SetComment("other port");
         d.GetDev(0)->initDef();
         d.GetDev(0)->parent = &d;
         d.GetDev(0)->SetComment("other device");
       }},
  };
  for (const Case& c : cases) {
    TestDoc doc;
    c.prepare(doc);
    doc.AddPortsPS(nullptr, 0, 2);
    doc.AddDevicesPS(nullptr, false, 0, 2);
    doc.GetPrt(0)->SetComment("");
    doc.GetDev(0)->SetComment("");
    // A single empty name is no repetition. If a prototype, a built-in device or the old name of a
    // reset record were still counted as empty, this would already be true.
    EXPECT_FALSE(doc.GetPrt(0)->hasRepeatedComment()) << c.what;
    EXPECT_FALSE(doc.GetDev(0)->hasRepeatedComment()) << c.what;
    doc.GetPrt(1)->SetComment("");
    doc.GetDev(1)->SetComment("");
    // The second empty name makes the first record repeated as well, though that one was not
    // touched again.
    EXPECT_TRUE(doc.GetPrt(0)->hasRepeatedComment()) << c.what;
    EXPECT_TRUE(doc.GetDev(0)->hasRepeatedComment()) << c.what;
  }
}

}  // namespace
}  // namespace gw
