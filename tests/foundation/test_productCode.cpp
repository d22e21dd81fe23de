/*
 * Checks how a typed product code is sorted into a family, brought to its stored spelling,
 * validated and split into parts. SetCode chooses a decoder, and the tests tell the family from
 * the dynamic type of what dcode() returns. Family and validity are separate answers: a code can
 * belong to a family and still be unsupported. Each SetCode may bring another decoder type, so the
 * tests fetch dcode() again after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "setup_productCode.h"

namespace gw {
namespace {

enum Family { Old, VU6, QBM, QB7, HLK, Unknown };

// The first cast that succeeds decides, so a decoder class derived from another one in this list
// would have to be tried before its base. Any other decoder type counts as Unknown.
Family FamilyOf(const TProductCode& pc) {
  const TProductCodeBase* d = pc.dcode();
  if (dynamic_cast<const TProductCode_Old*>(d)) return Old;
  if (dynamic_cast<const TProductCode_VU6*>(d)) return VU6;
  if (dynamic_cast<const TProductCode_QBM*>(d)) return QBM;
  if (dynamic_cast<const TProductCode_QB7*>(d)) return QB7;
  if (dynamic_cast<const TProductCode_HLK*>(d)) return HLK;
  return Unknown;
}

struct CodeCase {
  const char* typed;
  Family family;
  bool valid;
  const char* stored;
};

TEST(ProductCode, ClassifiesNormalisesAndValidates) {
  // Recognised codes are stored in capitals, apart from the small e in "VU6e" and after "VU6-";
  // unknown text stays as typed. The number of parts helps to choose the family: "VU6-e1112-R211"
  // and "QBM-C1" are one part short and become Unknown, while a bare "HLK" is already HLK, only
  // not valid. QB7 accepts any further text.
  const CodeCase cases[] = {
      // Old-style kind names
      {"qb5/zrk", Old, true, "QB5/ZRK"},
      {"QB5", Old, true, "QB5"},
      {"zrk", Old, true, "ZRK"},
      {"qbm-c", Old, true, "QBM-C"},
      {"QBM0", Old, true, "QBM0"},
      {"qbm", Old, true, "QBM"},
      {"VU6E", Old, true, "VU6e"},
      {"vu6e", Old, true, "VU6e"},
      {"VU6", Old, true, "VU6"},
      {"zrk-a", Old, true, "ZRK-A"},
      {"ZRK-XA", Old, true, "ZRK-XA"},
      // VU6 family
      {"VU6-e1112-R211-C0", VU6, true, "VU6-e1112-R211-C0"},
      {"VU6-E1112-R211-C0", VU6, true, "VU6-e1112-R211-C0"},
      {"vu6-e1112-l2xx-c1", VU6, true, "VU6-e1112-L2XX-C1"},
      {"VU6-X1112-R211-C0", VU6, false, "VU6-X1112-R211-C0"},
      {"VU6-e1132-R211-C0", VU6, false, "VU6-e1132-R211-C0"},
      {"VU6-e1112-R411-C0", VU6, false, "VU6-e1112-R411-C0"},
      {"VU6-e1112-R211-D0", VU6, false, "VU6-e1112-R211-D0"},
      {"VU6-e1112-R211-C2", VU6, false, "VU6-e1112-R211-C2"},
      {"VU6-e111-R211-C0", VU6, false, "VU6-e111-R211-C0"},
      {"VU6-e1112-R211", Unknown, false, "VU6-e1112-R211"},
      // QBM family
      {"QBM-C1-D-M1", QBM, true, "QBM-C1-D-M1"},
      {"QBM-C1-D", QBM, true, "QBM-C1-D"},
      {"qbm-c2-o-m2", QBM, true, "QBM-C2-O-M2"},
      {"QBM-C1-B", QBM, true, "QBM-C1-B"},
      {"QBM-C1-D-M3", QBM, false, "QBM-C1-D-M3"},
      {"QBM-C1-D-X1", QBM, false, "QBM-C1-D-X1"},
      {"QBM-C1-D-M", QBM, false, "QBM-C1-D-M"},
      {"QBM-C3-D", QBM, false, "QBM-C3-D"},
      {"QBM-C1-X", QBM, false, "QBM-C1-X"},
      {"QBM-C1-DD", QBM, false, "QBM-C1-DD"},
      {"QBM-C1", Unknown, false, "QBM-C1"},
      // QB7 family
      {"QB7", QB7, true, "QB7"},
      {"qb7-anything-at-all", QB7, true, "QB7-ANYTHING-AT-ALL"},
      // HLK family
      {"HLK-LB-R4-HH", HLK, true, "HLK-LB-R4-HH"},
      {"HLK-CL-S4-N", HLK, true, "HLK-CL-S4-N"},
      {"hlk-cl-s4-dd-pi", HLK, true, "HLK-CL-S4-DD-PI"},
      {"HLK-GL-G4-CC", HLK, true, "HLK-GL-G4-CC"},
      {"HLK-CH-N4-NN-NNV", HLK, true, "HLK-CH-N4-NN-NNV"},
      {"HLK-EL-S4-DD", HLK, false, "HLK-EL-S4-DD"},      // model E takes one card
      {"HLK-EL-S4-D", HLK, true, "HLK-EL-S4-D"},
      {"HLK-LA-N4-HI", HLK, false, "HLK-LA-N4-HI"},      // card pair H then I
      {"HLK-LA-N4-II", HLK, true, "HLK-LA-N4-II"},
      {"HLK-LA-N4-NA", HLK, false, "HLK-LA-N4-NA"},      // no first card, yet a second
      {"HLK-XL-S4-N", HLK, false, "HLK-XL-S4-N"},        // unknown model letter
      {"HLK-LH-R4-HH", HLK, false, "HLK-LH-R4-HH"},      // model L needs power A or B
      {"HLK-CL-S7-N", HLK, false, "HLK-CL-S7-N"},        // modem 7
      {"HLK-CL-S4-EC", HLK, false, "HLK-CL-S4-EC"},      // card E allows no second card
      {"HLK-BL-S4-NN-NNV", HLK, false, "HLK-BL-S4-NN-NNV"},  // redundant V only on C and G
      {"HLK-CL-S4-N-PI", HLK, false, "HLK-CL-S4-N-PI"},  // five parts need a two-letter part 3
      {"HLK-CL-S4", HLK, false, "HLK-CL-S4"},
      {"HLK", HLK, false, "HLK"},
      // Unknown
      {"", Unknown, false, ""},
      {"Foo-bar", Unknown, false, "Foo-bar"},
      {" VU6", Unknown, false, " VU6"},  // the facade does not trim
  };
  for (const auto& c : cases) {
    TProductCode pc;
    pc.SetCode(c.typed);
    EXPECT_EQ(FamilyOf(pc), c.family) << '"' << c.typed << '"';
    EXPECT_EQ(pc.isCodeSupported(), c.valid) << '"' << c.typed << '"';
    EXPECT_EQ(pc.code(), c.stored) << '"' << c.typed << '"';
  }
}

TEST(ProductCode, OldCodesNameTheirKind) {
  struct Case {
    const char* text;
    TForm_SetupVer kind;
  };
  // Several spellings share a kind: QB5, QB5/ZRK and ZRK are all svQB5, and QBM0 is svQBM. Letter
  // case does not matter.
  const Case cases[] = {
      {"QB5", svQB5},   {"qb5/zrk", svQB5}, {"ZRK", svQB5},       {"VU6", svVU6},    {"vu6e", svVU6e},
      {"QBM", svQBM},   {"QBM0", svQBM},    {"qbm-c", svQBMC},    {"ZRK-A", svZRK_A}, {"zrk-xa", svZRK_XA},
  };
  for (const auto& c : cases) {
    TForm_SetupVer kind = svUnknown;
    EXPECT_TRUE(IsOldProductCode(c.text, kind)) << c.text;
    EXPECT_EQ(kind, c.kind) << c.text;
    TProductCode pc;
    pc.SetCode(c.text);
    const auto* old = dynamic_cast<const TProductCode_Old*>(pc.dcode());
    ASSERT_NE(old, nullptr) << c.text;
    EXPECT_EQ(old->typ(), c.kind) << c.text;
  }
  // A text that is refused must leave the caller's kind untouched. The whole text has to match, so
  // the trailing blank in "QB5 " is enough to refuse it.
  TForm_SetupVer kind = svQB7;
  for (const char* text : {"", "QB7", "VU6-e1112-R211-C0", "QB5 ", "HLK"}) {
    EXPECT_FALSE(IsOldProductCode(text, kind)) << '"' << text << '"';
  }
  EXPECT_EQ(kind, svQB7);
}

TEST(ProductCode, PartsAndCharacters) {
  TProductCode pc;
  pc.SetCode("HLK-CL-S4-DD-PI");
  const auto* hlk = dynamic_cast<const TProductCode_HLK*>(pc.dcode());
  ASSERT_NE(hlk, nullptr);
  // Parts are split at the hyphens and counted from 0, the family name included, so "PI" is part
  // 4. An index outside the code gives an empty text or '\0', also when it is negative.
  EXPECT_EQ(pc.baseName(), "HLK");
  EXPECT_EQ(hlk->baseName(4), "PI");
  EXPECT_EQ(hlk->baseName(5), "");
  EXPECT_EQ(hlk->baseName(-1), "");
  EXPECT_EQ(hlk->cModel(), 'C');
  EXPECT_EQ(hlk->cExpansionCard2(), 'D');
  // The wetting voltage is the second character of part 4. The redundant power is the third, which
  // "PI" does not have but "NNV" would.
  EXPECT_EQ(hlk->cWettingVoltage(), 'I');
  EXPECT_EQ(hlk->cRedundantPower(), '\0');  // past the part's end
  EXPECT_EQ(hlk->PartChar(7, 0), '\0');
  EXPECT_EQ(hlk->PartChar(1, -1), '\0');

  pc.SetCode("VU6-e1122-L2XX-C1");
  const auto* vu6 = dynamic_cast<const TProductCode_VU6*>(pc.dcode());
  ASSERT_NE(vu6, nullptr);
  // Within "e1122" the e is character 0, port C1 is character 3 and GPS sync is character 4. The
  // secondary power is the 1 of "C1".
  EXPECT_EQ(vu6->c0(), 'e');
  EXPECT_EQ(vu6->cPortC1(), '2');
  EXPECT_EQ(vu6->cGPSsync(), '2');
  EXPECT_EQ(vu6->cExpansionCard1(), 'L');
  EXPECT_EQ(vu6->cSecondaryPower(), '1');

  pc.SetCode("");
  // An empty code still has a decoder behind it, one without parts, so dcode() can be used here
  // without a null check.
  EXPECT_EQ(pc.dcode()->PartCount(), 0);
  EXPECT_EQ(pc.baseName(), "");
}

}  // namespace
}  // namespace gw
