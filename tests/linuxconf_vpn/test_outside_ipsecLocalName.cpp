// A "Local" name with blanks around it (free text of the IPsec dialog's drop-down), written
// and read by strongSwan.
#include <gtest/gtest.h>

#include "gw_test_support.h"
#include "ipsec_fixture.h"
#include "setup_LinuxConf_IPSec.h"
#include "strongswan_runner.h"

namespace gw {
namespace {

class IPsecLocalNameOutside : public test::SwanctlLoad {};

// The interface's network is what charon gets as local selector, as without the blank.
TEST_F(IPsecLocalNameOutside, ALocalNameWithABlankStillSelectsItsNetwork) {
  for (const char* local : {"eth0", " eth0", "eth0 "}) {  // the first as typed without blanks
    SCOPED_TRACE(std::string("'") + local + "'");
    test::FakeIPsecParent parent;
    TLinuxConf_IPsec_strongSwan m{&parent};
    test::AddConnection(m, "192.0.2.10", local, "10.9.0.0/16", "secret one");
    m.SetsetupFormat("vici");
    m.fromData();
    const std::string text = test::JoinLines(m.file_swanctl_conf->data());
    const test::Loaded r = test::LoadIntoCharon(charon_, "swanctl.conf", text);
    EXPECT_EQ(r.exitCode, 0) << text << test::JoinLines(r.loaded);
    EXPECT_NE(r.conns.find("local:  " + parent.getEthNetwork("eth0")), std::string::npos) << text << r.conns;
  }
}

}  // namespace
}  // namespace gw
