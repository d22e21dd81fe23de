// The windows the main window's grids open for formulas and devices, offscreen with the
// modal runner replaced: which window a gesture opens, and what OK in it leaves behind.
#include <gtest/gtest.h>

#include <QDialog>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gw_qt_test_support.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_dataToGridFormulas.h"
#include "setup_dataToGridObjects.h"
#include "setup_formulaHelp.h"
#include "setup_forms.h"
#include "setup_iec61850Dialogs.h"
#include "setup_main.h"
#include "setup_messages.h"
#include "setup_productConfSettings.h"
#include "setup_qtGrid.h"
#include "setup_startup.h"
#include "setup_typeDefs_frm.h"

namespace gw {
namespace {

class MainWindowCellWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    InstallMainFormFactory();
    FOldRunner = SetModalRunner([this](QDialog& d) {
      modals.push_back(d.objectName().toStdString());
      d.setResult(QDialog::Rejected);
      if (act) act(d);
      return d.result();
    });
    m = MainConfigForm();
    ASSERT_TRUE(m->SetProductCode("VU6"));
    ASSERT_TRUE(m->ZXTData()->product()->bsetupGroup_61850());
  }
  void TearDown() override {
    SetModalRunner(std::move(FOldRunner));
    if (TMainform_qb5* w = MainConfigForm()) w->ZXTData()->confSaved();
    DestroyForms();
    DestroyMainForm();
  }
  // One device on a port of the given protocol, its group open.
  Device* DeviceOn(std::uint8_t protocol) {
    TGWSetupData& d = *m->ZXTData();
    d.AddPortsPS(nullptr, -1, 1);
    Port* p = d.GetPrt(d.PortCount() - 1);
    p->SetProtocol(protocol);
    Device* dev = d.AddDevicesPS(nullptr, false, -1, 1);
    dev->SetPortNr(p->id());
    d.AddObjectsPS(dev, nullptr, -1, 2);
    m->ObjectsToGrids0();
    m->objectsAdapter().ExpandAll();
    d.confSaved();
    return dev;
  }
  // The captions of the objects popup on the device's first row.
  std::vector<std::string> PopupOn(Device* dev) {
    TQtGrid* g = m->objectsGrid();
    const int row = m->objectsAdapter().RowOf(dev->statusObj());
    EXPECT_GT(row, 0);
    g->RightClick(row, m->objectsAdapter().FieldColumn(gw_ofComment));
    g->PopupMenu()->Popup();
    std::vector<std::string> r;
    for (const TGridMenuItem& i : g->PopupMenu()->items) r.push_back(i.caption);
    return r;
  }
  bool Choose(const std::string& caption) {
    for (TGridMenuItem& i : m->objectsGrid()->PopupMenu()->items)
      if (i.caption == caption && i.onClick) {
        i.onClick();
        return true;
      }
    return false;
  }
  static bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }

  TMainform_qb5* m = nullptr;
  TScriptedResponder answers;
  std::vector<std::string> modals;
  std::function<void(QDialog&)> act;

 private:
  TModalRunner FOldRunner;
};

// A double click on a formula's "Formula" cell opens the formula editor on its text; OK with
// another text stores it and marks the document, Cancel and other cells leave it.
TEST_F(MainWindowCellWindows, TheFormulaCellOpensTheFormulaEditor) {
  TGWSetupData& d = *m->ZXTData();
  d.AddFormulasPS(nullptr, -1, 1);
  m->ObjectsToGrids0();
  ObjektFrm* f = d.GetFrmObjX(0);
  ASSERT_TRUE(f);
  f->SetFormula("1");
  d.confSaved();
  TQtGrid* g = m->formulasGrid();
  const int col = m->formulasAdapter().FieldColumn(gw_offFormula);
  ASSERT_GT(col, 0);
  struct Case {
    bool ok;
    const char* typed;
    const char* stored;
    bool changed;
  };
  const Case cases[] = {{false, "2", "1", false}, {true, "1", "1", false}, {true, "1+2", "1+2", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    modals.clear();
    d.confSaved();
    const std::string before = f->Formula();
    std::string shown;
    act = [&](QDialog& dlg) {
      auto* e = dynamic_cast<TFormulaHelpForm*>(&dlg);
      ASSERT_TRUE(e);
      shown = e->formula();
      e->Setformula(c.typed);
      dlg.setResult(c.ok ? QDialog::Accepted : QDialog::Rejected);
    };
    g->Click(1, col);
    g->DblClick(1, col);
    EXPECT_EQ(modals, std::vector<std::string>{"FormulaHelpForm"});
    EXPECT_EQ(shown, before);
    EXPECT_EQ(f->Formula(), c.stored);
    EXPECT_EQ(d.confChanged(), c.changed);
  }
  modals.clear();
  const int comment = m->formulasAdapter().FieldColumn(gw_ofComment);
  g->DblClick(1, comment);
  EXPECT_TRUE(modals.empty());
}

// An IEC 61850 client device's popup offers its file and IED, its report control blocks and
// the comparison with its file; each entry opens its window for that device.
TEST_F(MainWindowCellWindows, AnIEC61850DeviceOpensTheIEDPickTheReportControlsAndTheCompare) {
  Device* dev = DeviceOn(13);
  ASSERT_EQ(dev->GetProtocol(), 13);
  const auto captions = PopupOn(dev);
  for (const char* e : {"Load XML", "BRCB Conf/ DNP Scan periods", "Compare with ICD/SCD"})
    EXPECT_TRUE(Has(captions, e)) << e;
  struct Case {
    const char* entry;
    const char* window;
  };
  const Case cases[] = {{"Load XML", "Form_iec61850IEDPick"}, {"BRCB Conf/ DNP Scan periods", "BRCBConf"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    modals.clear();
    PopupOn(dev);
    ASSERT_TRUE(Choose(c.entry));
    EXPECT_EQ(modals, std::vector<std::string>{c.window});
    // Cancel leaves the configuration as it was.
    EXPECT_FALSE(m->ZXTData()->confChanged());
  }
  // The compare window is not modal: it is shown for the device.
  modals.clear();
  PopupOn(dev);
  ASSERT_TRUE(Choose("Compare with ICD/SCD"));
  EXPECT_TRUE(modals.empty());
  EXPECT_TRUE(GetForm_Compare61850()->isVisible());
  GetForm_Compare61850()->hide();
}

// A DNP3 device's "BRCB Conf/ DNP Scan periods" entry opens the scan periods; other
// protocols get none of the device entries.
TEST_F(MainWindowCellWindows, ADNPDeviceOpensItsScanPeriodsAndOtherDevicesNone) {
  Device* dnp = DeviceOn(5);
  ASSERT_EQ(dnp->GetProtocol(), 5);
  auto captions = PopupOn(dnp);
  EXPECT_TRUE(Has(captions, "BRCB Conf/ DNP Scan periods"));
  EXPECT_FALSE(Has(captions, "Load XML"));
  EXPECT_FALSE(Has(captions, "Compare with ICD/SCD"));
  modals.clear();
  ASSERT_TRUE(Choose("BRCB Conf/ DNP Scan periods"));
  EXPECT_EQ(modals, std::vector<std::string>{"DNPPeriods"});

  Device* other = DeviceOn(2);
  captions = PopupOn(other);
  for (const char* e : {"Load XML", "BRCB Conf/ DNP Scan periods", "Compare with ICD/SCD"})
    EXPECT_FALSE(Has(captions, e)) << e;
}

}  // namespace
}  // namespace gw
