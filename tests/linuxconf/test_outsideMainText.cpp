// The main configuration text and the aggregate tried from outside: hand-edited texts
// through the tree readers, copies between port counts and outliving their source.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "gw_text.h"
#include "linux_test_doc.h"
#include "setup_LinuxConf.h"

namespace gw {
namespace {

// Every file of the aggregate written below the folder.
void SaveTree(const TLinuxConf& lc, const std::string& folder) {
  for (TLinuxConfFile* f : *lc.LinuxConfFileList()) f->SaveAsLinuxFileD(folder);
}

// A fresh aggregate of the code reading the tree file by file, then into its models.
struct Loaded {
  Loaded(const char* code, const std::string& folder) : doc(code), lc(&doc) {
    lc.loadDefaults();
    for (TLinuxConfFile* f : *lc.LinuxConfFileList()) f->LoadAsLinuxFileD(folder);
    lc.fromFiles();
  }
  test::ProductDoc doc;
  TLinuxConf lc;
};

std::string Problems(const TLinuxConf& lc) { return JoinStrings(lc.problems(), " | "); }

// The default tree of the code with its main text replaced by the given bytes.
void TreeWithMainText(const char* code, const test::TempDir& dir, const std::string* text) {
  test::ProductDoc doc(code);
  TLinuxConf a(&doc);
  a.loadDefaults();
  a.toFiles();
  SaveTree(a, dir.folder());
  if (text)
    dir.write("ZXT/zxt.conf.txt", *text);
  else
    std::filesystem::remove(dir.path("ZXT/zxt.conf.txt"));
}

// A copy into a product with fewer ports, or a hand-edited main text, must not keep SSH
// and the WAN on ports the product lacks: eth0 would lose SSH in the firewall script;
// expected: such names dropped with a warning.
TEST(OutsideMainText, CopyToFewerPortsLeavesNoMissingPortInTheFirewall) {
  test::ProductDoc sdoc("QB7"), tdoc("QB5");
  TLinuxConf src(&sdoc), dst(&tdoc);
  src.loadDefaults();
  dst.loadDefaults();
  TLinuxConf_Network1& sn = *src.network1();
  ASSERT_EQ(sn.eth().Count(), 4);
  ASSERT_EQ(dst.network1()->eth().Count(), 1);
  sn.eth().Items(3)->SetipAndMask("10.3.0.1/24");
  sn.SetwanInterface("eth3");
  sn.SetsshInterface(TStrings{"eth3"});
  src.file_S39iptables->Setmode(lcm_FullAutomatic);
  src.toFiles();
  dst.CopyByFiles(src);
  dst.toFiles();
  for (const std::string& l : dst.file_S39iptables->data()) EXPECT_EQ(l.find("eth3"), std::string::npos) << l;
  const TStrings& ssh = dst.network1()->sshInterface();
  EXPECT_EQ(std::find(ssh.begin(), ssh.end(), "eth3"), ssh.end());
  const TStrings& wans = dst.network1()->wanInterfaces();
  EXPECT_EQ(std::find(wans.begin(), wans.end(), "eth3"), wans.end());
  EXPECT_NE(Problems(dst).find("eth3"), std::string::npos) << Problems(dst);
  // The same from a main text edited by hand.
  dst.file_zxt_conf_txt->Setdata(TStrings{"Firewall.mode=automatic", "Firewall.ManagementInterface=eth9"});
  dst.fromFiles();
  EXPECT_EQ(dst.network1()->sshInterface(), TStrings{"eth0"});
  EXPECT_NE(Problems(dst).find("eth9"), std::string::npos) << Problems(dst);
}

// A tree whose main text is missing, cut or no text at all must not turn a kind whose
// firewall is automatic off silently: expected the kind's default mode, or a warning
// naming zxt.conf.txt.
TEST(OutsideMainText, MissingOrDamagedMainTextKeepsTheAutomaticFirewall) {
  const std::string cut = "utf8=0\nbinVer=4\nSetupDevice=QBM-C\nWAN.Interface=ppp0\nWAN.Interfaces=ppp0\nWAN.Spl";
  const std::string binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01", 20);
  const struct Case {
    const char* what;
    const std::string* text;
  } cases[] = {{"missing", nullptr}, {"cut", &cut}, {"binary", &binary}};
  for (const char* code : {"QB5", "QBM-C"})
    for (const Case& c : cases) {
      test::TempDir dir;
      TreeWithMainText(code, dir, c.text);
      Loaded b(code, dir.folder());
      const bool kept = b.lc.file_S39iptables->mode() == lcm_FullAutomatic;
      const bool named = Problems(b.lc).find("zxt.conf.txt") != std::string::npos;
      EXPECT_TRUE(kept || named) << code << " " << c.what << ": mode " << b.lc.file_S39iptables->mode();
    }
}

// A hand-edited line whose setting the reader does not take (a repeated key, blanks
// around "=", a key it does not know) is gone after the next save: expected a warning
// naming zxt.conf.txt and the key.
TEST(OutsideMainText, HandEditedLinesNotTakenAreNamed) {
  struct Case {
    const char* text;
    const char* key;
  };
  const Case cases[] = {
      {"Firewall.mode=automatic\nFirewall.NAT=0\nFirewall.mode=off\n", "Firewall.mode"},
      {"Firewall.mode=automatic\nFirewall.NAT = 1\n", "Firewall.NAT"},
      {"Firewall.mode=automatic\r\nWAN.Interface\t=eth0\r\n", "WAN.Interface"},
      {"Firewall.mode=automatic\nCustom.Key=7\n", "Custom.Key"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    const std::string text = c.text;
    TreeWithMainText("QBM-C", dir, &text);
    Loaded b("QBM-C", dir.folder());
    ASSERT_EQ(b.lc.file_S39iptables->mode(), lcm_FullAutomatic) << c.text;  // the rest was read
    const std::string p = Problems(b.lc);
    EXPECT_NE(p.find("zxt.conf.txt"), std::string::npos) << c.text << ": " << p;
    EXPECT_NE(p.find(c.key), std::string::npos) << c.text << ": " << p;
  }
}

// Appenders the main text names but the logging file lacks vanish on the next write of
// the logging link: expected kept, or a warning naming them.
TEST(OutsideMainText, AppendersTheLoggingFileLacksAreNotDroppedSilently) {
  test::ProductDoc doc("QBM-C");
  TLinuxConf lc(&doc);
  lc.loadDefaults();
  lc.file_zxt_conf_txt->Setdata(TStrings{"Firewall.mode=automatic", "logconf.appenders=pcapFile_prt_0"});
  lc.fromZXTConfFile();
  ASSERT_EQ(lc.configuredAppenders(), "pcapFile_prt_0");
  lc.FromLogConf();
  lc.ToLogConf();
  const bool kept = KeyLineValue(lc.file_zxt_conf_txt->data(), "logconf.appenders") == "pcapFile_prt_0";
  const bool named = Problems(lc).find("pcapFile_prt_0") != std::string::npos;
  EXPECT_TRUE(kept || named) << JoinStrings(lc.file_zxt_conf_txt->data(), " / ");
}

// The copy holds no reference into its source (run under AddressSanitizer).
TEST(OutsideMainText, CopyOutlivesItsSource) {
  const char* cases[][2] = {{"QB7", "QB5"}, {"QB5", "QB7"}, {"VU6E", "HLK-GL-S4-O"}, {"HLK-GL-S4-O", "VU6"}};
  for (auto& c : cases) {
    test::ProductDoc sdoc(c[0]), tdoc(c[1]);
    auto src = std::make_unique<TLinuxConf>(&sdoc);
    src->loadDefaults();
    src->ipsec()->IPsecList.AddNew();
    src->AddVPN(1);
    src->AddWebServerSSL(443);
    src->network1()->eth().Items(0)->comment = "uplink";
    src->toFiles();
    TLinuxConf dst(&tdoc);
    dst.CopyByFiles(*src);
    src.reset();
    dst.regenerateALL();
    dst.CopyByFiles(dst);
    EXPECT_EQ(dst.network1()->eth().Items(0)->comment, "uplink") << c[0] << " to " << c[1];
    EXPECT_TRUE(dst.problems().empty()) << c[0] << " to " << c[1] << ": " << Problems(dst);
  }
}

// Every kind's configured tree, read back file by file and written again, has the same bytes.
TEST(OutsideMainText, LoadThenSaveLeavesTheTreeUnchanged) {
  const auto tree = [](const test::TempDir& d) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(d.path("")))
      if (e.is_regular_file()) {
        std::ifstream in(e.path(), std::ios::binary);
        files[std::filesystem::relative(e.path(), d.path("")).string()] = {std::istreambuf_iterator<char>(in), {}};
      }
    return files;
  };
  for (const char* code : {"QB5", "VU6", "VU6E", "QB7", "ZRK-A", "QBM-C", "HLK-GL-S4-O"}) {
    test::TempDir d1, d2;
    test::ProductDoc doc(code);
    TLinuxConf a(&doc);
    a.SetUseDate(46385.5);
    a.loadDefaults();
    TLinuxConf_Network1& n = *a.network1();
    for (int i = 0; i < n.eth().Count(); ++i) n.eth().Items(i)->SetipAndMask("10." + std::to_string(i + 1) + ".0.1/24");
    n.eth().Items(0)->Setgateway("10.1.0.254");
    n.eth().Items(0)->comment = "Schaltraum S\xC3\xBC" "d";
    a.enableNAT = true;
    a.snmp()->enabled = true;
    a.toFiles();
    SaveTree(a, d1.folder());
    Loaded b(code, d1.folder());
    EXPECT_TRUE(b.lc.problems().empty()) << code << ": " << Problems(b.lc);
    b.lc.SetUseDate(46385.5);
    b.lc.toFiles();
    SaveTree(b.lc, d2.folder());
    const auto first = tree(d1), second = tree(d2);
    EXPECT_GT(first.size(), 10U) << code;
    for (const auto& [name, bytes] : first) {
      const auto it = second.find(name);
      ASSERT_NE(it, second.end()) << code << ": " << name;
      EXPECT_EQ(it->second, bytes) << code << ": " << name;
    }
    EXPECT_EQ(second.size(), first.size()) << code;
  }
}

// A logging model taken before the configuration is copied, reset or read again is stale;
// expected: the next ToLogConf leaves the logging file and appenders as that step made them.
TEST(OutsideMainText, LoggingModelTakenBeforeACopyResetOrReadIsNotWrittenBack) {
  test::ProductDoc doc("QBM-C");
  TLinuxConf meter(&doc);  // a configuration that logs a meter port
  meter.loadDefaults();
  meter.FromLogConf()->Add(std::string("PCAPF;0;Meter"));
  meter.ToLogConf();
  ASSERT_EQ(meter.configuredAppenders(), "pcapFile_prt_0");
  struct Case {
    const char* what;
    bool before;  // the configuration logs the meter before the step
    std::function<void(TLinuxConf&)> step;
  };
  const Case cases[] = {
      {"copied", false, [&](TLinuxConf& lc) { lc.CopyByFiles(meter); }},
      {"reset", true, [](TLinuxConf& lc) { lc.loadDefaults(); }},
      {"read", false,
       [&](TLinuxConf& lc) {
         lc.file_log_conf_xml->Setdata(meter.file_log_conf_xml->data());
         lc.file_zxt_conf_txt->Setdata(meter.file_zxt_conf_txt->data());
         lc.fromFiles();
       }},
  };
  for (const Case& c : cases) {
    TLinuxConf lc(&doc);
    lc.loadDefaults();
    if (c.before) {
      lc.CopyByFiles(meter);
      ASSERT_EQ(lc.configuredAppenders(), "pcapFile_prt_0") << c.what;
    }
    lc.FromLogConf();
    c.step(lc);
    const std::string xml = lc.file_log_conf_xml->content(), appenders = lc.configuredAppenders();
    EXPECT_EQ(appenders, c.before ? "" : "pcapFile_prt_0") << c.what;
    lc.ToLogConf();
    EXPECT_EQ(lc.file_log_conf_xml->content(), xml) << c.what;
    EXPECT_EQ(lc.configuredAppenders(), appenders) << c.what;
  }
}

}  // namespace
}  // namespace gw
