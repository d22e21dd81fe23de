// The settings dialogs driven offscreen on the document registered as the main window's.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AppParamsConfig.h"
#include "gw_file_test_support.h"
#include "settings_dialogs_fixture.h"
#include "setup_CSVFileFormat.h"
#include "setup_LinuxConf.h"
#include "setup_data_port.h"
#include "setup_olderSettings.h"
#include "setup_options.h"
#include "setup_setupFeatures.h"
#include "setup_upDown.h"
#include "setup_validColour.h"

namespace gw {
namespace {

using test::SettingsSnapshot;

// Common ground for the dialog tests. A test stores a callback in act and then opens a modal
// dialog; the callback works on the open dialog and has to end it with a click, otherwise the
// opening call would not return. The results are then read from the document, from the settings or
// from the recorded message boxes in answers.
class SettingsDialogs : public test::DialogTest {
 protected:
  void Use(const char* code) {
    // Clearing the changed mark after the new code means that a later confChanged() reports only
    // what the dialog did.
    doc().product()->SetCode(code);
    doc().confSaved();
  }
  template <class T>
  T* Find(QDialog& d, const char* name) {
    // A missing widget is reported without ending the test, and null is returned. Click and Type
    // skip their action then; a caller that uses the result directly relies on the name being
    // right.
    T* w = d.findChild<T*>(name);
    EXPECT_TRUE(w) << name;
    return w;
  }
  void Click(QDialog& d, const char* name) {
    if (auto* b = Find<QAbstractButton>(d, name)) b->click();
  }
  void Type(QDialog& d, const char* name, const QString& text) {
    // As pasted: the change handlers see the whole text once.
    if (auto* e = Find<QLineEdit>(d, name)) e->setText(text);
  }
  // Shows the dialog through open(); the snapshot before and after an OK without an edit
  // and a Cancel after the edits of edit().
  void OkAndCancelLeaveItUnchanged(const std::function<bool()>& open, const char* okName, const char* cancelName,
                                   const std::function<void(QDialog&)>& edit) {
    const std::string before = SettingsSnapshot(doc());
    act = [&](QDialog& d) { Click(d, okName); };
    // The return value tells OK from Cancel, not changed from unchanged: an OK without an edit
    // still returns true while the snapshot stays equal.
    EXPECT_TRUE(open());
    EXPECT_EQ(SettingsSnapshot(doc()), before);
    act = [&](QDialog& d) {
      // The edits come before Cancel, so a dialog that wrote to the document while a field was
      // being typed in would show up in the last snapshot comparison.
      edit(d);
      Click(d, cancelName);
    };
    EXPECT_FALSE(open());
    EXPECT_EQ(SettingsSnapshot(doc()), before);
  }
  void Screenshot(QDialog& d, const char* name) { EXPECT_FALSE(test::SaveScreenshot(d, name).empty()) << name; }
};

// ---- Options ----

class OptionsDialog : public SettingsDialogs {
 protected:
  // These dialogs need the document of the base fixture and, in addition, application settings of
  // their own, kept in a scratch folder so that the ini file can be inspected.
  void SetUp() override {
    SettingsDialogs::SetUp();
    dir = test::FreshTempDir("options_dialog");
    TSettingsStartup start;
    start.exeName = dir + "gwconf";
    start.tempDir = dir;
    start.exeDirWritable = true;
    auto s = std::make_unique<TSettings>(start);
    s->Load();
    TSettings::SetInstance(std::move(s));
  }
  void TearDown() override {
    // The base fixture is torn down first, while the settings instance is still there.
    SettingsDialogs::TearDown();
    TSettings::SetInstance(nullptr);
  }
  std::string Ini() const {
    std::ifstream f(dir + "viroZevid.ini");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::string dir;
};

TEST_F(OptionsDialog, ShowsTheSettingsAndStoresACodeTypedSeparator) {
  TZXTOptionsIni& o = TSettings::Instance().Options();
  // Fixes the starting pair: the list separator is ';' (code 59) and the decimal separator ','
  // (code 44). The checks below depend on the two being different.
  o.SetDecimalSeparator(',');
  const std::string before = SettingsSnapshot(doc());
  act = [&](QDialog& d) {
    EXPECT_EQ(Find<QLineEdit>(d, "deLimiterE")->text(), ";");
    EXPECT_EQ(Find<QLineEdit>(d, "deLimiterCodeE")->text(), "59");
    EXPECT_EQ(Find<QLineEdit>(d, "decDeLimiterE")->text(), ",");
    EXPECT_EQ(Find<QLineEdit>(d, "decDeLimiterCodeE")->text(), "44");
    // In character mode the code field shows the matching code but cannot be edited.
    EXPECT_FALSE(Find<QLineEdit>(d, "deLimiterCodeE")->isEnabled());
    Screenshot(d, "options");
    Click(d, "OK");
  };
  EXPECT_EQ(ShowModal(*GetOptionsForm()), QDialog::Accepted);
  // The separators are application settings, not part of the document, so even an accepted dialog
  // leaves the snapshot alone.
  EXPECT_EQ(SettingsSnapshot(doc()), before);
  EXPECT_EQ(MainConfigLoaderSaver()->csv().decSeparator(), ',');

  act = [&](QDialog& d) {
    // Changing the mode swaps which of the two fields is enabled; the value is carried over, so
    // ';' still reads 59.
    Click(d, "charCode");
    EXPECT_EQ(Find<QLineEdit>(d, "deLimiterCodeE")->text(), "59");
    EXPECT_TRUE(Find<QLineEdit>(d, "deLimiterCodeE")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(d, "deLimiterE")->isEnabled());
    Type(d, "deLimiterCodeE", "124");
    // Going back to character mode converts the typed code, 124 to '|', so OK then works on the
    // character and not on the code field.
    Click(d, "charB");
    EXPECT_EQ(Find<QLineEdit>(d, "deLimiterE")->text(), "|");
    Click(d, "OK");
  };
  EXPECT_EQ(ShowModal(*GetOptionsForm()), QDialog::Accepted);
  EXPECT_EQ(MainConfigLoaderSaver()->csv().deLimiter(), '|');
  // One OK has to reach three places: the loader's csv settings, the options object and the ini
  // file.
  EXPECT_EQ(o.ListSeparator(), '|');
  EXPECT_NE(Ini().find("ListSeparator=|"), std::string::npos) << Ini();
  EXPECT_TRUE(answers.asked().empty());
}

TEST_F(OptionsDialog, RefusalsKeepTheDialogOpenAndTheSeparators) {
  TSettings::Instance().Options().SetDecimalSeparator(',');
  act = [&](QDialog& d) {
    // The list separator is ';' as well, so OK finds a clash, reports it and leaves the dialog
    // open.
    Type(d, "decDeLimiterE", ";");
    Click(d, "OK");
    EXPECT_TRUE(d.isVisible());
    // The comma is restored first, so the next message can only come from the code 0.
    Type(d, "decDeLimiterE", ",");
    Click(d, "charCode");
    Type(d, "deLimiterCodeE", "0");
    Click(d, "charB");  // out of range: back to code mode with the character's code
    EXPECT_TRUE(Find<QRadioButton>(d, "charCode")->isChecked());
    // The rejected 0 is replaced by 59, the code of the ';' still held as the character.
    EXPECT_EQ(Find<QLineEdit>(d, "deLimiterCodeE")->text(), "59");
    Click(d, "Cancel");
  };
  EXPECT_EQ(ShowModal(*GetOptionsForm()), QDialog::Rejected);
  ASSERT_EQ(answers.asked().size(), 2u);
  EXPECT_EQ(answers.texts()[0], kColumnClash);
  EXPECT_EQ(answers.texts()[1], "Coloumn separator ASCII code must be in range 1 - 255.");
  EXPECT_EQ(answers.asked()[0].icon, mtError);
  EXPECT_EQ(MainConfigLoaderSaver()->csv().deLimiter(), ';');
  EXPECT_EQ(TSettings::Instance().Options().ListSeparator(), ';');
  // Neither a refused OK nor Cancel may save, so the entry must not turn up in the file at all.
  EXPECT_EQ(Ini().find("ListSeparator"), std::string::npos);
  // Both groups in code mode with the list code 256.
  answers.clear();
  act = [&](QDialog& d) {
    Click(d, "dCharCode");
    Type(d, "deLimiterCodeE", "256");
    Click(d, "OK");
    // The refused OK leaves the dialog open, so Cancel is needed to let ShowModal return.
    Click(d, "Cancel");
  };
  ShowModal(*GetOptionsForm());
  ASSERT_EQ(answers.asked().size(), 1u);
  // With both groups in code mode the range message is the general one; the one naming the column
  // separator appears when only the list group uses a code, as in the case before.
  EXPECT_EQ(answers.texts()[0], "Separator ASCII code must be in range 1 - 255.");
}

TEST_F(OptionsDialog, TheResetSwitchLastsForTheRunOnlyAndCancelTakesItBack) {
  const std::string before = SettingsSnapshot(doc());
  act = [&](QDialog& d) {
    Find<QCheckBox>(d, "chkResetQb5")->setChecked(false);
    Type(d, "deLimiterE", "x");
    Click(d, "Cancel");
    // Cancel puts the stored values back into the fields at once, which can be seen before the
    // callback returns.
    EXPECT_EQ(Find<QLineEdit>(d, "deLimiterE")->text(), ";");
  };
  EXPECT_EQ(ShowModal(*GetOptionsForm()), QDialog::Rejected);
  // The unchecked box was undone by Cancel, so the switch still reads true.
  EXPECT_TRUE(GetOptionsForm()->ResetAfterWrite());
  EXPECT_EQ(MainConfigLoaderSaver()->csv().deLimiter(), ';');
  EXPECT_EQ(SettingsSnapshot(doc()), before);
  act = [&](QDialog& d) {
    Find<QCheckBox>(d, "chkResetQb5")->setChecked(false);
    Click(d, "RegionalDef");  // the system's separators, checked only on OK
    Click(d, "OK");
  };
  ShowModal(*GetOptionsForm());
  EXPECT_FALSE(GetOptionsForm()->ResetAfterWrite());
  // The switch now reads false in memory, but nothing containing "Reset" may have reached the ini
  // file.
  EXPECT_EQ(Ini().find("Reset"), std::string::npos);
}

// ---- Setup features ----

TEST_F(SettingsDialogs, SetupFeaturesShowsTheFreeFeaturesAndMarksEveryChange) {
  Use("VU6");
  // Four features are forced, which leaves the two R4912 ones to be offered. The next statement
  // turns on the forbidding one of these, so the visible list below starts with one checked and
  // one clear box.
  doc().featuresForced = {sf_AOScalingFilters104S_R4637, sf_AOScalingFiltersMB_R5394, sf_FormulaIFNoZeroDB_R5112,
                          sf_AINoZeroDB_R5416};
  doc().features = doc().featuresForced + sf_ForbidSpecialEvgenCounterTypes_R4912;
  doc().appConfig->AddOrSetValue("db.buffer.policy", "sqlite");
  OkAndCancelLeaveItUnchanged(OpenSetupFeatures, "Button_OK", "Button_Cancel", [&](QDialog&) {
    // The loop also flips the boxes that are hidden because their features are forced, so Cancel
    // has to discard those changes too.
    for (QCheckBox* c : GetSetupFeaturesForm()->CheckList()) c->setChecked(!c->isChecked());
    GetSetupFeaturesForm()->gridKV->item(0, 1)->setText("memory");
  });
  act = [&](QDialog& d) {
    std::vector<std::string> shown;
    // Only the boxes shown in this dialog count; the list itself also holds the hidden ones.
    for (QCheckBox* c : GetSetupFeaturesForm()->CheckList())
      if (c->isVisibleTo(&d)) shown.push_back(c->text().toStdString() + (c->isChecked() ? " [x]" : " [ ]"));
    EXPECT_EQ(shown, (std::vector<std::string>{"Forbid all Event generator counters (R4912) [x]",
                                               "Allow Event generator counters only on WebServer (R4912) [ ]"}));
    // One row for the stored db.buffer.policy and one empty entry row.
    EXPECT_EQ(GetSetupFeaturesForm()->gridKV->rowCount(), 2);
    Screenshot(d, "setup_features");
    Click(d, "Button_OK");
  };
  EXPECT_TRUE(OpenSetupFeatures());
  EXPECT_FALSE(doc().confChanged());
  // The forced feature has no visible box, so storing the visible ones must not drop it from the
  // set.
  EXPECT_TRUE(doc().features.Contains(sf_AINoZeroDB_R5416));

  // The key/value entries alone are a change as well.
  act = [&](QDialog& d) {
    QTableWidget* g = GetSetupFeaturesForm()->gridKV;
    // Row 1 is the empty entry row. A key typed there turns it into an entry and a new empty row
    // follows, so the count goes from 2 to 3. The blanks around key and value are there to show
    // that both are trimmed when stored.
    g->item(1, 0)->setText("  db.sync.output.presync ");
    EXPECT_EQ(g->rowCount(), 3);  // a new entry row
    g->item(1, 1)->setText(" true ");
    Click(d, "Button_OK");
  };
  EXPECT_TRUE(OpenSetupFeatures());
  EXPECT_TRUE(doc().confChanged());
  std::string v;
  EXPECT_TRUE(doc().appConfig->TryGetValue("db.sync.output.presync", v));
  EXPECT_EQ(v, "true");

  // Without this the mark left by the key/value change would hide whether the check box alone
  // counts as a change.
  doc().confSaved();
  act = [&](QDialog& d) {
    // The box is found by the feature number in its tag property, not by its caption or position.
    for (QCheckBox* c : GetSetupFeaturesForm()->CheckList())
      if (c->property(kTagProperty).toInt() == sf_AllowSpecialEvgenCounterTypesInWebServer_R4912) c->setChecked(true);
    Click(d, "Button_OK");
  };
  EXPECT_TRUE(OpenSetupFeatures());
  EXPECT_TRUE(doc().confChanged());
  EXPECT_TRUE(doc().features.Contains(sf_AllowSpecialEvgenCounterTypesInWebServer_R4912));
  EXPECT_TRUE(doc().features.Contains(sf_AINoZeroDB_R5416));
}

// ---- Redundancy ----

TEST_F(SettingsDialogs, PriSecShowsTheDefaultsAndStoresTheTrimmedAddress) {
  Use("VU6e");
  OkAndCancelLeaveItUnchanged(OpenPriSec, "Button_OK", "Button_Cancel", [&](QDialog& d) {
    Click(d, "RadioGroupMode_2");
    Type(d, "LabeledEditWSPort", "2000");
  });
  act = [&](QDialog& d) {
    // The untouched document shows mode 0, port 10000 and no address.
    EXPECT_TRUE(Find<QRadioButton>(d, "RadioGroupMode_0")->isChecked());
    EXPECT_EQ(Find<QLineEdit>(d, "LabeledEditWSPort")->text(), "10000");
    EXPECT_EQ(Find<QLineEdit>(d, "LabeledEditWSIP")->text(), "");
    Screenshot(d, "prisec");
    Click(d, "RadioGroupMode_1");
    // An emptied port is not an error: it is stored as 10000, while the address loses its
    // surrounding blanks.
    Find<QLineEdit>(d, "LabeledEditWSPort")->clear();
    Type(d, "LabeledEditWSIP", " 10.0.0.2 ");
    Click(d, "Button_OK");
  };
  EXPECT_TRUE(OpenPriSec());
  EXPECT_EQ(doc().prisec.mode, psm_pri);
  EXPECT_EQ(doc().prisec.wsport, 10000);
  EXPECT_EQ(doc().prisec.wsip, "10.0.0.2");
  EXPECT_TRUE(doc().confChanged());
}

// ---- Order code ----

TEST_F(SettingsDialogs, OrderCodeIsCheckedWhileTypedAndHandedBackAsTyped) {
  act = [&](QDialog& d) {
    auto* e = Find<QLineEdit>(d, "Edit_PC");
    auto* memo = Find<QPlainTextEdit>(d, "Memo_Info");
    EXPECT_EQ(e->text(), "VU6");
    // The tag carries the result of the check: 1 for an accepted code, -1 for an empty or unknown
    // one.
    EXPECT_EQ(Tag(e), 1);
    EXPECT_NE(memo->toPlainText().indexOf("Examples"), -1) << memo->toPlainText().toStdString();
    Screenshot(d, "order_code");
    e->clear();
    EXPECT_EQ(Tag(e), -1);
    e->setText("zz");
    EXPECT_EQ(memo->toPlainText(), "No examples");
    e->clear();
    // Real key presses are used here because the upper-casing happens while typing, and the cursor
    // must still end behind the third character.
    QTest::keyClicks(e, "vu6");
    EXPECT_EQ(e->text(), "VU6");
    EXPECT_EQ(e->cursorPosition(), 3);
    // Text set by the program keeps its lower case, and a rejected code does not block OK. The
    // caller therefore gets "nonsense" back just as it stands.
    e->setText("nonsense");
    EXPECT_EQ(Tag(e), -1);
    Click(d, "Button_OK");
  };
  EXPECT_EQ(AskOrderCode("VU6"), "nonsense");
  act = [&](QDialog& d) {
    Find<QLineEdit>(d, "Edit_PC")->setText("QB5");
    Click(d, "Button_Cancel");
  };
  // Cancel is reported as an empty string, so a caller can tell it from a code. The form then
  // holds the code it was opened with and not the discarded QB5.
  EXPECT_EQ(AskOrderCode("VU6"), "");
  EXPECT_EQ(GetForm_Code()->Fcode, "VU6");
}

// ---- Send reset ----

TEST_F(SettingsDialogs, SendResetProposesTheFirstCodeOnEveryShow) {
  act = [&](QDialog& d) {
    EXPECT_EQ(Find<QComboBox>(d, "ComboBoxCode")->currentIndex(), 0);
    EXPECT_FALSE(Find<QLineEdit>(d, "MaskEdit1")->isVisibleTo(&d));
    EXPECT_EQ(Find<QGroupBox>(d, "GroupBox1")->title(), "Reset Code and meaning");
    Screenshot(d, "send_reset");
    // The code is the list index plus one: index 2 gives code 3 below.
    Find<QComboBox>(d, "ComboBoxCode")->setCurrentIndex(2);
    Click(d, "btnOK");
  };
  TResetChoice c;
  ASSERT_TRUE(AskReset(c));
  EXPECT_EQ(c.code, 3);
  EXPECT_EQ(c.controller, 1);
  act = [&](QDialog& d) {
    // The form is back on its first entry although the previous run ended on the third.
    EXPECT_EQ(Find<QComboBox>(d, "ComboBoxCode")->currentText(), "1 - Reset");
    Click(d, "btnCancel");
  };
  EXPECT_FALSE(AskReset(c));
  // The field is hidden in the dialog but still limits its content: 300 becomes 255.
  GetResetForm()->MaskEdit1->setText("300");
  EXPECT_EQ(GetResetForm()->MaskEdit1->text(), "255");
}

// ---- Older TCP/IP ----

TEST_F(SettingsDialogs, TcpIpOfTheQB5KindWithoutTcpIp) {
  Use("QB5");
  TGeneralConf& g = *doc().GeneralConf;
  g.IpAddress = "0.0.0.0";
  g.XPortPort = 2404;
  g.netMaskBitCount = 24;
  OkAndCancelLeaveItUnchanged(OpenTcpIpSettings, "ButtonOK", "ButtonCancel", [&](QDialog& d) {
    Click(d, "RadioButtonConfiguredAs");
    Type(d, "MaskEditIPAddress", "10.1.1.1");
    Type(d, "EditPort", "70000");
  });
  act = [&](QDialog& d) {
    EXPECT_TRUE(Find<QRadioButton>(d, "RadioButtonNotConfigured")->isVisibleTo(&d));
    EXPECT_TRUE(Find<QRadioButton>(d, "RadioButtonNotConfigured")->isChecked());
    EXPECT_TRUE(Find<QWidget>(d, "Panel_Port")->isVisibleTo(&d));
    EXPECT_FALSE(Find<QWidget>(d, "Panel_GWIP")->isVisibleTo(&d));
    // The address can be edited only after the configured choice is clicked, so that click comes
    // before the typing.
    EXPECT_FALSE(Find<QLineEdit>(d, "MaskEditIPAddress")->isEnabled());
    Screenshot(d, "tcpip_qb5");
    Click(d, "RadioButtonConfiguredAs");
    Type(d, "EditNetMask", "33");
    EXPECT_EQ(Find<QLabel>(d, "LabelNetMask")->text(), "255.255.255.0");
    // The port is limited while it is typed, to 1 at the bottom and 65534 at the top, so OK never
    // sees 70000 or 0.
    Type(d, "EditPort", "70000");
    EXPECT_EQ(Find<QLineEdit>(d, "EditPort")->text(), "65534");
    Type(d, "EditPort", "0");
    EXPECT_EQ(Find<QLineEdit>(d, "EditPort")->text(), "1");
    Type(d, "EditPort", "2405");
    Type(d, "MaskEditIPAddress", "255.255.255.255");
    EXPECT_EQ(Tag(Find<QLineEdit>(d, "MaskEditIPAddress")), 1);
    Click(d, "ButtonOK");
    EXPECT_TRUE(d.isVisible());  // refused
    Type(d, "MaskEditIPAddress", "10.0.0");
    EXPECT_EQ(Tag(Find<QLineEdit>(d, "MaskEditIPAddress")), -1);
    Click(d, "ButtonOK");
  };
  EXPECT_TRUE(OpenTcpIpSettings());
  ASSERT_EQ(answers.asked().size(), 1u);
  EXPECT_EQ(answers.texts()[0], "Illegal IP Address!");
  EXPECT_EQ(answers.asked()[0].title, "Error");
  EXPECT_TRUE(g.TcpIPConfigured);
  EXPECT_EQ(g.IpAddress, "10.0.0");
  EXPECT_EQ(g.netMaskBitCount, 24);
  EXPECT_EQ(g.XPortPort, 2405);
  EXPECT_TRUE(doc().confChanged());
}

TEST_F(SettingsDialogs, TcpIpNotUsedWritesTheEmptyAddress) {
  Use("QB5");
  TGeneralConf& g = *doc().GeneralConf;
  g.IpAddress = "192.168.0.111";  // stored although not used: OK writes 0.0.0.0
  g.XPortPort = 2404;
  // OK without an edit does change the document here: the address is replaced, because the dialog
  // treats TCP/IP as not used, while the port keeps its value.
  act = [&](QDialog& d) { Click(d, "ButtonOK"); };
  EXPECT_TRUE(OpenTcpIpSettings());
  EXPECT_EQ(g.IpAddress, "0.0.0.0");
  EXPECT_EQ(g.XPortPort, 2404);
}

TEST_F(SettingsDialogs, TcpIpOfOtherKindsShowsTheGateway) {
  Use("VU6");
  TGeneralConf& g = *doc().GeneralConf;
  // This kind offers no "not configured" choice, so the configured one is checked and its button
  // is the only one that matters. The gateway panel takes the place of the port panel.
  g.TcpIPConfigured = true;
  g.IpAddress = "192.168.1.5";
  g.SetGWIpAddress("192.168.1.1");
  g.netMaskBitCount = 16;
  OkAndCancelLeaveItUnchanged(OpenTcpIpSettings, "ButtonOK", "ButtonCancel", [&](QDialog& d) {
    Type(d, "MaskEditGWIPAddress", "10.1.1.1");
    Type(d, "EditNetMask", "8");
  });
  act = [&](QDialog& d) {
    EXPECT_FALSE(Find<QRadioButton>(d, "RadioButtonNotConfigured")->isVisibleTo(&d));
    EXPECT_TRUE(Find<QRadioButton>(d, "RadioButtonConfiguredAs")->isChecked());
    EXPECT_FALSE(Find<QWidget>(d, "Panel_Port")->isVisibleTo(&d));
    EXPECT_TRUE(Find<QWidget>(d, "Panel_GWIP")->isVisibleTo(&d));
    EXPECT_EQ(Find<QGroupBox>(d, "GroupBox1")->title(), "Ethernet IP Address Configuration");
    // 16 bits set from the left give 255.255.0.0.
    EXPECT_EQ(Find<QLabel>(d, "LabelNetMask")->text(), "255.255.0.0");
    Screenshot(d, "tcpip_other");
    Type(d, "MaskEditGWIPAddress", "");
    Click(d, "ButtonOK");
  };
  EXPECT_TRUE(OpenTcpIpSettings());
  EXPECT_EQ(g.GWIpAddress(), "0.0.0.0");
  EXPECT_TRUE(doc().confChanged());
}

// ---- Older time settings ----

TEST_F(SettingsDialogs, TimeSettingsWithGPSPortsAndZones) {
  Use("VU6");
  TTimeZoneList& zones = doc().TimeZoneList();
  // The name stands before the ## and a POSIX zone rule after it: offset 2, with summer time from
  // the last Sunday of March to the last Sunday of October. The offset gives the correction 2 and
  // the rule gives the checked daylight box further down.
  const int at = zones.Add("Testzone##ABC2DEF,M3.5.0,M10.5.0");
  ASSERT_GE(at, 0);
  zones.SetlocaltimeObj(zones.GetTz(at));
  TLinuxConf& lc = doc().LinuxConf();
  ASSERT_TRUE(lc.file_TZ);
  // The zone file gets the content that belongs to the chosen zone; if they differed, an OK
  // without an edit could no longer be expected to leave the document unchanged.
  lc.file_TZ->Setcontent(zones.GetTz(at)->TZFileFormat());
  TGeneralConf& g = *doc().GeneralConf;
  g.useDaylightSavings = 1;
  g.timeZoneCorrection = 0;
  g.DevInitTimeout = 20;
  // The preparation above must not count as a change made by the dialog.
  doc().confSaved();
  OkAndCancelLeaveItUnchanged(OpenOlderTimeSettings, "Button1", "Button2", [&](QDialog& d) {
    Type(d, "Edit1", "99");
    Find<QCheckBox>(d, "CheckBoxEnableGPS")->setChecked(!Find<QCheckBox>(d, "CheckBoxEnableGPS")->isChecked());
  });
  act = [&](QDialog& d) {
    auto* list = Find<QComboBox>(d, "ComboBox_TZList");
    EXPECT_TRUE(list->isVisibleTo(&d));
    EXPECT_EQ(list->currentText(), "Testzone");
    EXPECT_TRUE(Find<QComboBox>(d, "comboGPSPort")->isVisibleTo(&d));
    EXPECT_EQ(Find<QComboBox>(d, "comboGPSPort")->count(), 3);
    // While a zone list is offered, the correction follows from the chosen zone and cannot be
    // picked by hand.
    EXPECT_FALSE(Find<QComboBox>(d, "ComboBoxTimeZoneCorrection")->isEnabled());
    // The box shows the reverse of the stored number: useDaylightSavings is 1 and the box is
    // clear, and the checked box below is stored as 0.
    EXPECT_FALSE(Find<QCheckBox>(d, "CheckBoxDaylightSavings")->isChecked());
    Screenshot(d, "time_settings_gps");
    Type(d, "Edit1", "32767");
    list->setCurrentIndex(at);
    // The zone is already the current entry, so setCurrentIndex emits no change signal; the
    // handler is called directly to make it derive the correction and the daylight box from the
    // zone.
    GetFormGeneralSettings()->ComboBox_TZListChange();
    EXPECT_EQ(Find<QComboBox>(d, "ComboBoxTimeZoneCorrection")->currentText(), "2");
    EXPECT_TRUE(Find<QCheckBox>(d, "CheckBoxDaylightSavings")->isChecked());
    Click(d, "Button1");
  };
  EXPECT_TRUE(OpenOlderTimeSettings());
  EXPECT_EQ(g.DevInitTimeout, 32767);
  EXPECT_EQ(g.timeZoneCorrection, 2);
  EXPECT_EQ(g.useDaylightSavings, 0);
  EXPECT_TRUE(doc().confChanged());
}

// The GPS port goes back to the defaults when the GPS moves: OK without a move keeps it.
TEST_F(SettingsDialogs, TimeSettingsKeepTheGPSPortsOwnSettings) {
  Use("VU6");
  doc().setGPSPort(true, gw_gpsRS232);
  Port* gps = doc().getActiveGPSPort();
  ASSERT_TRUE(gps);
  // The value 3 differs from the port's default, so a reset to the defaults becomes visible.
  gps->baudRate = 3;
  doc().confSaved();
  const std::string before = SettingsSnapshot(doc());
  act = [&](QDialog& d) {
    EXPECT_EQ(Find<QComboBox>(d, "comboGPSPort")->currentText(), "3-RS232");
    Click(d, "Button1");
  };
  EXPECT_TRUE(OpenOlderTimeSettings());
  // OK with the port left at 3-RS232 must not assign the GPS again, since that would reset the
  // baud rate.
  EXPECT_EQ(SettingsSnapshot(doc()), before);
  EXPECT_EQ(gps->baudRate, 3);
  EXPECT_FALSE(doc().confChanged());
  act = [&](QDialog& d) {
    // Index 2 is the RS422 port. The pointer gps still refers to the former port, whose settings
    // are checked after the move.
    Find<QComboBox>(d, "comboGPSPort")->setCurrentIndex(2);
    Click(d, "Button1");
  };
  EXPECT_TRUE(OpenOlderTimeSettings());
  EXPECT_EQ(doc().GeneralConf->GPSPortStored(), gw_gpsRS422);
  EXPECT_NE(gps->baudRate, 3);  // no longer the GPS port: back to the defaults
  EXPECT_TRUE(doc().confChanged());
}

TEST_F(SettingsDialogs, TimeSettingsWithoutGPSKeepTheGPSAndTheZone) {
  Use("QB5");
  TGeneralConf& g = *doc().GeneralConf;
  // The dialog shows no GPS box for this kind, so OK must leave the flag at 1 and not read it from
  // a hidden control.
  g.GPSEnabled = 1;
  g.timeZoneCorrection = 20;  // outside the list: kept while nothing is chosen
  const std::string before = SettingsSnapshot(doc());
  act = [&](QDialog& d) {
    EXPECT_FALSE(Find<QComboBox>(d, "ComboBox_TZList")->isVisibleTo(&d));
    EXPECT_FALSE(Find<QCheckBox>(d, "CheckBoxEnableGPS")->isVisibleTo(&d));
    EXPECT_TRUE(Find<QComboBox>(d, "ComboBoxTimeZoneCorrection")->isEnabled());
    // The list covers -12 to 12, so 20 selects nothing; index -1 tells OK to keep the stored
    // number.
    EXPECT_EQ(Find<QComboBox>(d, "ComboBoxTimeZoneCorrection")->currentIndex(), -1);
    Screenshot(d, "time_settings_plain");
    Click(d, "Button1");
  };
  EXPECT_TRUE(OpenOlderTimeSettings());
  EXPECT_EQ(SettingsSnapshot(doc()), before);
  EXPECT_EQ(g.timeZoneCorrection, 20);
}

TEST_F(SettingsDialogs, TimeSettingsWithOneGPSPortPassesTheFirstPort) {
  Use("ZRK-A");
  TGeneralConf& g = *doc().GeneralConf;
  g.GPSEnabled = 0;
  act = [&](QDialog& d) {
    // With a single possible port there is nothing to choose, so the selection is hidden and
    // enabling the GPS stores port 0.
    EXPECT_FALSE(Find<QComboBox>(d, "comboGPSPort")->isVisibleTo(&d));
    Find<QCheckBox>(d, "CheckBoxEnableGPS")->setChecked(true);
    Click(d, "Button1");
  };
  EXPECT_TRUE(OpenOlderTimeSettings());
  EXPECT_EQ(g.GPSEnabled, 1);
  EXPECT_EQ(g.GPSPortStored(), 0);
  EXPECT_TRUE(doc().confChanged());
}

// ---- Older modem settings ----

TEST_F(SettingsDialogs, ModemSettingsStoreWholeOrNothing) {
  Use("QB5");
  doc().ModemStp.SetCallOutNr("+38612345678");
  // A known timeout is needed to see that refused entries leave it alone.
  doc().ModemStp.SetConnTimeout(30);
  OkAndCancelLeaveItUnchanged(OpenModemSettings, "ButtonOK", "ButtonCancel", [&](QDialog& d) {
    Type(d, "LabeledEditConnTimeout", "99");
    Type(d, "LabeledEditCallIn1Nr", "123");
  });
  const std::string before = SettingsSnapshot(doc());
  act = [&](QDialog& d) {
    EXPECT_EQ(Find<QLineEdit>(d, "LabeledEditCallOutNr")->text(), "+38612345678");
    // The third call-in number opens only when number checking is switched on, which the click
    // further down does.
    EXPECT_FALSE(Find<QLineEdit>(d, "LabeledEditCallIn3Nr")->isEnabled());
    Screenshot(d, "modem_settings");
    // Numbers that are too large are cut down while typing: 300 to 255 here, 70000 to 65535 for
    // the device id.
    Type(d, "LabeledEditConnTimeout", "300");
    EXPECT_EQ(Find<QLineEdit>(d, "LabeledEditConnTimeout")->text(), "255");
    Type(d, "LabeledEditDevId", "70000");
    EXPECT_EQ(Find<QLineEdit>(d, "LabeledEditDevId")->text(), "65535");
    Click(d, "CheckBoxNRCheckingEnabled");
    EXPECT_TRUE(Find<QLineEdit>(d, "LabeledEditCallIn3Nr")->isEnabled());
    // An empty number cannot be limited to something valid, so it is left for OK to refuse.
    Find<QLineEdit>(d, "LabeledEditMaxConnDur")->clear();
    Click(d, "ButtonOK");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(SettingsSnapshot(doc()), before);  // nothing written, not even the fields before
    Type(d, "LabeledEditMaxConnDur", "600");
    // A plus sign is accepted only at the start of a number, so this one is refused even though
    // the duration is valid again.
    Type(d, "LabeledEditCallIn2Nr", "12+3");
    Click(d, "ButtonOK");
    EXPECT_EQ(SettingsSnapshot(doc()), before);
    Type(d, "LabeledEditCallIn2Nr", "0012345678901");
    Click(d, "ButtonOK");
  };
  EXPECT_TRUE(OpenModemSettings());
  ASSERT_EQ(answers.asked().size(), 2u);
  // Both refusals give the same text, also the first one, which was caused by the empty duration
  // and not by a phone number.
  for (const TMessageRequest& q : answers.asked()) {
    EXPECT_EQ(q.text, "Phone number(s) are erroneus");
    EXPECT_EQ(q.title, "Input Error");
  }
  const ModemSetup& m = doc().ModemStp;
  EXPECT_EQ(m.GetConnTimeout(), 255);
  EXPECT_EQ(m.GetDevId(), 65535);
  EXPECT_EQ(m.GetMaxConnDur(), 600);
  EXPECT_TRUE(m.GetNRCheckingEnabled());
  // The leading zeros must survive the storing, so the number cannot be handled as a plain
  // integer.
  EXPECT_EQ(m.GetCallIn2Nr(), "0012345678901");
  EXPECT_TRUE(doc().confChanged());
}

// ---- Interval groups ----

TEST_F(SettingsDialogs, IntervalGroupsShowAndStoreThePositions) {
  Use("QB5");
  OkAndCancelLeaveItUnchanged(OpenIntervalGroups, "Button_OK", "Button_Cancel",
                              [&](QDialog& d) { Type(d, "Edit_G1", "7"); });
  act = [&](QDialog& d) {
    // The three positions start at 2, 4 and 8; the stored result below is to be read against
    // these.
    EXPECT_EQ(Find<QLineEdit>(d, "Edit_G1")->text(), "2");
    EXPECT_EQ(Find<QLineEdit>(d, "Edit_G2")->text(), "4");
    EXPECT_EQ(Find<QLineEdit>(d, "Edit_G3")->text(), "8");
    Screenshot(d, "interval_groups");
    // 40000 is above the upper limit and ends as 32767.
    Type(d, "Edit_G2", "40000");
    // One click on the up button raises the third position from 8 to 9.
    QTest::mouseClick(Find<QWidget>(d, "UpDown_G3")->findChild<QAbstractButton*>("Up"), Qt::LeftButton);
    Click(d, "Button_OK");
  };
  EXPECT_TRUE(OpenIntervalGroups());
  EXPECT_EQ(doc().GeneralConf->analogGroups, (std::array<std::uint16_t, 3>{2, 32767, 9}));
  EXPECT_TRUE(doc().confChanged());
}

}  // namespace
}  // namespace gw
