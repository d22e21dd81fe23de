// The file-format base: hooks before events, shared event records, the save bracket
// around a save, the after-load fixes and the port addresses taken from the Linux side.
#include <gtest/gtest.h>

#include "csv_fixture.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Net.h"
#include "setup_data_pseudo.h"

namespace gw {
namespace {

using test::MakeDoc;

// Records every hook; the base hooks still run.
struct TProbe : TFileFormat {
  // Borrowed, not owned: the vector must outlive the probe.
  std::vector<std::string>* log;
  explicit TProbe(std::vector<std::string>* l) : log(l) {}
  // Like the other overrides, it logs before calling the base, so the base work is done by the
  // time the event fires.
  void BeforeLoad() override {
    log->push_back("hook BeforeLoad");
    TFileFormat::BeforeLoad();
  }
  void BeforeSave() override {
    log->push_back("hook BeforeSave");
    TFileFormat::BeforeSave();
  }
  void FinishLoad() override {
    log->push_back("hook FinishLoad");
    TFileFormat::FinishLoad();
  }
  void FinishSave() override {
    log->push_back("hook FinishSave");
    TFileFormat::FinishSave();
  }
};

// The handlers hold log by reference, so it must outlive the event record; the tag is copied into
// each of them. The four handlers ignore their sender.
void LogEvents(TFileFormatEvents& e, std::vector<std::string>& log, const char* tag) {
  const std::string t = tag;
  e.SetonBeforeLoadF([&log, t](TFileFormatEventsI*) { log.push_back(t + " BeforeLoad"); });
  e.SetonBeforeSaveF([&log, t](TFileFormatEventsI*) { log.push_back(t + " BeforeSave"); });
  e.SetonFinishLoadF([&log, t](TFileFormatEventsI*) { log.push_back(t + " FinishLoad"); });
  e.SetonFinishSaveF([&log, t](TFileFormatEventsI*) { log.push_back(t + " FinishSave"); });
}

// All four moments go into one log, so the comparison checks both the order within a moment and
// that no other hook or event ran.
TEST(FileFormat, EachMomentRunsItsHookBeforeItsEvent) {
  std::vector<std::string> log;
  TProbe f(&log);
  LogEvents(*f.tffevents(), log, "event");
  f.DoBeforeLoad();
  f.DoFinishLoad();
  f.DoBeforeSave();
  f.DoFinishSave();
  EXPECT_EQ(log, (std::vector<std::string>{"hook BeforeLoad", "event BeforeLoad", "hook FinishLoad", "event FinishLoad",
                                           "hook BeforeSave", "event BeforeSave", "hook FinishSave",
                                           "event FinishSave"}));
}

TEST(FileFormat, HandlersSeeTheDocumentAfterTheHooks) {
  auto doc = MakeDoc("VU6");
  TFileFormat f;
  f.SetGWSetup(doc.get());
  std::vector<std::string> seen;
  TFileFormatEvents& e = *f.tffevents();
  // The sender passed to a handler is the format itself. Depth 1 here shows that the hook has
  // already opened the save bracket on the document.
  e.SetonBeforeSaveF([&](TFileFormatEventsI* s) {
    EXPECT_EQ(s, &f);
    seen.push_back("save depth " + std::to_string(doc->SaveDepth()));
  });
  // Depth 0 shows that the bracket is closed before the finish event, so a handler here runs
  // outside the save.
  e.SetonFinishSaveF([&](TFileFormatEventsI*) { seen.push_back("save depth " + std::to_string(doc->SaveDepth())); });
  e.SetonFinishLoadF([&](TFileFormatEventsI*) { seen.push_back(doc->isDefaultConf() ? "default" : "loaded"); });
  // Without this check "loaded" below would prove nothing, since the flag might have been clear
  // from the start.
  ASSERT_TRUE(doc->isDefaultConf());
  f.DoBeforeSave();
  f.DoFinishSave();
  f.DoFinishLoad();
  EXPECT_EQ(seen, (std::vector<std::string>{"save depth 1", "save depth 0", "loaded"}));
}

TEST(FileFormat, WithoutEventsOrDocumentTheHooksAloneRun) {
  auto doc = MakeDoc("VU6");
  TFileFormat f;
  f.DoBeforeSave();  // no document: nothing to open
  f.DoFinishSave();
  f.DoFinishLoad();
  f.SetGWSetup(doc.get());
  // Save brackets nest by counting: two starts give depth 2, and it takes as many finishes to get
  // back to 0.
  f.DoBeforeSave();
  f.DoBeforeSave();
  EXPECT_EQ(doc->SaveDepth(), 2);
  f.DoFinishSave();
  f.DoFinishSave();
  EXPECT_EQ(doc->SaveDepth(), 0);
}

TEST(FileFormat, FormatsShareOneEventRecordAndFallBackToTheirOwn) {
  std::vector<std::string> log;
  TFileFormatEvents shared;
  LogEvents(shared, log, "shared");
  auto a = std::make_unique<TFileFormat>();
  TFileFormat b;
  LogEvents(*b.tffevents(), log, "own");
  // Taken before sharing starts, so that the fallback after Settffevents(nullptr) can be compared
  // with the very same record, handlers included.
  TFileFormatEvents* own = b.tffevents();
  a->Settffevents(&shared);
  b.Settffevents(&shared);
  a->DoBeforeLoad();
  b.DoFinishSave();
  b.Settffevents(nullptr);
  EXPECT_EQ(b.tffevents(), own);
  b.DoFinishSave();
  a.reset();  // the shared record is not the format's to free
  // Fires through the shared record after the first format is gone; had that format freed it, this
  // would use dead memory.
  b.Settffevents(&shared);
  b.DoBeforeSave();
  EXPECT_EQ(log, (std::vector<std::string>{"shared BeforeLoad", "shared FinishSave", "own FinishSave",
                                           "shared BeforeSave"}));
}

TEST(FileFormat, DefaultsAndTheBaseFileOperations) {
  TFileFormat f;
  EXPECT_EQ(f.fileFormat(), gw_fileNone);
  EXPECT_EQ(f.typename_(), "TFileFormat");
  EXPECT_TRUE(f.IncludeHistory());
  EXPECT_EQ(f.UseDate(), 0);
  EXPECT_EQ(f.GWSetup(), nullptr);
  // The code serves as a marker for which operations reset the save type. LoadInfo and FileSave
  // return false and keep it; FileLoad also returns false but has cleared it by then.
  f.saveType().SetCode("VU6");
  EXPECT_FALSE(f.LoadInfo("x.csv"));
  EXPECT_FALSE(f.FileSave("x.csv"));
  EXPECT_EQ(f.saveType().code(), "VU6");
  EXPECT_FALSE(f.FileLoad("x.csv"));
  EXPECT_NE(f.saveType().code(), "VU6");
  EXPECT_FALSE(f.saveType().isValidCode());
}

TEST(FileFormat, SaveDateIsUseDateOrNow) {
  TFileFormat f;
  // Read before the call, so the result can't be earlier. The upper limit is five seconds written
  // as a fraction of a day.
  const TDateTime before = NowLocalDateTime();
  const TDateTime now = f.GetSaveDate();
  EXPECT_GE(now, before);
  EXPECT_LT(now - before, 5.0 / 86400);
  // Negative dates are used as they are; a test for "greater than 0" would wrongly replace
  // -700000.25 with the current time.
  for (TDateTime d : {1.5, -700000.25, 45657.5}) {
    f.SetUseDate(d);
    EXPECT_EQ(f.GetSaveDate(), d);
  }
}

// The expected mask and network hold only for a product with the newer Linux configuration;
// otherwise the check falls back to the starting 8 bits and 1.1.1.1.
struct TPortCase {
  const char* name;
  std::uint8_t connType;
  const char* ifname;
  std::uint8_t mask;       // expected after the save hook
  const char* network;
};

TEST(FileFormat, SavePortsTakeTheirInterfaceAddressWithTheNewerLinuxConfiguration) {
  for (const char* code : {"VU6-e0112-L1XX-C0", "VU6"}) {
    auto doc = MakeDoc(code);
    const bool linux = doc->product()->bsetupGroup_newLinuxConf();
    TLinuxConf_Network1& net = *doc->LinuxConf().network1();
    // The second Ethernet interface (the first for a product with one).
    net.eth().Items(std::min(1, net.eth().Count() - 1))->SetipAndMask("10.1.2.3/16");
    ASSERT_EQ(net.eth().Count() >= 2, linux) << code;
    // Runs after the address is set and before the save hook looks interfaces up by name.
    net.updateLists();
    const TPortCase cases[] = {
        {"server on eth1", gw_pctTcpIPServer, "eth1", 16, "10.1.2.3"},
        {"client on eth1", gw_pctTcpIPClient, "eth1", 16, "10.1.2.3"},
        {"tcp on an unknown interface keeps its own", gw_pctTcpIP, "eth9", 8, "1.1.1.1"},
        {"serial naming eth1", gw_pctNoControl, "eth1", 8, "1.1.1.1"},
        {"modem naming eth1", gw_pctModemCallout, "eth1", 8, "1.1.1.1"},
        {"tcp without interface", gw_pctTcpIPServer, "", 8, "1.1.1.1"},
    };
    for (const TPortCase& c : cases) {
      Port* p = doc->AddPortsPS(nullptr, -1, 1);
      p->SetconnectionType(c.connType);
      p->ifname = c.ifname;
      p->tcp_ipRef().SetMaskBits(8);
      p->tcp_ipRef().SetNetworkText("1.1.1.1");
    }
    TFileFormat f;
    f.SetGWSetup(doc.get());
    f.DoBeforeSave();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const TPortCase& c = cases[i];
      // Port i belongs to case i, which needs a document that had no ports before the loop above.
      const Port* p = doc->GetPrt(static_cast<std::int32_t>(i));
      EXPECT_EQ(p->tcp_ip().GetMaskBits(), linux ? c.mask : 8) << code << ": " << c.name;
      EXPECT_EQ(p->tcp_ip().GetNetworkText(), linux ? c.network : "1.1.1.1") << code << ": " << c.name;
    }
    f.DoFinishSave();
    // Pins which code has the newer configuration. If neither had it, the checks above would just
    // expect unchanged ports and pass without testing the copy.
    EXPECT_EQ(linux, std::string(code) != "VU6");
  }
}

TEST(FileFormat, AfterALoadThePseudoPortsLeaveTheListsTheWordsAreRepairedAndTheDocumentIsNoLongerTheDefault) {
  auto doc = MakeDoc("QBM-C1-D-M1");
  doc->GeneralConf->GPRSModem_enabled = true;
  Port* mb = doc->AddPortsPS(nullptr, -1, 1);
  mb->Protocol = 3;  // Modbus master
  Device* d = doc->AddDevicesPS(nullptr, false, -1, 1);
  d->SetPortNr(mb->id());
  Objekt* ai = doc->AddObjectsPS(d, nullptr, -1, 1);
  ai->SetobjectType(otAI);
  // Written straight to the field; the after-load repair is expected to turn this 200 into 0.
  ai->objectSubTypeDown = 200;  // as a file reader stores it
  // Counted before the pseudo ports are added, so the later comparison shows that just those left
  // the lists and the Modbus port and its device stayed.
  const std::int32_t ports = doc->PortCount(), devices = doc->DeviceCount();
  // A file read back holds the pseudo ports as ordinary ports and devices.
  ASSERT_TRUE(doc->AddModemPort());
  ASSERT_TRUE(doc->AddQBMioPort());
  ASSERT_EQ(doc->PortCount(), ports + 2);
  TFileFormat f;
  f.SetGWSetup(doc.get());
  f.DoFinishLoad();
  EXPECT_EQ(doc->PortCount(), ports);
  EXPECT_EQ(doc->DeviceCount(), devices);
  // The modem's device is gone from the document's device list but still reachable through gprs.
  EXPECT_NE(doc->gprs->dev(), nullptr);
  EXPECT_EQ(ai->objectSubTypeDown, 0);
  EXPECT_FALSE(doc->isDefaultConf());
}

}  // namespace
}  // namespace gw
