// Faults found trying the object dialogs from outside; each test holds the behaviour expected.
#include <QComboBox>
#include <QPushButton>
#include <QtTest/QTest>

#include "dialogs_fixture.h"
#include "setup_objDialogs.h"
#include "setup_productConfSettings.h"

namespace gw {
namespace {

class ObjDialogsOutside : public test::DialogTest {
 protected:
  Objekt& Obj(std::uint8_t protocol, std::uint8_t type) {
    Port* p = doc().GetPrt(0);
    p->SetProtocol(protocol);
    Device* dev = doc().AddDevicesPS(nullptr, false, -1, 1);
    dev->SetPortNr(p->id());
    Objekt* o = doc().AddObjectsPS(dev, nullptr, -1, 1);
    o->SetioType(type);
    doc().confChange(false);
    return *o;
  }
};

// OK without an edit keeps an up sub-type whose time bits (5..7) or AI type bits (0..2) the
// lists have no item for, instead of storing 0 for the part that showed blank.
TEST_F(ObjDialogsOutside, SubTypeUpOKWithoutAnEditKeepsValuesTheListsCannotShow) {
  doc().product()->SetCode("QB5");
  struct Case {
    std::uint8_t type, subType;
  } cases[] = {{otDI, 0xA0}, {otDI, 0xE1}, {otAI, 0xC1}, {otAI, 0x05}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.subType));
    Objekt& o = Obj(3, c.type);
    o.SetobjectSubTypeUp(c.subType);
    act = [&](QDialog& d) {
      QTest::mouseClick(d.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    };
    EditObjectSubTypeUp(o);
    EXPECT_EQ(int(o.objectSubTypeUp()), int(c.subType));
  }
}

}  // namespace
}  // namespace gw
