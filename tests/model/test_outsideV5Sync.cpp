// Faults found by trying the document's Linux sync from outside; disabled until mended.
#include <gtest/gtest.h>

#include "linux_sync_fixture.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Net.h"
#include "setup_data_fixture.h"

namespace gw {
namespace {

using test::AddPort;
using test::MakeDoc;
using test::Eth0;
using test::SetAdditional;
using test::V3Doc;

// Two ports share an additional address (one alias, named after the first); the second
// loses its address: it should be on the device address again, as the first would be,
// but stays on eth0:1 and so still serves on 192.168.7.1.
TEST(OutsideV5Sync, APortThatSharedAnAliasLeavesItWithItsAddress) {
  auto doc = V3Doc();
  Port* a = AddPort(*doc, 0);
  Port* b = AddPort(*doc, 0);
  SetAdditional(a, "192.168.7.1", 24);
  SetAdditional(b, "192.168.7.1", 24);
  doc->toLinuxConf();
  ASSERT_EQ(b->ifname, "eth0:1");
  doc->fromLinuxConfTov3();
  doc->GeneralConf->StoresetupVer(3);
  SetAdditional(b, "0.0.0.0", 0);
  doc->toLinuxConf();
  EXPECT_EQ(a->ifname, "eth0:1");
  EXPECT_EQ(b->ifname, "eth0");
}

// No prefix in the configuration and none on the interface (its script had no address):
// the model takes 192.168.0.112/0 without a word and the script gets no address line at
// all, only "ip link set eth0 up": the device is unreachable after an upload.
TEST(OutsideV5Sync, NoPrefixOnEitherSideLeavesTheDeviceAnAddress) {
  auto doc = MakeDoc("VU6e");
  Eth0(*doc).mask = 0;
  doc->GeneralConf->IpAddress = "192.168.0.112";
  doc->GeneralConf->netMaskBitCount = 0;
  try {
    doc->toLinuxConf();
  } catch (const ENetworkValueError&) {
    return;  // refused with a reason: sound
  }
  const std::string script = doc->LinuxConf().Getfile_network_eth(0)->content();
  EXPECT_NE(script.find("ip address add dev eth0 local 192.168.0.112/"), std::string::npos) << script;
}

}  // namespace
}  // namespace gw
