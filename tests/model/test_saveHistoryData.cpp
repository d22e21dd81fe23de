/*
 * Exercises the save history: a list of rows kept in order of unique id, which trims itself,
 * numbers new rows and finds them by index or binary search. Row builds rows with chosen ids for
 * Add, while AddItem and AddNew leave the numbering and filling to the list. Ids reads the result
 * back in list order, so one comparison checks content and order together. Each test builds its
 * own list; the date test also changes the process-wide TZ variable and puts it back before it
 * checks the row.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>

#include "AppParamsConfig.h"
#include "gw_error.h"
#include "gw_test_support.h"
#include "setup_linuxDeviceInfo.h"
#include "setup_saveHistoryData.h"

namespace gw {
namespace {

// The default date matters: a row with an empty dt is dropped at the next Add, so only the test
// about undated rows passes one.
std::unique_ptr<TFileSaveHistoryDataElem> Row(std::int32_t id, const std::string& savedFor = "x",
                                              const std::string& dt = "2025-01-01T00:00:00") {
  auto r = std::make_unique<TFileSaveHistoryDataElem>();
  r->id = id;
  r->savedFor = savedFor;
  r->dt = dt;
  return r;
}

std::vector<std::int32_t> Ids(const TFileSaveHistoryData& h) {
  std::vector<std::int32_t> r;
  for (std::int32_t i = 0; i < h.Count(); ++i) r.push_back(h.GetItem(i).id);
  return r;
}

TEST(SaveHistory, TrimmingKeepsTheOldestAndTheLast100) {
  TFileSaveHistoryData h;
  for (int i = 0; i < 150; ++i) h.AddItem("VU6", gw_fileCSV, "File", nullptr, nullptr);
  ASSERT_EQ(h.Count(), 101);
  // Ids 0 to 149 were handed out. Row 0 stays as the oldest and 50 to 149 are the last 100, which
  // makes 101.
  std::vector<std::int32_t> expected{0};
  for (int id = 50; id < 150; ++id) expected.push_back(id);
  EXPECT_EQ(Ids(h), expected);
  EXPECT_EQ(h.maxID(), 149);
  h.ClearAndFree();
  EXPECT_EQ(h.Count(), 0);
  // Clearing also restarts the numbering, so the next id is 0 and not 150. AddItem returns an
  // index, which GetItem turns into the row.
  EXPECT_EQ(h.GetItem(h.AddItem("VU6", gw_fileCSV, "File", nullptr, nullptr)).id, 0);
}

TEST(SaveHistory, RowsStayInIdOrderAndSameIdReplaces) {
  TFileSaveHistoryData h;
  h.Add(Row(3));
  h.Add(Row(9));
  EXPECT_EQ(h.Add(Row(7, "first")), 1);
  EXPECT_EQ(Ids(h), (std::vector<std::int32_t>{3, 7, 9}));
  EXPECT_EQ(h.Add(Row(7, "second")), 1);
  EXPECT_EQ(h.Count(), 3);
  EXPECT_EQ(h.GetItem(1).savedFor, "second");
  EXPECT_EQ(h.maxID(), 9);
  // A new row continues after the largest id.
  EXPECT_EQ(h.GetItem(h.Add(Row(-1))).id, 10);

  // The ids are now 3, 7, 9, 10. A hit gives the row's index; a miss gives the index where the id
  // would go: 8 before 9 at 2, 11 past the end at 4.
  std::int32_t at = -1;
  EXPECT_TRUE(h.binSearch(9, at));
  EXPECT_EQ(at, 2);
  EXPECT_FALSE(h.binSearch(8, at));
  EXPECT_EQ(at, 2);
  EXPECT_FALSE(h.binSearch(11, at));
  EXPECT_EQ(at, 4);
}

TEST(SaveHistory, NoNewIdAfterTheLargest) {
  TFileSaveHistoryData h;
  h.Add(Row(5));
  h.Add(Row(std::numeric_limits<std::int32_t>::max(), "read"));
  EXPECT_EQ(test::ErrorOf([&] { h.AddItem("VU6", gw_fileCSV, "File", nullptr, nullptr); }),
            "Save history: no row id left after 2147483647");
  // The failed add leaves the rows as they were.
  EXPECT_EQ(Ids(h), (std::vector<std::int32_t>{5, std::numeric_limits<std::int32_t>::max()}));
  // Rows with their own ids still come in and stay ordered and unique.
  h.Add(Row(7));
  h.Add(Row(7, "again"));
  EXPECT_EQ(Ids(h), (std::vector<std::int32_t>{5, 7, std::numeric_limits<std::int32_t>::max()}));
  std::int32_t at = -1;
  EXPECT_TRUE(h.binSearch(std::numeric_limits<std::int32_t>::max(), at));
  EXPECT_EQ(at, 2);
}

TEST(SaveHistory, UndatedRowsGoAtTheNextAdd) {
  TFileSaveHistoryData h;
  h.Add(Row(1));
  h.Add(Row(2, "x", ""));
  // The undated row survives its own Add and goes only when row 3 arrives.
  EXPECT_EQ(h.Count(), 2);
  h.Add(Row(3));
  EXPECT_EQ(Ids(h), (std::vector<std::int32_t>{1, 3}));
}

TEST(SaveHistory, EmptySavedInTakesTheListsFileKind) {
  TFileSaveHistoryData h;
  h.Setftyp(gw_fileTARXZ);
  h.Add(Row(0));
  EXPECT_EQ(h.GetItem(0).savedIn, "tar.xz");
}

TEST(SaveHistory, AddNewRecordsDeviceAndProgram) {
  TSettingsStartup start;
  start.exeName = "/opt/gw/gwconf";
  start.tempDir = "/tmp/";
  start.exeDirWritable = true;
  start.userName = "engineer";
  start.computerName = "laptop";
  TSettings settings(start);
  settings.SetFileVersion("1.2.3.4567");

  TLinuxDeviceInfo dev;
  dev.Setdata({"version=4.2.17", "order_code=VU6-e0112-L1XX-C0", "product_id=A1", "QueryDone=1"});
  TLinuxDeviceInfo partial;
  partial.Setdata({"version=4.2.17"});

  TFileSaveHistoryData h;
  h.Setcode("VU6-e0112-L1XX-C0");
  h.Setftyp(gw_fileBIN);
  h.Setmedium("SSH");
  h.Setdev(&dev);
  h.Setsettings(&settings);
  h.SetUseDate(1741356309);  // 2025-03-07 14:05:09 UTC, recorded in local time
  // Copied because setenv may invalidate the pointer that getenv returned.
  std::string savedTz;
  const char* tz = std::getenv("TZ");
  if (tz) savedTz = tz;
  ASSERT_EQ(setenv("TZ", "ABC-2", 1), 0);  // two hours east of UTC, no zone files needed
  tzset();
  const auto& r = h.GetItem(h.AddNew());
  if (tz)
    setenv("TZ", savedTz.c_str(), 1);
  else
    unsetenv("TZ");
  // The C library must reread TZ, or later local times in this process could keep the two-hour
  // shift.
  tzset();
  // 14:05:09 UTC plus two hours.
  EXPECT_EQ(r.dt, "2025-03-07T16:05:09");
  EXPECT_EQ(r.savedFor, "VU6-e0112-L1XX-C0");
  EXPECT_EQ(r.savedIn, "bin");
  EXPECT_EQ(r.saveMedium, "SSH");
  EXPECT_TRUE(r.savedForDevice());
  EXPECT_EQ(r.fwVer, "4.2.17");
  EXPECT_EQ(r.devCode, "VU6-e0112-L1XX-C0");
  EXPECT_EQ(r.devID, "A1");
  EXPECT_EQ(r.zxtVer, "1.2.3.4567");
  EXPECT_EQ(r.zxtBuild(), "4567");
  EXPECT_EQ(r.zxtPlatform, "Win64");
  EXPECT_EQ(r.user(), "engineer");
  EXPECT_EQ(r.pcName, "laptop");

  // An incomplete answer leaves the device fields empty; no settings, no program fields.
  const auto& r2 = h.GetItem(h.AddItem("QBM-C0", gw_fileXML, "File", &partial, nullptr));
  // Empty although partial holds version=4.2.17: one known entry isn't enough to fill its field.
  EXPECT_EQ(r2.fwVer, "");
  EXPECT_EQ(r2.zxtVer, "");
  EXPECT_EQ(r2.zxtBuild(), "");
  EXPECT_EQ(r2.savedIn, "xml");
  EXPECT_FALSE(r2.savedForDevice());
}

TEST(SaveHistory, RowLookupsPastTheEndRaise) {
  TFileSaveHistoryData h;
  EXPECT_THROW(h.Last(), Error);
  EXPECT_THROW(h.GetItem(0), Error);
  h.Add(Row(5, "five"));
  EXPECT_EQ(h.Last().savedFor, "five");
  // GetItem takes an index, not an id: the row with id 5 sits at index 0.
  EXPECT_THROW(h.GetItem(1), Error);
  EXPECT_THROW(h.GetItem(-1), Error);
}

TEST(SaveHistory, RowProperties) {
  TFileSaveHistoryDataElem e;
  e.Setuser(std::string(70, 'a'));
  EXPECT_EQ(e.user().size(), 64u);
  struct Case {
    const char* medium;
    bool device;
  };
  // The medium is compared case-sensitively, so "ssh" doesn't count as a device.
  for (const Case& c : {Case{"SSH", true}, Case{"COM", true}, Case{"ssh", false}, Case{"File", false}}) {
    e.saveMedium = c.medium;
    EXPECT_EQ(e.savedForDevice(), c.device) << c.medium;
  }
}

TEST(SaveHistory, CopyDataKeepsIdsAndOrder) {
  TFileSaveHistoryData a;
  a.Add(Row(4, "four"));
  a.Add(Row(2, "two"));
  auto u = Row(8, "eight");
  u->Setuser("me");
  u->pcName = "pc";
  a.Add(std::move(u));
  TFileSaveHistoryData b;
  b.Add(Row(1));
  // The copy replaces the target's rows, so its row 1 is gone.
  b.CopyData(a);
  EXPECT_EQ(Ids(b), (std::vector<std::int32_t>{2, 4, 8}));
  EXPECT_EQ(b.GetItem(2).user(), "me");
  EXPECT_EQ(b.GetItem(2).pcName, "pc");
  EXPECT_EQ(b.maxID(), 8);
}

}  // namespace
}  // namespace gw
