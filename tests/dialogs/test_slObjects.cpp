// The street-light OPC object rows: gathering, browse names, duplicates, sorting, write-back.
#include <gtest/gtest.h>

#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_localTimeUTC.h"
#include "setup_slObjects.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_frm.h"

namespace gw {
namespace {

// Drives the OPC object list without a window, on a document that starts with one port. Most tests
// put devices or formulas in the document and let synchronizeWithRegularObjects gather rows from
// them; edits are made on the rows, and saveSLObjValues carries them back to the objects. A linked
// device contributes its status object first, so with a single device Row(0) is that object and
// Row(j) is its object j. The choice and text tests work on bare TSLObject values instead. The
// local time source is replaced for each test, because alarm times are converted on the way in and
// out.
class SLObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two hours east of UTC, no daylight saving.
    previous = SetLocalTimeSource({[] {
                                     TTimeZoneInformation z;
                                     // Bias is in minutes and is what must be added to local time
                                     // to get UTC, so a zone ahead of UTC is negative: 22:00 UTC
                                     // shows as 00:00.
                                     z.Bias = -120;
                                     return z;
                                   },
                                   [] { return 46000.5; }});
    doc.AddPortsP(nullptr, -1, 1);
  }
  // The time source lives outside the fixture; left in place, it would shift the times of later
  // tests in the same process.
  void TearDown() override { SetLocalTimeSource(previous); }
  // A device with the OPC link and objects of the given OPC ids (after its status object).
  Device* AddDevice(std::int32_t link, std::initializer_list<int> nodes) {
    Device* d = doc.AddDevicesP(nullptr, false, -1, 1);
    d->SetOPCLinkID(link);
    // The new device is appended, so its index is the last one.
    const int n = doc.DeviceCount() - 1;
    // Insertion starts at 1 because index 0 is the status object, which keeps its OPC id 0.
    doc.AddObjectsP(n, nullptr, 1, static_cast<std::int32_t>(nodes.size()));
    int j = 1;
    for (int node : nodes) doc.GetObjF(n, j++)->NodeID = node;
    return d;
  }
  // Lists the sources in row order, so a single comparison checks both which rows exist and how
  // they are sorted.
  std::vector<std::string> Sources() {
    std::vector<std::string> v;
    for (int i = 0; i < list.Count(); ++i) v.push_back(list.Row(i).FSource);
    return v;
  }
  TGWSetupData doc;
  // Must stay declared after doc: the list is constructed with its address and has to be destroyed
  // before it.
  TSLObjectList list{&doc};
  TLocalTimeSource previous;
};

TEST_F(SLObjects, OnlyLinkedDevicesAndFormulasGiveRows) {
  AddDevice(1, {5, 0});
  AddDevice(0, {7});
  AddDevice(-1, {8});
  doc.AddFormulasP(nullptr, -1, 2);
  // Just the last of the two added formulas is linked, so the other gives no row.
  static_cast<ObjektFrm*>(doc.GetFrmObj(doc.FormulaCount() - 1))->FrmOPCLinkID = 1;
  doc.GetFrmObj(doc.FormulaCount() - 1)->NodeID = 9;
  // Source names count from 1, so the formula at index count - 1 is shown as "F-" plus the count.
  const int lastFormula = doc.FormulaCount();
  list.synchronizeWithRegularObjects();
  EXPECT_EQ(Sources(), (std::vector<std::string>{"O-1-1", "O-1-2", "O-1-3", "F-" + std::to_string(lastFormula)}));
  for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.Row(i).FID, i + 1);
  // Drops the rows with OPC id 0, here the status object O-1-1 and the second object O-1-3.
  list.excludeNoNode = true;
  list.synchronizeWithRegularObjects();
  EXPECT_EQ(Sources(), (std::vector<std::string>{"O-1-2", "F-" + std::to_string(lastFormula)}));
}

TEST_F(SLObjects, DefaultBrowseNameByBaseTypeIsWrittenBack) {
  AddDevice(1, {3});
  Objekt* o = doc.GetObjF(0, 1);
  o->SetobjectType(otAI);
  // A lone dash counts as no name and is replaced by the default of the AI base type.
  o->BrowseName = "-";
  list.synchronizeWithRegularObjects();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Row(1).FBrowseName, "LocalLightSensor");
  list.saveSLObjValues();
  EXPECT_EQ(o->BrowseName, "LocalLightSensor");
  // SlID receives the one-based row number: object 1 stands behind the status object, hence 2.
  EXPECT_EQ(o->SlID, 2);
}

TEST_F(SLObjects, AlarmValidTimeShowsLocalAndGoesBackAsUtc) {
  AddDevice(1, {1, 2});
  doc.GetObjF(0, 1)->AlarmCheck = "22:00:00";
  // A value without colons is a plain number, not a time of day, and passes unconverted in both
  // directions.
  doc.GetObjF(0, 2)->AlarmCheck = "30";
  list.synchronizeWithRegularObjects();
  EXPECT_EQ(list.Row(1).FAlarmCheck, "00:00:00");
  EXPECT_EQ(list.Row(2).FAlarmCheck, "30");
  // 08:30 local minus two hours is stored as 06:30 UTC.
  list.SLObjEditChange(list.Row(1), sl_ofAlarmCheck, "08:30:00");
  list.saveSLObjValues();
  EXPECT_EQ(doc.GetObjF(0, 1)->AlarmCheck, "06:30:00");
  EXPECT_EQ(doc.GetObjF(0, 2)->AlarmCheck, "30");
}

TEST_F(SLObjects, EqualNonZeroOpcIdsAreMarked) {
  AddDevice(1, {5, 5, 0, 0, 6});
  list.synchronizeWithRegularObjects();
  std::vector<bool> dup;
  for (int i = 0; i < list.Count(); ++i) dup.push_back(list.Row(i).Dupnode);
  // The status object has OPC id 0.
  EXPECT_EQ(dup, (std::vector<bool>{false, true, true, false, false, false}));
  list.SLObjEditChange(list.Row(5), sl_ofNodeID, "5");
  EXPECT_TRUE(list.Row(5).Dupnode);
  // Text that is no number becomes 0, and 0 is never a duplicate, so the row loses its mark
  // although rows 2 and 5 still share id 5.
  list.SLObjEditChange(list.Row(1), sl_ofNodeID, "x");
  EXPECT_EQ(list.Row(1).FNodeID, 0);
  EXPECT_FALSE(list.Row(1).Dupnode);
}

struct ChoiceCase {
  SLObjectBaseTypes type;
  int position;
  std::int32_t node;
  const char* browse;
};

TEST_F(SLObjects, PositionChoiceBuildsTheBrowseName) {
  // A known position gives its fixed name. Position 0 gives BROWSENAME, followed by the OPC id
  // unless that is 0; a TX row keeps the name it had.
  const ChoiceCase cases[] = {
      {sl_btDO, 13, 0, "ManualOverrideControl"}, {sl_btDI, 12, 0, "GuardState"}, {sl_btAO, 19, 0, "CentralLightSensor_RV"},
      {sl_btAO, 25, 0, "AnalogControl"},         {sl_btDI, 0, 17, "BROWSENAME 17"}, {sl_btDI, 0, 0, "BROWSENAME"},
      {sl_btAI, 17, 0, "Temperature"},           {sl_btTX, 2, 0, "kept"},         {sl_btDI, 7, 0, "CBStatus"},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.position));
    TSLObject r;
    r.FBaseType = c.type;
    r.FNodeID = c.node;
    r.FBrowseName = "kept";
    list.SLObjComboObjectChange(r, sl_ofFeederType, c.position);
    EXPECT_EQ(r.FFtype, c.position);
    EXPECT_EQ(r.FBrowseName, c.browse);
  }
}

TEST_F(SLObjects, UsedTakesTheUpAddressAsOpcId) {
  TSLObject r;
  r.FAddrUp = 1234;
  r.FFtype = 0;
  list.SLObjComboObjectChange(r, sl_ofUsed, 1);
  EXPECT_EQ(r.FUsed, 1);
  EXPECT_EQ(r.FNodeID, 1234);
  EXPECT_EQ(r.FBrowseName, "BROWSENAME 1234");
  TSLObject s;
  s.FFtype = 7;
  s.FNodeID = 3;
  // The id is already 3, so it is not replaced, and the name comes from subtype 7 instead of the
  // id.
  list.SLObjComboObjectChange(s, sl_ofUsed, 1);
  EXPECT_EQ(s.FNodeID, 3);
  EXPECT_EQ(s.FBrowseName, "CBStatus");
}

TEST_F(SLObjects, DisplayTexts) {
  TSLObject r;
  r.FBaseType = sl_btDO;
  r.FFtype = 14;
  r.FUsed = 1;
  EXPECT_EQ(TSLObjectList::SLObjGetDisplText(r, sl_ofBaseType), "DO");
  EXPECT_EQ(TSLObjectList::SLObjGetDisplText(r, sl_ofFeederType), "DO_FxC");
  EXPECT_EQ(TSLObjectList::SLObjGetDisplText(r, sl_ofUsed), "Yes");
  EXPECT_EQ(TSLObjectList::SLObjGetDisplText(r, sl_ofPeriodicSave), "No");
  r.FFtype = 0;
  EXPECT_EQ(TSLObjectList::SLObjGetDisplText(r, sl_ofFeederType), "None");
  // A column outside the grid falls back to the source field.
  EXPECT_EQ(TSLObjectList::colToField(-4), sl_ofSource);
  EXPECT_EQ(TSLObjectList::colToField(7), sl_ofNodeID);
}

TEST_F(SLObjects, SortsRenumberFromTheTop) {
  AddDevice(1, {0, 0, 0});
  list.synchronizeWithRegularObjects();
  ASSERT_EQ(list.Count(), 4);
  const int feeders[] = {3, -2, 1, 1};
  const int positions[] = {0, 0, 5, 2};
  for (int i = 0; i < 4; ++i) {
    list.Row(i).FFeeder = feeders[i];
    list.Row(i).FPosition = positions[i];
  }
  // Feeders compare by absolute value, so -2 lands between 1 and 3; the two rows with feeder 1 are
  // ordered by position, 2 before 5.
  list.Sort(sl_soFeederPos);
  EXPECT_EQ(Sources(), (std::vector<std::string>{"O-1-4", "O-1-3", "O-1-2", "O-1-1"}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list.Row(i).FID, i + 1);
  list.Sort(sl_soSource);
  EXPECT_EQ(Sources(), (std::vector<std::string>{"O-1-1", "O-1-2", "O-1-3", "O-1-4"}));
}

TEST_F(SLObjects, RowOfARemovedObjectIsSkippedAtWriteBack) {
  AddDevice(1, {4, 5});
  list.synchronizeWithRegularObjects();
  ASSERT_EQ(list.Count(), 3);
  list.Row(1).FName = "edited";
  // Row(2) now refers to an object that is gone. The write-back passes over it, still saves
  // Row(1), and keeps all three rows in the list.
  doc.RemoveObjects(0, 2, 1);
  EXPECT_NO_THROW(list.saveSLObjValues());
  EXPECT_EQ(doc.GetObjF(0, 1)->Comment(), "edited");
  TSLObject* row = nullptr;
  // Row numbers here are one-based, so 3 is the last row, and both 0 and 4 are out of range.
  EXPECT_TRUE(list.findSLObject(3, row));
  EXPECT_FALSE(list.findSLObject(4, row));
  EXPECT_FALSE(list.findSLObject(0, row));
}

TEST_F(SLObjects, PasteCopiesOneFieldAndCountsFeedersOn) {
  AddDevice(1, {1, 2});
  list.synchronizeWithRegularObjects();
  list.Row(1).FFeeder = 4;
  list.Row(1).FName = "lamp";
  list.Row(1).FBrowseName = "source name";
  const std::string browse = list.Row(2).FBrowseName;
  // Grid row 3 is Row(2). The feeder is pasted as source plus one, 4 to 5, the name is copied
  // unchanged, and the browse name is not pasted at all.
  list.SLPasteSource = &list.Row(1);
  list.pasteFromCTRLAction(3, sl_ofFeeder);
  list.pasteFromCTRLAction(3, sl_ofName);
  list.pasteFromCTRLAction(3, sl_ofBrowseName);
  EXPECT_EQ(list.Row(2).FFeeder, 5);
  EXPECT_EQ(list.Row(2).FName, "lamp");
  EXPECT_EQ(list.Row(2).FBrowseName, browse);
}

}  // namespace
}  // namespace gw
