// What the object writers ask of an object: buffer depth, change filter, deadband, flags,
// the formula of an alarm number.
#include "xml_fixture.h"
#include "setup_KalvexXMLObjUtils.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_frm.h"

namespace gw::test {
namespace {

TEST(XmlObjUtils, BufferDepths) {
  // A DI gets 20 although 5 is passed; the other two types keep the passed depth, and 0 stays 0.
  EXPECT_EQ(BufferDepth(0, 5), 20);
  EXPECT_EQ(BufferDepth(1, 5), 5);
  EXPECT_EQ(BufferDepth(100, 0), 0);
}

TEST(XmlObjUtils, FiltersDeadbandsAndFlags) {
  XmlConf t("QB5", 1);
  t.P(0).Protocol = 1;
  Device& d = t.AddDev(0);
  Objekt* o = t.doc->AddObjectsPS(&d, nullptr, -1, 1);
  ASSERT_NE(o, nullptr);
  struct Case {
    std::uint8_t type;
    bool change;
    bool needsChange;  // asked for DI and AI
  };
  // The filter needs both the object's FilterChange and a type in the passed list: type 2 fails on
  // the list {0, 1}, the fourth row on FilterChange.
  const Case cases[] = {{0, true, true}, {1, true, true}, {2, true, false}, {0, false, false}, {100, true, false}};
  for (const Case& c : cases) {
    o->SetobjectType(c.type);
    o->FilterChange = c.change;
    EXPECT_EQ(NeedsChangeFilter(*o, {0, 1}), c.needsChange) << int(c.type) << c.change;
  }
  // The loop leaves the object at type 100, so the type is set again before the deadband checks.
  o->SetobjectType(0);
  EXPECT_TRUE(NeedsDeadband(*t.doc, *o));
  o->SetobjectType(1);
  t.doc->features.Exclude(sf_AINoZeroDB_R5416);
  EXPECT_TRUE(NeedsDeadband(*t.doc, *o));
  o->noFlags = 1;
  // Even with noFlags set, a true second argument turns the answer to false.
  EXPECT_TRUE(HasNoFlags(*o, false));
  EXPECT_FALSE(HasNoFlags(*o, true));
  o->noFlags = 0;
  EXPECT_FALSE(HasNoFlags(*o, false));
}

TEST(XmlObjUtils, FormulaOfAnAlarmNumber) {
  XmlConf t("QB5", 1);
  // Starting from no formulas gives the three added here the indexes 0 to 2.
  t.doc->RemoveAllFormulasS();
  t.doc->AddFormulasPS(nullptr, -1, 3);
  ASSERT_EQ(t.doc->FormulaCount(), 3);
  // 7 stands twice so that the search has to return the first match, index 1, rather than index 2.
  const std::uint8_t alarms[] = {4, 7, 7};
  for (std::int32_t i = 0; i < 3; ++i) t.doc->GetFrmObjX(i)->alarmNr = alarms[i];
  EXPECT_EQ(FindFormulaByAlarmNr(*t.doc, 7), t.doc->GetFrmObjX(1));
  EXPECT_EQ(FindFormulaByAlarmNr(*t.doc, 4), t.doc->GetFrmObjX(0));
  EXPECT_EQ(FindFormulaByAlarmNr(*t.doc, 5), nullptr);
  EXPECT_TRUE(ObjectIdComparer(t.doc->GetFrmObjX(0), t.doc->GetFrmObjX(2)));
  EXPECT_FALSE(ObjectIdComparer(t.doc->GetFrmObjX(2), t.doc->GetFrmObjX(0)));
}

}  // namespace
}  // namespace gw::test
