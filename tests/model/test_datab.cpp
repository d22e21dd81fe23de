/*
 * Checks the state a configuration document keeps about itself: its feature sets, its change marks
 * and its product. Features come from the document's own settings, or from the shared default
 * settings if it has none, with the forced features on top. Changes and saves drive a set of flags
 * and counters and call one handler.
 */
#include <gtest/gtest.h>

#include "setup_datab.h"
#include "setup_productConfSettings.h"

using namespace gw;

namespace {
// Settings with a single switch, the option that decides on features 1 and 2.
struct Settings : TGWSetupSettings {
  bool ao = false;
  bool XML_AO_Filter() const override { return ao; }
};
// Lists the ordinals in the set in ascending order, so that sets compare as plain vectors.
std::vector<int> Members(const TGWSetupFeatureSet& s) {
  std::vector<int> r;
  for (int i = 0; i < static_cast<int>(TGWSetupFeatureCount); ++i)
    if (s.Contains(static_cast<TGWSetupFeature>(i))) r.push_back(i);
  return r;
}
}  // namespace

TEST(SetupCData, NewDocumentAndFeatures) {
  Settings off, on;
  on.ao = true;
  for (const TGWSetupSettings* s : {static_cast<const TGWSetupSettings*>(nullptr), static_cast<const TGWSetupSettings*>(&off),
                                    static_cast<const TGWSetupSettings*>(&on)}) {
    TGWSetupCData d(s);
    EXPECT_FALSE(d.confChanged());
    EXPECT_TRUE(d.isDefaultConf());
    EXPECT_EQ(Members(d.features), (std::vector<int>{1, 2, 3, 5, 6}));
    EXPECT_EQ(Members(d.featuresForced), (std::vector<int>{1, 2, 5, 6}));
  }
  // Ordinals 1 and 2 are forced, so the option shows only once nothing is forced: the
  // document's own settings, else the default ones, decide then.
  Settings alsoOn;
  alsoOn.ao = true;
  // The default is shared by all documents and points to a local object here, so it has to be set
  // back to null before the test ends.
  TGWSetupCData::SetDefaultSettings(&on);
  EXPECT_EQ(TGWSetupCData::DefaultSettings(), &on);
  struct Case {
    const TGWSetupSettings* own;
    std::vector<int> features;
  } cases[] = {
      {nullptr, {1, 2, 3, 5, 6}},  // the default settings have the option on
      {&off, {3, 5, 6}},
      {&alsoOn, {1, 2, 3, 5, 6}},
  };
  for (const Case& c : cases) {
    TGWSetupCData d(c.own);
    EXPECT_EQ(Members(d.features), (std::vector<int>{1, 2, 3, 5, 6}));
    // With nothing forced, defaultFeatures works from the settings alone: &off gives 3, 5, 6 even
    // while the default has the option on.
    d.featuresForced = {};
    d.defaultFeatures();
    EXPECT_EQ(Members(d.features), c.features);
  }
  TGWSetupCData::SetDefaultSettings(nullptr);
  TGWSetupCData none;
  none.featuresForced = {};
  none.defaultFeatures();
  EXPECT_EQ(Members(none.features), (std::vector<int>{3, 5, 6}));
}

TEST(SetupCData, ChangeMarksAndHandler) {
  TGWSetupCData d;
  int calls = 0;
  d.SetonConfChange([&](TGWSetupCData* sender) {
    EXPECT_EQ(sender, &d);
    ++calls;
  });
  d.confChange(false);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(d.confChanged());
  EXPECT_TRUE(d.isDefaultConf());

  for (int i = 0; i < 3; ++i) d.confChange(true);
  // The handler runs when the state turns from unchanged to changed, not on each change: three
  // changes, one call, a count of 3.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(d.confChanged());
  EXPECT_TRUE(d.confChangedTest());
  EXPECT_FALSE(d.isDefaultConf());
  EXPECT_EQ(d.confChangedCount(), 3);

  d.confSaved();
  // Saving turns the state back, which is a second call. It clears the running count but not the
  // total, so the next change makes 4.
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(d.confChanged());
  EXPECT_EQ(d.confChangedCount(), 0);
  EXPECT_EQ(d.confChangedCountTotal(), 3);
  EXPECT_TRUE(d.confChangedTest());  // stays until a caller clears it
  EXPECT_FALSE(d.isDefaultConf());

  d.confChange(true);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(d.confChangedCountTotal(), 4);
  d.initConfChangedTest();
  EXPECT_FALSE(d.confChangedTest());
  d.SetisDefaultConf(true);
  EXPECT_TRUE(d.isDefaultConf());
}

TEST(SetupCData, GenerationAndProduct) {
  struct Case {
    const char* code;
    int gen;
    TForm_SetupVer form;
  } cases[] = {{"QB5", 5, svQB5}, {"VU6", 6, svVU6}, {"HLK-CL-S4-N", 6, svHLG}, {"nonsense", 6, svNone}};
  // An unknown code still gives generation 6, but with the form svNone.
  for (const auto& c : cases) {
    TGWSetupCData d;
    d.product()->SetCode(c.code);
    EXPECT_EQ(d.gwVersion(), c.gen) << c.code;
    EXPECT_EQ(d.gwVersion2(), c.form) << c.code;
  }
  TGWSetupCData d;
  EXPECT_EQ(d.gwVersion2(), svNone);  // a fresh product has no code
  TProductConfSettings* own = d.product();
  TProductConfSettings other;
  other.SetCode("QB5");
  // The document only borrows this product, a local object that the caller keeps. Its own product
  // lives on meanwhile and comes back when null is set.
  d.Setproduct(&other);
  EXPECT_EQ(d.product(), &other);
  EXPECT_EQ(d.gwVersion(), 5);
  d.Setproduct(nullptr);
  EXPECT_EQ(d.product(), own);
}
