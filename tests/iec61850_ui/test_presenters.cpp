/*
 * Checks the logic behind the IEC 61850 windows without opening one: the load choice, the IED
 * pick, the grid of report control blocks and the comparison of devices with files. Most tests
 * build a document with the sample file and its devices, feed a presenter and read back texts,
 * flags and the document itself. The pick presenter needs Setdev, then Show, before choices are
 * made and Ok writes them to the device. The grid works on its own copy between Load and Store.
 * The compare model takes its files first, then Build makes the rows that filters and sorting work
 * on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <string>

#include "doc_fixture.h"
#include "gw_text.h"
#include "iec61850_filter.h"
#include "iec61850_presenters.h"
#include "model_fixture.h"
#include "setup_data_device.h"
#include "setup_data_port.h"

namespace gw {
namespace {

using test::TestDoc;

// A document with the sample file loaded and a device for IED1 (and IED2).
struct Station {
  // Declared first, so the document exists before the constructor body fills it; dat and dev1
  // point into it and live no longer than the Station.
  TestDoc doc{"VU6"};
  T61850Data* dat = nullptr;
  Device* dev1 = nullptr;
  Station() {
    auto m = std::make_unique<T61850Data>();
    test::BuildSample(*m);
    dat = doc.iec61850List->Add(std::move(m));
    // Devices are made from the loaded file, so this must follow Add and come before the search by
    // IED name.
    doc.Add61850Devices(dat, "keep-as-is");
    dev1 = doc.findDevByIED("IED1");
  }
};

TEST(LoadDialogLogic, SelectionTextFromTheCheckBoxes) {
  struct Case {
    bool dO, aO;
    const char* text;
  } cases[] = {
      {false, false, "<ALLDS>\r\n"},
      {true, false, "<ALLDS>\r\n<DO>\r\n"},
      {false, true, "<ALLDS>\r\n<AO>\r\n"},
      {true, true, "<ALLDS>\r\n<AO>\r\n<DO>\r\n"},
  };
  // The arguments go DO, AO, but the text puts the AO line before the DO line. The line for all
  // datasets comes first whatever the boxes say.
  for (const Case& c : cases) EXPECT_EQ(LoadSelectionText(c.dO, c.aO), c.text) << c.dO << c.aO;
}

TEST(LoadDialogLogic, InfoLinesCountFilesOrIeds) {
  T61850Data m;
  test::BuildSample(m);
  EXPECT_EQ(LoadInfoLines(CountFiles({&m})),
            (std::vector<std::string>{"IED count:           2", "Dataset count:       3",
                                      "Obejct count:        6"}));
  // The second IED alone has 1 dataset and 1 object, which leaves 2 datasets and 5 objects of the
  // totals above to IED1. Later counts in these tests rest on that split.
  EXPECT_EQ(LoadInfoLines(CountIEDs({m.iedList()[1].get()})),
            (std::vector<std::string>{"IED count:           1", "Dataset count:       1",
                                      "Obejct count:        1"}));
  // An empty choice still gives the lines, with zeros, and not an empty list.
  EXPECT_EQ(LoadInfoLines(CountFiles({})).back(), "Obejct count:        0");
}

TEST(LoadDialogLogic, OkWithoutCreateDoesNothingAndIedModeSetsTheSelection) {
  Station s;
  s.doc.initConfChangedTest();
  const std::string before = s.dev1->iec61850().dsList().stl().Text();
  TLoadChoice c;
  c.files = {s.dat};
  // A file is chosen, but without create the call reports not ok and leaves the selection as it
  // was.
  EXPECT_FALSE(LoadApply(s.doc, c).ok);
  EXPECT_EQ(s.dev1->iec61850().dsList().stl().Text(), before);

  c.create = true;  // file mode keeps the device's selection
  EXPECT_TRUE(LoadApply(s.doc, c).ok);
  EXPECT_EQ(s.dev1->iec61850().dsList().stl().Text(), before);

  // The same choice is now extended, so create and the file stay set. Only in IED mode do the DO
  // and AO flags replace the selection that the device had.
  c.iedMode = true;
  c.ieds = {s.dat->iedList()[0].get()};
  c.createDO = false;
  c.createAO = true;
  EXPECT_TRUE(LoadApply(s.doc, c).ok);
  // The model names the datasets in place of "<ALLDS>".
  EXPECT_EQ(s.dev1->iec61850().dsList().stl().Text(), "<AO>\r\nLLN0$DS1\r\nLLN0$DS2\r\n");
}

TEST(IedPickLogic, DatasetsText) {
  const std::vector<std::string> n = {"A", "B", "C", "D", "E"};
  struct Case {
    std::vector<bool> checked;
    const char* text;
  } cases[] = {
      {{true, true, true, true, true}, "All"},
      {{false, false, false, false, false}, "None"},
      {{true, true, true, false, false}, "1,2,3: A,B,C"},
      {{true, true, true, true, false}, "1..4: A,B,C,D"},
      {{false, true, false, true, false}, "2,4: B,D"},
      {{true, false, false, false, false}, "1: A"},
  };
  // Positions count from 1 and are followed by the names. Three in a row are still written out as
  // "1,2,3", four become "1..4"; gaps give a plain list, so the second and fourth checked read
  // "2,4: B,D". All or none checked gives one word without names.
  for (const Case& c : cases) EXPECT_EQ(DatasetsText(n, c.checked), c.text) << c.text;
}

TEST(IedPickLogic, InfoLines) {
  // The arguments are datasets, total objects, then the three numbers in brackets: 10 on the
  // device, 2 to come, 0 to go. The trailing blanks are part of the text and are compared too.
  EXPECT_EQ(IEDPickInfoLines(3, 12, 10, 2, 0),
            (std::vector<std::string>{"Dataset count:     3", "Obejct count:     12 (10+2-0)       "}));
}

TEST(IedPickLogic, ShowsTheDevicesBindingAndCounts) {
  Station s;
  T61850IEDPickPresenter p(s.doc);
  p.Setdev(s.dev1);
  p.Show();
  // Entry 0 of both lists is "-", which stands for no choice, so the first real file and the first
  // real IED have index 1.
  EXPECT_EQ(p.fileTexts(), (std::vector<std::string>{"-", "station.scd"}));
  EXPECT_EQ(p.fileIndex(), 1);
  EXPECT_EQ(p.iedTexts(), (std::vector<std::string>{"-", "IED1", "IED2"}));
  EXPECT_EQ(p.iedIndex(), 1);
  EXPECT_EQ(p.captionDO(), "Create DO objects (1)");
  EXPECT_EQ(p.captionAO(), "Create AO objects (1)");
  // The counts add up to the IED: 2 and 1 in the datasets, 1 further DO and 1 AO make 5. Without
  // the AO, which the default leaves out, 4 are on the device, hence "5 (4+0-0)" below.
  EXPECT_EQ(p.datasetTexts(), (std::vector<std::string>{"LLN0$DS1 (2)", "LLN0$DS2 (1)"}));
  EXPECT_EQ(p.datasetChecks(), (std::vector<bool>{true, true}));
  EXPECT_EQ(p.datasetsText(), "All");
  // The model stored the datasets by name: not the default lines, so "Adv" is down.
  EXPECT_TRUE(p.adv);
  EXPECT_TRUE(p.createDO);
  EXPECT_FALSE(p.createAO);
  ASSERT_EQ(p.infoLines().size(), 2u);
  // All four objects the default selection yields are on the device already.
  EXPECT_EQ(p.infoLines()[1], "Obejct count:      5 (4+0-0)        ");
  // Typed text that no entry has changes nothing.
  EXPECT_FALSE(p.ChooseIED("IED9"));
  EXPECT_EQ(p.ied()->name(), "IED1");
  // Choosing "-" is a valid choice, unlike an unknown name: it clears the IED, and with it the
  // info lines and the count in the caption.
  EXPECT_TRUE(p.ChooseIED("-"));
  EXPECT_EQ(p.ied(), nullptr);
  EXPECT_TRUE(p.infoLines().empty());
  EXPECT_EQ(p.captionDO(), "Create DO objects");
}

TEST(IedPickLogic, EmptySelectionShowsEverythingChecked) {
  Station s;
  // An empty list means no restriction, so even AO is on, though the default selection made by the
  // load leaves it off.
  s.dev1->iec61850().dsList().Clear();
  T61850IEDPickPresenter p(s.doc);
  p.Setdev(s.dev1);
  p.Show();
  EXPECT_TRUE(p.adv);
  EXPECT_EQ(p.datasetChecks(), (std::vector<bool>{true, true}));
  EXPECT_TRUE(p.createDO);
  EXPECT_TRUE(p.createAO);
}

TEST(IedPickLogic, UncheckingEverythingCreatesNothing) {
  Station s;
  T61850IEDPickPresenter p(s.doc);
  p.Setdev(s.dev1);
  p.createObjects = true;
  p.Show();
  p.SetDatasetChecked(0, false);
  p.SetDatasetChecked(1, false);
  // AO is off from the default already, so with both datasets and DO off nothing is selected any
  // more.
  p.SetCreateDO(false);
  EXPECT_EQ(p.datasetsText(), "None");
  // Every object the device has would go, none would come.
  EXPECT_EQ(p.infoLines()[1], "Obejct count:      5 (4+0-4)        ");
  auto r = p.Ok();
  EXPECT_TRUE(r.ok);
  // Nothing selected needs a line of its own, because an empty list would be read back as
  // everything.
  EXPECT_EQ(s.dev1->iec61850().dsList().stl().Text(), "<NONE>\r\n");
  // The loop starts at 1 because item 0 is not one of the file's objects. The objects are only
  // marked for deletion here and can still be reached in the list.
  for (std::int32_t i = 1; i < s.dev1->objectCount(); ++i)
    EXPECT_EQ(s.dev1->ObjectList().Items(i)->preCommit(), gw_pcDelete) << i;
}

TEST(IedPickLogic, PartialSelectionWritesBackItsLines) {
  Station s;
  // One dataset line out of two is enough to uncheck the other; the missing AO line switches AO
  // off.
  s.dev1->iec61850().dsList().stl().SetText("<DO>\r\nLLN0$DS1\r\n");
  T61850IEDPickPresenter p(s.doc);
  p.Setdev(s.dev1);
  p.createObjects = true;
  p.Show();
  EXPECT_TRUE(p.adv);
  EXPECT_EQ(p.datasetChecks(), (std::vector<bool>{true, false}));
  EXPECT_EQ(p.datasetsText(), "1: DS1");
  // AO was off before, so setting it off again must neither add nor lose a line.
  p.SetCreateAO(false);
  EXPECT_EQ(p.selection().stl().Text(), "<DO>\r\nLLN0$DS1\r\n");
}

TEST(IedPickLogic, OkWithoutCreateBindsMarksChangedAndReportsOk) {
  Station s;
  // IED2 has a device of its own, and the first device may still be bound to it: one IED can be
  // named by two devices.
  Device* dev2 = s.doc.findDevByIED("IED2");
  ASSERT_NE(dev2, nullptr);
  const std::int32_t objs = s.dev1->objectCount();
  const std::string sel = s.dev1->iec61850().dsList().stl().Text();
  T61850IEDPickPresenter p(s.doc);
  p.Setdev(s.dev1);
  p.Show();
  ASSERT_TRUE(p.ChooseIED("IED2"));
  // Reset after the choice, so that only a mark set by Ok counts.
  s.doc.initConfChangedTest();
  auto r = p.Ok();
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.bound);
  EXPECT_FALSE(r.objectsUpdated);
  EXPECT_EQ(s.dev1->iec61850().iedName, "IED2");
  // Binding to another IED without creating objects leaves both the selection lines and the
  // objects as they were.
  EXPECT_EQ(s.dev1->iec61850().dsList().stl().Text(), sel);
  EXPECT_EQ(s.dev1->objectCount(), objs);
  EXPECT_TRUE(s.doc.confChangedTest());

  // The same again changes nothing: Cancel, no change mark.
  p.Setdev(s.dev1);
  p.Show();
  s.doc.initConfChangedTest();
  r = p.Ok();
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(s.doc.confChangedTest());
}

TEST(IedPickLogic, UpdateNetworkSettings) {
  struct Case {
    const char* iedIp;
    const char* portIp;
  } cases[] = {
      {"10.0.0.1", "10.0.0.1"},
      {"0.0.0.0", "192.168.1.9"},  // the file gives no address: the port keeps its own
      {"", "192.168.1.9"},
  };
  // Each case gets a new Station, since Ok changes the port and would otherwise pass its address
  // on to the next case.
  for (const Case& c : cases) {
    Station s;
    s.dat->iedList()[0]->Setip(c.iedIp);
    Port* prt = s.dev1->OwnerPortQuiet();
    ASSERT_NE(prt, nullptr);
    // Both values differ from what is expected after the update, so an address or port number left
    // alone can be told from one taken over.
    prt->tcp_ipRef().SetIPText("192.168.1.9");
    prt->tcp_ipRef().SetPort(2404);
    T61850IEDPickPresenter p(s.doc);
    p.updateNet = true;
    p.Setdev(s.dev1);
    p.Show();
    auto r = p.Ok();
    EXPECT_EQ(prt->tcp_ip().GetIPText(), c.portIp) << c.iedIp;
    // The port number is taken over in every case, also where the address is not. That is why Ok
    // reports a change even for an IED without a usable address.
    EXPECT_EQ(prt->tcp_ip().GetPort(), 7001) << c.iedIp;
    EXPECT_TRUE(r.ok) << c.iedIp;
  }
}

TEST(BrcbGridLogic, EmptyListShowsOneRowAndStoresNothing) {
  T61850RCList list;
  list.SetIEDSettings(false);
  TBRCBGrid g;
  g.Load(list);
  // RowCount includes the header in row 0, so 2 means one data row. An empty list gets that row as
  // a place to type in.
  EXPECT_EQ(g.RowCount(), 2);
  // In column order: row number, the remove cell, block name, dataset, four Yes/No settings and
  // the integrity period.
  const std::vector<std::string> row = {"1", "X", "", "", "Yes", "Yes", "Yes", "Yes", "60000"};
  for (int c = 0; c < TBRCBGrid::kCols; ++c) EXPECT_EQ(g.Text(c, 1), row[static_cast<std::size_t>(c)]) << c;
  g.createFirst = true;
  g.polling = true;
  // The row without a block name is dropped, but the settings of the whole list are still written,
  // even with no row to store.
  g.Store(list);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.createFirstRPC());
  EXPECT_FALSE(list.IEDSettings());
  EXPECT_TRUE(list.pollingMode());
}

TEST(BrcbGridLogic, RowsRulesAndStore) {
  T61850RCList list;
  TBRCBGrid g;
  g.Load(list);
  g.SetText(2, 1, "IED1LD0/LLN0$BR$brcbA01");
  // A new row comes only when the last one is in use. Row 1 has just got a name, so the count goes
  // from 2 to 3; the next call finds row 2 empty and adds nothing.
  g.AddEmptyRow();
  EXPECT_EQ(g.RowCount(), 3);
  g.AddEmptyRow();  // the last row is still empty
  EXPECT_EQ(g.RowCount(), 3);
  g.SetText(2, 2, "B2");
  g.SetText(3, 2, "DS2");
  g.SetText(5, 2, "No");
  // Zero is a valid period. The refused "-5" after it must leave this value in the cell, which the
  // stored 0 below proves.
  g.SetText(8, 2, "0");
  g.SetText(8, 2, "-5");  // refused
  g.AddEmptyRow();
  g.SetText(2, 3, "C3");
  g.SetText(2, 3, "");  // the empty first combo entry drops the row at OK
  // Three rows go in and two come out: row 3 had its name cleared again.
  g.Store(list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0)->RCBPath(), "IED1LD0/LLN0$BR$brcbA01");
  EXPECT_EQ(list.Items(0)->DSPath(), "");
  EXPECT_TRUE(list.Items(0)->qualityChange());
  // Row 1 was given only a name, so the rest comes from the values of a new row, such as 60000 and
  // an empty dataset.
  EXPECT_EQ(list.Items(0)->integrityPeriod(), 60000);
  EXPECT_EQ(list.Items(1)->DSPath(), "DS2");
  EXPECT_FALSE(list.Items(1)->qualityChange());
  EXPECT_TRUE(list.Items(1)->dataChange());
  EXPECT_EQ(list.Items(1)->integrityPeriod(), 0);
  // The next showing lists them in order, numbered.
  TBRCBGrid h;
  // A second grid shows that the list itself carries the rows, not the state of the first grid.
  h.Load(list);
  EXPECT_EQ(h.RowCount(), 3);
  EXPECT_EQ(h.Text(0, 2), "2");
  EXPECT_EQ(h.Text(2, 2), "B2");
  // Column 1 removes a row, or empties the only one.
  h.ClickCell(1, 1);
  // Row 2 has moved up to row 1, so the same click now hits the last row that is left.
  EXPECT_EQ(h.RowCount(), 2);
  EXPECT_EQ(h.Text(2, 1), "B2");
  h.ClickCell(1, 1);
  EXPECT_EQ(h.RowCount(), 2);
  // The only row stays and loses its name. Its settings remain: column 5 still holds the "No"
  // typed earlier, where a new row would show "Yes".
  EXPECT_EQ(h.Text(2, 1), "");
  EXPECT_EQ(h.Text(5, 1), "No");
}

// Stored again without an edit, every named control block is kept as it was; a row without
// a block name is left out, as the grid always has done.
TEST(BrcbGridLogic, StoreWithoutEditKeepsEveryBlock) {
  struct Case {
    const char* rcb;
    const char* ds;
    std::int32_t period;
    bool kept;
  } cases[] = {
      {"IED1LD0/LLN0$BR$brcbA01", "IED1LD0/LLN0$DS1", 1000, true},
      {"IED1LD0/LLN0$RP$urcb01", "", 0, true},
      {"", "IED1LD0/LLN0$DS2", 5000, false},
      {"IED1LD0/LLN0$BR$brcbB01", "IED1LD0/LLN0$DS3", -1, true},
  };
  T61850RCList list;
  list.SetIEDSettings(false);
  for (const Case& c : cases) {
    T61850RCItem* it = list.AddNew();
    it->SetRCBPath(c.rcb);
    it->SetDSPath(c.ds);
    // Set against the "Yes" of a new row, so a value lost on the way through the grid and replaced
    // by the default would be noticed.
    it->SetdataChange(false);
    it->SetintegrityPeriod(c.period);
  }
  TBRCBGrid g;
  // The period of -1 passes through unchanged although typing it is refused: the check guards
  // edits, not values that the list already holds.
  g.Load(list);
  g.Store(list);
  // Expected blocks in their original order, without the nameless third one, so the index into the
  // stored list fits the index here.
  std::vector<const Case*> kept;
  for (const Case& c : cases)
    if (c.kept) kept.push_back(&c);
  // Must stop the test on a mismatch, as the loop uses the list's count to index kept.
  ASSERT_EQ(list.Count(), static_cast<std::int32_t>(kept.size()));
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const Case& c = *kept[static_cast<std::size_t>(i)];
    SCOPED_TRACE(c.rcb);
    EXPECT_EQ(list.Items(i)->RCBPath(), c.rcb);
    EXPECT_EQ(list.Items(i)->DSPath(), c.ds);
    EXPECT_FALSE(list.Items(i)->dataChange());
    EXPECT_EQ(list.Items(i)->integrityPeriod(), c.period);
  }
}

TEST(BrcbGridLogic, PeriodAndEditRules) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"0", true},         {"60000", true}, {"-1", false}, {"abc", false},
               {"", false},         {"12a", false},  {"2147483647", true},
               {"99999999999", false}, {"4294967295", false}};
  // The whole text has to be a number from 0 to 2147483647, the largest signed 32-bit value.
  // 4294967295 is a case of its own because it would turn into -1 if cut to 32 bits.
  for (const Case& c : cases) EXPECT_EQ(TBRCBGrid::ValidPeriod(c.text), c.ok) << c.text;
  TBRCBGrid g;
  // With the settings left to the IED, only block name and dataset can be edited; the setting
  // columns are locked and shown grey.
  g.iedSettings = true;
  EXPECT_TRUE(g.CanEdit(2));
  EXPECT_TRUE(g.CanEdit(3));
  EXPECT_FALSE(g.CanEdit(4));
  EXPECT_FALSE(g.CanEdit(8));
  EXPECT_TRUE(g.Grey(8));
  EXPECT_FALSE(g.Grey(3));
  g.iedSettings = false;
  EXPECT_TRUE(g.CanEdit(8));
  // Column 1 takes clicks to remove a row and is not a text cell, whatever iedSettings says.
  EXPECT_FALSE(g.CanEdit(1));
  EXPECT_EQ(g.EditorItems(4), (std::vector<std::string>{"No", "Yes"}));
}

TEST(CompareLogic, RowsPairDeviceAndFileObjects) {
  Station s;
  T61850Data* dat = s.dat;
  // One reference no file has, one file object no device refers to.
  s.dev1->ObjectList().Items(1)->SetS61850("IED1LD0/NOWHERE$ST$x");
  T61850CompareModel m;
  m.SetFile(*dat);
  m.Build(s.doc, s.dev1);
  // IED1: 4 device objects (one unmatched); the freed file object, the AO and IED2's object.
  ASSERT_EQ(m.RowCount(), 7u);
  // Each row becomes one line of cells ended by "|", with "*" at the end if coloured. The searches
  // below can then check neighbouring cells and the colour in one go.
  std::string got;
  for (std::size_t r = 0; r < m.RowCount(); ++r) {
    for (int c = 0; c < T61850CompareModel::kCols; ++c) got += m.Text(r, c) + "|";
    got += m.Coloured(r) ? "*\n" : "\n";
  }
  // A pair found on both sides: the line ends without "*", so it is not coloured.
  EXPECT_NE(got.find("|IED1LD0/MMXU1$MX$TotW|IED1/DS1|desc of IED1LD0/MMXU1$MX$TotW|\n"), std::string::npos) << got;
  EXPECT_NE(got.find("|IED1LD0/NOWHERE$ST$x||"), std::string::npos) << got;
  // The device cells are empty although IED2 has a device, because Build was given only the device
  // of IED1.
  EXPECT_NE(got.find("||||IED2CTRL/GGIO1$ST$Ind1|IED2/Events|desc of IED2CTRL/GGIO1$ST$Ind1|*"), std::string::npos)
      << got;
  EXPECT_NE(got.find("|IED1LD0/ATCC1$SP$Setp|IED1|desc of IED1LD0/ATCC1$SP$Setp|*\n"), std::string::npos) << got;
  // Sorted by the reference without case; row numbers top to bottom.
  for (std::size_t r = 1; r < m.RowCount(); ++r) {
    // Neighbours are compared without case, and equal references are allowed.
    EXPECT_LE(CompareText(m.Text(r - 1, 4), m.Text(r, 4)), 0);
    EXPECT_EQ(m.Text(r, 0), std::to_string(r + 1));
  }
  // Column 0 numbers the rows as they stand, from 1 at the top, so sorting by it would have no
  // meaning.
  EXPECT_FALSE(T61850CompareModel::CanSort(0));
  EXPECT_EQ(m.FileListText(), "station.scd");
}

TEST(CompareLogic, FiltersOnDeviceAndIed) {
  Station s;
  T61850CompareModel m;
  m.SetFile(*s.dat);
  // A null device means all devices of the document, so the object of IED2 is now paired and only
  // the AO is left over.
  m.Build(s.doc, nullptr);
  ASSERT_EQ(m.RowCount(), 6u);  // five device objects (two devices) and the AO nobody holds
  // The empty entry belongs to the AO row, which has no device and so no device number.
  EXPECT_EQ(m.FilterValues(1), (std::vector<std::string>{"(All)", "", "1", "2"}));
  EXPECT_EQ(m.FilterValues(5), (std::vector<std::string>{"(All)", "IED1", "IED1/DS1", "IED1/DS2", "IED2/Events"}));
  // The reference column offers no filter, and its list is empty, without even "(All)".
  EXPECT_TRUE(m.FilterValues(4).empty());
  m.SetFilter(1, "2");
  ASSERT_EQ(m.RowCount(), 1u);
  EXPECT_EQ(m.Text(0, 4), "IED2CTRL/GGIO1$ST$Ind1");
  // Rows are numbered anew within the filtered view.
  EXPECT_EQ(m.Text(0, 0), "1");
  // Filters on different columns add up, so the one for device 2 is lifted first; no row of IED1
  // would pass it.
  m.SetFilter(1, "(All)");
  // The whole cell has to match: "IED1" takes the two objects outside any dataset and leaves out
  // "IED1/DS1" and "IED1/DS2".
  m.SetFilter(5, "IED1");
  ASSERT_EQ(m.RowCount(), 2u);
  // Sorted downwards by a device column. The AO has no device and an empty cell there, so it comes
  // after the XCBR1 object.
  m.SortBy(2, false);  // sorting keeps the filter
  EXPECT_EQ(m.RowCount(), 2u);
  EXPECT_EQ(m.Text(0, 4), "IED1LD0/XCBR1$CO$Pos");
  EXPECT_EQ(m.Text(1, 4), "IED1LD0/ATCC1$SP$Setp");
}

TEST(CompareLogic, WithoutFilesEveryDeviceObjectIsColoured) {
  Station s;
  T61850CompareModel m;
  // No SetFile comes before Build, so no device object can find a partner and each one is
  // coloured.
  m.Build(s.doc, nullptr);
  ASSERT_EQ(m.RowCount(), 5u);  // IED1's four objects, IED2's one
  for (std::size_t r = 0; r < m.RowCount(); ++r) EXPECT_TRUE(m.Coloured(r)) << r;
  EXPECT_EQ(m.FileListText(), "-");
}

TEST(CompareLogic, HoldsAHundredThousandRows) {
  TestDoc doc("VU6");
  auto dat = std::make_unique<T61850Data>();
  dat->SetFileName("/x/big.scd");
  TIEDItem* ied = dat->AddIED();
  ied->Setname("BIG");
  for (int i = 0; i < 100000; ++i) test::AddObj(ied, nullptr, 0, "BIG/O" + std::to_string(i));
  // The objects were added one by one; the file's lists are brought up to date once, before the
  // model reads them.
  dat->updateLists();
  T61850CompareModel m;
  m.SetFile(*dat);
  m.Build(doc, nullptr);
  ASSERT_EQ(m.RowCount(), 100000u);
  // References sort as text, not by number, so "BIG/O10" follows "BIG/O1" and comes before
  // "BIG/O2".
  EXPECT_EQ(m.Text(0, 4), "BIG/O0");
  EXPECT_EQ(m.Text(1, 4), "BIG/O1");
  EXPECT_EQ(m.Text(2, 4), "BIG/O10");
  // No device exists in this document, so file rows are coloured down to the last one.
  EXPECT_TRUE(m.Coloured(99999));
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST(IedPickLogic, OkKeepsTheNameOfAFileThatIsNotLoaded) {
  TestDoc doc("VU6");
  doc.AddPortsPS(nullptr, -1, 1)->Protocol = 13;
  Device* dev = doc.AddDevicesPS(nullptr, false, -1, 1);
  // The one text holds file, IED and selection, parted by "->".
  dev->iec61850().SetFileAndIEDDS("/nowhere/missing.scd->IED1-><DO>");
  T61850IEDPickPresenter p(doc);
  // The missing file is looked for and not found; the device keeps what it names.
  p.Setdev(dev);
  p.Show();
  // The named file is not in the list, so the choice falls back to "-".
  EXPECT_EQ(p.fileIndex(), 0);
  auto r = p.Ok();
  EXPECT_FALSE(r.bound);
  // Ok with "-" showing must not be taken as a wish to unbind: the text comes back letter by
  // letter.
  EXPECT_EQ(dev->iec61850().FileAndIEDDS(), "/nowhere/missing.scd->IED1-><DO>");
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// Public SCL files: devices made from each, then the IED pick closed with OK and no edit,
// and the compare rows of what was made.
TEST(RealSclFiles, PickWithoutEditKeepsTheDevicesAndCompareFindsEveryObject) {
  const char* files[] = {"beagle_demo.icd",  "complexModel.icd",        "inverter_with_report.icd",
                         "sampleModel_with_dataset.icd", "sclbasics.scd", "simpleIO_direct_control.icd",
                         "simpleIO_direct_control_goose.scd", "valid-addresses-104.scd", "valid2007B4.scd",
                         "wtur.cid"};
  for (const char* name : files) {
    SCOPED_TRACE(name);
    TestDoc doc{"VU6"};
    T61850Data* dat = doc.iec61850List->AddFromXML(std::string(GW_THIRD_PARTY_DATA) + "/scl/" + name);
    ASSERT_NE(dat, nullptr);
    TLoadChoice c;
    c.create = true;
    c.files = {dat};
    ASSERT_TRUE(LoadApply(doc, c).ok);
    // The load makes more than one kind of device possible in the document, so those of this
    // protocol are picked out.
    std::vector<Device*> devs;
    for (std::int32_t i = 0; i < doc.DeviceCount(); ++i)
      if (doc.GetDevF(i)->GetProtocol() == 13) devs.push_back(doc.GetDevF(i));
    // An IED without data objects gets no device.
    std::size_t withObjects = 0;
    // Counts the IEDs that have at least one object, which is the number of devices the load has
    // to make.
    for (const auto& ied : dat->iedList()) withObjects += ied->objList().empty() ? 0 : 1;
    ASSERT_EQ(devs.size(), withObjects);
    for (Device* dev : devs) {
      // Reads the references anew at each call, from item 1 on, as item 0 is not one of the file's
      // objects.
      auto refs = [dev] {
        std::vector<std::string> v;
        for (std::int32_t i = 1; i < dev->ObjectList().Count(); ++i) v.push_back(dev->ObjectList().Items(i)->S61850());
        return v;
      };
      const std::vector<std::string> before = refs();
      const std::string sel = dev->iec61850().dsList().stl().Text();
      const std::string bound = dev->iec61850().FileAndIEDDS();
      const Port* prt = dev->OwnerPortQuiet();
      ASSERT_NE(prt, nullptr);
      const std::string ip = prt->tcp_ip().GetIPText();
      // Both ways run on the same device, one after the other, so the second also shows that the
      // first left nothing behind.
      for (bool create : {false, true}) {
        SCOPED_TRACE(create ? "Create objects" : "no Create objects");
        T61850IEDPickPresenter p(doc);
        p.createObjects = create;
        p.Setdev(dev);
        p.Show();
        ASSERT_NE(p.ied(), nullptr);
        doc.initConfChangedTest();
        const auto r = p.Ok();
        EXPECT_FALSE(r.bound);
        EXPECT_FALSE(r.networkUpdated);
        // With object creation on, the change mark is left open; the references, selection,
        // binding and address must stay the same either way.
        if (!create) {
          EXPECT_FALSE(doc.confChangedTest());
        }
        EXPECT_EQ(refs(), before);
        EXPECT_EQ(dev->iec61850().dsList().stl().Text(), sel);
        EXPECT_EQ(dev->iec61850().FileAndIEDDS(), bound);
        EXPECT_EQ(prt->tcp_ip().GetIPText(), ip);
      }
    }
    T61850CompareModel m;
    m.SetFile(*dat);
    m.Build(doc, nullptr);
    std::size_t deviceRows = 0;
    for (std::size_t i = 0; i < m.RowCount(); ++i) {
      // Rows without a device object are file objects that no device holds, such as those the
      // default selection leaves out.
      if (!m.Row(i).obj) continue;
      ++deviceRows;
      EXPECT_NE(m.Row(i).file, nullptr) << m.Text(i, 4);
    }
    // Each device's list counts item 0 as well, hence the minus 1. Equal sums mean that no device
    // object is missing from the rows or shown twice.
    std::size_t objects = 0;
    for (Device* dev : devs) objects += static_cast<std::size_t>(dev->ObjectList().Count() - 1);
    EXPECT_EQ(deviceRows, objects);
  }
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// A grid asked for its entry row before anything was loaded has none to look at.
TEST(BrcbGridLogic, AnEntryRowOnAGridNeverLoaded) {
  TBRCBGrid g;
  g.AddEmptyRow();
  EXPECT_EQ(g.RowCount(), 2);  // the header and the one entry row
  // The row just made is still empty, so the second call keeps it and adds none.
  g.AddEmptyRow();
  EXPECT_EQ(g.RowCount(), 2);
}

}  // namespace
}  // namespace gw
