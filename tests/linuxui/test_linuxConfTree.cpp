// The tree of the Linux files: which nodes, in which order, with which captions, for the
// device kinds and for a configuration that uses every optional service; how a second
// build keeps, rebinds and drops nodes.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "frame_test_support.h"

namespace gw {
namespace {

const char* const kHead =
    "dns.conf\nhostname\nresolv.conf\nhosts\nntp.conf\nntpd\n"
    "PTP\n  ptp4l.cfg\n  phc2sys.cfg\n  cliopt\n";
const char* const kMiddle =
    "S39iptables\nlog-conf.xml\nlog_guard.conf\ngwpinger.conf\n"
    "comtrade.conf\ncomtradessh.conf\ncomtraded\ncomtrade_id\ncrontab\nsyslogd\nsnmpd.conf\nsnmpd\n"
    "update.conf\nvanko-gps.conf\nvanko-pwr.conf\nTZ\n"
    "sim1_chat (old)\nsim2_chat (old)\nsim1_chat (new)\nsim2_chat (new)\nsim1.conf\nsim2.conf\n"
    "ssh_config\nsshd_config\nssh_auth_keys\n";
const char* const kStrongSwan = "IPsec (strongSwan)\n  ipsec.conf\n  ipsec.secrets\n  swanctl.conf\n";
const char* const kPPP = "PPP\n  cdma_chat\n  options\n  chap-secrets-cdma\n";

// A new configuration has no tunnels, certificates, L2TP, IPsec, WireGuard, terminals or
// Python functions: their groups are absent. The kinds differ in their Ethernet ports.
TEST(LinuxConfTree, ANewConfigurationListsItsFilesInOrderForEachDeviceKind) {
  const struct {
    const char* code;
    const char* startScripts;
  } cases[] = {
      {"QBM-C", "S40network\n"},
      {"HLK-CL-S4-N", "S40network\nnetwork_eth1\n"},
      {"VU6E", "S40network\nnetwork_eth1\nnetwork_eth2\n"},
      {"QB7", "S40network\nnetwork_eth1\nnetwork_eth2\nnetwork_eth3\n"},
  };
  for (const auto& c : cases) {
    test::FrameRig rig(c.code);
    rig.frame->init();
    EXPECT_EQ(test::TreeText(rig.tree()),
              std::string(kHead) + c.startScripts + kMiddle + kStrongSwan + kPPP)
        << c.code;
    // The first file is selected and shown.
    ASSERT_NE(rig.frame->curCE(), nullptr) << c.code;
    EXPECT_EQ(rig.frame->curCE()->name, "dns.conf");
    std::string dns;
    for (const std::string& l : rig.lc->network1()->file_dns_conf->data()) dns += (dns.empty() ? "" : "\n") + l;
    ASSERT_FALSE(dns.empty());
    EXPECT_EQ(rig.editorText(), dns);
    EXPECT_EQ(rig.frame->curCE()->conffile(), rig.lc->network1()->file_dns_conf);
  }
}

const char* const kFullTail =
    "WebServer\n  443_web_server_cert.pem\n  443_web_server_key.pem\n"
    "VPN\n  tun0\n    client0.conf\n    ca.crt\n    client.crt\n    client.key\n    t.key\n"
    "IPsec\n  racoon.conf\n  psk.txt\n  ipsec-ip-up\n  ipsec-ip-down\n  ipsec-tools.conf\n"
    "L2TP\n  xl2tpd.conf\n  l2tp-secrets\n  chap-secrets\n  l2tp-ip-up\n  l2tp-ip-down\n  dialer.conf\n"
    "  ppp3_options\n  pppx_options\n";

TEST(LinuxConfTree, EveryOptionalServiceAddsItsGroupInPlace) {
  test::FullRig rig;
  rig.frame->init();
  EXPECT_EQ(test::TreeText(rig.tree()),
            std::string(kHead) + "  ptp4l.0.cfg\n" + "S40network\nnetwork_eth1\n" + kMiddle + kFullTail +
                kStrongSwan + "WireGuard\n  wg0\n" +
                "PPP\n  cdma_chat\n  options\n  chap-secrets-cdma\n  serial2.conf\n" +
                "terminals\n  terminal-5.conf\n" + "functions.py\n");
  // Names are unique keys; captions of the tunnel files are short.
  TConfigElem* key = rig.frame->findElem("tun0.client.key");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->caption, "client.key");
  EXPECT_EQ(key->conffile(), rig.lc->VPNList().GetItem(0)->key());
  ASSERT_EQ(rig.lc->l2tp()->laclnsList().Count(), 1);
  EXPECT_EQ(rig.frame->findElem("ppp3_options")->conffile(), rig.writtenLac()->file_pppX_options);
  EXPECT_EQ(rig.frame->findElem("WireGuard/wg0")->conffile(), rig.lc->wg()->List().Items(0));
}

TEST(LinuxConfTree, ASecondBuildKeepsNodesWhoseFilesExistAndDropsTheOthers) {
  test::FullRig rig;
  rig.frame->init();
  rig.frame->init();  // nothing changed: nothing added twice
  const std::string full = test::TreeText(rig.tree());
  EXPECT_EQ(full.find("pppx_options"), full.rfind("pppx_options"));

  // The tunnel stops being ok but keeps its files; L2TP, IPsec and Python are switched
  // off; the WireGuard interface and the L2TP tunnel are freed by the model.
  rig.lc->VPNList().GetItem(0)->data().Setok(false);
  rig.lc->l2tp()->laclnsListd().ClearF(true);
  rig.lc->l2tp()->laclnsList().ClearF(true);
  rig.lc->l2tp()->lns().enabled = false;
  rig.lc->l2tp()->Setipsec_enabled(false);
  rig.lc->wg()->List().Clear();
  rig.hasPy = false;
  rig.frame->init();
  EXPECT_EQ(test::TreeText(rig.tree()),
            std::string(kHead) + "  ptp4l.0.cfg\n" + "S40network\nnetwork_eth1\n" + kMiddle +
                "WebServer\n  443_web_server_cert.pem\n  443_web_server_key.pem\n"
                "VPN\n  tun0\n    client0.conf\n    ca.crt\n    client.crt\n    client.key\n    t.key\n" +
                kStrongSwan + "PPP\n  cdma_chat\n  options\n  chap-secrets-cdma\n  serial2.conf\n" +
                "terminals\n  terminal-5.conf\n");
  EXPECT_EQ(rig.frame->findElem("WireGuard/wg0"), nullptr);
  EXPECT_EQ(rig.frame->findElem("IPsec"), nullptr);

  // Python again: the node comes back at the end; the PTP instance goes.
  rig.hasPy = true;
  rig.lc->PTPList()->Delete(0);
  rig.frame->init();
  const std::string again = test::TreeText(rig.tree());
  EXPECT_EQ(again.substr(again.size() - std::string("terminal-5.conf\nfunctions.py\n").size()),
            "terminal-5.conf\nfunctions.py\n");
  EXPECT_EQ(again.find("ptp4l.0.cfg"), std::string::npos);
}

TEST(LinuxConfTree, OnAFirstBuildATunnelThatIsNotOkHasNoGroup) {
  test::FrameRig rig("QBM-C");
  rig.lc->AddVPN(0)->data().Setok(false);
  rig.frame->init();
  EXPECT_EQ(rig.frame->findElem("VPN"), nullptr);
  EXPECT_EQ(rig.frame->findElem("tun0"), nullptr);
}

// A model freed under the frame leaves nodes without files; the next build removes them.
TEST(LinuxConfTree, AFreedModelLeavesNoNodeBehind) {
  test::FrameRig rig("QBM-C");
  rig.frame->init();
  ASSERT_NE(rig.frame->curCE(), nullptr);
  rig.lc = nullptr;
  rig.dev.reset();
  EXPECT_EQ(rig.frame->findElem("hosts")->conffile(), nullptr);
  rig.frame->init();
  EXPECT_EQ(rig.tree()->topLevelItemCount(), 0);
  EXPECT_EQ(rig.frame->curCE(), nullptr);
}

// What the selected node shows: tabs, path, the automatic mark, man page, the button "Form".
TEST(LinuxConfTree, TheSelectedNodeDecidesTabsPathManPageAndForm) {
  test::FrameRig rig("HLK-CL-S4-N");
  int opened = 0;
  QDialog dialog;
  TLinuxConfFrameForms forms;
  forms.GetNetworkSettingsForm = [&] { return &dialog; };
  rig.frame->SetForms(forms);
  rig.frame->SetModalRunner([&](QDialog* d) {
    EXPECT_EQ(d, &dialog);
    ++opened;
    return 1;
  });
  rig.lc->file_S39iptables->Setmode(lcm_FullAutomatic);
  rig.frame->init();
  auto* form = rig.frame->findChild<QPushButton*>("Button_OpenForm");
  auto* path = rig.frame->findChild<QLabel*>("Label_FilePath");
  auto* am = rig.frame->findChild<QLabel*>("Label_AM");
  auto* man = rig.frame->findChild<QPlainTextEdit*>("Memo_manpage");
  const struct {
    const char* node;
    bool conf, manpage, formButton;
    const char* path;
    const char* am;
    const char* manText;  // a part of the man page
  } cases[] = {
      {"resolv.conf", true, true, true, "/etc/resolv.conf", "", "nameserver ADDRESS"},
      {"ntp.conf", true, true, false, "/etc/ntp.conf", "", "fudge 127.127"},
      {"network_eth1", true, true, true, "/etc/init.d/network_eth1", "", "ip address add"},
      {"S39iptables", true, false, false, "/etc/init.d/S39iptables", "A", ""},
      {"crontab", true, false, false, "/etc/crontab", "", ""},
      {"PTP", false, false, false, "", "", ""},
      {"IPsec (strongSwan)", false, false, false, "", "", ""},
  };
  for (const auto& c : cases) {
    rig.select(c.node);
    EXPECT_EQ(rig.tabVisible("TabSheet_conf"), c.conf) << c.node;
    EXPECT_EQ(rig.tabVisible("TabSheet_manpage"), c.manpage) << c.node;
    EXPECT_FALSE(rig.tabVisible("TabSheet_frame")) << c.node;
    EXPECT_EQ(!form->isHidden(), c.formButton) << c.node;
    if (c.conf) {
      EXPECT_EQ(path->text().toStdString(), c.path) << c.node;
      EXPECT_EQ(am->text().toStdString(), c.am) << c.node;
      EXPECT_EQ(rig.tabs()->tabText(rig.tabs()->indexOf(rig.frame->findChild<QWidget*>("TabSheet_conf"))),
                QString::fromUtf8(c.node));
    }
    if (c.manpage) {
      EXPECT_NE(man->toPlainText().toStdString().find(c.manText), std::string::npos) << c.node;
    }
    if (!c.conf) {
      EXPECT_EQ(rig.editorText(), "") << c.node;
    }
  }
  rig.select("hosts");
  form->click();
  EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace gw
