// The full document: its Linux side, the save bracket around every file write, copies,
// bulk forbidden-port edits, the IEC 61850 down addresses and the setup-version switch.
#include <gtest/gtest.h>

#include <stdexcept>

#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Net.h"
#include "setup_data_fixture.h"
#include "setup_data_pseudo.h"
#include "setup_IntegerRangeFP.h"
#include "setup_saveHistoryData.h"

namespace gw {
namespace {

using test::AddDevice;
using test::AddPort;
using test::MakeDoc;

// What the lists hold beyond the document's own ports, in list order.
std::string PseudoPorts(TGWSetupData& doc) {
  std::string s;
  for (Port* p : *doc.PortList) {
    // Ports are recognised by address against the three the document holds itself, so an ordinary
    // port gives nullptr and is skipped whatever its protocol.
    const char* n = p == doc.gprs->prt() ? "modem" : p == doc.qbmio0->prt() ? "qbmio" : p == doc.slcio0->prt() ? "vuvio" : nullptr;
    if (n) s += (s.empty() ? "" : ",") + std::string(n);
  }
  return s;
}

TEST(SaveBracket, PseudoPortsGoInByKindAndComeOutAgain) {
  struct Case {
    const char* code;
    const char* inserted;
  } cases[] = {
      {"QBM-C1-D-M1", "modem,qbmio"},
      {"HLK-LA-R4-HH", "vuvio,modem"},
      {"HLK-CL-S4-DD-PI", "modem,qbmio"},
      {"VU6", ""},
      {"QB5", ""},
  };
  for (const Case& c : cases) {
    auto doc = MakeDoc(c.code);
    // The modem is enabled for each code, yet VU6 and QB5 insert nothing: the product decides
    // whether it goes in, and also whether it comes before or after the I/O port.
    doc->GeneralConf->GPRSModem_enabled = true;
    AddDevice(*doc, AddPort(*doc, 1), 2);
    const std::int32_t ports = doc->PortCount(), devices = doc->DeviceCount();
    doc->SaveBegin();
    EXPECT_EQ(PseudoPorts(*doc), c.inserted) << c.code;
    // A device's id must equal its index even while the pseudo devices are in the list, so
    // inserting has to renumber those behind.
    for (Device* d : *doc->DeviceList) EXPECT_EQ(d, doc->DeviceList->Items(d->id())) << c.code;
    doc->SaveEnd();
    EXPECT_EQ(PseudoPorts(*doc), "") << c.code;
    EXPECT_EQ(doc->PortCount(), ports) << c.code;
    EXPECT_EQ(doc->DeviceCount(), devices) << c.code;
    EXPECT_EQ(doc->SaveDepth(), 0) << c.code;
  }
}

TEST(SaveBracket, NestedBracketsWorkOnceAtTheOutermostLevel) {
  auto doc = MakeDoc("QBM-C1-D-M1");
  doc->GeneralConf->GPRSModem_enabled = true;
  // A reference to the live check results. The outermost SaveBegin rewrites them, so a planted
  // text that survives proves that no new check ran.
  auto& check = doc->LinuxConf().file_check->data();
  doc->SaveBegin();
  const std::int32_t inserted = doc->PortCount();
  check = {"outer check"};
  doc->SaveBegin();  // the file format's own pair only counts
  EXPECT_EQ(check, TStrings{"outer check"});
  EXPECT_EQ(doc->PortCount(), inserted);
  // The depth falls from 2 to 1 here, so the pseudo ports must stay for the outer save. Only the
  // next SaveEnd, from 1 to 0, takes them out.
  doc->SaveEnd();
  EXPECT_EQ(PseudoPorts(*doc), "modem,qbmio");
  doc->SaveEnd();
  EXPECT_EQ(PseudoPorts(*doc), "");
  doc->SaveEnd();  // unmatched: nothing opens below zero
  EXPECT_EQ(doc->SaveDepth(), 0);
  doc->SaveBegin();
  EXPECT_NE(check, TStrings{"outer check"});  // the next save checks again
  doc->SaveEnd();
}

TEST(SaveBracket, AWriterThatRaisesLeavesTheCountBalanced) {
  // The modem isn't enabled here, so this product inserts only vuvio, not the pair seen in the
  // table above.
  auto doc = MakeDoc("HLK-LA-R4-HH");
  auto& check = doc->LinuxConf().file_check->data();
  // The bracket begins the save in its constructor and ends it in its destructor, which runs while
  // the exception unwinds. Without that the depth would stay at 1 and later saves would count as
  // nested.
  EXPECT_THROW(
      {
        TSaveBracket bracket(*doc);
        EXPECT_EQ(PseudoPorts(*doc), "vuvio");
        throw std::runtime_error("disk full");
      },
      std::runtime_error);
  EXPECT_EQ(doc->SaveDepth(), 0);
  EXPECT_EQ(PseudoPorts(*doc), "");
  check = {"stale"};
  {
    TSaveBracket bracket(*doc);
    // The planted text is gone, so this bracket was again an outermost one.
    EXPECT_NE(check, TStrings{"stale"});
  }
  EXPECT_EQ(PseudoPorts(*doc), "");
}

TEST(SaveBracket, TheEndTakesOutWhatTheBeginPutInEvenAfterAProductChange) {
  auto doc = MakeDoc("QBM-C1-D-M1");
  doc->GeneralConf->GPRSModem_enabled = true;
  AddDevice(*doc, AddPort(*doc, 1), 2);
  const std::int32_t ports = doc->PortCount(), devices = doc->DeviceCount();
  doc->SaveBegin();
  ASSERT_EQ(PseudoPorts(*doc), "modem,qbmio");
  // VU6 has no pseudo ports. An end that worked out what to remove from the current product would
  // find nothing and leave modem and qbmio behind, so the removal has to follow what the begin
  // inserted.
  doc->product()->SetCode("VU6");
  doc->SaveEnd();
  EXPECT_EQ(PseudoPorts(*doc), "");
  EXPECT_EQ(doc->PortCount(), ports);
  EXPECT_EQ(doc->DeviceCount(), devices);
}

TEST(SaveBracket, ThePortStatusDeviceIsInTheListOnlyDuringTheSave) {
  auto doc = MakeDoc("VU6");
  Port* p = AddPort(*doc, 0);
  // The status address on a port is what makes the save add a port-status device.
  p->statusAddr = 700;
  AddDevice(*doc, p, 1);
  const std::int32_t devices = doc->DeviceCount();
  doc->SaveBegin();
  ASSERT_EQ(doc->DeviceCount(), devices + 1);
  // The device is appended: the old count is the index of the new last entry.
  EXPECT_TRUE(doc->DeviceList->Items(devices)->isPortStatusDev());
  doc->SaveEnd();
  EXPECT_EQ(doc->DeviceCount(), devices);
}

// A file may bring a port-status device of its own that stays in the list; the save
// puts the document's one in and takes exactly that one out again.
TEST(SaveBracket, AnotherPortStatusDeviceInTheListStaysAndTheOwnOneGoes) {
  auto doc = MakeDoc("VU6");
  Port* p = AddPort(*doc, 0);
  p->statusAddr = 700;
  AddDevice(*doc, p, 1);
  Device* loaded = doc->AddDevicesPS(nullptr, false, -1, 1);
  loaded->SetisPortStatusDev(true);
  loaded->SetComment("PortStatusDev");
  ASSERT_TRUE(loaded->isPortStatusDev());
  // An ordinary device behind the loaded one keeps it from being last, so removing the wrong entry
  // or changing the order shows up in the comparison.
  AddDevice(*doc, p, 1);
  // Pointers are kept rather than a count, so the comparison after each save covers identity and
  // order too.
  const std::vector<Device*> before(doc->DeviceList->begin(), doc->DeviceList->end());
  // The second round starts with the document's own device already created by the first, and must
  // neither add it twice nor leave it in.
  for (int save = 0; save < 2; ++save) {
    doc->SaveBegin();
    EXPECT_EQ(doc->DeviceCount(), static_cast<std::int32_t>(before.size()) + 1);
    doc->SaveEnd();
    EXPECT_EQ(std::vector<Device*>(doc->DeviceList->begin(), doc->DeviceList->end()), before) << save;
    for (Device* d : *doc->DeviceList) EXPECT_EQ(d, doc->DeviceList->Items(d->id()));
    // The document still holds its own device after the save; only the list entry is gone.
    ASSERT_NE(doc->PortStatusDev, nullptr);
    EXPECT_NE(doc->PortStatusDev.get(), loaded);
  }
}

TEST(SaveBracket, DisabledFieldsAreResetOnlyWhenAsked) {
  for (bool reset : {true, false}) {
    auto doc = MakeDoc("VU6");
    doc->SetDisabledCellsToDefault = reset;
    Device* d = AddDevice(*doc, AddPort(*doc, 0), 1);
    // Item 0 exists besides the requested objects, so a count of 1 gives items 0 and 1, and the
    // tests work on item 1.
    Objekt* ao = d->ObjectList().Items(1);
    ao->SetobjectType(otAO);
    ao->fnCode = 7;
    ao->index = 9;
    // An empty bracket is enough, since the reset happens in the bracket itself and not in a file
    // writer. With it on, 7 and 9 become 0 and 1.
    doc->SaveBegin();
    doc->SaveEnd();
    EXPECT_EQ(ao->fnCode, reset ? 0 : 7);
    EXPECT_EQ(ao->index, reset ? 1 : 9);
  }
}

TEST(Document, OwnsItsLinuxSideAndHistory) {
  auto doc = MakeDoc("QBM-C1-D-M1");
  EXPECT_TRUE(doc->LinuxConfAssigned());
  // Both accessors must lead to the same object, not to two copies.
  EXPECT_EQ(&doc->LinuxConf(), doc->LinuxConfBase());
  EXPECT_EQ(doc->saveHistory->code(), doc->product()->code());
  EXPECT_TRUE(doc->SetDisabledCellsToDefault);
  EXPECT_FALSE(doc->UseLegacyFormula);
  EXPECT_FALSE(doc->canFixLogSettings());
  // Both members get values other than their defaults, so the reset shows which one it clears and
  // which one it leaves.
  doc->PLCString = {"<project/>"};
  doc->SetDisabledCellsToDefault = false;
  doc->ResetArrays();
  EXPECT_TRUE(doc->PLCString.empty());
  EXPECT_FALSE(doc->SetDisabledCellsToDefault);  // kept across resets
}

// The full document's reset empties the up-address counter before it tells its listener,
// and whatever the listener registers is cleared with the rest.
TEST(Document, ResetClearsTheCounterBeforeAndAfterItsListener) {
  for (const bool listener : {false, true}) {
    auto doc = MakeDoc("VU6");
    Device* d = doc->AddDevicesPS(nullptr, false, -1, 1);
    doc->AddObjectsPS(d, nullptr, -1, 1)->SetobjectAddrUp(600);
    ASSERT_EQ(doc->GlobalUpAddrCounter->GetAddrCount(600), 1);
    // Stays at -1 if the listener is never called, which a count of 0 couldn't tell apart.
    int seen = -1;
    // Starts without a parent and belongs to no list of the document. It is declared after doc, so
    // it is destroyed first.
    Objekt extra(nullptr, true);
    if (listener)
      doc->SetOnResetData([&](TGWSetupCData*) {
        // Reads 0 although 600 was counted once before the reset, so the first clearing has
        // already happened by now.
        seen = doc->GlobalUpAddrCounter->GetAddrCount(600);
        extra.Setparent(doc.get());
        // Registers an address in the middle of the reset. The check for 700 below passes only if
        // the counter is cleared a second time after the listener returns.
        extra.SetobjectAddrUp(700);
      });
    doc->ResetArrays();
    EXPECT_EQ(seen, listener ? 0 : -1);
    EXPECT_EQ(doc->GlobalUpAddrCounter->GetAddrCount(600), 0) << listener;
    EXPECT_EQ(doc->GlobalUpAddrCounter->GetAddrCount(700), 0) << listener;
    // The counter still follows what changes after the reset.
    extra.Setparent(doc.get());
    extra.SetobjectAddrUp(701);
    EXPECT_EQ(doc->GlobalUpAddrCounter->GetAddrCount(701), 1) << listener;
    extra.Setparent(nullptr);
  }
}

TEST(Document, DestroyTellsItsListenerAndSurvivesItsFailure) {
  // Declared outside the block because the listener still writes to it while doc is being
  // destroyed at the block's end. An exception that escaped a destructor would normally end the
  // program, so reaching the check proves it was caught.
  int calls = 0;
  {
    auto doc = MakeDoc("VU6");
    doc->OnDestroy = [&](TGWSetupData*) {
      ++calls;
      throw std::runtime_error("listener failed");
    };
  }
  EXPECT_EQ(calls, 1);
}

TEST(Document, FirstPortsAndDevicesWithAProtocol) {
  auto doc = MakeDoc("VU6");
  // 102 is the answer while no down port exists. The port of protocol 0 added next doesn't change
  // it.
  EXPECT_EQ(doc->getFirstDownPort(), 102);
  Port* up = AddPort(*doc, 0);
  EXPECT_EQ(doc->getFirstDownPort(), 102);
  Port* spa = AddPort(*doc, 11);
  Port* iec = AddPort(*doc, 1);
  EXPECT_EQ(doc->getFirstDownPort(), 1);
  EXPECT_EQ(doc->getFirstPortWith(std::uint8_t{1}), iec);
  EXPECT_EQ(doc->getFirstDownPort(std::uint8_t{11}), spa);
  EXPECT_EQ(doc->getFirstPortWith(std::uint8_t{13}), nullptr);
  (void)up;
  Device* d1 = AddDevice(*doc, iec);
  AddDevice(*doc, iec);
  // Two devices share the protocol, and the one added first is returned.
  EXPECT_EQ(doc->getFirstDeviceWith(1), d1);
  EXPECT_EQ(doc->getFirstDeviceWith(11), nullptr);
  EXPECT_EQ(doc->getFirstDeviceWith(1, static_cast<std::uint8_t>(d1->ProtocolSubVersionNr())), d1);
  // The optional third value must match as well; otherwise the result is nullptr even though the
  // protocol fits.
  EXPECT_EQ(doc->getFirstDeviceWith(1, 77), nullptr);
}

TEST(Document, ForbiddenPortsByDeviceList) {
  struct Case {
    const char* op;
    const char* devices;
    const char* expect[3];  // forbidden ports of an object of device 1..3
  } cases[] = {
      {"set", "1,7", {"4,5", "2", "2"}},  // device 7 is beyond the count and ends the walk
      {"set", "2..3", {"2", "4,5", "4,5"}},
      {"add", "3", {"2", "2", "2,4,5"}},
      {"remove", "1,2", {"", "", "2"}},
      {"add", "", {"2", "2", "2"}},
  };
  // Device numbers in the lists start at 1 and may be ranges: "2..3" with set leaves device 1 at
  // "2" and gives the others "4,5". An empty list touches no device.
  for (const Case& c : cases) {
    auto doc = MakeDoc("VU6");
    Port* p = AddPort(*doc, 1);
    for (int i = 0; i < 3; ++i) AddDevice(*doc, p, 1)->ObjectList().Items(1)->Setstring_forbiddenPorts("2");
    const std::string op = c.op;
    // Set replaces the old "2" with "4,5", while add merges the two into "2,4,5". Remove takes out
    // only the named port, here leaving an empty list.
    if (op == "set") doc->ForbPortsSet("4,5", c.devices);
    if (op == "add") doc->ForbPortsAdd("4,5", c.devices);
    if (op == "remove") doc->ForbPortsRemove("2", c.devices);
    // The index i starts at 0, so i = 0 is the device called 1 in the lists.
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(doc->GetObj(i, 1)->forbiddenPorts2().rangeString(), c.expect[i]) << c.op << " " << c.devices << " " << i;
  }
}

TEST(Document, ForbiddenPortsForEverything) {
  auto doc = MakeDoc("QBM-C1-D-M1");
  Device* d = AddDevice(*doc, AddPort(*doc, 1), 1);
  ObjektFrm* f = test::AddFormula(*doc, "@1");
  // One call has to reach three separate places: the objects of devices, the formulas and the
  // document's own qbmio objects.
  doc->ForbPortsAddAll("3");
  EXPECT_TRUE(d->ObjectList().Items(1)->forbiddenPorts2().IsInRange(3));
  EXPECT_TRUE(f->forbiddenPorts2().IsInRange(3));
  // Stops the test before Items(1) would read past the end.
  ASSERT_GT(doc->qbmio0->obj().Count(), 1);
  EXPECT_TRUE(doc->qbmio0->obj().Items(1)->forbiddenPorts2().IsInRange(3));
}

TEST(Document, IEC61850DeviceObjectsShareTheDownAddressOfTheirReference) {
  auto doc = MakeDoc("VU6e");
  Device* d = AddDevice(*doc, AddPort(*doc, 13), 4);
  Device* other = AddDevice(*doc, AddPort(*doc, 1), 2);
  const char* refs[] = {"", "LD0/GGIO1.Ind1", "", "LD0/GGIO1.Ind1", "LD0/MMXU1.A"};
  // A count of 4 gives five items, 0 to 4, one for each reference.
  for (int j = 0; j < 5; ++j) d->ObjectList().Items(j)->SetS61850(refs[j]);
  other->ObjectList().Items(1)->SetobjectAddrDown(55);
  doc->setObject61850DownAdresses();
  // Each object gets its index plus 1, unless an earlier one has the same reference: item 3
  // repeats item 1 and takes its 2, so 4 is left out. Empty references are not shared, which keeps
  // items 0 and 2 at 1 and 3.
  const std::uint32_t expect[] = {1, 2, 3, 2, 5};
  for (int j = 0; j < 5; ++j) EXPECT_EQ(d->ObjectList().Items(j)->objectAddrDown(), expect[j]) << j;
  // The device on the port of protocol 1 keeps the address it was given.
  EXPECT_EQ(other->ObjectList().Items(1)->objectAddrDown(), 55u);
}

TEST(Document, CopyTakesTheSourceCodeUnlessConverting) {
  auto src = MakeDoc("VU6e");
  AddDevice(*src, AddPort(*src, 1), 3)->SetComment("meter");
  test::AddFormula(*src, "@1+1");
  src->GeneralConf->IpAddress = "10.1.2.3";
  src->saveHistory->AddNew();
  src->LinuxConf().file_check->data() = {"ERROR: x"};
  for (bool convert : {false, true}) {
    auto doc = MakeDoc("VU6");
    doc->CopyFrom(src.get(), convert);
    // When converting, the target keeps its own product code, compared here with a fresh VU6
    // document. The contents checked below are copied in both cases.
    EXPECT_EQ(doc->product()->code(), convert ? MakeDoc("VU6")->product()->code() : src->product()->code());
    ASSERT_EQ(doc->DeviceCount(), 1);
    EXPECT_EQ(doc->GetDev(0)->Comment(), "meter");
    EXPECT_EQ(doc->GetDev(0)->objectCount(), src->GetDev(0)->objectCount());
    EXPECT_EQ(doc->FormulaCount(), 1);
    EXPECT_EQ(doc->GeneralConf->IpAddress, "10.1.2.3");
    EXPECT_EQ(doc->saveHistory->Count(), 1);
    EXPECT_EQ(doc->LinuxConf().file_check->data(), TStrings{"ERROR: x"});
    EXPECT_GE(doc->defaultStatusObjectNr, 65000);  // restarted there, then one per copied device
  }
  auto doc = MakeDoc("VU6");
  doc->CopyFrom(doc.get(), false);  // onto itself: nothing
  doc->CopyFrom(nullptr, false);
}

TEST(Document, LogSettingsAreFixedForFilesOfOldBuilds) {
  struct Case {
    bool enabled;
    const char* zxtVer;  // nullptr: empty history
    bool fixed;
  } cases[] = {
      {true, "1.0.0.2108", false}, {true, "1.0.0.2022", true}, {true, "1.0.0.abc", true},
      {true, nullptr, true},       {false, "1.0.0.2022", false},
  };
  // The last part of zxtVer decides: 2022 counts as old, 2108 doesn't. A part that isn't a number
  // and an empty history count as old too, while the switch turned off prevents the fix for any
  // version.
  for (const Case& c : cases) {
    auto doc = MakeDoc("VU6");
    doc->SetcanFixLogSettings(c.enabled);
    Objekt* ai = AddDevice(*doc, AddPort(*doc, 1), 1)->ObjectList().Items(1);
    ai->SetobjectType(otAI);
    if (c.zxtVer) {
      doc->saveHistory->AddNew();
      // AddNew fills in a version itself, so it is overwritten afterwards with the one under test.
      doc->saveHistory->Last().zxtVer = c.zxtVer;
    }
    doc->doFixLogSettings();
    EXPECT_EQ(ai->noCsvLog, c.fixed) << (c.zxtVer ? c.zxtVer : "empty");
  }
}

TEST(Document, OpcDataIsSavedByKindAndPort) {
  struct Case {
    const char* code;
    bool opcPort;
    bool opc;
  } cases[] = {
      {"HLK-LA-R4-HH", false, true}, {"VU6e", true, true},  {"VU6e", false, false},
      {"HLK-CL-S4-N", true, true},   {"VU6", true, false},  {"QBM-C1-D-M1", true, true},
  };
  for (const Case& c : cases) {
    auto doc = MakeDoc(c.code);
    // The port of protocol 34 matters only for some products: VU6e needs it, HLK-LA-R4-HH saves
    // OPC data without it, and VU6 doesn't save it even with the port.
    if (c.opcPort) AddPort(*doc, 34);
    EXPECT_EQ(doc->CanSaveOPC(), c.opc) << c.code << c.opcPort;
  }
}

TEST(Document, SetupVersionSwitchMovesTheNetworkSettings) {
  auto doc = MakeDoc("VU6e");
  std::vector<std::pair<int, int>> seen;
  doc->SetonSetupVerChange([&](TGWSetupData*, std::int32_t o, std::int32_t n) { seen.emplace_back(o, n); });
  // This first switch is reported as well, which is why three calls are expected below. Its old
  // version isn't checked.
  doc->GeneralConf->SetsetupVer(3);
  doc->GeneralConf->IpAddress = "10.0.0.5";
  doc->GeneralConf->netMaskBitCount = 16;
  // Going to 4 carries the address and mask from GeneralConf over to the first eth entry, where
  // they are then edited.
  doc->GeneralConf->SetsetupVer(4);
  auto* eth0 = doc->LinuxConf().network1()->eth().Items(0);
  EXPECT_EQ(eth0->ipAddr, "10.0.0.5");
  EXPECT_EQ(eth0->mask, 16);
  EXPECT_TRUE(doc->product()->v4());
  eth0->ipAddr = "10.9.9.9";
  // Going back carries the edited address the other way, so the change made under version 4 isn't
  // lost.
  doc->GeneralConf->SetsetupVer(3);
  EXPECT_EQ(doc->GeneralConf->IpAddress, "10.9.9.9");
  EXPECT_FALSE(doc->product()->v4());
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1], std::make_pair(3, 4));
  EXPECT_EQ(seen[2], std::make_pair(4, 3));
}

TEST(Document, AfterLoadEveryUndefinedSubTypeIsRepaired) {
  auto doc = MakeDoc("VU6");
  Port* mb = AddPort(*doc, 3);  // Modbus master
  Device* d = AddDevice(*doc, mb, 1);
  Objekt* ai = d->ObjectList().Items(1);
  ai->SetobjectType(otAI);
  // As a file reader stores bytes: no repair on the way in.
  ai->objectSubTypeDown = 200;
  d->ProtocolSubVersion().SetProtocolSubVersionBin(0xFFFF);
  // Taken before the repair, because the repair may change the stored byte from 200 to 0 but not
  // the text shown for it.
  const std::string shown = ai->setObjectSubTypeDownFromNrToStr();
  doc->FixUndefinedAfterLoad();
  EXPECT_EQ(ai->objectSubTypeDown, 0);
  EXPECT_EQ(ai->setObjectSubTypeDownFromNrToStr(), shown);
  // The result tells whether something was changed, so false here means that loading already
  // replaced the 0xFFFF. The argument is the port's protocol.
  EXPECT_FALSE(d->ProtocolSubVersion().RepairUndefined(3));  // nothing left to repair
}

// Devices on ports of different protocols: each one's objects are repaired by the rules
// of its own port, the same undefined byte coming out differently.
TEST(Document, AfterLoadEachDevicesObjectsAreRepairedByItsOwnPort) {
  auto doc = MakeDoc("VU6");
  const struct {
    std::uint8_t protocol;
    std::uint8_t type;
    std::uint8_t repaired;
  } cases[] = {
      {3, otAI, 0},    // Modbus master: analog bytes above 15 undefined
      {11, otAI, 73},  // SPA bus: not one of its letters
      {1, otDI, 0},    // a digital byte above 1 undefined
      {7, otDI, 200},  // nothing to repair on this protocol
  };
  // Filled in the order of cases, so the same index finds a device and its expected byte.
  std::vector<Device*> devices;
  for (const auto& c : cases) {
    Device* d = AddDevice(*doc, AddPort(*doc, c.protocol), 2);
    // Two objects per device, starting after item 0, show that the repair goes on past the first
    // one.
    for (std::int32_t k = 1; k <= 2; ++k) {
      Objekt* o = d->ObjectList().Items(k);
      o->SetobjectType(c.type);
      o->objectSubTypeDown = 200;  // as a file reader stores bytes
    }
    devices.push_back(d);
  }
  // A single call handles all four devices. If one port's rules were applied throughout, at least
  // one of the results 0, 73 and 200 would be wrong.
  doc->FixUndefinedAfterLoad();
  for (std::size_t i = 0; i < devices.size(); ++i) {
    // The cast makes the trace print a number; a std::uint8_t would normally be printed as a
    // character.
    SCOPED_TRACE(static_cast<int>(cases[i].protocol));
    EXPECT_EQ(devices[i]->ObjectList().Items(1)->objectSubTypeDown, cases[i].repaired);
    EXPECT_EQ(devices[i]->ObjectList().Items(2)->objectSubTypeDown, cases[i].repaired);
  }
}

}  // namespace
}  // namespace gw
