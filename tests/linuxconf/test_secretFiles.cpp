// Device files that hold passwords or keys are written into a tree for their owner only;
// every other file keeps the mode the tree gives it.
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "linux_test_doc.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_IPSec.h"
#include "setup_LinuxConf_L2TP.h"
#include "setup_LinuxConf_SNMP.h"
#include "setup_LinuxConf_VPN.h"
#include "setup_LinuxConf_WG.h"
#include "setup_LinuxConf_WS.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return ~0u;
  return st.st_mode & 07777;
}

unsigned Umask() {
  const mode_t m = ::umask(022);
  ::umask(m);
  return m;
}

// Every file of the Linux side of one configuration with a tunnel, a certificate set, a
// WireGuard interface and an L2TP tunnel, by device path.
std::vector<TLinuxConfFile*> AllFiles(TLinuxConf& lc) {
  std::vector<TLinuxConfFile*> files;
  auto addList = [&](const TLinuxConfFileList* list) {
    if (list)
      for (TLinuxConfFile* f : *list) files.push_back(f);
  };
  addList(lc.LinuxConfFileList());
  addList(lc.ipsec()->LinuxConfFileList());
  addList(lc.l2tp()->LinuxConfFileList());
  addList(lc.l2tp()->lns().LinuxConfFileList());
  auto* lac = new TLinuxConf_L2TP_LAC();
  lc.l2tp()->laclnsListd().AddLACLNSObject("", lac);
  addList(lac->LinuxConfFileList());
  addList(lc.AddVPN(0)->LinuxConfFileList());
  addList(lc.AddWebServerSSL(443)->LinuxConfFileList());
  files.push_back(lc.wg()->Add("wg0"));
  addList(lc.comtrade()->LinuxConfFileList());
  addList(lc.comtrade()->settings()->LinuxConfFileList());
  addList(lc.comtrade()->servers()->LinuxConfFileList());
  addList(lc.comtrade()->providers()->LinuxConfFileList());
  addList(lc.functionsPy()->LinuxConfFileList());
  return files;
}

TEST(SecretFiles, PasswordsAndKeysAreForTheOwnerOnlyOtherFilesKeepTheirModes) {
  // The files that carry passwords, pre-shared keys, private keys or community strings.
  const std::set<std::string> secret{
      "etc\\ppp\\chap-secrets-cdma",
      "etc\\ppp\\peers\\sim1.conf",
      "etc\\ppp\\peers\\sim2.conf",
      "etc\\ppp\\peers\\modem_chat",
      "etc\\ppp\\peers\\sim1_chat",
      "etc\\ppp\\peers\\sim2_chat",
      "etc\\ppp\\peers\\VMX53\\sim1_chat",
      "etc\\ppp\\peers\\VMX53\\sim2_chat",
      "etc\\snmp\\snmpd.conf",
      "etc\\ipsec.secrets",
      "etc\\swanctl\\swanctl.conf",
      "etc\\racoon\\psk.txt",
      "etc\\l2tp\\l2tp-secrets",
      "etc\\ppp\\chap-secrets",
      "etc\\ppp\\pap-secrets",
      "etc\\openvpn\\client0.conf",
      "etc\\openvpn\\tun0\\client.key",
      "etc\\openvpn\\tun0\\t.key",
      "etc\\ssl\\private\\443_web_server_key.pem",
      "etc\\wireguard\\wg0.conf",
      // The COMTRADE collector's SSH identity: ssh refuses a private key others can read.
      "etc\\comtrade_id",
  };
  // The scripts the device runs (init, pppd and racoon hooks): executable whatever they replace.
  const std::set<std::string> executable{
      "etc\\init.d\\S39iptables",  "etc\\init.d\\S40network",    "etc\\ppp\\l2tp-ip-up",
      "etc\\ppp\\l2tp-ip-down",    "etc\\racoon\\ipsec-ip-up",   "etc\\racoon\\ipsec-ip-down",
  };
  test::ProductDoc doc;
  TLinuxConf lc(&doc);
  lc.loadDefaults();
  test::TempDir tree;
  const unsigned plain = 0666 & ~Umask();
  std::set<std::string> seen;
  for (TLinuxConfFile* f : AllFiles(lc)) {
    const std::string local = tree.path(DevicePathToLocal(f->LinuxPath()));
    // A file already in the tree with a mode of its own.
    tree.write(DevicePathToLocal(f->LinuxPath()), "old\n");
    fs::permissions(local, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read);
    f->Setdata({"line"});
    ASSERT_TRUE(f->SaveAsLinuxFileD(tree.folder())) << f->LinuxPath();
    const bool isSecret = secret.count(f->LinuxPath()) > 0;
    const bool isScript = executable.count(f->LinuxPath()) > 0 || f->LinuxPath().starts_with("etc\\init.d\\network_eth");
    EXPECT_EQ(ModeOf(local), isSecret ? 0600u : isScript ? 0755u : 0644u) << f->LinuxPath();
    // Written anew.
    fs::remove(local);
    ASSERT_TRUE(f->SaveAsLinuxFileD(tree.folder())) << f->LinuxPath();
    EXPECT_EQ(ModeOf(local), isSecret ? 0600u : isScript ? 0755u : plain) << f->LinuxPath();
    seen.insert(f->LinuxPath());
  }
  for (const std::string& s : secret) EXPECT_TRUE(seen.count(s)) << s << " was not among the files";
  for (const std::string& s : executable) EXPECT_TRUE(seen.count(s)) << s << " was not among the files";
}

// A file replaced by a save never passes through a mode that lets others read it.
TEST(SecretFiles, ASecretFileReplacingAnOpenOneIsClosed) {
  test::TempDir tree;
  tree.write("etc/ppp/chap-secrets", "old\n");
  fs::permissions(tree.path("etc/ppp/chap-secrets"), fs::perms::all);
  TLinuxConf_L2TP l2tp;
  l2tp.file_chap_secrets->Setdata({"user * \"pw\" *"});
  ASSERT_TRUE(l2tp.file_chap_secrets->SaveAsLinuxFileD(tree.folder()));
  EXPECT_EQ(ModeOf(tree.path("etc/ppp/chap-secrets")), 0600u);
  EXPECT_EQ(test::ReadFile(tree.path("etc/ppp/chap-secrets")), "user * \"pw\" *\n");
}

}  // namespace
}  // namespace gw
