// Communities are the agent's and the trap sinks' passwords: no message shows them.
#include <gtest/gtest.h>

#include "linux_test_doc.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_SNMP.h"

namespace gw {
namespace {

struct Agent {
  test::ProductDoc doc{"QBM-C"};
  TLinuxConf lc{&doc};
  Agent() { lc.loadDefaults(); }
  TLinuxConf_SNMP& snmp() { return *lc.snmp(); }
};

// A refused community is named by what it is, not shown: the save's error goes to a message box.
TEST(OutsideSNMPSecrets, ARefusedCommunityIsNotShownInTheError) {
  for (int sink = 0; sink < 2; ++sink) {
    SCOPED_TRACE(sink);
    Agent a;
    a.snmp().enabled = true;
    if (sink)
      a.snmp().TrapSinks = {"\"192.0.2.9\" \"top secret\""};
    else
      a.snmp().Community = "top secret";
    try {
      a.snmp().toFile();
      ADD_FAILURE() << "taken";
    } catch (const ESNMPValueError& e) {
      EXPECT_EQ(std::string(e.what()).find("top secret"), std::string::npos) << e.what();
    }
  }
}

// The same for a hand-edited snmpd.conf whose community the load leaves out.
TEST(OutsideSNMPSecrets, ACommunityLeftOutOnLoadIsNotShownInTheProblem) {
  Agent a;
  a.snmp().file_snmpd->Setdata(test::Lines({"SNMPDRUN=yes"}));
  a.snmp().file_snmpd_conf->Setdata(test::Lines({"rocommunity top\\secret", "trap2sink 192.0.2.9 sink\\secret"}));
  a.snmp().toData();
  ASSERT_FALSE(a.snmp().problems().empty());
  for (const std::string& p : a.snmp().problems()) EXPECT_EQ(p.find("secret"), std::string::npos) << p;
}

}  // namespace
}  // namespace gw
