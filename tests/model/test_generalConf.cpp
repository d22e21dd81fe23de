/*
 * Checks the general settings of a configuration, both on their own and inside a document. A bare
 * TGeneralConf shows the defaults and plain setters; what depends on the product, such as the GPS
 * start value and the meaning of a mirror mask, needs a document, reached through parent. The last
 * test covers what a copy takes over and what it leaves alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "doc_fixture.h"
#include "setup_generalConf.h"

namespace gw {
namespace {

using test::TestDoc;

TEST(GeneralConf, Defaults) {
  TGeneralConf g;
  EXPECT_EQ(g.IpAddress, "192.168.0.111");
  EXPECT_EQ(g.GWIpAddress(), "0.0.0.0");
  EXPECT_EQ(g.TimezoneName, "localtime");
  EXPECT_EQ(g.GPSEnabled, 1);
  EXPECT_EQ(g.GPSPort(), gw_gpsOptical);
  EXPECT_EQ(g.analogGroups, (std::array<std::uint16_t, 3>{2, 4, 8}));
  EXPECT_EQ(g.disableGwXmlGeneration, 1);
  g.SetGWIpAddress("");
  EXPECT_EQ(g.GWIpAddress(), "0.0.0.0");
}

// A new configuration's GPS: on an input of the product that takes no port, or off
// where there is none (an input on a port would take that port from the user).
TEST(GeneralConf, NewConfigurationGPSIsOnAnInputOfTheProduct) {
  struct Case {
    const char* code;
    int enabled;
    TGWGeneralGPSPort port;
  } cases[] = {{"HLK-CL-S4-N", 0, gw_gpsOptical},
               {"QBM-C1-D", 0, gw_gpsOptical},
               {"VU6", 1, gw_gpsOptical},
               {"VU6-e1112-R211-C0", 1, gw_gpsOptical},
               {"QB5", 0, gw_gpsOptical},
               {"QBM-C", 0, gw_gpsOptical}};
  for (const auto& c : cases) {
    TestDoc d(c.code);
    EXPECT_EQ(d.GeneralConf->GPSEnabled, c.enabled) << c.code;
    // The port of a configuration with GPS off is left unchecked.
    if (c.enabled) {
      EXPECT_EQ(d.GeneralConf->GPSPort(), c.port) << c.code;
    }
  }
}

TEST(GeneralConf, InvalidGPSValueReadsAsFirstChoiceAndIsStoredBack) {
  TGeneralConf g;
  g.SetGPSPortRaw(7);
  // The stored 7 matches no port, so it reads as the first one, and the stored number is then 0.
  EXPECT_EQ(g.GPSPort(), gw_gpsOptical);
  EXPECT_EQ(g.GPSPortStored(), 0);
  g.SetGPSPort(gw_gpsRS422);
  EXPECT_EQ(g.string_GPSPort(), "5-RS422");
}

TEST(GeneralConf, DeviceNameBySoftwareVersion) {
  struct Case {
    std::uint16_t ver;
    const char* name;
  };
  // Both ends of the range 1000 to 2000 belong to the VU6 name; 999 and 2001 fall outside.
  for (const Case& c : {Case{999, "QB5/ZRK"}, Case{1000, "VU6/ZRK"}, Case{2000, "VU6/ZRK"}, Case{2001, "QB5/ZRK"}}) {
    TGeneralConf g;
    g.SetsoftWver(c.ver);
    EXPECT_EQ(g.getDevName(), c.name) << c.ver;
  }
}

TEST(GeneralConf, MirrorMasksByGeneration) {
  struct Case {
    const char* code;
    const char* range;
    std::uint16_t mask;
    const char* written;  // the range text the mask writes back
  };
  // QB5 uses one bit per port: 1,3 gives 1 + 4 = 5. VU6 packs up to three port numbers of five
  // bits, the last one lowest: 2,5,9 gives 2 * 1024 + 5 * 32 + 9 = 2217, and the fourth port, 20,
  // is dropped. A mask of 32 has its low five bits zero and writes back no range.
  const Case cases[] = {
      {"QB5", "1,3", 5, "1,3"},
      {"QB5", "16", 0x8000, "16"},
      {"VU6", "2,5,9,20", 2217, "2,5,9"},
      {"VU6", "7", 7, "7"},
      {"VU6", "32", 32, ""},
      {"QB5", "", 0, ""},
  };
  for (const Case& c : cases) {
    TestDoc doc(c.code);
    TGeneralConf g;
    g.parent = &doc;
    // The product behind parent decides the mask format, so parent is set before any mask is read
    // or written.
    g.SetPortMirroring(c.range);
    EXPECT_EQ(g.PortMirrorGr1Mask(), c.mask) << c.code << " " << c.range;
    g.SetPortMirrorGr1Mask(c.mask);
    EXPECT_EQ(g.portMirroring2().GetElem(0)->rangeString(), c.written) << c.code << " " << c.range;
  }
}

TEST(GeneralConf, MaskWriteMakesThreeGroupsAndReadsWithoutDocumentGiveZero) {
  TestDoc doc("VU6");
  TGeneralConf g;
  g.parent = &doc;
  g.SetPortMirrorGr3Mask(3);
  ASSERT_EQ(g.portMirroring2().Count(), 3);
  EXPECT_TRUE(g.portMirroring2().GetElem(0)->isEmpty());
  EXPECT_TRUE(g.portMirroring2().GetElem(1)->isEmpty());
  EXPECT_EQ(g.portMirroring2().GetElem(2)->rangeString(), "3");
  EXPECT_EQ(g.PortMirrorGrMask(5), 0);
  // Group 3 still holds its range, but without a document there is no product to choose the
  // format, so the mask reads as 0.
  g.parent = nullptr;
  EXPECT_EQ(g.PortMirrorGr3Mask(), 0);
}

TEST(GeneralConf, CopyCallsTargetHandlerOnceAndSkipsTransparentAndOrig) {
  TGeneralConf src, dst;
  src.SetsetupVer(7);
  src.SetsetupVerOrig(3);
  src.SetPortMirroring("1..2");
  src.transparent().Add("4");
  src.IpAddress = "10.0.0.1";
  // Set before the handler is attached, so the only call recorded is the one made by the copy,
  // from 2 to 7.
  dst.SetsetupVer(2);
  std::vector<std::pair<int, int>> calls;
  dst.SetonSetupVerChange([&](void*, std::int32_t o, std::int32_t n) { calls.emplace_back(o, n); });
  dst.CopyGen(&src);
  ASSERT_EQ(calls.size(), 1U);
  EXPECT_EQ(calls[0], std::make_pair(2, 7));
  EXPECT_EQ(dst.setupVer(), 7);
  EXPECT_EQ(dst.setupVerOrig(), 0);
  EXPECT_EQ(dst.transparent().Count(), 0);
  EXPECT_EQ(dst.PortMirroring(), src.PortMirroring());
  EXPECT_EQ(dst.IpAddress, "10.0.0.1");
}

}  // namespace
}  // namespace gw
