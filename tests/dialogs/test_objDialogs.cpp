// The small dialogs of one data object, and the comment prefix of a device's objects.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest/QTest>

#include "dialogs_fixture.h"
#include "setup_dataToGridObj.h"
#include "setup_objDialogs.h"
#include "setup_productConfSettings.h"

namespace gw {
namespace {

using test::DialogTest;

// Rules of the up sub-type: what shows for a type on a protocol, and the byte stored.
TEST(SubTypeUpRules, ViewIndexesAndStoredByte) {
  struct View {
    std::uint8_t type, protocol;
    TSubTypeUpView view;
  };
  const View views[] = {{otDO, 1, TSubTypeUpView::None},    {otDO, 0, TSubTypeUpView::None},
                        {otDO, 3, TSubTypeUpView::Number},  {otAO, 11, TSubTypeUpView::Number},
                        {otDO_P139, 5, TSubTypeUpView::Number}, {otDO_FN, 3, TSubTypeUpView::None},
                        {otDI, 1, TSubTypeUpView::Input},   {otAI, 0, TSubTypeUpView::Input},
                        {otCN, 3, TSubTypeUpView::None},    {otTX, 3, TSubTypeUpView::None}};
  for (const View& v : views) EXPECT_EQ(SubTypeUpView(v.type, v.protocol), v.view) << int(v.type) << "/" << int(v.protocol);

  struct Byte {
    std::uint8_t type, subType;
    int typeIndex, timeIndex;
    std::uint8_t stored;  // OK without a change
  };
  const Byte bytes[] = {{otDI, 0x21, 1, 1, 0x21}, {otDI, 0x23, 1, 1, 0x21}, {otDI, 0x1E, 0, 0, 0x00},
                        {otAI, 0x42, 2, 2, 0x42}, {otAI, 0x19, 1, 0, 0x01}, {otAI, 0x81, 1, 4, 0x81}};
  for (const Byte& b : bytes) {
    SCOPED_TRACE(int(b.subType));
    EXPECT_EQ(SubTypeUpTypeIndex(b.type, b.subType), b.typeIndex);
    EXPECT_EQ(SubTypeUpTimeIndex(b.subType), b.timeIndex);
    EXPECT_EQ(SubTypeUpFromChoice(b.typeIndex, b.timeIndex), b.stored);
  }
  EXPECT_EQ(SubTypeUpTypeItems(otAI), (std::vector<std::string>{"Normalized", "Floating Point", "Step Position"}));
}

TEST(SubTypeUpRules, TypedNumberIsOneByte) {
  const std::pair<const char*, int> cases[] = {{"0", 0}, {"12", 12}, {" 255 ", 255}, {"256", -1},
                                               {"-1", -1}, {"1x", -1}, {"", -1}};
  for (const auto& [text, want] : cases) {
    const auto v = SubTypeNumber(text);
    EXPECT_EQ(v ? int(*v) : -1, want) << text;
  }
}

TEST(CommentPrefixRules, AddAndRemoveOnlyThatPrefix) {
  EXPECT_EQ(WithCommentPrefix("F1", "Breaker"), "F1_Breaker");
  EXPECT_EQ(WithCommentPrefix("F1", ""), "F1_");
  EXPECT_EQ(WithCommentPrefix("", "Breaker"), "Breaker");
  struct Case {
    const char* comment;
    bool removed;
    const char* after;
  };
  // F1XBreaker was not made by "Add": cutting it would lose the X.
  const Case cases[] = {{"F1_Breaker", true, "Breaker"}, {"F1XBreaker", false, "F1XBreaker"},
                        {"f1_Breaker", false, "f1_Breaker"}, {"F1_", true, ""}, {"F1", false, "F1"},
                        {"F1__x", true, "_x"}};
  for (const Case& c : cases) {
    std::string s = c.comment;
    EXPECT_EQ(RemoveCommentPrefix("F1", s), c.removed) << c.comment;
    EXPECT_EQ(s, c.after);
  }
  std::string s = "Breaker";
  EXPECT_FALSE(RemoveCommentPrefix("", s));
  EXPECT_EQ(s, "Breaker");
}

TEST(EventNumberRules, Texts) {
  EXPECT_EQ(EventNumberText(-1, 12), "12");
  EXPECT_EQ(EventNumberText(7, 12), "7-12");
  EXPECT_EQ(EventNumberText(0, 0), "0-0");
}

class ObjDialogs : public DialogTest {
 protected:
  // Port i gets the protocol and one device with `objects` objects of the type.
  Objekt& Obj(int port, std::uint8_t protocol, std::uint8_t type, int subVer11 = -1) {
    Port* p = doc().GetPrt(port);
    p->SetProtocol(protocol);
    Device* dev = doc().AddDevicesPS(nullptr, false, -1, 1);
    dev->SetPortNr(p->id());
    if (subVer11 >= 0) dev->ProtocolSubVersion().SetSubVerProto11(subVer11);
    Objekt* o = doc().AddObjectsPS(dev, nullptr, -1, 1);
    o->SetioType(type);
    doc().confChange(false);
    return *o;
  }
  template <class T>
  static T* Find(QDialog& d, const char* name) {
    T* w = d.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static void Click(QDialog& d, const char* name) { QTest::mouseClick(Find<QPushButton>(d, name), Qt::LeftButton); }
};

TEST_F(ObjDialogs, SubTypeUpOfAnInputKeepsWhatItShowsAndClearsTheRest) {
  doc().product()->SetCode("QB5");
  Objekt& di = Obj(0, 3, otDI);
  di.SetobjectSubTypeUp(0x21);
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Object Sub Type Up");
    EXPECT_TRUE(Find<QGroupBox>(d, "GroupBox1")->isHidden());
    EXPECT_EQ(Find<QComboBox>(d, "cmbType")->currentText(), "Double");
    EXPECT_EQ(Find<QComboBox>(d, "cmbTime")->currentText(), "With Short Time");
    EXPECT_FALSE(test::SaveScreenshot(d, "object_subtype_up_input").empty());
    Click(d, "btnOK");
  };
  EXPECT_FALSE(EditObjectSubTypeUp(di));  // accepted, but nothing changed
  EXPECT_EQ(test::Snapshot(doc()), before);

  di.SetobjectSubTypeUp(0x23);
  EXPECT_TRUE(EditObjectSubTypeUp(di));
  EXPECT_EQ(di.objectSubTypeUp(), 0x21);

  // Cancel after edits: the window's close leaves the byte.
  const std::string before2 = test::Snapshot(doc());
  act = [&](QDialog& d) {
    Find<QComboBox>(d, "cmbType")->setCurrentIndex(0);
    Find<QComboBox>(d, "cmbTime")->setCurrentIndex(2);
    d.reject();
  };
  EXPECT_FALSE(EditObjectSubTypeUp(di));
  EXPECT_EQ(test::Snapshot(doc()), before2);

  act = [&](QDialog& d) {
    Find<QComboBox>(d, "cmbTime")->setCurrentIndex(2);
    Click(d, "btnOK");
  };
  EXPECT_TRUE(EditObjectSubTypeUp(di));
  EXPECT_EQ(di.objectSubTypeUp(), 0x41);
}

TEST_F(ObjDialogs, SubTypeUpOfAnOutputIsATypedByte) {
  Objekt& iec = Obj(0, 1, otDO);
  Objekt& cn = Obj(1, 3, otCN);
  int shown = 0;
  act = [&](QDialog&) { ++shown; };
  EXPECT_FALSE(EditObjectSubTypeUp(iec));
  EXPECT_FALSE(EditObjectSubTypeUp(cn));
  EXPECT_EQ(shown, 0);

  Objekt& mb = Obj(2, 3, otDO);
  mb.SetobjectSubTypeUp(9);
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    EXPECT_TRUE(Find<QGroupBox>(d, "GroupBox2")->isHidden());
    EXPECT_EQ(Find<QLineEdit>(d, "Edit1")->text(), "9");
    Find<QLineEdit>(d, "Edit1")->setText("300");
    Click(d, "btnDone");  // refused: the dialog stays
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(test::SaveScreenshot(d, "object_subtype_up_output").empty());
    d.reject();
  };
  EXPECT_FALSE(EditObjectSubTypeUp(mb));
  ASSERT_EQ(answers.texts().size(), 1u);
  EXPECT_NE(answers.texts()[0].find("300"), std::string::npos);
  EXPECT_EQ(test::Snapshot(doc()), before);
  act = [&](QDialog& d) {
    Find<QLineEdit>(d, "Edit1")->setText("17");
    Click(d, "btnDone");
  };
  EXPECT_TRUE(EditObjectSubTypeUp(mb));
  EXPECT_EQ(mb.objectSubTypeUp(), 17);
}

TEST_F(ObjDialogs, CommandAddressOpensWithWhatItCanShow) {
  Objekt& o = Obj(0, 3, otDO);  // Modbus: three down addresses
  ASSERT_EQ(o.MaxDownAddressCount(), 3);
  ASSERT_TRUE(o.SetobjectAddrDownStr("5"));
  auto values = [](QDialog& d) {
    return std::to_string(Find<QSpinBox>(d, "selectOnSpn")->value()) + "/" +
           std::to_string(Find<QSpinBox>(d, "selectOffSpn")->value()) + "/" +
           std::to_string(Find<QSpinBox>(d, "execSpn")->value());
  };
  act = [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Modbus");
    EXPECT_EQ(values(d), "5/5/5");
    EXPECT_FALSE(test::SaveScreenshot(d, "command_address").empty());
  };
  EXPECT_TRUE(EditCommandAddress(o));  // the three-part form is stored on close
  EXPECT_EQ(o.objectAddrDownStr(), "5/5/5");
  const std::string before = test::Snapshot(doc());
  EXPECT_FALSE(EditCommandAddress(o));  // closing again without an edit changes nothing
  EXPECT_EQ(test::Snapshot(doc()), before);
  act = [&](QDialog& d) {
    Find<QSpinBox>(d, "selectOnSpn")->setValue(10);
    Find<QSpinBox>(d, "selectOffSpn")->setValue(11);
    Find<QSpinBox>(d, "execSpn")->setValue(12);
  };
  EXPECT_TRUE(EditCommandAddress(o));
  EXPECT_EQ(o.objectAddrDownStr(), "10/11/12");
}

// A single address at or above the limit shows as 0: closing the window must not make it 0/0/0.
TEST_F(ObjDialogs, CommandAddressItCouldNotShowIsKept) {
  Objekt& o = Obj(0, 3, otDO);
  o.SetModbusAddrDown(static_cast<std::int64_t>(o.DownAddressLimit()));
  const std::string before = test::Snapshot(doc());
  const std::int64_t addr = o.ModbusAddrDown();
  act = [&](QDialog& d) { EXPECT_EQ(Find<QSpinBox>(d, "execSpn")->value(), 0); };
  EXPECT_FALSE(EditCommandAddress(o));
  EXPECT_EQ(o.ModbusAddrDown(), addr);
  EXPECT_EQ(test::Snapshot(doc()), before);
  act = [&](QDialog& d) { Find<QSpinBox>(d, "execSpn")->setValue(3); };
  EXPECT_TRUE(EditCommandAddress(o));
  EXPECT_EQ(o.objectAddrDownStr(), "0/0/3");
}

TEST_F(ObjDialogs, SpabusCommandCaptionAndDataNumbers) {
  Objekt& spac = Obj(0, 11, otDO, 21);
  ASSERT_EQ(spac.MaxDownAddressCount(), 3);
  act = [&](QDialog& d) { EXPECT_EQ(d.windowTitle(), "Spabus"); };
  EditCommandAddress(spac);

  Objekt& o = Obj(1, 11, otDO);
  ASSERT_EQ(o.MaxDownAddressCount(), 2);
  ASSERT_TRUE(o.SetobjectAddrDownStr("7"));
  act = [&](QDialog& d) {
    EXPECT_EQ(Find<QSpinBox>(d, "DataOnSpn")->value(), 7);
    EXPECT_EQ(Find<QSpinBox>(d, "DataOffSpn")->value(), 7);
    QSpinBox* on = Find<QSpinBox>(d, "DataOnSpn");
    on->clear();
    QTest::keyClicks(on, "40000");
    EXPECT_EQ(on->value(), 4000);  // the fifth digit does not fit
    on->setValue(40000);
    EXPECT_EQ(on->value(), 32767);
    EXPECT_FALSE(test::SaveScreenshot(d, "spabus_data_numbers").empty());
  };
  EXPECT_TRUE(EditSpabusDataNumbers(o));
  EXPECT_EQ(o.objectAddrDownStr(), "32767/7");
}

TEST_F(ObjDialogs, SpabusEventNumbers) {
  Objekt& o = Obj(0, 11, otDI);
  o.critMax = 14;
  o.fallback = true;  // shows 65 in the off cell
  ASSERT_EQ(o.offEvNrStr(), "65");
  act = [&](QDialog& d) {
    EXPECT_EQ(Find<QSpinBox>(d, "ChNrSpn")->value(), -1);
    EXPECT_EQ(Find<QSpinBox>(d, "EvNrSpn")->value(), 14);
  };
  EXPECT_FALSE(EditSpabusEventNumbers(o, gw_ofCritMaxFsOffEvNr));
  EXPECT_EQ(o.critMax, 14);
  EXPECT_TRUE(o.fallback);

  o.SeterrEvNrStr("3-12");
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    EXPECT_EQ(Find<QSpinBox>(d, "ChNrSpn")->value(), 3);
    EXPECT_EQ(Find<QSpinBox>(d, "EvNrSpn")->value(), 12);
    EXPECT_FALSE(test::SaveScreenshot(d, "spabus_event_numbers").empty());
  };
  EXPECT_FALSE(EditSpabusEventNumbers(o, gw_ofErrorEvNr));
  EXPECT_EQ(test::Snapshot(doc()), before);

  act = [&](QDialog& d) {
    Find<QSpinBox>(d, "ChNrSpn")->setValue(7);
    Find<QSpinBox>(d, "EvNrSpn")->setValue(12);
  };
  EXPECT_TRUE(EditSpabusEventNumbers(o, gw_ofCritMinFsOnEvNr));
  EXPECT_EQ(o.onEvNrStr(), "7-12");
  act = [&](QDialog& d) {
    EXPECT_EQ(Find<QSpinBox>(d, "ChNrSpn")->value(), 7);
    Find<QSpinBox>(d, "ChNrSpn")->setValue(-1);
    Find<QSpinBox>(d, "EvNrSpn")->setValue(150);
  };
  EXPECT_TRUE(EditSpabusEventNumbers(o, gw_ofCritMinFsOnEvNr));
  EXPECT_EQ(o.onEvNrStr(), "99");
  int shown = 0;
  act = [&](QDialog&) { ++shown; };
  EXPECT_FALSE(EditSpabusEventNumbers(o, gw_ofComment));
  EXPECT_EQ(shown, 0);
}

TEST_F(ObjDialogs, PropertiesWriteAtOnceAndCloseOnDeactivation) {
  Objekt& o = Obj(0, 3, otDI);
  o.noCsvLog = true;
  const std::vector<TGWObjectFields> fields{gw_ofNoFlags, gw_ofNoCsvLog, gw_ofComment, gw_ofNoMainLog,
                                            gw_ofFilterChange};
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    auto* g = Find<QTableWidget>(d, "gridProps");
    ASSERT_EQ(g->rowCount(), 5);
    EXPECT_EQ(g->item(1, 0)->text(), "NoCsvLog");
    EXPECT_EQ(g->item(2, 0)->text(), "");
    EXPECT_EQ(static_cast<QComboBox*>(g->cellWidget(1, 1))->currentText(), "Yes");
    EXPECT_EQ(static_cast<QComboBox*>(g->cellWidget(0, 1))->currentText(), "No");
    EXPECT_FALSE(test::SaveScreenshot(d, "object_properties").empty());
  };
  EXPECT_FALSE(EditObjectProperties(o, fields));
  EXPECT_EQ(test::Snapshot(doc()), before);

  act = [&](QDialog& d) {
    auto& f = static_cast<TFormObjProperties&>(d);
    f.Choose(1, 1);  // the value it had still counts as a choice
    f.Choose(0, 1);
    f.FormDeactivate();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  };
  EXPECT_TRUE(EditObjectProperties(o, fields));
  EXPECT_EQ(o.noFlags, 1);
  EXPECT_TRUE(o.noCsvLog);
  act = [&](QDialog& d) {
    EXPECT_EQ(Find<QTableWidget>(d, "gridProps")->rowCount(), 0);
  };
  EXPECT_FALSE(EditObjectProperties(o, {}));
}

TEST_F(ObjDialogs, PriceServerSettings) {
  Objekt& o = Obj(0, 3, otAI);
  o.CPS_API_AI = {30, "http://cps.local/api", "k1"};
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    EXPECT_EQ(Find<QLineEdit>(d, "Edit_Key")->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(test::SaveScreenshot(d, "price_server").empty());
  };
  EXPECT_FALSE(EditCPSSettings(o));
  EXPECT_EQ(test::Snapshot(doc()), before);

  struct Case {
    const char* period;
    int stored;
  };
  const Case cases[] = {{"abc", 60}, {" 15 ", 15}, {"", 60}, {"30", 30}};
  for (const Case& c : cases) {
    act = [&](QDialog& d) { Find<QLineEdit>(d, "Edit_Period")->setText(c.period); };
    EXPECT_EQ(EditCPSSettings(o), c.stored != 30) << c.period;
    EXPECT_EQ(o.CPS_API_AI.Period, c.stored) << c.period;
    o.CPS_API_AI.Period = 30;
  }
  o.CPS_API_AI.URL = "  http://x ";
  act = nullptr;
  EXPECT_TRUE(EditCPSSettings(o));  // trimmed on show
  EXPECT_EQ(o.CPS_API_AI.URL, "http://x");
}

TEST_F(ObjDialogs, CommentPrefixOfOneDevice) {
  Obj(0, 3, otDI);
  Objekt& a = Obj(1, 3, otDI);
  Device* dev = a.OwnerDevice<Device>();
  Objekt* b = doc().AddObjectsPS(dev, nullptr, -1, 1);
  a.SetComment("Breaker");
  b->SetComment("");
  doc().confChange(false);
  const int devNr = dev->id() + 1;
  act = [&](QDialog& d) {
    EXPECT_EQ(Find<QComboBox>(d, "DevIdCmb")->currentIndex(), devNr - 1);
    EXPECT_EQ(Find<QComboBox>(d, "DevIdCmb")->count(), doc().DeviceCount());
    EXPECT_FALSE(test::SaveScreenshot(d, "comment_prefix").empty());
    d.reject();  // closing leaves everything
  };
  const std::string before = test::Snapshot(doc());
  OpenCommentPrefix(devNr);
  EXPECT_EQ(test::Snapshot(doc()), before);

  act = [&](QDialog& d) {
    Find<QLineEdit>(d, "PrefixEdt")->setText("F1");
    Click(d, "AddPrefixBtn");
  };
  OpenCommentPrefix(devNr);
  EXPECT_EQ(a.Comment(), "F1_Breaker");
  EXPECT_EQ(b->Comment(), "F1_");
  EXPECT_TRUE(doc().confChanged());

  b->SetComment("F1XBreaker");
  act = [&](QDialog& d) {
    Find<QLineEdit>(d, "PrefixEdt")->setText("F1");
    Click(d, "RemovePrefixBtn");
  };
  OpenCommentPrefix(devNr);
  EXPECT_EQ(a.Comment(), "Breaker");
  EXPECT_EQ(b->Comment(), "F1XBreaker");

  // An empty prefix changes nothing.
  doc().confChange(false);
  const std::string before2 = test::Snapshot(doc());
  act = [&](QDialog& d) {
    Find<QLineEdit>(d, "PrefixEdt")->clear();
    Click(d, "AddPrefixBtn");
  };
  OpenCommentPrefix(devNr);
  EXPECT_EQ(test::Snapshot(doc()), before2);
}

TEST_F(ObjDialogs, TheGridHooksAreFilled) {
  TObjectCellDialogs hooks;
  RegisterObjectCellDialogs(hooks);
  EXPECT_TRUE(hooks.EditSpabusDataNumbers && hooks.EditCommandAddress && hooks.EditCPSSettings &&
              hooks.EditObjectSubTypeUp && hooks.EditSpabusEventNumbers && hooks.EditObjectProperties &&
              hooks.CommentPrefix);
  EXPECT_FALSE(hooks.EditSubTypeDown);  // the grid's own popup window
}

}  // namespace
}  // namespace gw
