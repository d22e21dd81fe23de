// Loads one after another into the same document: what the up-address counter answers
// after each load, and while each runs, is what it answers for one load into a new
// document, and every object it hands out is a living one of the document.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "csv_fixture.h"
#include "setup_CSVFileFormat_file.h"
#include "setup_UpAddrCounting.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

// Devices on two ports whose objects share up addresses and names across devices, and
// formulas under one of those addresses; `devices` sets the size.
TStrings SavedFile(const char* code, int devices) {
  FileFixture a(code);
  EXPECT_TRUE(a.f.FileLoad("defaults.csv"));
  TGWSetupData& doc = *a.doc;
  doc.AddPortsPS(nullptr, -1, 2);
  doc.GetPrt(1)->Protocol = 1;
  const char* types[] = {"DI", "AI", "CN", "DO", "AO"};
  for (int d = 0; d < devices; ++d) {
    Device* dev = doc.AddDevicesPS(nullptr, false, -1, 1);
    dev->SetPortNr(d % 2);
    dev->SetComment("Device " + std::to_string(d));
    doc.AddObjectsPS(dev, nullptr, -1, 6);
    for (std::int32_t i = 1; i < dev->objectCount(); ++i) {
      Objekt* o = dev->ObjectList().Items(i);
      o->SetioTypeS(types[(i + d) % 5]);
      o->SetobjectAddrUp(100 + static_cast<std::uint32_t>((i + d) % 4));
      o->SetAddrName("pump" + std::to_string((i * 7 + d) % 3));
    }
  }
  doc.AddFormulasPS(nullptr, -1, 2);
  doc.GetFrmObjX(0)->SetFormula("1+2");
  doc.GetFrmObjX(0)->SetobjectAddrUp(101);
  doc.GetFrmObjX(1)->SetAddrName("sum");
  TStrings saved;
  EXPECT_TRUE(a.f.saveCSVConf(saved, false, 0));
  return saved;
}

const char* const kAddrs[] = {"100", "101", "102", "103", "104", "0"};
const char* const kNames[] = {"pump0", "pump1", "pump2", "sum", "none"};

std::vector<Objekt*> ObjectsOf(TGWSetupData& doc) {
  std::vector<Objekt*> r;
  for (std::int32_t d = 0; d < doc.DeviceCount(); ++d)
    for (Objekt* o : doc.GetDev(d)->ObjectList()) r.push_back(o);
  for (Objekt* o : doc.FormulaDev()->ObjectList()) r.push_back(o);
  return r;
}

// The counter's answers to keys asked by text, and each object's own keys and flags.
std::string CounterFigure(TGWSetupData& doc) {
  TUpAddrCounter& c = *doc.GlobalUpAddrCounter;
  std::string s;
  for (const char* a : kAddrs) s += std::string(a) + "=" + std::to_string(c.GetAddrCount(a)) + " ";
  for (const char* n : kNames) s += std::string(n) + "=" + std::to_string(c.GetNameCount(n)) + " ";
  for (TCountDict* dict : {&c.dictUpAddr(), &c.dictUpAddrType(), &c.dictUpAddrTypeInUse(), &c.dictAddrName()}) {
    std::vector<std::string> keys = dict->Keys();
    std::sort(keys.begin(), keys.end());
    for (const std::string& k : keys) s += k + ":" + std::to_string(dict->getCount(k)) + " ";
    s += "| ";
  }
  for (Objekt* o : ObjectsOf(doc)) {
    const TUpAddrState& st = *o->upAddrState();
    s += std::to_string(o->id()) + "/" + std::to_string(o->objectAddrUp()) + "/" + st.Id(cidAddrType) + "/" +
         st.Id(cidAddrTypeInUse) + "/" + (o->duplicateUpAddr() ? "dup" : "one") + " ";
  }
  return s;
}

// Asked after every line of a load, once its first line is taken (and the document
// reset): the
// counts, and whether every object handed out under an address other than 0 is one of
// the document's with the address asked (0 is that of records outside the lists too).
struct DuringLoad {
  std::string seen;
  int strays = 0;

  void Install(TCSVFileFormat& f, TGWSetupData& doc) {
    seen.clear();
    strays = 0;
    // A reset makes the general settings anew.
    const TGeneralConf* before = doc.GeneralConf.get();
    f.progressReport().SetOnProgress([this, before, &doc](void*, float) {
      if (doc.GeneralConf.get() == before) return;
      TUpAddrCounter& c = *doc.GlobalUpAddrCounter;
      const std::vector<Objekt*> all = ObjectsOf(doc);
      const std::set<Objekt*> living(all.begin(), all.end());
      for (const char* a : kAddrs) {
        std::vector<TUpAddrObject*> objs;
        c.GetObjectsByUpAddr(a, objs);
        seen += std::to_string(c.GetAddrCount(a)) + ",";
        if (std::string_view(a) == "0") continue;
        for (TUpAddrObject* u : objs) {
          auto* o = static_cast<Objekt*>(u);
          if (!living.count(o) || std::to_string(o->objectAddrUp()) != a) ++strays;
        }
      }
      for (const char* n : kNames) seen += std::to_string(c.GetNameCount(n)) + ",";
      Objekt* found = nullptr;
      if (doc.GetObjectByUpAddr(101, found) && !living.count(found)) ++strays;
      seen += ";";
    });
  }
};

TEST(CSVLoadLifetimes, LoadsIntoAUsedDocumentCountAsOneIntoANewOne) {
  for (const char* code : {"QB5", "VU6"}) {
    SCOPED_TRACE(code);
    const TStrings file = SavedFile(code, 4);
    const TStrings other = SavedFile(code, 2);
    ASSERT_FALSE(file.empty());

    FileFixture fresh(code);
    DuringLoad freshDuring;
    freshDuring.Install(fresh.f, *fresh.doc);
    ASSERT_TRUE(fresh.f.loadCSVConf(file));
    fresh.f.progressReport().SetOnProgress(nullptr);
    const std::string expected = CounterFigure(*fresh.doc);
    EXPECT_EQ(freshDuring.strays, 0);
    ASSERT_NE(expected.find("101="), std::string::npos);

    // The same file again and again, with a smaller one between, into one document;
    // then from disk, through the file reader.
    FileFixture used(code);
    DuringLoad during;
    const std::string dir = GetTempDir() + "gw_csvLoadLifetimes/";
    fs::create_directories(dir);
    const std::string path = dir + std::string(code) + ".csv";
    ASSERT_TRUE(fresh.f.FileSaveEx(path, nullptr, true));
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(round);
      ASSERT_TRUE(used.f.loadCSVConf(other));
      during.Install(used.f, *used.doc);
      ASSERT_TRUE(round < 3 ? used.f.loadCSVConf(file) : used.f.FileLoad(path)) << (used.m.lines.empty() ? "" : used.m.lines.back());
      used.f.progressReport().SetOnProgress(nullptr);
      EXPECT_EQ(CounterFigure(*used.doc), expected);
      EXPECT_EQ(during.strays, 0);
      if (round < 3) {
        EXPECT_EQ(during.seen, freshDuring.seen);
      }
    }
    // A reset on its own leaves nothing of the records counted (0 is also the address of
    // records outside the lists), and a load after it counts as before.
    used.doc->ResetArrays();
    for (const char* a : kAddrs) {
      if (std::string_view(a) != "0") {
        EXPECT_EQ(used.doc->GlobalUpAddrCounter->GetAddrCount(a), 0) << a;
      }
    }
    for (const char* n : kNames) EXPECT_EQ(used.doc->GlobalUpAddrCounter->GetNameCount(n), 0) << n;
    ASSERT_TRUE(used.f.loadCSVConf(file));
    EXPECT_EQ(CounterFigure(*used.doc), expected);
    EXPECT_EQ(used.m.Of(csvnError), std::vector<std::string>{});
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace gw::test
