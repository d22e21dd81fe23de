// The object grid's commands against the recording grid: the popup entries, the cell
// dialogs a double click or a click opens (through their hooks), the copy of formula and
// built-in I/O values, and the colours and hints of formula cells.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "iec61850_dataList.h"
#include "iec61850_filter.h"
#include "setup_data.h"
#include "setup_dataToGridObjects.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"

namespace gw {
namespace {

// Owns one document for a test. The product code is set before initDefaults and ResetArrays run,
// so the defaults and arrays are made with the product already chosen.
struct Doc {
  std::unique_ptr<TGWSetupData> d = std::make_unique<TGWSetupData>();
  explicit Doc(const char* code = "HLK-CL-S4-N") {
    d->product()->SetCode(code);
    d->initDefaults();
    d->ResetArrays();
  }
  // Gives each device a new port of its own and ties the two by port id. objects is a target
  // count, not an increment: a new device that already holds 1 object gets 2 more for a request of
  // 3, and a device that already has enough is left as it is.
  Device* AddDevice(std::uint8_t protocol, std::int32_t objects) {
    Port* p = d->AddPortsPS(nullptr, -1, 1);
    p->SetProtocol(protocol);
    Device* dev = d->AddDevicesPS(nullptr, false, -1, 1);
    dev->SetPortNr(p->id());
    if (objects > dev->objectCount()) d->AddObjectsPS(dev, nullptr, -1, objects - dev->objectCount());
    dev->nodeOpen = true;
    dev->SetInUse(true);
    return dev;
  }
};

// The fake grid is declared before its adapter because the adapter is built with its address and
// must be destroyed first. The constructor fills the grid at once, so devices have to be added to
// the document before a Grid is made.
struct Grid {
  TFakeGrid g;
  TDataToGridObjects a{&g};
  explicit Grid(TGWSetupData* doc) { a.dataToGrid(doc); }
  // Negative when the product does not show the field; tests check this before they use the
  // column.
  std::int32_t Col(TGWObjectFields f) const { return a.FieldColumn(f); }
  std::int32_t Row(const Objekt* o) const { return a.RowOf(o); }
  // The right click must come before the popup, since it sets the cell that the entries are chosen
  // for. Only top-level captions are returned, as copies; entries below "Addr. view" have to be
  // reached through Item.
  std::vector<std::string> Menu(std::int32_t row, TGWObjectFields f) {
    a.RightClickCell(row, Col(f));
    a.PopupMenuPopup();
    std::vector<std::string> captions;
    for (const TGridMenuItem& i : a.popupMenu()->items) captions.push_back(i.caption);
    return captions;
  }
  // Searches the entries left by the latest Menu call and returns a pointer into that live list,
  // or null when the caption is absent. Fetch the item again after another Menu call instead of
  // keeping the old pointer.
  TGridMenuItem* Item(const std::string& caption) {
    for (TGridMenuItem& i : a.popupMenu()->items)
      if (i.caption == caption) return &i;
    return nullptr;
  }
};

// Hooks set for one test only.
struct Hooks {
  // ObjectCellDialogs() hands out one shared object, so it is emptied at both ends: no hook from
  // an earlier test is seen, and none that captures a test's locals stays set afterwards. The dlg
  // reference remains valid because only the value is replaced.
  Hooks() { ObjectCellDialogs() = TObjectCellDialogs{}; }
  ~Hooks() { ObjectCellDialogs() = TObjectCellDialogs{}; }
  TObjectCellDialogs& dlg = ObjectCellDialogs();
};

bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

TEST(ObjectGridCommands, PopupEntriesFollowTheRightClickedField) {
  Doc doc;
  Device* dev = doc.AddDevice(1, 3);
  Grid grid(doc.d.get());
  const std::int32_t row = grid.Row(dev->ObjectList().Items(1));
  struct Case {
    TGWObjectFields f;
    bool addrView, showNames, find;
  } cases[] = {
      {gw_ofObjAddrUp, true, true, true},   {gw_ofObjName, false, false, true},
      {gw_ofObjFullName, false, false, true}, {gw_ofComment, false, false, false},
      {gw_ofType, false, false, false},
  };
  for (const Case& c : cases) {
    // Without this skip a negative column would be passed to the right click.
    if (grid.Col(c.f) < 0) continue;  // a column this product does not show
    const auto m = grid.Menu(row, c.f);
    EXPECT_EQ(Has(m, "Addr. view"), c.addrView) << int(c.f);
    // The entry needs a name column that it could show, so on a product without one the
    // expectation turns to false whatever the table says.
    EXPECT_EQ(Has(m, "Show names"), c.showNames && grid.Col(gw_ofObjName) >= 0) << int(c.f);
    EXPECT_EQ(Has(m, "Find by address"), c.find) << int(c.f);
  }
  // A row without object: the clicked cell is reset, nothing to find.
  EXPECT_FALSE(Has(grid.Menu(grid.g.RowCount() + 5, gw_ofObjAddrUp), "Find by address"));
}

// The comment prefix entry: on the comment column of products other than QB5, for the
// right-clicked object's device.
TEST(ObjectGridCommands, CommentPrefixEntryOpensForTheClickedDevice) {
  struct Case {
    const char* code;
    bool offered;
  };
  // Counts the products whose entry was really clicked. A missing comment column skips the checks
  // for that product, and the final count of 1 keeps the test from passing with nothing clicked.
  int opens = 0;
  for (const Case& c : {Case{"HLK-CL-S4-N", true}, Case{"QB5", false}}) {
    SCOPED_TRACE(c.code);
    Hooks hooks;
    std::vector<std::int32_t> opened;
    hooks.dlg.CommentPrefix = [&](std::int32_t devID) { opened.push_back(devID); };
    Doc doc(c.code);
    doc.AddDevice(1, 2);
    // The click goes to the second device so that a command which just took the first one would
    // report the wrong number.
    Device* second = doc.AddDevice(1, 2);
    Grid grid(doc.d.get());
    if (grid.Col(gw_ofComment) < 0) continue;
    const std::int32_t row = grid.Row(second->ObjectList().Items(1));
    EXPECT_EQ(Has(grid.Menu(row, gw_ofComment), "Comment Prefix"), c.offered);
    EXPECT_FALSE(Has(grid.Menu(row, gw_ofType), "Comment Prefix"));
    if (!c.offered) continue;
    // The popup was last built for the type column and lacks the entry, so it has to be built
    // again for the comment cell before Item can find it.
    grid.Menu(row, gw_ofComment);
    grid.Item("Comment Prefix")->onClick();
    // The hook gets a number one above the device's id(): a device with id 1 is reported as 2.
    EXPECT_EQ(opened, std::vector<std::int32_t>{second->id() + 1});
    ++opens;
  }
  EXPECT_EQ(opens, 1);
}

TEST(ObjectGridCommands, AddrViewSwitchesTheFormatOfEveryRelatedGrid) {
  Doc doc;
  Device* dev = doc.AddDevice(1, 3);
  Objekt* o = dev->ObjectList().Items(1);
  // The three bytes are 1, 2 and 3, which byte groups show as "1-2-3"; as a plain value the same
  // address is 66051.
  o->SetobjectAddrUp(0x010203);
  Grid grid(doc.d.get());
  TFakeGrid g2;
  TDataToGridObjects other(&g2);
  // Both grids share one com(), which holds the address format, and Relate below links them so
  // that a command in the first also repaints the second. The sharing is set up before the second
  // grid is filled.
  other.Setcom(grid.a.com());
  other.dataToGrid(doc.d.get());
  grid.a.Relate(&other);
  const auto m = grid.Menu(grid.Row(o), gw_ofObjAddrUp);
  TGridMenuItem* view = grid.Item("Addr. view");
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->items.size(), 3U);
  EXPECT_EQ(view->items[0].caption, "hex groups");
  EXPECT_EQ(view->items[1].caption, "byte groups");
  EXPECT_EQ(view->items[2].caption, "value");
  EXPECT_TRUE(view->items[2].checked);  // the value format is the first
  EXPECT_FALSE(view->items[1].checked);
  // Read just before the click, so repaints from filling the grid or opening the menu do not
  // count.
  const std::int32_t before = g2.repaints;
  view->items[1].onClick();
  EXPECT_EQ(grid.a.com()->AddrNumberFormat(), anf_bytegroups);
  EXPECT_GT(g2.repaints, before);
  EXPECT_EQ(g2.DisplayText(other.FieldColumn(gw_ofObjAddrUp), other.RowOf(o)), "1-2-3");
  // The check marks are read from a newly opened popup, as the earlier item pointer belongs to the
  // menu built before the switch.
  grid.Menu(grid.Row(o), gw_ofObjAddrUp);
  EXPECT_TRUE(grid.Item("Addr. view")->items[1].checked);
}

TEST(ObjectGridCommands, ShowNamesAndFindByAddress) {
  Hooks h;
  std::vector<std::string> searched;
  h.dlg.FindByAddress = [&](const std::string& t) { searched.push_back(t); };
  Doc doc;
  Device* dev = doc.AddDevice(1, 3);
  Objekt* o = dev->ObjectList().Items(1);
  o->SetobjectAddrUp(4711);
  Grid grid(doc.d.get());
  if (grid.Col(gw_ofObjName) < 0) GTEST_FAIL() << "the objects page has no name column";
  grid.Menu(grid.Row(o), gw_ofObjAddrUp);
  grid.Item("Show names")->onClick();
  EXPECT_TRUE(grid.a.com()->ShowNames());
  EXPECT_GT(grid.g.ColWidths(grid.Col(gw_ofObjName)), 0);
  // This call also reopens the popup on the address cell, and the search click that follows
  // depends on it. There the address is searched as the text "4711"; afterwards the name cell
  // gives the empty text.
  EXPECT_FALSE(Has(grid.Menu(grid.Row(o), gw_ofObjAddrUp), "Show names"));  // shown already
  grid.Item("Find by address")->onClick();
  grid.Menu(grid.Row(o), gw_ofObjName);
  grid.Item("Find by address")->onClick();  // no name: an empty search
  EXPECT_EQ(searched, (std::vector<std::string>{"4711", ""}));
}

TEST(ObjectGridCommands, DoubleClicksOpenTheDialogOfTheField) {
  Hooks h;
  std::vector<std::string> opened;
  bool answer = false;
  // Makes a hook that records its name and returns the current answer. answer is captured by
  // reference, so changing it later changes what all hooks reply; name is copied because the inner
  // lambda outlives the call that made it.
  auto hook = [&](const char* name) {
    return [&, name](Objekt&) {
      opened.emplace_back(name);
      return answer;
    };
  };
  h.dlg.EditSpabusDataNumbers = hook("spa data");
  h.dlg.EditCommandAddress = hook("command");
  h.dlg.EditCPSSettings = hook("cps");
  h.dlg.EditSpabusEventNumbers = [&](Objekt&, TGWObjectFields f) {
    opened.push_back("spa event " + std::to_string(int(f)));
    return answer;
  };
  h.dlg.EditObjectProperties = [&](Objekt&, const std::vector<TGWObjectFields>&) {
    opened.emplace_back("props");
    return answer;
  };
  Doc doc;
  Device* spa = doc.AddDevice(11, 3);
  Grid grid(doc.d.get());
  Objekt* o = spa->ObjectList().Items(1);
  o->SetobjectType(100);  // a DO on SPA-Bus takes on/off addresses
  const std::int32_t row = grid.Row(o);
  const std::int32_t down = grid.Col(gw_ofObjAddrDown);
  ASSERT_GE(down, 0);
  // Clears the change mark left by building the document, so that a mark seen later comes from the
  // double click.
  doc.d->confSaved();
  // A precondition for the clicks below: the object takes two down addresses, and the dialog
  // expected for its address cell is the one for SPA-Bus data numbers.
  ASSERT_EQ(o->MaxDownAddressCount(), 2);
  {
    grid.g.DblClick(row, down);
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0], "spa data");
    EXPECT_FALSE(doc.d->confChanged());  // cancelled
    // The same double click now meets a hook that returns true, and only this accepted answer
    // marks the document as changed.
    answer = true;
    grid.g.DblClick(row, down);
    EXPECT_TRUE(doc.d->confChanged());
  }
  // The event-number cells of an enabled SPA-Bus object; cancelling keeps the change mark.
  opened.clear();
  answer = false;
  doc.d->confSaved();
  Objekt* di = spa->ObjectList().Items(2);
  // Set after confSaved, so the last check on the mark also relies on this setter not marking the
  // document by itself.
  di->SetobjectType(0);
  const std::int32_t diRow = grid.Row(di);
  for (TGWObjectFields f : {gw_ofCritMinFsOnEvNr, gw_ofIntermediateEvNr}) {
    const std::int32_t c = grid.Col(f);
    ASSERT_GE(c, 0);
    ASSERT_FALSE(grid.a.IsCellDisabled(c, diRow)) << int(f);
    grid.g.DblClick(diRow, c);
    ASSERT_FALSE(opened.empty());
    // The hook writes the field number into its text, which shows that the dialog was told the
    // clicked column and not just any event field.
    EXPECT_EQ(opened.back(), "spa event " + std::to_string(int(f)));
  }
  EXPECT_FALSE(doc.d->confChanged());
  // A double click on a row without object opens nothing.
  opened.clear();
  // The column is one that opened a dialog above, so only the missing object can keep it shut.
  grid.g.DblClick(grid.g.RowCount() + 3, down);
  EXPECT_TRUE(opened.empty());
}

TEST(ObjectGridCommands, AClickOpensTheUpSubTypeDialogOnQB5Only) {
  Hooks h;
  int opened = 0;
  h.dlg.EditObjectSubTypeUp = [&](Objekt&) {
    ++opened;
    return true;
  };
  for (const char* code : {"QB5", "HLK-CL-S4-N"}) {
    Doc doc(code);
    Device* dev = doc.AddDevice(1, 3);
    Grid grid(doc.d.get());
    std::int32_t col = grid.Col(gw_ofSubTypeUp);
    // Some products have no separate column for the up direction; there the common sub type column
    // is clicked instead.
    if (col < 0) col = grid.Col(gw_ofSubType);
    ASSERT_GE(col, 0) << code;
    Objekt* o = dev->ObjectList().Items(1);
    o->SetobjectType(0);
    ASSERT_FALSE(grid.a.IsCellDisabled(col, grid.Row(o))) << code;
    // Both counter and change mark start afresh for each product. The hook always accepts, so an
    // opened dialog must leave the mark set, and an unset mark confirms that it was not opened.
    opened = 0;
    doc.d->confSaved();
    grid.a.ClickCell(grid.Row(o), col);
    const bool qb5 = doc.d->gwVersion2() == svQB5;
    EXPECT_EQ(opened, qb5 ? 1 : 0) << code;
    EXPECT_EQ(doc.d->confChanged(), qb5) << code;
  }
}

TEST(ObjectGridCommands, DownSubTypePopupOpensOnDoubleClickAndWritesTheBits) {
  Hooks h;
  TSubTypePopup shown = spNone;
  TSubTypePopupLists lists;
  // Plays the user's part inside the hook. It must be assigned before the first double click,
  // because calling an empty std::function throws.
  std::function<bool(TSubTypePopupState&)> user;
  h.dlg.EditSubTypeDown = [&](TSubTypePopup p, const TSubTypePopupLists& l, TSubTypePopupState& s) {
    shown = p;
    lists = l;
    return user(s);
  };
  Doc doc;
  Device* dnp = doc.AddDevice(5, 3);
  Objekt* o = dnp->ObjectList().Items(1);
  o->SetobjectType(100);
  o->objectSubTypeDown = 1;
  Grid grid(doc.d.get());
  std::int32_t col = grid.Col(gw_ofSubTypeDown);
  if (col < 0) col = grid.Col(gw_ofSubType);
  ASSERT_GE(col, 0);
  const std::int32_t row = grid.Row(o);
  ASSERT_FALSE(grid.a.IsCellDisabled(col, row));
  // Closed without a new choice: nothing written, nothing marked.
  doc.d->confSaved();
  user = [](TSubTypePopupState&) { return false; };
  grid.g.DblClick(row, col);
  EXPECT_EQ(shown, spFrame1);
  EXPECT_EQ(lists.kinds, (std::vector<std::string>{"Single", "Double", "Regulating Step"}));
  EXPECT_EQ(lists.modes, (std::vector<std::string>{"Direct Execute", "Select Execute"}));
  EXPECT_EQ(lists.qualifiers.size(), 5U);
  EXPECT_EQ(o->objectSubTypeDown, 1);
  EXPECT_FALSE(doc.d->confChanged());
  // "Select Execute", "Short-pulse duration": 1 + 2 + (2 + 1) x 8.
  user = [](TSubTypePopupState& s) {
    s.mode = 1;
    s.qualifier = 2;
    return true;
  };
  const std::int32_t repaints = grid.g.repaints;
  grid.g.DblClick(row, col);
  // The user sets only mode and qualifier, so the 1 the object had before stays. Mode 1 adds 2,
  // and qualifier 2 is stored one higher in the bits from 8 up, adding 24: together 27.
  EXPECT_EQ(o->objectSubTypeDown, 27);
  EXPECT_TRUE(doc.d->confChanged());
  EXPECT_GT(grid.g.repaints, repaints);
  // The way back: 27 divided by 8 gives 3, and taking off the one added on writing gives qualifier
  // 2 again.
  EXPECT_EQ(grid.a.SubTypePopupSet(o, spFrame1).qualifier, 2);
  // With editing switched off the popup stays shut.
  shown = spNone;
  grid.a.com()->SetEditingDisabled(true);
  // user would still accept here, and the hook would overwrite shown, so spNone proves that the
  // hook was not called.
  grid.g.DblClick(row, col);
  EXPECT_EQ(shown, spNone);
}

TEST(ObjectGridCommands, PopupListsByObjectAndPort) {
  Doc doc;
  Device* mb = doc.AddDevice(3, 3);
  Device* iec = doc.AddDevice(0, 3);
  Grid grid(doc.d.get());
  Objekt* ao = mb->ObjectList().Items(1);
  ao->SetobjectType(101);
  const TSubTypePopupLists l = grid.a.SubTypePopupLists(ao, spFrame3);
  ASSERT_EQ(l.kinds.size(), 10U);
  EXPECT_EQ(l.kinds[9], "Floating Point (Little Endian - byte swapped)");
  EXPECT_TRUE(l.qualifiers.empty());
  Objekt* d = iec->ObjectList().Items(1);
  d->SetobjectType(103);
  // The same popup frame offered ten kinds for the object on the other port, so the lists cannot
  // be taken from the frame alone.
  EXPECT_EQ(grid.a.SubTypePopupLists(d, spFrame3).kinds, (std::vector<std::string>{"Single", "Double"}));
  Objekt* fn = iec->ObjectList().Items(2);
  fn->SetobjectType(102);
  EXPECT_EQ(grid.a.SubTypePopupLists(fn, spFrame2).kinds, (std::vector<std::string>{"GI", "Reset process"}));
}

TEST(ObjectGridCommands, CtrlCopiesBuiltInIoFiltersAndFormulaFields) {
  // The copy functions move exactly their field between two objects of their kind.
  ObjektZRK a, b;
  a.fDI().tolerantPhase = 12;
  a.fDO().pulseLength = 900;
  // Set in the source but not copied by any call below. It shows that copying one field leaves the
  // others alone, which works only as long as the default of b is not 3.
  a.fAI().zeroZone = 3;
  EXPECT_TRUE(TDataToGridMainObj::CopyFilterField(&a, &b, gw_ozrkTolerantph));
  EXPECT_TRUE(TDataToGridMainObj::CopyFilterField(&a, &b, gw_ozrkPulseLen));
  EXPECT_EQ(b.fDI().tolerantPhase, 12);
  EXPECT_EQ(b.fDO().pulseLength, 900);
  EXPECT_NE(b.fAI().zeroZone, 3);
  EXPECT_FALSE(TDataToGridMainObj::CopyFilterField(&a, &b, gw_ofComment));
  ObjektFrm f1(nullptr, false), f2(nullptr, false);
  f1.alarmNr = 7;
  f1.SetDOAOName("12");
  f1.FormulaExecutionCount = gw_et5;
  for (TGWObjectFields f : {gw_offLEDno, gw_offDOaddr, gw_offExecutionCount})
    EXPECT_TRUE(TDataToGridMainObj::CopyFormulaField(&f1, &f2, f)) << int(f);
  EXPECT_EQ(f2.alarmNr, 7);
  EXPECT_EQ(f2.DOAOName(), "12");
  EXPECT_EQ(f2.FormulaExecutionCount, gw_et5);
  // Not between kinds.
  Objekt plain;
  // One mismatch on each side: here the target is of the wrong kind, in the next check the source
  // is.
  EXPECT_FALSE(TDataToGridMainObj::CopyFormulaField(&f1, &plain, gw_offLEDno));
  EXPECT_FALSE(TDataToGridMainObj::CopyFilterField(&plain, &b, gw_ozrkTolerantph));
}

// A grid of the formulas with the formula columns.
struct FrmGrid : TDataToGridMainObj {
  using TDataToGridMainObj::TDataToGridMainObj;
  void Fill(TGWSetupData* d) {
    HookGridEvents();
    SetZXTData(d);
    FFS.init(frmTable, d);
    SetCaptions();
    // Row 0 holds the captions, so formula i sits in row i + 1 and 3 formulas need 4 rows. The
    // tests below use these row numbers directly.
    ResetGrid(d->FormulaCount() + 1);
    for (std::int32_t i = 0; i < d->FormulaCount(); ++i) {
      grid()->SetObjects(DevCol, i + 1, d->FormulaDev());
      grid()->SetObjects(ObjCol, i + 1, d->GetFrmObj(i));
    }
  }
};

TEST(ObjectGridCommands, FormulaColoursAndHints) {
  Doc doc;
  doc.AddDevice(1, 3);
  doc.d->AddFormulasPS(nullptr, -1, 3);
  // Each formula has one thing to report, in rows 1 to 3: text that does not parse, an output of
  // "0", and no execution count. The other fields of the last two are filled so that one cell's
  // colour cannot come from a second cause.
  ObjektFrm* bad = doc.d->GetFrmObjX(0);
  ObjektFrm* noOut = doc.d->GetFrmObjX(1);
  ObjektFrm* noCount = doc.d->GetFrmObjX(2);
  bad->SetFormula("1 +");
  noOut->SetFormula("1");
  noOut->SetDOAOName("0");
  noOut->FormulaExecutionCount = gw_et1;
  noCount->SetFormula("1");
  noCount->SetDOAOName("5");
  noCount->FormulaExecutionCount = gw_etNone;
  TFakeGrid g;
  FrmGrid a(&g);
  a.Fill(doc.d.get());
  auto colour = [&](std::int32_t row, TGWObjectFields f) {
    std::uint32_t brush = 0, font = 0;
    a.GetCellColours(row, a.FieldColumn(f), brush, font);
    return brush;
  };
  g.SetSelection({0, 50, 0, 50});  // no row tinted
  for (TGWObjectFields f : {gw_offFormula, gw_offDOaddr, gw_offExecutionCount}) ASSERT_GE(a.FieldColumn(f), 0) << int(f);
  // The cell has to be enabled for its colour to say anything about the formula, hence this check
  // before each group of colours.
  ASSERT_FALSE(a.IsCellDisabled(a.FieldColumn(gw_offFormula), 1));
  EXPECT_EQ(colour(1, gw_offFormula), TDataToGridMainObj::clError);
  EXPECT_FALSE(a.GridHint(1, a.FieldColumn(gw_offFormula)).empty());
  EXPECT_NE(colour(2, gw_offFormula), TDataToGridMainObj::clError);
  ASSERT_FALSE(a.IsCellDisabled(a.FieldColumn(gw_offDOaddr), 2));
  EXPECT_EQ(colour(2, gw_offDOaddr), TDataToGridMainObj::clYellow);
  ASSERT_FALSE(a.IsCellDisabled(a.FieldColumn(gw_offExecutionCount), 3));
  EXPECT_EQ(colour(3, gw_offExecutionCount), TDataToGridMainObj::clYellow);
  // The counterpart to the yellow cell in row 3: this formula has an execution count, so the same
  // column stays white.
  EXPECT_EQ(colour(2, gw_offExecutionCount), TDataToGridMainObj::clWhite);
  // Painting asks the parser but leaves the formula as it was.
  EXPECT_EQ(bad->Formula(), "1 +");
}

TEST(ObjectGridCommands, FormulaDelayIsTypedInSeconds) {
  Doc doc;
  doc.AddDevice(1, 3);
  doc.d->AddFormulasPS(nullptr, -1, 1);
  ObjektFrm* f = doc.d->GetFrmObjX(0);
  TFakeGrid g;
  FrmGrid a(&g);
  a.Fill(doc.d.get());
  const std::int32_t col = a.FieldColumn(gw_offDelay);
  ASSERT_GE(col, 0);
  ASSERT_FALSE(a.IsCellDisabled(col, 1));
  // A bare number is taken as seconds and "ms" as milliseconds, while the value is stored in
  // milliseconds and shown in seconds. So "300ms" is stored as 300 and comes back as "0.3s"; zero
  // is shown without a unit.
  const struct {
    const char* typed;
    std::uint32_t ms;
    const char* shown;
  } cases[] = {{"2", 2000, "2s"}, {"1.5", 1500, "1.5s"}, {"300ms", 300, "0.3s"}, {"0", 0, "0"}};
  for (const auto& c : cases) {
    // All cases write to the same formula, so the last one also shows that "0" replaces the 300
    // set before it.
    EXPECT_TRUE(g.CommitEdit(col, 1, c.typed)) << c.typed;
    EXPECT_EQ(f->FormulaDelay.val, c.ms) << c.typed;
    EXPECT_EQ(g.DisplayText(col, 1), c.shown) << c.typed;
  }
}

TEST(ObjectGridCommands, DatasetColumnNamesTheDatasetOfTheObjectsReference) {
  // mkdtemp writes the final name over the six X characters, so this has to be a writable array
  // and not a pointer to a literal.
  char tmpl[] = "/tmp/gw_dsXXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string folder = std::string(tmpl) + "/";
  {
    // The inner block closes the stream, which puts the whole file on disk before getData reads
    // it.
    std::ofstream f(folder + "plant.scd", std::ios::binary);
    // The smallest model the test needs: one IED with one logical device, whose dataset DS1 in
    // LLN0 has a single member, the status value stVal of Pos in XCBR 1.
    f << "<SCL xmlns=\"http://www.iec.ch/61850/2003/SCL\"><IED name=\"IED1\"><AccessPoint name=\"A\"><Server>"
         "<LDevice inst=\"LD0\"><LN0 lnClass=\"LLN0\" inst=\"\"><DataSet name=\"DS1\"><FCDA ldInst=\"LD0\" "
         "lnClass=\"XCBR\" lnInst=\"1\" doName=\"Pos\" daName=\"stVal\" fc=\"ST\"/></DataSet></LN0><LN "
         "lnClass=\"XCBR\" inst=\"1\" lnType=\"X\"/></LDevice></Server></AccessPoint></IED><DataTypeTemplates>"
         "<LNodeType id=\"X\" lnClass=\"XCBR\"><DO name=\"Pos\" type=\"P\"/></LNodeType><DOType id=\"P\" "
         "cdc=\"DPC\"><DA name=\"stVal\" bType=\"Dbpos\" fc=\"ST\"/></DOType></DataTypeTemplates></SCL>";
  }
  Doc doc;
  Device* dev = doc.AddDevice(13, 3);
  T61850DataList list;
  // The device setting gives only the file name, so the folder must be known to the list before
  // getData looks for the file.
  list.addSearchFolder(folder);
  dev->iec61850F().SetFileAndIEDDS("plant.scd->IED1-><DI>+LLN0$DS1");
  dev->iec61850F().getData(list);
  ASSERT_TRUE(dev->iec61850().ok());
  Objekt* in = dev->ObjectList().Items(1);
  Objekt* out = dev->ObjectList().Items(2);
  // Spells out the dataset's one member: IED name and device instance, node class and instance,
  // then ST, Pos and stVal. The second reference names the same Pos under CO, which DS1 does not
  // list.
  in->SetS61850("IED1LD0/XCBR1$ST$Pos$stVal");
  out->SetS61850("IED1LD0/XCBR1$CO$Pos");
  Grid grid(doc.d.get());
  Port* p = dev->OwnerPortQuiet();
  EXPECT_EQ(grid.a.GetCellText(in, p, gw_of61850Dataset), "LLN0$DS1");
  EXPECT_EQ(grid.a.GetCellText(out, p, gw_of61850Dataset), "");  // in no dataset
  Objekt* none = dev->ObjectList().Items(0);
  // An empty reference must give an empty text too, although the device does have a dataset
  // loaded.
  none->SetS61850("");
  EXPECT_EQ(grid.a.GetCellText(none, p, gw_of61850Dataset), "");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace gw
