/*
 * Checks small model helpers through tables of inputs and expected results: texts shown for
 * objects, rules for identifiers, feature names and the defaults of a few records. The display-id
 * test links objects to fake devices and documents, because the text depends on both. The other
 * tests need no document, and each builds its own values, so their order doesn't matter.
 */
#include <gtest/gtest.h>

#include "model_fakes.h"
#include "setup_modelRoutines.h"
#include "setup_typeDefs_io.h"

using namespace gw;
using namespace gw::test;

TEST(ModelRoutines, DisplayIds) {
  FakeDoc zrk, zrka, other;
  zrk.product()->SetCode("QB5");
  zrka.product()->SetCode("ZRK-A");
  other.product()->SetCode("VU6");
  ASSERT_EQ(zrk.product()->ioType(), gw_iotZRK);
  ASSERT_EQ(zrka.product()->ioType(), gw_iotZRKA);

  FakeDevice dev0, dev1, dev7;
  dev1.Setid(1);
  dev7.Setid(7);

  // Ids count from 0 but are shown from 1, so id 2 reads as 3. Without an owner the device part is
  // "?".
  Objekt plain;
  plain.Setid(2);
  EXPECT_EQ(ObjectDisplayId(plain), "D?-3");
  plain.SetOwnerDevice(&dev0);
  EXPECT_EQ(ObjectDisplayId(plain), "D1-3");

  // With a ZRK or ZRKA document and a device the id is shown plus one. With another product, or
  // with either link null, it is shown as it is: id 4 gives "IO-4", not "IO-5".
  struct Case {
    FakeDoc* doc;
    FakeDevice* dev;
    int id;
    const char* text;
  } cases[] = {
      {&zrk, &dev1, 4, "E1-5"}, {&zrk, &dev0, 0, "MX-1"}, {&zrk, &dev7, 2, "IO-3"},
      {&zrka, &dev1, 4, "IO-5"}, {&other, &dev1, 4, "IO-4"}, {nullptr, &dev1, 4, "IO-4"},
      {&zrk, nullptr, 4, "IO-4"},
  };
  for (const auto& c : cases) {
    ObjektZRK io;
    io.Setid(c.id);
    Attach(io, c.dev, c.doc);
    EXPECT_EQ(ObjectDisplayId(io), c.text);
  }
}

TEST(ModelRoutines, StreetLightNames) {
  // Positions past the end of a base, and unknown bases, give an empty name.
  struct Case {
    int base, pos;
    const char* name;
  } cases[] = {{sl_btAO, 19, "AO_CLS"}, {sl_btDI, 3, "DI_FxS"}, {sl_btAO, 119, "AO_D_100"},
               {sl_btCN, 5, ""},        {7, 0, ""},             {sl_btAI, 120, ""}, {255, 255, ""}};
  for (const auto& c : cases)
    EXPECT_EQ(SLSignalName(static_cast<std::uint8_t>(c.base), static_cast<std::uint8_t>(c.pos)), c.name);
}

TEST(ModelRoutines, IdentifierRules) {
  // The text is trimmed and lowered, then a leading digit and each character not allowed become
  // "_", so "1 Line" gives "__line". "1x" separates the two checks: its characters are fine, but a
  // name can't start with a digit.
  struct Case {
    const char* text;
    const char* sanitized;
    bool chars, valid;
  } cases[] = {
      {"1 Line", "__line", false, false}, {"Ab-C", "ab_c", false, false}, {"   ", "", false, false},
      {"_x1", "_x1", true, true},         {"1x", "_x", true, false},      {"", "", false, false},
      {" Flow ", "flow", true, true},     {"_", "_", true, true},
      // A character beyond ASCII is one underscore however many bytes it takes.
      {"\xC4\x8C" "erpadlo 2", "_erpadlo_2", false, false}, {"Pump \xE2\x82\xAC", "pump__", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SanitizeIdentifier(c.text), c.sanitized) << c.text;
    EXPECT_EQ(IsIdentifierChars(c.text), c.chars) << c.text;
    EXPECT_EQ(IsValidIdentifier(c.text), c.valid) << c.text;
  }
  EXPECT_TRUE(IsSingleFrmToken("flow"));
  EXPECT_TRUE(IsSingleFrmToken("12"));
  EXPECT_FALSE(IsSingleFrmToken("a+b"));
}

TEST(ModelRoutines, FeatureNamesAndCommas) {
  // Two features sharing one name would fail here, since the lookup can return just one of them.
  for (int i = 1; i < static_cast<int>(TGWSetupFeatureCount); ++i) {
    auto f = static_cast<TGWSetupFeature>(i);
    EXPECT_EQ(SetupFeatureFromName(SetupFeatureToName(f)), f);
  }
  EXPECT_EQ(SetupFeatureToName(sf_None), "");
  EXPECT_EQ(SetupFeatureToName(sf_AOScalingFiltersMB_R5394), "AO_SCALING_XML_MB");
  // The lookup ignores case but does not trim.
  EXPECT_EQ(SetupFeatureFromName("ai_no_zero_db"), sf_AINoZeroDB_R5416);
  EXPECT_EQ(SetupFeatureFromName(" AI_NO_ZERO_DB"), sf_None);
  EXPECT_EQ(SetupFeatureFromName("other"), sf_None);
  EXPECT_EQ(CommaToDot("1,5"), "1.5");
  EXPECT_EQ(CommaToDot("1,2,3"), "1.2.3");
}

TEST(ModelRoutines, ClickedCell) {
  TClickedCell c;
  ObjektZRK io;
  Objekt plain;
  c.obj = &io;
  c.row = 3;
  c.col = 4;
  c.obj_col = gw_ofComment;
  EXPECT_EQ(c.zrk(), &io);
  c.obj = &plain;
  EXPECT_EQ(c.zrk(), nullptr);
  // reset() leaves obj_col as it was.
  c.reset();
  EXPECT_EQ(c.obj, nullptr);
  EXPECT_EQ(c.row, 0);
  EXPECT_EQ(c.col, 0);
  EXPECT_EQ(c.obj_col, gw_ofComment);
}

TEST(ModelRoutines, Iec104Params) {
  TIEC104Params p;
  p.t0 = 1;
  p.enabled = true;
  p.init();
  EXPECT_FALSE(p.isValid());
  EXPECT_EQ(p.t0.val, 30u);
  EXPECT_EQ(p.t1.val, 15u);
  EXPECT_EQ(p.t2.val, 10u);
  EXPECT_EQ(p.t3.val, 20u);
  EXPECT_EQ(p.k, 12);
  EXPECT_EQ(p.w, 8);
  p.enabled = true;
  EXPECT_TRUE(p.isValid());
  // A valid set needs t2 < t1 < t3, both strict: 10 < 11 < 12 passes, while 15, 15, 20 fails on
  // equality.
  struct Case {
    std::uint32_t t1, t2, t3;
    bool ok;
  } cases[] = {{15, 15, 20, false}, {20, 10, 20, false}, {11, 10, 12, true}, {15, 16, 20, false}};
  for (const auto& c : cases) {
    p.t1 = c.t1;
    p.t2 = c.t2;
    p.t3 = c.t3;
    EXPECT_EQ(p.isValid(), c.ok);
  }
}

TEST(ModelRoutines, CpsApiAiRecord) {
  TCPSAPIAI r;
  r.Period = 5;
  r.URL = "x";
  r.APIKey = "k";
  r.Init();
  EXPECT_EQ(r.Period, 60);
  EXPECT_TRUE(r.URL.empty());
  EXPECT_TRUE(r.APIKey.empty());
}
