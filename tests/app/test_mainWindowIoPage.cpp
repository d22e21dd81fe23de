// The main window's built-in I/O page offscreen: the grids each product's own I/O needs,
// filled with its objects, an edit reaching the object, and the page gone without I/O.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QScrollArea>
#include <QTabWidget>
#include <string>
#include <vector>

#include "gw_qt_test_support.h"
#include "setup_data.h"
#include "setup_typeDefs_io.h"
#include "setup_data_pseudo.h"
#include "setup_forms.h"
#include "setup_ioFrames.h"
#include "setup_main.h"
#include "setup_messages.h"
#include "setup_productConfSettings.h"
#include "setup_qtGrid.h"
#include "setup_startup.h"

namespace gw {
namespace {

// Runs the main window offscreen under one product code after another and checks the built-in I/O
// page: which frame it holds, which grids are shown, and that edits reach the document. The
// fixture installs the form factory and replaces the modal runner before a test asks for the main
// form, and takes both the forms and the runner down again afterwards. Tests go from ioFrame() to
// ShownSections(), where each section pairs a grid with its adapter, and pick a grid by the
// adapter's tag. Within one test the same window serves every product, so each further Open is
// also a change of product.
class IoPage : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    InstallMainFormFactory();
    // Dialogs are answered with Accepted without being run, so a question raised during a product
    // change cannot block the test.
    FOldRunner = SetModalRunner([](QDialog&) { return int(QDialog::Accepted); });
  }
  void TearDown() override {
    // Puts back the runner saved in SetUp; otherwise the next fixture would save this one as its
    // old runner.
    SetModalRunner(std::move(FOldRunner));
    // Clears the changed mark so the window is destroyed with no unsaved change pending.
    if (TMainform_qb5* m = MainConfigForm()) m->ZXTData()->confSaved();
    DestroyForms();
    DestroyMainForm();
  }
  // EXPECT rather than ASSERT, because ASSERT needs a function returning void. A refused code is
  // therefore reported, but the test goes on with the window as it is.
  static TMainform_qb5* Open(const char* code) {
    TMainform_qb5* m = MainConfigForm();
    EXPECT_TRUE(m->SetProductCode(code)) << code;
    return m;
  }
  // Asks for the tab's own visibility flag, which can be read even while the window itself has
  // never been shown. A missing sheet gives index -1 and so false.
  static bool TabShown(TMainform_qb5* m) {
    return m->pages()->isTabVisible(m->pages()->indexOf(m->findChild<QWidget*>("TabSheet_IO")));
  }
  // Keeps the order of ShownSections, so comparing the result checks the order of the grids as
  // well as which ones are there.
  static std::vector<std::int32_t> ShownTags(const TFrame_IO& f) {
    std::vector<std::int32_t> r;
    for (const TFrame_IO::TSection* s : f.ShownSections()) r.push_back(s->adapter->Tag());
    return r;
  }
  // The first row's object of the grid of that tag, as the document holds it.
  static Objekt* FirstObject(TGWSetupData& d, const std::string& frame, std::int32_t tag) {
    if (frame == "Frame_QBMio1") return tag == 0 ? d.qbmio0->GetoDI(0) : tag == 1 ? d.qbmio0->GetoDO(0) : d.qbmio0->GetoXX(0);
    if (frame == "Frame_SLCio1") return tag == 0 ? d.slcio0->GetoDI(0) : d.slcio0->GetoDO(0);
    // Device index by tag, for tags 0 to 8. The entries for 6 and 7 are not used, since both tags
    // return before the table is read.
    const std::int32_t dev[] = {0, 1, 2, 0, 1, 2, 0, 0, 3};
    if (tag == 6) return d.GetZRKDIDOAIobj(0);
    // Tags 6 and 7 share one list: tag 6 has the first three objects, so tag 7 begins at index 3.
    if (tag == 7) return d.GetZRKDIDOAIobj(3);
    // On a device the outputs follow its 16 inputs. Tag 4 gives device 1, index 16; tag 8 gives
    // device 3, index 0.
    return d.GetDIDOobj(dev[tag], tag >= 3 && tag <= 5 ? 16 : 0);
  }

 private:
  TModalRunner FOldRunner;
};

TEST_F(IoPage, EachProductShowsTheGridsOfItsOwnIO) {
  struct Case {
    const char* code;
    const char* frame;  // empty: no built-in I/O page
    std::vector<std::int32_t> tags;
    std::vector<std::int32_t> rows;  // objects per shown grid
  } cases[] = {
      {"QBM-C", "Frame_QBMio1", {0, 1}, {8, 3}},
      {"QBM-C1-D-M1", "Frame_QBMio1", {0, 1}, {8, 3}},
      {"HLK-LB-R4-HH", "Frame_SLCio1", {0, 1}, {39, 8}},
      {"ZRK-A", "Frame_ZRKio1", {0, 3, 6, 7}, {16, 4, 3, 8}},
      {"QB5", "Frame_ZRKio1", {0, 3, 6, 7, 1, 4, 2, 5, 8}, {16, 4, 3, 8, 16, 4, 16, 4, 16}},
      {"QBM", "", {}, {}},
      {"VU6", "", {}, {}},
      {"ZRK-XA", "", {}, {}},
  };
  // The products without an I/O page come last, so they also check that the tab goes away after
  // QB5 had filled it.
  for (const Case& c : cases) {
    TMainform_qb5* m = Open(c.code);
    TGWSetupData& d = *m->ZXTData();
    TFrame_IO* f = m->ioFrame();
    EXPECT_EQ(TabShown(m), *c.frame != 0) << c.code;
    if (!*c.frame) {
      EXPECT_EQ(f, nullptr) << c.code;
      continue;
    }
    ASSERT_NE(f, nullptr) << c.code;
    EXPECT_EQ(f->objectName().toStdString(), c.frame) << c.code;
    // isHidden instead of isVisible: the window is not shown in this test, and a child of an
    // unshown window is not visible either way.
    EXPECT_FALSE(f->isHidden()) << c.code;
    // Only the one frame is on the page.
    for (const char* other : {"Frame_QBMio1", "Frame_SLCio1", "Frame_ZRKio1"})
      if (std::string(other) != c.frame) {
        EXPECT_TRUE(m->findChild<QWidget*>(other)->isHidden()) << c.code << other;
      }
    // Must stop on a difference: the loop below uses the section's position as index into c.rows.
    ASSERT_EQ(ShownTags(*f), c.tags) << c.code;
    const auto shown = f->ShownSections();
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const TFrame_IO::TSection& s = *shown[i];
      // Row 0 is the header, so the objects number one less than the rows.
      EXPECT_EQ(s.grid->RowCount() - 1, c.rows[i]) << c.code << " tag " << s.adapter->Tag();
      EXPECT_EQ(s.grid->Objects(s.adapter->ObjCol, 1), FirstObject(d, c.frame, s.adapter->Tag()))
          << c.code << " tag " << s.adapter->Tag();
      // Without this, the comparison above would also pass with null on both sides.
      EXPECT_NE(s.grid->Objects(s.adapter->ObjCol, 1), nullptr) << c.code;
      // Every row on screen: the grid itself never scrolls.
      EXPECT_GE(s.grid->height(), s.grid->verticalHeader()->length()) << c.code;
      // More than one grid: each titled.
      EXPECT_EQ(s.box->title().isEmpty(), shown.size() == 1) << c.code;
    }
  }
}

// A page with a single grid leaves its box untitled, so the products here all show at least two.
TEST_F(IoPage, GroupBoxCaptionsNameTheGrids) {
  struct Case {
    const char* code;
    std::vector<std::string> titles;
  } cases[] = {
      {"QBM-C", {"Inputs", "Outputs"}},
      {"HLK-LB-R4-HH", {"Inputs", "Outputs"}},
      {"ZRK-A",
       {"Main module: inputs", "Main module: outputs", "Main module: inputs/outputs", "Main module: analogue points"}},
  };
  for (const Case& c : cases) {
    TMainform_qb5* m = Open(c.code);
    std::vector<std::string> titles;
    for (const TFrame_IO::TSection* s : m->ioFrame()->ShownSections()) titles.push_back(s->box->title().toStdString());
    EXPECT_EQ(titles, c.titles) << c.code;
  }
}

// Edits through the Qt model's flags, setData and data, as an item delegate does, and not through
// a commit call on the grid.
TEST_F(IoPage, ACommentTypedIntoAGridReachesTheObject) {
  struct Case {
    const char* code;
    std::int32_t tag;
  } cases[] = {{"QBM-C1-D-M1", 1}, {"HLK-LB-R4-HH", 0}, {"ZRK-A", 7}, {"QB5", 8}};
  for (const Case& c : cases) {
    TMainform_qb5* m = Open(c.code);
    TGWSetupData& d = *m->ZXTData();
    d.confSaved();
    const TFrame_IO::TSection* s = nullptr;
    for (const TFrame_IO::TSection* x : m->ioFrame()->ShownSections())
      if (x->adapter->Tag() == c.tag) s = x;
    ASSERT_NE(s, nullptr) << c.code;
    const std::int32_t col = s->adapter->FieldColumn(gw_ofComment);
    // Fixed columns are not part of the model; a smaller column would give a negative model column
    // below.
    ASSERT_GE(col, s->grid->FixedCols()) << c.code;
    QAbstractItemModel* model = s->grid->model();
    // The model leaves out the header row and the fixed columns. With 2 fixed columns, grid column
    // 5 would be model column 3.
    const QModelIndex cell = model->index(1, col - s->grid->FixedCols());  // grid row 2
    auto* o = static_cast<Objekt*>(s->grid->Objects(s->adapter->ObjCol, 2));
    ASSERT_NE(o, nullptr) << c.code;
    ASSERT_TRUE(model->flags(cell).testFlag(Qt::ItemIsEditable)) << c.code;
    EXPECT_TRUE(model->setData(cell, "Door contact", Qt::EditRole)) << c.code;
    EXPECT_EQ(o->Comment(), "Door contact") << c.code;
    EXPECT_EQ(model->data(cell, Qt::DisplayRole).toString(), "Door contact") << c.code;
    EXPECT_TRUE(d.confChanged()) << c.code;
  }
}

TEST_F(IoPage, AnotherProductTakesItsFrameAndTheOldOneKeepsNoRows) {
  TMainform_qb5* m = Open("QBM-C");
  // The frame is kept for later checks: a product change hides it but does not destroy it.
  TFrame_IO* qbm = m->ioFrame();
  ASSERT_NE(qbm, nullptr);
  Open("VU6");
  EXPECT_FALSE(TabShown(m));
  EXPECT_EQ(m->ioFrame(), nullptr);
  // Its holder's objects belong to another product now: no grid row points at them.
  for (const TFrame_IO::TSection& s : qbm->Sections())
    for (std::int32_t r = 1; r < s.grid->RowCount(); ++r) {
      EXPECT_EQ(s.grid->Objects(s.adapter->ObjCol, r), nullptr) << r;
      EXPECT_EQ(s.grid->Objects(s.adapter->DevCol, r), nullptr) << r;
    }
  Open("HLK-LB-R4-HH");
  EXPECT_TRUE(TabShown(m));
  ASSERT_NE(m->ioFrame(), nullptr);
  EXPECT_EQ(m->ioFrame()->objectName(), "Frame_SLCio1");
  EXPECT_TRUE(qbm->isHidden());
}

TEST_F(IoPage, TheOPCColumnFollowsAnOPCPortWhenThePageIsShown) {
  TMainform_qb5* m = Open("QBM-C1-D-M1");
  TGWSetupData& d = *m->ZXTData();
  // The cast relies on this product using the QBM frame. The reference is used again after the
  // page change, so the frame must keep the same adapter.
  auto& in = static_cast<TFrame_QBMio*>(m->ioFrame())->adapter(0);
  // A negative column means the field has no column in this grid.
  EXPECT_LT(in.FieldColumn(gw_ofOPCLinkID), 0);
  Port* p = d.AddPortsPS(nullptr, -1, 1);
  ASSERT_NE(p, nullptr);
  p->SetProtocol(34);
  ASSERT_TRUE(d.CanSaveOPC());
  // Leaves the page first, because selecting the page that is already current would not count as a
  // change.
  m->pages()->setCurrentIndex(0);
  m->pages()->setCurrentWidget(m->findChild<QWidget*>("TabSheet_IO"));
  EXPECT_GE(in.FieldColumn(gw_ofOPCLinkID), 0);
  EXPECT_NE(in.grid()->Objects(in.ObjCol, 1), nullptr);
}

TEST_F(IoPage, StreetLightInputRowNumbersAreDrawnLightGreen) {
  TMainform_qb5* m = Open("HLK-LB-R4-HH");
  m->resize(1200, 700);
  m->show();
  m->pages()->setCurrentWidget(m->findChild<QWidget*>("TabSheet_IO"));
  // Lets the pending show and layout events run before the grid is grabbed.
  QApplication::processEvents();
  const TFrame_IO::TSection* in = nullptr;
  for (const TFrame_IO::TSection* s : m->ioFrame()->ShownSections())
    if (s->adapter->Tag() == 0) in = s;
  ASSERT_NE(in, nullptr);
  TQtGrid* g = in->grid;
  QHeaderView* rows = g->verticalHeader();
  ASSERT_FALSE(rows->isHidden());
  const QImage shot = g->grab().toImage();
  EXPECT_FALSE(test::SaveScreenshot(*g, "slc_input_row_numbers").empty());
  // Section s is grid row s + 1: rows 9 to 15 are marked on this product's I/O type.
  for (int section : {6, 7, 8, 11, 14, 15, 16}) {
    // The sections sit on both edges of the range: 7 is row 8 and plain, 8 is row 9 and marked, 14
    // is row 15 and marked, 15 is row 16 and plain.
    const bool marked = section + 1 >= 9 && section + 1 <= 15;
    const QVariant bg = g->model()->headerData(section, Qt::Vertical, Qt::BackgroundRole);
    EXPECT_EQ(bg.isValid(), marked) << section;
    // What is painted: a pixel in the header's left part, between the row lines.
    const QPoint p(rows->x() + 3, rows->y() + rows->sectionViewportPosition(section) + rows->sectionSize(section) / 2);
    const QColor px = shot.pixelColor(p);
    // White and grey have equal channels and fail the margin of 40, so a plain header cannot pass
    // as green.
    const bool green = px.green() > px.red() + 40 && px.green() > px.blue() + 40;
    EXPECT_EQ(green, marked) << section << " " << px.name().toStdString();
  }
}

TEST_F(IoPage, ScreenshotPerKind) {
  const std::pair<const char*, const char*> kinds[] = {
      {"QBM-C1-D-M1", "io_page_qbm"}, {"HLK-LB-R4-HH", "io_page_slc"}, {"ZRK-A", "io_page_zrka"}, {"QB5", "io_page_qb5"}};
  for (const auto& [code, shot] : kinds) {
    TMainform_qb5* m = Open(code);
    m->ZXTData()->confSaved();
    // The caption is refreshed after the changed mark is cleared, so the picture shows the saved
    // state.
    m->UpdateCaption();
    m->resize(1200, 700);
    m->show();
    m->pages()->setCurrentWidget(m->findChild<QWidget*>("TabSheet_IO"));
    QApplication::processEvents();
    // Checks that a screenshot was written under some name; the picture is not compared with a
    // reference.
    EXPECT_FALSE(test::SaveScreenshot(*m, shot).empty()) << code;
  }
}

}  // namespace
}  // namespace gw
