// The adapter base against the recording grid: shared and own settings, events as a block,
// the popup order, the number texts and the live keyboard.
#include <gtest/gtest.h>

#include "setup_data.h"
#include "setup_dataToGridMain.h"
#include "setup_keyState.h"

namespace gw {
namespace {

// The adapter under test, built from a grid pointer through the inherited constructors. It
// overrides the two hooks a concrete adapter fills: the grid's events and its own popup items.
struct Probe : TDataToGridMain {
  using TDataToGridMain::TDataToGridMain;
  int hooked = 0;
  void HookGridEvents() override {
    // The base sets its handlers first and the click handler is put on afterwards, so a click in
    // the fake grid reaches ClickCell, whose result the tests read back through ClickedCell.
    TDataToGridMain::HookGridEvents();
    ++hooked;
    grid()->events().OnClickCell = [this](std::int32_t r, std::int32_t c) { ClickCell(r, c); };
  }
  void AddPopupMenuItems() override { popupMenu()->Add("own"); }
};

TEST(DataToGridMain, WithoutSharedSettingsEachAdapterKeepsItsOwn) {
  TFakeGrid g1, g2;
  Probe a(&g1), b(&g2);
  a.enableEvents(true);
  b.enableEvents(true);
  // Changed on one adapter after both exist: the other must still report anf_int at the end, which
  // shows that the two settings objects are separate.
  a.com()->SetAddrNumberFormat(anf_hexbytegroups);
  g1.SetColCount(3);
  g1.SetRowCount(3);
  // Row first, then column. The other adapter's clicked row stays at its starting value 0.
  g1.Click(2, 1);
  EXPECT_EQ(a.ClickedCell()->row, 2);
  EXPECT_EQ(b.ClickedCell()->row, 0);
  EXPECT_EQ(b.com()->AddrNumberFormat(), anf_int);
  EXPECT_NE(a.com(), b.com());
}

TEST(DataToGridMain, WithSharedSettingsAClickInOneGridIsSeenByAll) {
  TFakeGrid g1, g2;
  Probe a(&g1), b(&g2);
  TDataToGridCommonSettings shared;
  a.Setcom(&shared);
  b.Setcom(&shared);
  // Events are enabled for the first adapter alone, so the second can learn of the click at row 4,
  // column 3 only through the shared settings.
  a.enableEvents(true);
  g1.SetColCount(4);
  g1.SetRowCount(5);
  g1.Click(4, 3);
  EXPECT_EQ(b.ClickedCell()->row, 4);
  EXPECT_EQ(b.ClickedCell()->col, 3);
  EXPECT_EQ(shared.ClickedData()->row, 4);
}

TEST(DataToGridMain, DisableEventsSilencesEvenEventsNoAdapterSets) {
  for (bool viaEnableFalse : {false, true}) {
    TFakeGrid g;
    Probe a(&g);
    a.enableEvents(true);
    int foreign = 0;
    // Set straight on the grid after enableEvents, by a handler the adapter knows nothing of. Both
    // ways of switching off must clear it as well, not just the adapter's own events.
    g.events().OnSpinClick = [&](std::int32_t, std::int32_t, std::int32_t) { ++foreign; };
    g.SetColCount(2);
    g.SetRowCount(2);
    if (viaEnableFalse)
      a.enableEvents(false);
    else
      a.disableEvents();
    g.Click(1, 1);
    EXPECT_EQ(a.ClickedCell()->row, 0) << viaEnableFalse;
    EXPECT_FALSE(g.events().OnSpinClick) << viaEnableFalse;
    EXPECT_FALSE(g.events().OnIntelliZoom) << viaEnableFalse;
    EXPECT_EQ(foreign, 0);
  }
}

TEST(DataToGridMain, TheWindowsPopupItemsComeBeforeTheAdaptersOwn) {
  TFakeGrid g;
  Probe a(&g);
  // The window's callback gets the adapter and adds to the menu being built; it must run before
  // AddPopupMenuItems for "window" to come out above "own".
  a.SetonGetPopupMenuItems([](TDataToGridMain* s) { s->popupMenu()->Add("window"); });
  ASSERT_EQ(g.PopupMenu(), a.popupMenu());
  EXPECT_TRUE(g.VirtualEdit());
  g.PopupMenu()->Popup();
  g.PopupMenu()->Popup();  // rebuilt, not added to
  // Two popups leave two items, not four, so the menu is emptied before it is filled again.
  ASSERT_EQ(a.popupMenu()->items.size(), 2u);
  EXPECT_EQ(a.popupMenu()->items[0].caption, "window");
  EXPECT_EQ(a.popupMenu()->items[1].caption, "own");
}

TEST(DataToGridMain, WritingTheDocumentSwitchesShowNamesOffOnlyWhenItIsUnchanged) {
  TFakeGrid g;
  Probe a(&g);
  TGWSetupData doc;
  a.com()->SetShowNames(true);
  // With unsaved changes SetZXTData leaves the names showing. After confSaved the same pointer is
  // set again and switches them off, so the setter does its work even when the document is not a
  // new one.
  doc.confChange(true);
  a.SetZXTData(&doc);
  EXPECT_TRUE(a.com()->ShowNames());
  doc.confSaved();
  a.SetZXTData(&doc);
  EXPECT_FALSE(a.com()->ShowNames());
  EXPECT_EQ(a.ZXTData(), &doc);
}

TEST(DataToGridMain, WithoutItsOwnDocumentTheAdapterWorksOnTheSharedOne) {
  TFakeGrid g;
  Probe a(&g);
  TGWSetupData doc;
  TDataToGridCommonSettings shared;
  shared.SetZXTData(&doc);
  // With neither an own nor a shared document, both lookups answer null, so callers have to expect
  // that.
  EXPECT_EQ(a.ZXTData(), nullptr);
  EXPECT_EQ(a.GetDevice(0), nullptr);
  a.Setcom(&shared);
  EXPECT_EQ(a.ZXTData(), &doc);
}

TEST(DataToGridMain, CellTextsOfNumbers) {
  // A comma or a full stop serves as the decimal point, and blanks around the number are ignored.
  const struct {
    const char* text;
    double value;
  } reads[] = {{"1,5", 1.5}, {"1.5", 1.5}, {"-0,25", -0.25}, {" 7 ", 7}, {"1e3", 1000}};
  for (const auto& r : reads) EXPECT_DOUBLE_EQ(TDataToGridMain::CellTextToFloat(r.text, -99), r.value) << r.text;
  // The whole text has to be a number: "1.5x" gives the default -99 and not 1.5, and "nan" is
  // refused too.
  for (const char* bad : {"", "abc", "1,2,3", "1.5x", "nan"})
    EXPECT_DOUBLE_EQ(TDataToGridMain::CellTextToFloat(bad, -99), -99) << bad;
  // At most six decimals, rounded: 0.1234567 becomes "0.123457". A tiny negative value rounds to
  // "0" without a minus sign.
  const struct {
    double value;
    const char* text;
  } writes[] = {{1.5, "1.5"}, {2, "2"}, {0.1234567, "0.123457"}, {-0.0000001, "0"}, {100.25, "100.25"}};
  for (const auto& w : writes) EXPECT_EQ(TDataToGridMain::FloatToCellText(w.value), w.text) << w.value;
}

TEST(DataToGridMain, CtrlAndShiftCountOnlyAlone) {
  const struct {
    TKeyState keys;
    bool ctrl, shift;
  } cases[] = {
      {{true, false, false}, true, false},  {{false, true, false}, false, true},
      {{true, true, false}, false, false},  {{true, false, true}, false, false},
      {{false, true, true}, false, false},  {{false, false, false}, false, false},
  };
  // The reader is global, and the lambda refers to this round's case, so the former reader goes
  // back before the round ends.
  for (const auto& c : cases) {
    TKeyStateReader old = SetKeyStateReader([&] { return c.keys; });
    EXPECT_EQ(TDataToGridCommonSettings::globalCTRLpressed(), c.ctrl);
    EXPECT_EQ(TDataToGridCommonSettings::globalSHIFTpressed(), c.shift);
    SetKeyStateReader(std::move(old));
  }
}

TEST(DataToGridMain, MeasureCellWidthAddsOffsetsLinesAndTwo) {
  TFakeGrid g;
  g.SetColCount(1);
  g.SetRowCount(1);
  g.SetCells(0, 0, "abcd");  // 4 x 7 pixels in the fake
  Probe a(&g);
  // The text is 28 wide; an offset of 2 and a line of 1 on both sides add 6, and the final 2 makes
  // 36.
  EXPECT_EQ(a.MeasureCellWidth(0, 0), 28 + 2 * 2 + 2 * 1 + 2);
}

}  // namespace
}  // namespace gw
