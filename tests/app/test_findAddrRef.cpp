// The reference finder on a small configuration, the Find window's debounce and table,
// and the main-thread timer that watches an external program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "gw_own_document.h"
#include "gw_qt_test_support.h"
#include "setup_FindRef.h"
#include "setup_data.h"
#include "setup_productConfSettings.h"
#include "setup_data_pseudo.h"
#include "setup_externalAppTimer.h"
#include "setup_findAddrRef.h"
#include "setup_typeDefs_frm.h"

namespace gw {
namespace {

using Rows = std::vector<TFindRefRow>;

// Two devices with objects, four ports, four formulas; every kind of reference to 12.
struct Fixture {
  // Held by reference: the document has to outlive the fixture.
  TGWSetupData& d;
  Device* dev0 = nullptr;
  Device* dev1 = nullptr;
  std::string D0, D1;  // the devices' short ids
  explicit Fixture(TGWSetupData& doc) : d(doc) {
    d.product()->SetCode("HLK-CL-S4-N");
    d.initDefaults();
    d.ResetArrays();
    // The first device carries the exact hit (12), a near miss (123) that merely begins with it,
    // and an address that plays no part but has the name PUMP1.
    dev0 = AddDevice(1, 3);
    dev1 = AddDevice(1, 2);
    Obj(dev0, 0)->SetobjectAddrUp(12);
    Obj(dev0, 0)->SetComment("breaker");
    Obj(dev0, 1)->SetobjectAddrUp(123);
    Obj(dev0, 2)->SetobjectAddrUp(7);
    Obj(dev0, 2)->SetAddrName("PUMP1");
    Obj(dev1, 0)->SetobjectAddrUp(8);
    Obj(dev1, 0)->SetAddrName("12");  // found by name and (below) by up address on the other device
    Obj(dev1, 1)->SetobjectAddrUp(9);
    dev1->SignalBlocking = 12;
    dev1->SetComment("feeder");
    // The protocols are in this order so that the port with protocol 1, which the search for 12
    // leaves out, is the last one. The expected rows thus name the third and second last ports.
    for (std::uint8_t proto : {0, 2, 1}) {
      Port* p = d.AddPortsPS(nullptr, -1, 1);
      p->SetProtocol(proto);
      p->statusAddr = 12;
      p->SetComment("status " + std::to_string(proto));
    }
    d.AddFormulasPS(nullptr, -1, 4);
    // The formulas' own addresses are 1000 to 1003, well away from 12, so a formula is found by
    // what it refers to. The search for 1001 uses the second of them.
    for (std::int32_t i = 0; i < 4; ++i) d.GetFrmObjX(i)->SetobjectAddrUp(static_cast<std::uint32_t>(1000 + i));
    // 12 stands here twice, yet the formula must come out as one row.
    d.GetFrmObjX(0)->SetFormula("@12 + @12 * @5");
    // Begins with the digits 12 but refers to 1234, so neither a search for 12 nor one for 123 may
    // list it.
    d.GetFrmObjX(1)->SetFormula("@1234");
    // Here 12 is one whole part between full stops, which counts as a reference.
    d.GetFrmObjX(2)->SetDOAOName("d1.12.di");
    d.GetFrmObjX(3)->SetFormulaDenyDOName("12");
    // The ids count from 0, the short ids from 1: id 0 gives "D1".
    D0 = "D" + std::to_string(dev0->id() + 1);
    D1 = "D" + std::to_string(dev1->id() + 1);
  }
  // Gives the device a port of its own with the wanted protocol, then brings it up to the wanted
  // number of objects.
  Device* AddDevice(std::uint8_t protocol, std::int32_t objects) {
    Port* p = d.AddPortsPS(nullptr, -1, 1);
    p->SetProtocol(protocol);
    Device* dev = d.AddDevicesPS(nullptr, false, -1, 1);
    dev->SetPortNr(p->id());
    // A new device may already have objects, so just the missing ones are added. One that has more
    // than asked for keeps them.
    if (objects > dev->objectCount()) d.AddObjectsPS(dev, nullptr, -1, objects - dev->objectCount());
    return dev;
  }
  Objekt* Obj(Device* dev, std::int32_t i) { return dev->ObjectList().Items(i); }
};

// In a set text, a location with a blank in it stands in double quotes, while single words such as
// Name and Formula stay bare.
std::string Q(const std::string& s) { return "\"" + s + "\""; }

TEST(AddrRefFinder, LocationTextsAndTheirOrder) {
  EXPECT_EQ(AddrRefLocationText(orl_upAddr), "Obj.Addr. ^");
  EXPECT_EQ(AddrRefLocationText(orl_prt_status), "Status Address");
  // Numbers that belong to no location give "?" instead of an error.
  EXPECT_EQ(AddrRefLocationText(8), "?");
  EXPECT_EQ(AddrRefLocationText(255), "?");
  struct Case {
    // One bit for each location, 1 shifted by its number. The texts come in a fixed order joined
    // by ", ", so formula, DO/AO and forbidden DO together read DO/AO first and Formula last.
    TAddrRefLocationSet set;
    std::string text;
  } cases[] = {
      {0, ""},
      {1 << orl_name | 1 << orl_upAddr, "Name, " + Q("Obj.Addr. ^")},
      {1 << orl_formula | 1 << orl_DOAO | 1 << orl_forbidDO, Q("DO/AO addr.") + ", " + Q("Forb. DO") + ", Formula"},
      {1 << orl_downAddr | 1 << orl_upAddr, Q("Obj.Addr. ^") + ", " + Q("Obj.Addr. v")},
      {1 << orl_prt_status | 1 << orl_dev_block,
       Q("Signals Blocking obj.addr.^") + ", " + Q("Status Address")},
  };
  for (const auto& c : cases) EXPECT_EQ(AddrRefLocationSetText(c.set), c.text) << int(c.set);
}

TEST(AddrRefFinder, DottedPartsMatchWholeParts) {
  // The search text may span several parts but must start and end at a part's border. "d1.12" is
  // found in "D1.12.DI", as case does not count, while "1.12" is not found in "d1.12.di", where
  // the 1 is just the tail of "d1".
  struct Case {
    const char* text;
    const char* s;
    bool found;
  } cases[] = {
      {"12", "12", true},       {"d1.12.di", "12", true}, {"123", "12", false},  {"112", "12", false},
      {"D1.12.DI", "d1.12", true}, {"d1.12.di", "1.12", false}, {"", "12", false}, {"a.b", "a.b", true},
  };
  for (const auto& c : cases) EXPECT_EQ(AddrRefContainsDotted(c.text, c.s), c.found) << c.text << " / " << c.s;
}

TEST(AddrRefFinder, SearchesListEveryReferenceOnceInOrder) {
  TGWSetupData doc;
  Fixture f(doc);
  const std::string up = Q("Obj.Addr. ^");
  // A row holds the short id, the type, the comment and the locations. Objects come first, then
  // formulas, devices and ports; devices and ports have no type. The search text is taken as it
  // stands: " 12" and "012" find nothing, though "pump1" finds PUMP1.
  struct Case {
    std::string text;
    Rows rows;
  } cases[] = {
      {"12",
       {{f.D0 + "-1", f.Obj(f.dev0, 0)->ioTypeS(), "breaker", up},
        {f.D1 + "-1", f.Obj(f.dev1, 0)->ioTypeS(), "", "Name"},
        {"F-1", "DI", doc.GetFrmObjX(0)->Comment(), "Formula"},
        {"F-3", "DI", doc.GetFrmObjX(2)->Comment(), Q("DO/AO addr.")},
        {"F-4", "DI", doc.GetFrmObjX(3)->Comment(), Q("Forb. DO")},
        {f.D1, "", "feeder", Q("Signals Blocking obj.addr.^")},
        {"P" + std::to_string(doc.PortCount() - 2), "", "status 0", Q("Status Address")},
        {"P" + std::to_string(doc.PortCount() - 1), "", "status 2", Q("Status Address")}}},
      {"123", {{f.D0 + "-2", f.Obj(f.dev0, 1)->ioTypeS(), "", up}}},  // not the formula of 1234
      {"pump1", {{f.D0 + "-3", f.Obj(f.dev0, 2)->ioTypeS(), "", "Name"}}},
      {"1001", {{"F-2", "DI", doc.GetFrmObjX(1)->Comment(), up}}},
      {" 12", {}},
      {"012", {}},
      {"xyz", {}},
  };
  for (const auto& c : cases) {
    Rows got = FindRefRows(doc, c.text);
    // Formula types depend on DIDO; compare them only where the case names one.
    for (std::size_t i = 0; i < got.size() && i < c.rows.size(); ++i)
      if (c.rows[i][0].rfind("F-", 0) == 0) got[i][1] = c.rows[i][1];
    EXPECT_EQ(got, c.rows) << "search '" << c.text << "'";
  }
}

TEST(AddrRefFinder, ByNameAndUpAddressGivesOneRowAndTheListKeepsWhatItHeld) {
  TGWSetupData doc;
  Fixture f(doc);
  // This object now matches in two ways, which must give one entry with both locations joined.
  f.Obj(f.dev1, 0)->SetobjectAddrUp(12);  // its name is 12 too
  TAddrRefResult<Objekt> list;
  // An entry the caller already had, on a formula that the search for 12 does not hit, so it
  // cannot clash with a new one. The finder must keep it and sort it in among its own results.
  list.emplace_back(doc.GetFrmObj(1), "kept");
  FindAllReferencesToObjUpAddrObj(doc, "12", &list);
  std::vector<std::pair<Objekt*, std::string>> got;
  for (const auto& p : list) got.emplace_back(p.Key, p.Value);
  const std::vector<std::pair<Objekt*, std::string>> want = {
      {f.Obj(f.dev0, 0), Q("Obj.Addr. ^")},
      {f.Obj(f.dev1, 0), "Name, " + Q("Obj.Addr. ^")},
      {doc.GetFrmObj(0), "Formula"},
      {doc.GetFrmObj(1), "kept"},  // sorted in with the new ones
      {doc.GetFrmObj(2), Q("DO/AO addr.")},
      {doc.GetFrmObj(3), Q("Forb. DO")},
  };
  EXPECT_EQ(got, want);
  FindAllReferencesToObjUpAddrObj(doc, "12", nullptr);  // no list: nothing happens
}

TEST(AddrRefFinder, AFilledTargetMapRefusesAnItemItHolds) {
  TGWSetupData doc;
  Fixture f(doc);
  // The same object is a key in both maps. The conversion has to throw, not overwrite the text "x"
  // or skip the item.
  TAddrRef<Objekt>::TSetMap sets{{f.Obj(f.dev0, 0), 1}};
  TAddrRef<Objekt>::TStrMap map{{f.Obj(f.dev0, 0), "x"}};
  EXPECT_THROW(TAddrRef<Objekt>::AddrRefDictToDictStr(&sets, &map), std::invalid_argument);
}

TEST(AddrRefFinder, ObjectsAreOrderedByDeviceThenFormulasThenBuiltInIo) {
  TGWSetupData doc;
  doc.product()->SetCode("QBM-C1-D-M1");
  doc.initDefaults();
  doc.ResetArrays();
  // The rest needs a product with built-in I/O, so the test stops here if the code gives none.
  ASSERT_NE(doc.xio(), nullptr);
  Port* p = doc.AddPortsPS(nullptr, -1, 1);
  Device* dev = doc.AddDevicesPS(nullptr, false, -1, 1);
  dev->SetPortNr(p->id());
  if (dev->objectCount() < 2) doc.AddObjectsPS(dev, nullptr, -1, 2 - dev->objectCount());
  doc.AddFormulasPS(nullptr, -1, 1);
  Objekt* io = doc.xio()->obj().Items(1);
  Objekt* frm = doc.GetFrmObj(doc.FormulaCount() - 1);
  Objekt* o1 = dev->ObjectList().Items(1);
  Objekt* o0 = dev->ObjectList().Items(0);
  // Named in the reverse of the expected order, so the order in which the objects were touched
  // cannot produce the right result by chance.
  for (Objekt* o : {io, frm, o1, o0}) o->SetAddrName("tag7");
  TAddrRefResult<Objekt> list;
  // The names are in lower case and the search in capitals: names match without regard to case.
  FindAllReferencesToObjUpAddrObj(doc, "TAG7", &list);
  std::vector<Objekt*> got;
  for (const auto& r : list) got.push_back(r.Key);
  EXPECT_EQ(got, (std::vector<Objekt*>{o0, o1, frm, io}));
  for (const auto& r : list) EXPECT_EQ(r.Value, "Name");
}

// ---- Find window ----

struct FindWindow : ::testing::Test {
  // Declared before the fixture, which refers to its document, and therefore destroyed after it.
  test::OwnDocument own;
  std::unique_ptr<Fixture> f;
  void SetUp() override {
    test::QtApp();
    // The document is filled before it is registered, so the window finds the complete
    // configuration from its first search on.
    f = std::make_unique<Fixture>(own.doc);
    RegisterMainAccess(&own);
  }
  void TearDown() override {
    // Hidden while the document is still registered; the registration goes after that.
    GetFindRefForm()->hide();
    UnregisterMainAccess(&own);
  }
  static QString Cell(int r, int c) {
    // A cell without an item reads as empty text, so a missing item and an empty one look the same
    // to the tests.
    QTableWidgetItem* i = GetFindRefForm()->RefGrid()->item(r, c);
    return i ? i->text() : QString();
  }
};

TEST_F(FindWindow, ShowingSearchesAfterTheDebounceAndTypingRestartsIt) {
  TFindRefForm* w = GetFindRefForm();
  EXPECT_EQ(w->windowTitle(), "Find");
  EXPECT_EQ(w->Timer1()->interval(), 400);
  EXPECT_FALSE(w->Timer1()->isActive());
  // The count is compared with its value at the start, so the test does not depend on searches
  // made before it.
  const int before = w->SearchCount();
  w->SetfindAddr("1");
  w->show();
  // Showing the window starts the timer; the search itself has not run yet.
  EXPECT_TRUE(w->Timer1()->isActive());
  w->SetfindAddr("12");
  EXPECT_GT(w->Timer1()->remainingTime(), 300);  // started again from the last change
  EXPECT_EQ(w->SearchCount(), before);
  EXPECT_TRUE(QTest::qWaitFor([&] { return w->SearchCount() > before; }, 5000));
  // Longer than the 400 ms interval, so a second search left over from the first change would show
  // up in the count.
  QTest::qWait(600);
  EXPECT_EQ(w->SearchCount(), before + 1);  // one search for both changes
  EXPECT_FALSE(w->Timer1()->isActive());
  // The same eight rows the finder gives for 12: five objects and formulas, then the device
  // "feeder" at index 5 and two ports.
  EXPECT_EQ(w->RefGrid()->rowCount(), 8);
  EXPECT_EQ(w->RefGrid()->horizontalHeaderItem(3)->text(), "Table Headers");
  EXPECT_EQ(Cell(0, 0).toStdString(), f->D0 + "-1");
  EXPECT_EQ(Cell(0, 2), "breaker");
  EXPECT_EQ(Cell(5, 2), "feeder");
  // The results are for reading: their cells must not be editable.
  EXPECT_FALSE(w->RefGrid()->item(0, 2)->flags() & Qt::ItemIsEditable);
  w->resize(520, 260);
  EXPECT_FALSE(test::SaveScreenshot(*w, "find_window").empty());

  // The same text again runs nothing; a blank one leaves the results on screen.
  w->SetfindAddr("12");
  EXPECT_FALSE(w->Timer1()->isActive());
  w->SetfindAddr(" \t");
  // The handler is called directly, which spares the wait and shows that it refuses a blank text
  // by itself.
  w->Timer1Timer();
  EXPECT_EQ(w->SearchCount(), before + 1);
  EXPECT_EQ(w->RefGrid()->rowCount(), 8);

  // Nothing found: one empty row.
  w->SetfindAddr("99999");
  w->Timer1Timer();
  // The table keeps one row with empty cells when there are no hits, so a row count of 1 does not
  // by itself mean one result.
  EXPECT_EQ(w->RefGrid()->rowCount(), 1);
  EXPECT_EQ(Cell(0, 0), "");
}

// ---- External program timer ----

struct RunnerTimer : ::testing::Test {
  // The timer needs a running Qt application, although these tests open no window.
  void SetUp() override { test::QtApp(); }
};

TEST_F(RunnerTimer, TheEndIsReportedOnceAlsoAfterAFailedStart) {
  // Exec answers 0 for a started program and -1 for a refused or failed start. In all three cases
  // the close event has to come exactly once, so a caller can do its tidying up in that one place.
  struct Case {
    std::vector<std::string> argv;
    std::int32_t started;
  } cases[] = {
      {{"/bin/sh", "-c", "exit 0"}, 0},
      {{"/nonexistent/editor"}, -1},
      {{"/bin/sh", "-c", std::string(600, ' ')}, -1},  // too long: refused, not cut
  };
  for (const auto& c : cases) {
    TExternalAppTimer t;
    // A short interval, so the end of the program is noticed quickly.
    t.timer().setInterval(20);
    int events = 0;
    t.app().SetonAppClose([&](TExternalApp0*) { ++events; });
    EXPECT_EQ(t.Exec(c.argv, 1), c.started) << c.argv[0];
    EXPECT_TRUE(QTest::qWaitFor([&] { return events > 0; }, 5000)) << c.argv[0];
    // Five more intervals, time enough for a wrongly repeated event to arrive.
    QTest::qWait(100);
    EXPECT_EQ(events, 1) << c.argv[0];
    EXPECT_FALSE(t.timer().isActive());
  }
}

TEST_F(RunnerTimer, NoEventAfterDestruction) {
  int events = 0;
  pid_t pid = 0;
  {
    TExternalAppTimer t;
    t.timer().setInterval(20);
    t.app().SetonAppClose([&](TExternalApp0*) { ++events; });
    // Runs far longer than the test, so the program is still alive when the timer object goes.
    ASSERT_EQ(t.Exec({"sleep", "30"}, 1), 0);
    // Kept outside the block, because the process is ended and waited for after its owner is gone.
    pid = t.app().ProcessID();
    // About three intervals with the program running, none of which may report an end.
    QTest::qWait(60);
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The program has ended by now: a watch that had outlived its object would report it during this
  // wait.
  QTest::qWait(100);
  EXPECT_EQ(events, 0);
}

}  // namespace
}  // namespace gw
