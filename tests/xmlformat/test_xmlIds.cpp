// The identifier scheme: object base texts and the ids derived from them.
#include <gtest/gtest.h>

#include "setup_KalvexXMLIds.h"
#include "setup_productConfSettings.h"

namespace gw::test {
namespace {

// Arguments left out of a call mean no down address, an empty port status id and simplePy off, so
// a case names just what shapes its id. The call takes id before owner, while the id text puts the
// owner first: type 0, id 3, owner 2 becomes DI_2_3.
TXMLObjKey Key(TXMLObjKey::TKind kind, std::int32_t type, std::int32_t id, std::int32_t owner,
               std::uint32_t down = 0, const char* pst = "", bool py = false) {
  TXMLObjKey k;
  k.kind = kind;
  k.type = type;
  k.id = id;
  k.ownerId = owner;
  k.downAddress = down;
  k.portStatusID = pst;
  k.simplePy = py;
  return k;
}

TEST(XmlIds, ObjectIds) {
  struct Case {
    const char* product;
    TXMLObjKey key;
    const char* id;
  };
  // A port status id replaces owner and number, as in AI_pst_4. A formula drops its owner and
  // writes f before its id, or p when simplePy is set. For a built-in object the product decides:
  // down address 17 gives r17, id 4 gives r5, or owner and id give 9_4.
  const Case cases[] = {
      {"QB5", Key(TXMLObjKey::okDevice, 0, 3, 2), "DI_2_3"},
      {"QB5", Key(TXMLObjKey::okDevice, 1, 3, 2, 0, "pst_4"), "AI_pst_4"},
      {"QB5", Key(TXMLObjKey::okFormula, 101, 7, 0), "AO_f7"},
      {"QB5", Key(TXMLObjKey::okFormula, 100, 7, 0, 0, "", true), "DO_p7"},
      {"QB5", Key(TXMLObjKey::okDevice, 5, 1, 1), "_1_1"},  // a type without a name
      {"QB5", Key(TXMLObjKey::okDevice, 103, 0, 12), "DO_P139_12_0"},
      {"QB5", Key(TXMLObjKey::okBuiltIn, 0, 4, 9, 17), "DI_r17"},
      {"ZRK-A", Key(TXMLObjKey::okBuiltIn, 0, 4, 9, 17), "DI_r5"},
      {"QBM-C1-D-M1", Key(TXMLObjKey::okBuiltIn, 100, 4, 9, 17), "DO_9_4"},
      {"QBM-C", Key(TXMLObjKey::okBuiltIn, 2, 4, 9, 17), "CN_r17"},
      {"HLK-LB-R4-HH", Key(TXMLObjKey::okBuiltIn, 0, 4, 9, 17), "DI_9_4"},
  };
  for (const Case& c : cases) {
    TProductConfSettings p;
    p.SetCode(c.product);
    EXPECT_EQ(ObjID(c.key, p), c.id) << c.product << " " << c.id;
  }
}

TEST(XmlIds, DerivedIds) {
  TProductConfSettings p;
  p.SetCode("QB5");
  const TXMLObjKey o = Key(TXMLObjKey::okDevice, 0, 3, 2);
  const TXMLObjKey f = Key(TXMLObjKey::okFormula, 1, 8, 0);
  const TXMLObjKey g = Key(TXMLObjKey::okFormula, 100, 9, 0);
  EXPECT_EQ(ObjValueID(o, p), "DI_2_3_value");
  EXPECT_EQ(ObjFilterID(o, p), "DI_2_3_filter");
  // Numbers 0 and -1 leave the buffer id plain; 2 is put in before the suffix.
  EXPECT_EQ(ObjBufID(o, p, 0), "DI_2_3_buf");
  EXPECT_EQ(ObjBufID(o, p, -1), "DI_2_3_buf");
  EXPECT_EQ(ObjBufID(o, p, 2), "DI_2_3_2_buf");
  // A pair id takes its type prefix from the second key but keeps the argument order for the rest:
  // o is a DI and f an AI, so the id starts with AI and 2_3 stands before f8.
  EXPECT_EQ(ObjPairID(o, f, p, "_in"), "AI_2_3_f8_in");
  EXPECT_EQ(ObjPairBufID(f, o, p, 0), "DI_f8_2_3_buf");
  EXPECT_EQ(ObjPairBufID(f, o, p, 3), "DI_f8_2_3_3_buf");
  EXPECT_EQ(ObjNumID(o, p, 4, "_x"), "DI_4_2_3_x");
  // An AI formula is answered by an AO, while a DO formula repeats its own type.
  EXPECT_EQ(FrmResponseID(f, p), "AI_f8_AO_response");
  EXPECT_EQ(FrmResponseID(g, p), "DO_f9_DO_response");
}

TEST(XmlIds, StatusValueRefs) {
  struct Case {
    const char* product;
    TForm_SetupVer kind;
    TXMLObjKey::TKind objKind;
    const char* ref;
  };
  const Case cases[] = {
      {"QB5", svQB5, TXMLObjKey::okDevice, "DI_6_0_value"},
      {"QB5", svQB5, TXMLObjKey::okFormula, ""},
      {"QB5", svQB5, TXMLObjKey::okBuiltIn, ""},
      {"QBM-C1-D-M1", svQBMC, TXMLObjKey::okBuiltIn, "DI_6_0_value"},
      {"QBM-C", svQBMC, TXMLObjKey::okBuiltIn, "DI_QBMIO_value"},
      {"ZRK-A", svZRK_A, TXMLObjKey::okBuiltIn, "DI_A_value"},
      {"ZRK-XA", svZRK_XA, TXMLObjKey::okBuiltIn, "DI_XA_value"},
      {"HLK-LB-R4-HH", svVUV, TXMLObjKey::okBuiltIn, "DI_SLCIO_value"},
  };
  for (const Case& c : cases) {
    TProductConfSettings p;
    p.SetCode(c.product);
    // The key has id 2 and owner 6, yet the device case expects DI_6_0_value: the reference goes
    // to object 0 of the owner, not to the object itself. A formula gives an empty text.
    EXPECT_EQ(ObjStatusValueRef(Key(c.objKind, 0, 2, 6), p, c.kind), c.ref) << c.product;
  }
}

}  // namespace
}  // namespace gw::test
