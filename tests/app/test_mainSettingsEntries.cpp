// The main window's entries of the settings dialogs follow the product.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <map>

#include "gw_qt_test_support.h"
#include "setup_MainAccess.h"
#include "setup_forms.h"
#include "setup_main.h"
#include "setup_messages.h"
#include "setup_setupFeatures.h"
#include "setup_startup.h"

namespace gw {
namespace {

// Drives the main window's settings entries for several product codes and checks which ones are
// visible and which dialog each one opens. The fixture swaps in a modal runner that notes the
// dialog's object name and accepts it, so nothing blocks, while scripted answers stand in for
// message boxes. Tests set a product code first, then refresh the common menu through QB51Click
// before reading its entries. Teardown puts the former runner back and destroys the forms before
// the main window.
class MainSettingsEntries : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    InstallMainFormFactory();
    FOldRunner = SetModalRunner([this](QDialog& d) {
      modals.push_back(d.objectName().toStdString());
      return int(QDialog::Accepted);
    });
  }
  void TearDown() override {
    SetModalRunner(std::move(FOldRunner));
    if (TMainform_qb5* m = MainConfigForm()) m->ZXTData()->confSaved();
    DestroyForms();
    DestroyMainForm();
  }
  static QMenu* Menu(TMainform_qb5* m, const char* name) { return m->menuBar()->findChild<QMenu*>(name); }
  // Keys are captions for the common menu and object names for the menu bar's menus. An entry that
  // is not in the menu reads as false through operator[], the same as a hidden one.
  static std::map<std::string, bool> Visible(QMenu* menu, bool byText) {
    std::map<std::string, bool> v;
    for (QAction* a : menu->actions())
      v[(byText ? a->text() : a->objectName()).toStdString()] = a->isVisible();
    return v;
  }
  TScriptedResponder answers;
  std::vector<std::string> modals;

 private:
  TModalRunner FOldRunner;
};

TEST_F(MainSettingsEntries, EntriesShowByTheProductsCapabilitiesAndKind) {
  struct Case {
    const char* code;
    bool tcpIp, time, modem, analog, reset, features, prisec;  // time: the entry shows for every product
  };
  const Case cases[] = {
      {"QB5", true, true, true, true, true, false, false},
      {"VU6", true, true, false, false, true, true, false},
      // The newer products open the newer TCP/IP dialog from the same entry.
      {"VU6e", true, true, false, false, false, true, true},
  };
  TMainform_qb5* m = MainConfigForm();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_TRUE(m->SetProductCode(c.code));
    QMenu* conf = Menu(m, "Configuration1");
    ASSERT_TRUE(conf);
    // No menu is opened here, so the signal that Qt sends before showing one is emitted by hand.
    emit conf->aboutToShow();
    auto v = Visible(conf, false);
    EXPECT_EQ(v["TcpIpSettings1"], c.tcpIp);
    EXPECT_EQ(v["AnalogGroups1"], c.analog);
    EXPECT_EQ(v["SendReset1"], c.reset);
    m->QB51Click();
    auto common = Visible(m->commonMenu(), true);
    EXPECT_TRUE(common["Options"]);
    EXPECT_EQ(common["Setup Features"], c.features);
    EXPECT_EQ(common["PriSec"], c.prisec);
    EXPECT_EQ(common["Time settings"], c.time);
    EXPECT_EQ(common["Modem Settings"], c.modem);
  }
}

// One entry each: the product's capability picks the newer Linux dialog or the older one.
TEST_F(MainSettingsEntries, TimeAndModemEntriesOpenTheDialogOfTheProduct) {
  struct Case {
    const char* code;
    const char* entry;
    const char* dialog;
  };
  const Case cases[] = {
      {"QB5", "Time settings", "TFormGeneralSettings"},
      {"QB5", "Modem Settings", "TFormModemSettings"},
      {"HLK-CL-S4-N", "Time settings", "Form_Time_Settings"},
      {"HLK-CL-S4-N", "Modem Settings", "Form_QBM_Modem_Settings"},
  };
  TMainform_qb5* m = MainConfigForm();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.entry);
    ASSERT_TRUE(m->SetProductCode(c.code));
    m->QB51Click();
    // Cleared for each round so the size check below counts this entry's dialog alone.
    modals.clear();
    QAction* entry = nullptr;
    for (QAction* a : m->commonMenu()->actions())
      if (a->text() == c.entry) entry = a;
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isVisible());
    entry->trigger();
    ASSERT_EQ(modals.size(), 1u);
    EXPECT_EQ(modals[0], c.dialog);
    // The dialog was accepted and may have marked the document; the mark is dropped before the
    // next round switches the product.
    m->ZXTData()->confSaved();
  }
}

TEST_F(MainSettingsEntries, SendResetSaysThatNoResetWentOut) {
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("QB5"));
  for (QAction* a : Menu(m, "Configuration1")->actions())
    if (a->objectName() == "SendReset1") a->trigger();
  EXPECT_EQ(modals, (std::vector<std::string>{"TresetForm"}));
  EXPECT_NE(m->statusText().find("not sent"), std::string::npos) << m->statusText();
}

TEST_F(MainSettingsEntries, TcpIpEntryAndStaticRoutingOpenTheNewerDialogs) {
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("VU6e"));
  for (QAction* a : Menu(m, "Configuration1")->actions())
    if (a->objectName() == "TcpIpSettings1") a->trigger();
  m->QB51Click();
  for (QAction* a : m->commonMenu()->actions())
    if (a->text() == "Static Routing") {
      EXPECT_TRUE(a->isVisible());
      a->trigger();
    }
  EXPECT_EQ(modals, (std::vector<std::string>{"NetworkSettingsForm", "Form_StaticRouting"}));
}

TEST_F(MainSettingsEntries, ConvertToAsksBeforeUnsavedWorkIsLost) {
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("QB5"));
  // Replaces the fixture's runner, so modals stays empty in this test. The reference cast throws
  // std::bad_cast if any other dialog is run.
  SetModalRunner([](QDialog& d) {
    auto& f = dynamic_cast<TForm_Code&>(d);
    EXPECT_EQ(f.Fcode, "QB5");
    f.Edit_PC->setText("VU6");
    f.Button_OKClick();
    return int(QDialog::Accepted);
  });
  QMenu* order = Menu(m, "OrderCode1");
  ASSERT_TRUE(order);
  m->ZXTData()->confChange(true);
  // The answer has to be queued before the trigger, because the question is asked and answered
  // inside that call.
  answers.Answer(mbCancel);
  order->actions().front()->trigger();
  EXPECT_EQ(m->productCode(), "QB5");  // kept: the question was cancelled
  ASSERT_EQ(answers.asked().size(), 1u);
  answers.Answer(mbNo);
  order->actions().front()->trigger();
  EXPECT_EQ(m->productCode(), "VU6");
  // The responder keeps counting across both triggers: one question from the cancelled try and one
  // from the try answered with No.
  EXPECT_EQ(answers.asked().size(), 2u);
}

}  // namespace
}  // namespace gw
