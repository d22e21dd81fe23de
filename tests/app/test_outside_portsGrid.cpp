// Faults found trying the ports grid from outside; each test holds the behaviour expected.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "setup_data.h"
#include "setup_dataToGridPorts.h"
#include "setup_productConfSettings.h"

namespace gw {
namespace {

struct OutsideDoc {
  std::unique_ptr<TGWSetupData> d = std::make_unique<TGWSetupData>();
  explicit OutsideDoc(const char* code, std::int32_t ports = 3) {
    d->product()->SetCode(code);
    d->initDefaults();
    d->ResetArrays();
    if (d->PortCount() < ports) d->AddPortsPS(nullptr, -1, ports - d->PortCount());
  }
};

struct OutsideGrid {
  TFakeGrid g;
  TDataToGridPorts a{&g};
  explicit OutsideGrid(TGWSetupData* doc) {
    a.SetZXTData(doc);
    a.dataToGrid(doc);
  }
  bool Choose(std::int32_t port, TGWPortFields f, const std::string& item) {
    const auto items = a.EditorItems(port + 1, a.FieldRow(f));
    const auto it = std::find(items.begin(), items.end(), item);
    EXPECT_NE(it, items.end()) << item;
    return a.ComboChoice(port + 1, a.FieldRow(f), static_cast<std::int32_t>(it - items.begin()), item);
  }
};

// A sub-version choice that makes the link address one byte long clamps a larger address to 255,
// as the length cell's own choice does.
TEST(PortsGridOutside, SubVersionThatShortensTheLinkLengthClampsTheAddress) {
  for (const char* choice : {"101 b", "104"}) {
    SCOPED_TRACE(choice);
    OutsideDoc doc("VU6", 3);
    OutsideGrid g(doc.d.get());
    Port* p = doc.d->GetPrt(1);
    p->SetProtocol(0);
    p->SetupProtocolSubVersion(1);
    p->portLinkaddressLength = 2;
    p->portLinkaddress = 1000;
    EXPECT_TRUE(g.Choose(1, gw_pfUpProtocolSubVersion, choice));
    ASSERT_EQ(p->portLinkaddressLength, 1);
    EXPECT_LE(p->portLinkaddress, 255);
  }
  // The typed sub-version of another protocol shortens the length through the same setter.
  OutsideDoc doc("VU6", 3);
  OutsideGrid g(doc.d.get());
  Port* p = doc.d->GetPrt(1);
  p->SetProtocol(2);
  p->SetupProtocolSubVersion(0);
  p->portLinkaddressLength = 2;
  p->portLinkaddress = 1000;
  EXPECT_TRUE(g.a.EditChange(2, g.a.FieldRow(gw_pfUpProtocolSubVersion), "5"));
  ASSERT_EQ(p->portLinkaddressLength, 1);
  EXPECT_LE(p->portLinkaddress, 255);
}

// Shortening the ASDU address to one byte clamps an address above 255, like the link address.
TEST(PortsGridOutside, ShorterASDULengthClampsTheASDUAddress) {
  OutsideDoc doc("VU6", 3);
  OutsideGrid g(doc.d.get());
  Port* p = doc.d->GetPrt(1);
  p->SetProtocol(0);
  p->ASDUaddrLen = 2;
  p->IECportASDUaddress = 1000;
  EXPECT_TRUE(g.Choose(1, gw_pfLengthOfASDUAddress, "1 Byte"));
  ASSERT_EQ(p->ASDUaddrLen, 1);
  EXPECT_EQ(p->IECportASDUaddress, 255);
}

}  // namespace
}  // namespace gw
