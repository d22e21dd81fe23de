// What the BIN image keeps of a configuration beyond its records' words, and what it says
// of what it cannot keep.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bin_fixture.h"
#include "setup_BINFormat.h"

namespace gw::test {
namespace {

// The port record has no status address: it comes back from the port-status device the
// image carries, for the slave ports that have one and no other.
TEST(BinKeeps, TheStatusAddressesOfSlavePorts) {
  for (const char* code : {"QB5", "VU6", "HLK-CL-S4-N"}) {
    SCOPED_TRACE(code);
    BinFixture t(code);
    TGWSetupData& d = *t.doc;
    t.EnsurePorts(4);
    // Port 0 a master, then IEC 60870 and Modbus slaves; the Modbus slave has none.
    const std::uint8_t protocols[] = {1, 0, 2, 0};
    const std::int32_t status[] = {0, 100, 0, 70000};
    for (std::int32_t i = 0; i < 4; ++i) {
      d.GetPrt(i)->Protocol = protocols[i];
      d.GetPrt(i)->statusAddr = status[i];
    }
    const std::vector<std::uint16_t> w = t.Write();
    ASSERT_TRUE(t.errors.empty()) << t.errors[0];

    BinFixture back(code);
    back.doc->ResetArrays();
    ASSERT_TRUE(back.bin.ArrayToObjects(w.data(), w.size())) << (back.errors.empty() ? "" : back.errors[0]);
    ASSERT_EQ(back.doc->PortCount(), 4);
    for (std::int32_t i = 0; i < 4; ++i) {
      const Port* p = back.doc->GetPrt(i);
      EXPECT_EQ(p->statusAddr, status[i]) << "port " << i;
      EXPECT_EQ(p->statusObj != nullptr, status[i] > 0) << "port " << i;
      if (p->statusObj) {
        EXPECT_EQ(p->statusObj->objectAddrUp(), static_cast<std::uint32_t>(status[i]));
      }
    }
  }
}

// Text the code page cannot hold goes into the image as "?", as it always did; the save
// names each text and the character it loses. Text the code page holds is not named.
TEST(BinKeeps, TheSaveNamesTheCharactersTheCodePageCannotHold) {
  BinFixture t("VU6");
  TGWSetupData& d = *t.doc;
  t.EnsurePorts(1);
  Device* dev = d.AddDevicesPS(nullptr, false, d.DeviceCount(), 1);
  ASSERT_NE(dev, nullptr);
  dev->SetPortNr(0);
  d.AddObjectsPS(dev, nullptr, dev->objectCount(), 1);
  d.AddFormulasPS(nullptr, d.FormulaCount(), 1);
  d.GetFrmObjX(0)->SetobjectAddrUp(900);
  d.GetFrmObjX(0)->SetFormulaL("1+2");
  const std::int32_t last = dev->objectCount() - 1;
  struct Case {
    std::function<void(const std::string&)> set;
    std::function<std::string(TGWSetupData&)> get;
    std::string named;
  };
  const std::vector<Case> cases = {
      {[&](const std::string& s) { dev->ObjectList().Items(last)->SetComment(s); },
       [&](TGWSetupData& b) { return b.DeviceList->Items(0)->ObjectList().Items(last)->Comment(); },
       "Device 1, object " + std::to_string(last + 1) + ", comment"},
      {[&](const std::string& s) { dev->SetComment(s); },
       [](TGWSetupData& b) { return b.DeviceList->Items(0)->Comment(); }, "Device 1, comment"},
      {[&](const std::string& s) { d.GetPrt(0)->SetComment(s); },
       [](TGWSetupData& b) { return b.GetPrt(0)->Comment(); }, "Port 1, comment"},
      {[&](const std::string& s) { d.GetFrmObjX(0)->SetComment(s); },
       [](TGWSetupData& b) { return b.GetFrmObjX(0)->Comment(); }, "Formula No. 1, comment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    for (const Case& other : cases) other.set("plain");
    c.set("Tõnu's 日本 Δ");
    t.errors.clear();
    const std::vector<std::uint16_t> w = t.Write();
    ASSERT_EQ(t.errors.size(), 1u);
    EXPECT_EQ(t.errors[0].substr(0, t.errors[0].find('|')), "Characters Replaced");
    EXPECT_NE(t.errors[0].find(c.named + " \"Tõnu's 日本 Δ\": the character \"日\""), std::string::npos)
        << t.errors[0];
    BinFixture back("VU6");
    back.doc->ResetArrays();
    ASSERT_TRUE(back.bin.ArrayToObjects(w.data(), w.size()));
    EXPECT_EQ(c.get(*back.doc), "Tõnu's ?? ?");
    // What the code page holds goes without a word.
    c.set("Tõnu's");
    t.errors.clear();
    t.Write();
    EXPECT_TRUE(t.errors.empty()) << t.errors[0];
  }
}

// The image holds no names: the save names those it leaves out and the formulas that read
// by name; with the files beside it that keep them (the archive's) it says nothing.
TEST(BinKeeps, TheSaveNamesTheNamesItLeavesOut) {
  BinFixture t("VU6");
  TGWSetupData& d = *t.doc;
  t.EnsurePorts(1);
  Device* dev = d.AddDevicesPS(nullptr, false, d.DeviceCount(), 1);
  ASSERT_NE(dev, nullptr);
  dev->SetPortNr(0);
  d.AddObjectsPS(dev, nullptr, dev->objectCount(), 1);
  Objekt* o = dev->ObjectList().Items(dev->objectCount() - 1);
  o->SetobjectAddrUp(500);
  d.AddFormulasPS(nullptr, d.FormulaCount(), 2);
  d.GetFrmObjX(0)->SetobjectAddrUp(900);
  d.GetFrmObjX(0)->SetFormulaL("1+2");
  d.GetFrmObjX(1)->SetobjectAddrUp(901);
  d.GetFrmObjX(1)->SetFormulaL("@500*2");
  t.Write();
  EXPECT_TRUE(t.errors.empty()) << t.errors[0];

  o->SetAddrName("flow");
  d.GetFrmObjX(0)->SetAddrName("f1");
  d.GetFrmObjX(1)->SetFormulaL("@flow*2");
  t.errors.clear();
  t.Write();
  ASSERT_EQ(t.errors.size(), 1u);
  const std::string& e = t.errors[0];
  EXPECT_EQ(e.substr(0, e.find('|')), "Names Left Out");
  for (const std::string& what : {"Device 1, object " + std::to_string(dev->objectCount()) + " \"flow\"",
                                 std::string("Formula No. 1 \"f1\""),
                                 std::string("Formula No. 2 reads \"@flow\" by name")})
    EXPECT_NE(e.find(what), std::string::npos) << what << " in " << e;
  EXPECT_EQ(e.find("Formula No. 1 reads"), std::string::npos) << e;

  t.bin.NameWhatIsLeftOut = false;
  t.errors.clear();
  t.Write();
  EXPECT_TRUE(t.errors.empty()) << t.errors[0];
}

}  // namespace
}  // namespace gw::test
