// Objects found by up address or name, and the other questions the document answers
// about its objects.
#include <gtest/gtest.h>

#include "doc_fixture.h"
#include "setup_typeDefs_frm.h"

namespace gw {
namespace {

using test::TestDoc;

struct Named : TestDoc {
  Objekt* pump;
  Objekt* zero;
  Named() {
    AddPortsPS(nullptr, -1, 1);
    AddDevicesPS(nullptr, false, -1, 1);
    pump = AddObjectsPS(GetDev(0), nullptr, -1, 1);
    pump->SetobjectAddrUp(1201);
    pump->SetAddrName("pump");
    zero = AddObjectsPS(GetDev(0), nullptr, -1, 1);
    zero->SetAddrName("idle");
  }
};

TEST(ObjQueries, ByUpAddressOrName) {
  Named doc;
  Objekt* o = nullptr;
  EXPECT_TRUE(doc.GetObjectByUpAddr(1201, o));
  EXPECT_EQ(o, doc.pump);
  EXPECT_FALSE(doc.GetObjectByUpAddr(1202, o));
  EXPECT_EQ(o, nullptr);
  o = doc.pump;
  EXPECT_FALSE(doc.GetObjectByUpAddrGT0(0, o));
  EXPECT_EQ(o, doc.pump);  // left as it was
  EXPECT_TRUE(doc.GetObjectByUpAddrOrName("PUMP", o));
  EXPECT_EQ(o, doc.pump);
  EXPECT_TRUE(doc.GetObjectByUpAddrOrName("1201", o));  // the address is a name too
  // A name whose object has up address 0: false, but the object is given.
  EXPECT_FALSE(doc.GetObjectByUpAddrOrName("idle", o));
  EXPECT_EQ(o, doc.zero);
  o = doc.pump;
  EXPECT_FALSE(doc.GetObjectByUpAddrOrNameGT0("", o));
  EXPECT_EQ(o, doc.pump);
  EXPECT_FALSE(doc.GetObjectByUpAddrOrName("nobody", o));
  EXPECT_EQ(o, nullptr);

  struct Case {
    const char* text;
    std::uint32_t addr;
  } cases[] = {{"123", 123}, {"pump", 1201}, {"idle", 0}, {"nobody", 0}, {"4294967295", 4294967295U}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(doc.NameToAddr(c.text), c.addr) << c.text;
  // A formula's output named by the document's objects.
  auto* f = static_cast<ObjektFrm*>(doc.AddFormulasP(nullptr, -1, 1));
  f->SetobjectAddrDownStr("pump");
  EXPECT_EQ(f->objectAddrDown(), 1201U);
}

TEST(ObjQueries, SmsPortsWithAPhoneNumber) {
  TestDoc doc;
  doc.AddPortsPS(nullptr, -1, 3);
  for (std::int32_t i = 0; i < 3; ++i) doc.GetPrt(i)->Protocol = 26;
  doc.GetPrt(0)->SMSData.PhoneNumber = "+3725551234";
  doc.GetPrt(2)->SMSData.PhoneNumber = "5551";
  doc.GetPrt(2)->Protocol = 14;
  EXPECT_EQ(doc.ValidSMSPortCount(), 1);
}

TEST(ObjQueries, DiagnosticObjects) {
  TestDoc doc;
  doc.AddDevicesPS(nullptr, false, -1, 2);  // no ports: both on the virtual port
  doc.GetDev(1)->SetPortNr(0);
  for (std::int32_t d = 0; d < 2; ++d) {
    for (std::uint8_t sub : {1, 2, 3}) {
      Objekt* o = doc.AddObjectsPS(doc.GetDev(d), nullptr, -1, 1);
      o->SetSubTypeUp(sub);
    }
  }
  doc.GetObj(0, 3)->SetioType(otAI);
  EXPECT_TRUE(doc.GetDiagnosticObjects(false).empty());  // never filled
  const std::vector<Objekt*>& diag = doc.GetDiagnosticObjects(true);
  ASSERT_EQ(diag.size(), 1U);
  EXPECT_EQ(diag[0], doc.GetObj(0, 2));
  EXPECT_EQ(&doc.GetDiagnosticObjects(false), &diag);
  // After its object went, the list no longer holds it.
  doc.RemoveObjects(0, 2, 1);
  EXPECT_TRUE(doc.GetDiagnosticObjects(false).empty());
}

}  // namespace
}  // namespace gw
