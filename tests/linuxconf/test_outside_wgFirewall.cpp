// Several WireGuard interfaces, some without a usable key, through a whole write.
#include <gtest/gtest.h>

#include "firewall_fixture.h"
#include "setup_LinuxConf_SNMP.h"
#include "setup_LinuxConf_WG.h"

namespace gw {
namespace {

using test::Fw;
using test::Has;
using L = std::vector<std::string>;

const char* const kKey = "PrivateKey = yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=";

void AddWG(Fw& t, const char* name, const char* keyLine, const char* port) {
  TLinuxConf_WG_Conf* f = t.lc.wg()->List().AddWG(name);
  f->Setdata(test::Lines({"[Interface]", keyLine, "Address = 10.1.0.1/24", (std::string("ListenPort = ") + port).c_str()}));
}

std::string Rule(const char* port) {
  return "    /usr/sbin/iptables -t filter -A INPUT -p udp --dport " + std::string(port) +
         " -m conntrack --ctstate NEW -j ACCEPT";
}

// Only the interfaces written get a port, whatever their order; a second round writes the same.
TEST(OutsideWGFirewall, MixedInterfacesOpenOnlyThePortsOfThoseWritten) {
  Fw t;
  t.lc.file_S39iptables->Setmode(lcm_FullAutomatic);
  AddWG(t, "wg2", kKey, "51822");
  AddWG(t, "wg0", "# no key yet", "51820");
  AddWG(t, "wg10", kKey, "51830");
  AddWG(t, "wg1", "PrivateKey = short", "51821");
  t.lc.wg()->toData();
  t.lc.toFiles();
  const L& s = t.lc.file_S39iptables->data();
  EXPECT_TRUE(Has(s, Rule("51822")));
  EXPECT_TRUE(Has(s, Rule("51830")));
  EXPECT_FALSE(Has(s, Rule("51820")));
  EXPECT_FALSE(Has(s, Rule("51821")));
  EXPECT_FALSE(Has(s, "    # Allow services for (wg0) - WireGuard"));
  EXPECT_EQ(t.lc.wg()->List().Count(), 2);
  const L once = s;
  t.lc.wg()->toData();
  t.lc.toFiles();
  EXPECT_EQ(t.lc.file_S39iptables->data(), once);
}

// A save another model refuses leaves the WireGuard interfaces as they were: none is dropped
// before the user has seen why.
TEST(OutsideWGFirewall, ARefusedSaveDropsNoWireGuardInterface) {
  Fw t;
  AddWG(t, "wg0", "# no key yet", "51820");
  AddWG(t, "wg1", kKey, "51821");
  t.lc.wg()->toData();
  t.lc.snmp()->enabled = true;
  t.lc.snmp()->SystemLocation = "room \"4\"";
  EXPECT_THROW(t.lc.toFiles(), ESNMPValueError);
  EXPECT_EQ(t.lc.wg()->List().Count(), 2);
}

}  // namespace
}  // namespace gw
