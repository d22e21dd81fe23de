// Tried from outside: the OpenVPN page's server fields against what OpenVPN reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gw_test_support.h"
#include "linux_test_doc.h"
#include "setup_vpnPage.h"

namespace gw {
namespace {

// A remote line shown in the page and taken back with no edit comes back as OpenVPN read
// it: a port OpenVPN takes by its service name stays what it was, and words parted by tabs
// stay the same words (OpenVPN parts them at a tab as at a blank).
TEST(VPNPageOutside, ARemoteLineShownAndTakenBackIsUnchanged) {
  struct Case {
    const char* line;  // what the tunnel's record holds for a hand-edited remote line
    const char* back;
  };
  const Case cases[] = {{"remote vpn.example.net openvpn", "remote vpn.example.net openvpn"},
                        {"remote vpn.example.net\t1195", "remote vpn.example.net 1195"},
                        {"remote vpn.example.net\t1195\ttcp", "remote vpn.example.net 1195 tcp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const vpnpage::TRemote r = vpnpage::SplitRemote(c.line);
    EXPECT_TRUE(vpnpage::HostValid(r.server)) << r.server;
    EXPECT_EQ(vpnpage::JoinRemote(r.server, vpnpage::PortShown(r, true), r.third), c.back);
  }
}

// A server port the page takes is one OpenVPN connects to: "0x1BB" and "$1BB" read as
// numbers here, but OpenVPN hands them to the resolver as service names it cannot find.
TEST(VPNPageOutside, EveryServerPortThePageTakesIsOneOpenVPNConnectsTo) {
  const std::string openvpn = test::FindTool("openvpn");
  ASSERT_FALSE(openvpn.empty()) << "openvpn is not installed";
  test::TempDir dir;
  const test::TToolRun key = test::RunTool({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                            dir.path("c.key"), "-out", dir.path("c.crt"), "-subj", "/CN=t", "-days",
                                            "2"},
                                           true);
  ASSERT_EQ(key.exitCode, 0) << key.output;
  for (const char* port : {"443", "65535", "0x1BB", "$1BB"}) {
    SCOPED_TRACE(port);
    if (!vpnpage::PortValid(port)) continue;  // refused: fine
    dir.write("c.conf", "client\ndev tun\nnobind\nremote 127.0.0.1 " + std::string(port) + "\nca " + dir.path("c.crt") +
                            "\ncert " + dir.path("c.crt") + "\nkey " + dir.path("c.key") + "\nverb 3\n");
    const test::TToolRun r =
        test::RunTool({"timeout", "2", "unshare", "-n", openvpn, "--config", dir.path("c.conf")}, true);
    EXPECT_NE(r.output.find("link remote: [AF_INET]127.0.0.1:"), std::string::npos) << r.output;
  }
}

}  // namespace
}  // namespace gw
