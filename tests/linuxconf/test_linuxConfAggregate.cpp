/*
 * Checks how TLinuxConf makes, fills, copies, regenerates and frees its Linux files. A test gives
 * the aggregate a product document, loads the defaults, changes models or file texts, and compares
 * what the files then hold. Model changes go into the files through toFiles, and CopyByFiles
 * carries files to another aggregate, whose models are then read from them. The firewall test
 * swaps the resource table, so the default texts it loads are its own.
 */
#include <gtest/gtest.h>

#include <array>

#include "linux_test_doc.h"
#include "setup_LinuxConf.h"
#include "setup_resources.h"

namespace gw {
namespace {

// A document that answers with the product kind given to it, enough to build an aggregate without
// a device code.
struct KindDoc : TLinuxConfDocument {
  TForm_SetupVer kind;
  explicit KindDoc(TForm_SetupVer k) : kind(k) {}
  TForm_SetupVer GetgwVersion2() const override { return kind; }
};

TEST(LinuxConfAggregate, FilesAndPaths) {
  KindDoc doc(svQBM);
  TLinuxConf lc(&doc);
  EXPECT_EQ(lc.file_check->LinuxPathN(), "/ZXT/check.txt");
  EXPECT_EQ(lc.LinuxConfFileList()->IndexOf(lc.file_check), -1);  // travels, but is in no list
  // Its own 27 files, the network model's four and the one start script, the SNMP two.
  EXPECT_EQ(lc.LinuxConfFileList()->Count(), 27 + 4 + 1 + 2);
  // LinuxPathN gives the path with slashes and a leading one; LinuxPath, compared in FileTable,
  // gives the same path with backslashes and no leading one.
  EXPECT_EQ(lc.file_modem_chat->LinuxPathN(), "/etc/ppp/peers/modem_chat");
  EXPECT_EQ(lc.file_log_conf_xml->mode(), lcm_Manual);
  EXPECT_EQ(lc.file_S39iptables->mode(), lcm_SAutomatic);
  EXPECT_EQ(lc.file_S39iptables->alternativePaths().size(), 1U);
  EXPECT_EQ(lc.ZXTData(), &doc);
}

TEST(LinuxConfAggregate, LoadDefaultsSetsTheTimeZoneAndEmptiesTheCheckFile) {
  KindDoc doc(svQBM);
  TLinuxConf lc(&doc);
  lc.file_check->Setcontent("ERROR: x");
  lc.loadDefaults();
  EXPECT_TRUE(lc.file_check->data().empty());
  // content joins the lines and ends them with CR LF, while data holds the bare lines.
  EXPECT_EQ(lc.file_TZ->content(), "EET-2EEST-3,M3.5.0/03:00:00,M10.5.0/04:00:00\r\n");
  EXPECT_EQ(lc.file_S39iptables->content().find("# GENERATION"), std::string::npos);
}

TEST(LinuxConfAggregate, CopyByFilesCopiesTheTravellingFilesOnly) {
  KindDoc doc(svQBM);
  TLinuxConf src(&doc), dst(&doc);
  src.loadDefaults();
  dst.loadDefaults();
  // Taken before the copy, as the target must still have this text afterwards.
  const std::string modemDefault = dst.file_modem_chat->content();
  src.file_check->Setcontent("WARNING: y");
  src.file_crontab->Setcontent("0 * * * * true");
  src.file_modem_chat->Setcontent("edited");
  dst.CopyByFiles(src);
  EXPECT_EQ(dst.file_check->content(), "WARNING: y\r\n");
  EXPECT_EQ(dst.file_crontab->content(), "0 * * * * true\r\n");
  EXPECT_EQ(dst.file_modem_chat->content(), modemDefault);
}

// The chat scripts and SIM settings files are copied too, but then regenerated from the SIM
// models they are read into (tested with the modem files).
TEST(LinuxConfAggregate, CopyByFilesTableOfPlainFiles) {
  struct Case {
    // A pointer to member, so that one row can pick the same file out of several aggregates.
    TLinuxConfFile* TLinuxConf::*file;
    bool copied;
  };
  const Case cases[] = {
      {&TLinuxConf::file_zxt_info_txt, true},   {&TLinuxConf::file_zxt_conf_txt, true},
      {&TLinuxConf::file_sshd_config, true},    {&TLinuxConf::file_ssh_config, true},
      {&TLinuxConf::file_ssh_auth_keys, true},  {&TLinuxConf::file_TZ, true},
      {&TLinuxConf::file_ntp_conf, true},       {&TLinuxConf::file_ntpd, true},
      {&TLinuxConf::file_check, true},          {&TLinuxConf::file_log_conf_xml, true},
      {&TLinuxConf::file_syslogd, true},        {&TLinuxConf::file_vanko_gps_conf, true},
      {&TLinuxConf::file_vanko_pwr_conf, true}, {&TLinuxConf::file_log_guard_conf, true},
      {&TLinuxConf::file_S39iptables, true},    {&TLinuxConf::file_gwpinger_conf, true},
      {&TLinuxConf::file_update_conf, true},    {&TLinuxConf::file_crontab, true},
      {&TLinuxConf::file_ppp_cdma_chat, true},  {&TLinuxConf::file_ppp_options, true},
      {&TLinuxConf::file_ppp_chap_secrets_cdma, true}, {&TLinuxConf::file_modem_chat, false},
  };
  KindDoc doc(svQBM);
  // dst gets no loadDefaults here, yet must end with the default modem_chat. fresh supplies that
  // text, since src is overwritten below.
  TLinuxConf src(&doc), dst(&doc), fresh(&doc);
  src.loadDefaults();
  fresh.loadDefaults();
  // The path makes the texts differ, so a file copied into the wrong place shows.
  for (const Case& c : cases) (src.*c.file)->Setcontent("from source " + (src.*c.file)->LinuxPathN());
  dst.CopyByFiles(src);
  for (const Case& c : cases) {
    // The source's content is compared, not the bare text, because content adds the line end.
    const std::string expected = c.copied ? (src.*c.file)->content() : (fresh.*c.file)->content();
    EXPECT_EQ((dst.*c.file)->content(), expected) << (dst.*c.file)->LinuxPathN();
  }
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

using test::Lines;

TEST(LinuxConfAggregate, FileTable) {
  struct Row {
    TLinuxConfFile* TLinuxConf::*file;
    const char* path;
    const char* res;
    TLinuxConfFileMode mode;
  };
  // In the order they are made, which is their order in the aggregate's list.
  const Row rows[] = {
      {&TLinuxConf::file_ntp_conf, "etc\\ntp.conf", "NTPCONF", lcm_SAutomatic},
      {&TLinuxConf::file_ntpd, "etc\\default\\ntpd", "NTPD", lcm_SAutomatic},
      {&TLinuxConf::file_sshd_config, "etc\\sshd_config", "SSHDCONFIG", lcm_SAutomatic},
      {&TLinuxConf::file_ssh_config, "etc\\ssh_config", "SSHCONFIG", lcm_SAutomatic},
      {&TLinuxConf::file_ssh_auth_keys, "home\\kalvex\\.ssh\\authorized_keys", "SSHAUTHKEYS", lcm_Manual},
      {&TLinuxConf::file_TZ, "etc\\TZ", "TZ", lcm_SAutomatic},
      {&TLinuxConf::file_S39iptables, "etc\\init.d\\S39iptables", "S39IPTABLES", lcm_SAutomatic},
      {&TLinuxConf::file_modem_chat, "etc\\ppp\\peers\\modem_chat", "MODEMCHAT", lcm_SAutomatic},
      {&TLinuxConf::file_zxt_info_txt, "ZXT\\zxt.info.txt", "", lcm_SAutomatic},
      {&TLinuxConf::file_zxt_conf_txt, "ZXT\\zxt.conf.txt", "ZXTCONF", lcm_SAutomatic},
      {&TLinuxConf::file_log_conf_xml, "usr\\local\\etc\\vanko\\log-conf.xml", "LOGCONFXML", lcm_Manual},
      {&TLinuxConf::file_syslogd, "etc\\default\\syslogd", "SYSLOGD", lcm_Manual},
      {&TLinuxConf::file_vanko_gps_conf, "etc\\vanko-gps.conf", "", lcm_Manual},
      {&TLinuxConf::file_vanko_pwr_conf, "etc\\vanko-pwr.conf", "VANKOPWRCONF", lcm_Manual},
      {&TLinuxConf::file_log_guard_conf, "etc\\log_guard.conf", "", lcm_Manual},
      {&TLinuxConf::file_gwpinger_conf, "etc\\gwpinger.conf", "", lcm_Manual},
      {&TLinuxConf::file_crontab, "etc\\crontab", "", lcm_Manual},
      {&TLinuxConf::file_update_conf, "etc\\update.conf", "", lcm_Manual},
      {&TLinuxConf::file_sim1_chat, "etc\\ppp\\peers\\sim1_chat", "SIM1CHAT", lcm_SAutomatic},
      {&TLinuxConf::file_sim2_chat, "etc\\ppp\\peers\\sim2_chat", "SIM1CHAT", lcm_SAutomatic},
      {&TLinuxConf::file_VMX53_sim1_chat, "etc\\ppp\\peers\\VMX53\\sim1_chat", "VMX53SIM1CHAT", lcm_SAutomatic},
      {&TLinuxConf::file_VMX53_sim2_chat, "etc\\ppp\\peers\\VMX53\\sim2_chat", "VMX53SIM1CHAT", lcm_SAutomatic},
      {&TLinuxConf::file_sim1_conf, "etc\\ppp\\peers\\sim1.conf", "", lcm_Manual},
      {&TLinuxConf::file_sim2_conf, "etc\\ppp\\peers\\sim2.conf", "", lcm_Manual},
      {&TLinuxConf::file_ppp_cdma_chat, "etc\\ppp\\peers\\cdma_chat", "", lcm_Manual},
      {&TLinuxConf::file_ppp_options, "etc\\ppp\\options", "", lcm_Manual},
      {&TLinuxConf::file_ppp_chap_secrets_cdma, "etc\\ppp\\chap-secrets-cdma", "", lcm_Manual},
  };
  test::ProductDoc doc("QBM-C");
  TLinuxConf lc(&doc);
  const TLinuxConfFileList* list = lc.LinuxConfFileList();
  // pos runs on through the three loops, so the groups must follow one another without a gap: 27
  // own files at 0 to 26, the network's five at 27 to 31, the SNMP two at 32 and 33. Count then
  // equals 34.
  int pos = 0;
  for (const Row& r : rows) {
    const TLinuxConfFile* f = lc.*r.file;
    EXPECT_EQ(f->LinuxPath(), r.path);
    EXPECT_EQ(f->ResName(), r.res) << r.path;
    EXPECT_EQ(f->mode(), r.mode) << r.path;
    EXPECT_EQ(list->IndexOf(f), pos++) << r.path;
    EXPECT_EQ(f->ZXTData(), &doc) << r.path;
  }
  EXPECT_EQ(lc.file_S39iptables->alternativePaths(), Lines({"etc\\init.d\\S82iptables"}));
  EXPECT_EQ(lc.file_check->LinuxPath(), "ZXT\\check.txt");
  EXPECT_EQ(lc.file_check->ResName(), "");
  EXPECT_EQ(lc.file_check->mode(), lcm_Manual);
  // Then the network model's files and one start script per port.
  const TLinuxConf_Network1& n = *lc.network1();
  // The count at the end leaves room for one start script, so QBM-C has a single port.
  for (const TLinuxConfFile* f : {n.file_dns_conf, n.file_hostname, n.file_resolv_conf, n.file_hosts,
                                  lc.Getfile_network_eth(0)})
    EXPECT_EQ(list->IndexOf(f), pos++) << f->LinuxPath();
  // Then the SNMP model's two, with the document.
  for (const TLinuxConfFile* f : {lc.snmp()->file_snmpd_conf, lc.snmp()->file_snmpd}) {
    EXPECT_EQ(list->IndexOf(f), pos++) << f->LinuxPath();
    EXPECT_EQ(f->ZXTData(), &doc);
  }
  EXPECT_EQ(list->Count(), pos);
  struct NetRow {
    const TLinuxConfFile* f;
    const char* path;
    const char* res;
  };
  for (const NetRow& r : {NetRow{n.file_dns_conf, "etc\\dns.conf", "DNSCONF"},
                          NetRow{n.file_hostname, "etc\\hostname", "HOSTNAME"},
                          NetRow{n.file_resolv_conf, "etc\\resolv.conf", "RESOLVCONF"},
                          NetRow{n.file_hosts, "etc\\hosts", "HOSTS"}}) {
    EXPECT_EQ(r.f->LinuxPath(), r.path);
    EXPECT_EQ(r.f->ResName(), r.res);
    EXPECT_EQ(r.f->mode(), lcm_Manual) << r.path;
  }
  // This list names the file's own path too, unlike that of S39iptables, which holds just the
  // other place.
  EXPECT_EQ(n.file_resolv_conf->alternativePaths(), Lines({"etc\\resolv.conf", "etc\\ppp\\resolv.conf"}));
}

// Firewall texts for the kinds: QBM has the "off" text, ZRKA only the script. The main
// configuration text of each case chooses the mode.
const unsigned char kFw[] = "#!/bin/sh\nkeep # GENERATION here\nrules\n";
// Shares just the first line with kFw, so the loaded lines tell which of the two was taken.
const unsigned char kFwOff[] = "#!/bin/sh\n# firewall off\n";

// Replaces the resource table with five entries for one test. The entries point into main_, so the
// text and the table are members and outlive the override, which TearDown removes.
class LinuxConfFirewallDefaults : public ::testing::Test {
 protected:
  void UseMainText(const std::string& text) {
    // Stored before its address is taken, since an assignment can move the characters; that is
    // also why the table is built anew for each text.
    main_ = text;
    const auto* m = reinterpret_cast<const unsigned char*>(main_.data());
    // sizeof counts the closing zero of a string array, and the minus one keeps it out of the
    // text.
    table_ = {{{"QBM", "S39IPTABLES", kFw, sizeof kFw - 1},
               {"QBM", "S39IPTABLES_OFF", kFwOff, sizeof kFwOff - 1},
               {"ZRKA", "S39IPTABLES", kFw, sizeof kFw - 1},
               {"QBM", "ZXTCONF", m, main_.size()},
               {"ZRKA", "ZXTCONF", m, main_.size()}}};
    SetResourceTableOverride(table_);
  }
  // Runs before the fixture is destroyed, so the override is gone while main_ and table_ still
  // exist.
  void TearDown() override { SetResourceTableOverride({}); }

 private:
  std::string main_;
  std::array<res::ResourceEntry, 5> table_{};
};

TEST_F(LinuxConfFirewallDefaults, FirewallTextAfterTheDefaults) {
  struct Case {
    const char* code;
    const char* mainText;
    TLinuxConfFileMode mode;
    std::vector<std::string> text;
  };
  // Manual and off both load the "off" text, automatic loads the script. Its marker is cut out of
  // the middle of a line, so "keep # GENERATION here" keeps both spaces around it. A main text
  // without Firewall.mode counts as off.
  const Case cases[] = {
      {"QBM-C", "Firewall.mode=manual\n", lcm_Manual, Lines({"#!/bin/sh", "# firewall off"})},
      {"QBM-C", "Firewall.mode=automatic\n", lcm_FullAutomatic, Lines({"#!/bin/sh", "keep  here", "rules"})},
      {"QBM-C", "WAN.Interface=ppp0\n", lcm_FullAutomaticOFF, Lines({"#!/bin/sh", "# firewall off"})},
      // ZRK-A has no "off" text and no fallback: the firewall script is empty.
      {"ZRK-A", "Firewall.mode=off\n", lcm_FullAutomaticOFF, {}},
  };
  for (const Case& c : cases) {
    // The table must be in place before loadDefaults, which takes the texts from it.
    UseMainText(c.mainText);
    test::ProductDoc doc(c.code);
    TLinuxConf lc(&doc);
    lc.loadDefaults();
    EXPECT_EQ(lc.file_S39iptables->mode(), c.mode) << c.code << " " << c.mainText;
    EXPECT_EQ(lc.file_S39iptables->data(), c.text) << c.code << " " << c.mainText;
    // The table has no entry for the time zone, yet loadDefaults must set it.
    EXPECT_EQ(lc.file_TZ->data(), Lines({"EET-2EEST-3,M3.5.0/03:00:00,M10.5.0/04:00:00"}));
  }
}

TEST(LinuxConfAggregate, CopyByFilesCarriesTheNetwork) {
  test::ProductDoc big("VU6E"), small("HLK-CL-S4-N");
  TLinuxConf src(&big), dst(&small);
  src.loadDefaults();
  dst.loadDefaults();
  // The test needs a target with fewer ports than its source; otherwise the copy by position would
  // not run out of places.
  ASSERT_EQ(src.network1()->eth().Count(), 3);
  ASSERT_EQ(dst.network1()->eth().Count(), 2);
  TLinuxConf_Network1& sn = *src.network1();
  sn.Sethostname("plant-gw");
  sn.Setdomain("plant.example");
  sn.Setnameservers(Lines({"10.0.0.53"}));
  sn.eth().Items(1)->SetipAndMask("10.1.0.1/16");
  sn.eth().Items(2)->SetipAndMask("10.2.0.1/16");
  sn.Setgwip("10.1.0.254");
  // CopyByFiles takes the network from the files, so what the setters changed must be written
  // first.
  src.toFiles();
  dst.CopyByFiles(src);
  // Two scripts copied position by position; the model is read from the copies.
  EXPECT_EQ(dst.Getfile_network_eth(0)->data(), src.Getfile_network_eth(0)->data());
  EXPECT_EQ(dst.Getfile_network_eth(1)->data(), src.Getfile_network_eth(1)->data());
  const TLinuxConf_Network1& dn = *dst.network1();
  EXPECT_EQ(dn.hostname(), "plant-gw");
  EXPECT_EQ(dn.domain(), "plant.example");
  EXPECT_EQ(dn.nameservers(), Lines({"10.0.0.53"}));
  EXPECT_EQ(dn.eth().Items(1)->ipAndMask(), "10.1.0.1/16");
  EXPECT_EQ(dn.gwip(), "10.1.0.254");
  EXPECT_EQ(dn.file_hosts->data(), sn.file_hosts->data());
}

TEST(LinuxConfAggregate, CopyByFilesCarriesSerialLinksWhereTheProductHasThem) {
  struct Case {
    const char* target;
    int copied;
  };
  for (const Case& c : {Case{"QBM-C", 2}, Case{"ZRK-A", 0}}) {
    test::ProductDoc sdoc("QBM-C"), tdoc(c.target);
    TLinuxConf src(&sdoc), dst(&tdoc);
    src.loadDefaults();
    dst.loadDefaults();
    TLinuxConf_Network1& sn = *src.network1();
    sn.AddSX()->Setlocal_ip("10.60.0.1");
    TLinuxConf_SerialIF_data* second = sn.AddSX();
    second->Setlocal_ip("10.61.0.1");
    second->Setbaudrate(57600);
    src.toFiles();
    // A link the target already has must not survive: the count after the copy is 2 or 0, not 3 or
    // 1.
    dst.network1()->AddSX();
    dst.CopyByFiles(src);
    const TLinuxConf_serialXList& sx = dst.network1()->sx();
    ASSERT_EQ(sx.Count(), c.copied) << c.target;
    if (c.copied) {
      EXPECT_EQ(sx.Items(1)->id(), 1);
      EXPECT_EQ(sx.Items(1)->local_ip(), "10.61.0.1");
      EXPECT_EQ(sx.Items(1)->baudrate(), 57600);
      EXPECT_EQ(sx.Items(1)->conf()->data(), second->conf()->data());
    }
  }
}

TEST(LinuxConfAggregate, RegeneratingIsStable) {
  test::ProductDoc doc("VU6E");
  TLinuxConf lc(&doc);
  // Day 45657.5 is noon on 31.12.2024. With a running clock the time line could differ between the
  // two passes.
  lc.SetUseDate(45657.5);  // the information text's time of writing
  lc.loadDefaults();
  // The bridge and the VLAN are set in the models, so regenerating has to bring back more than the
  // default texts.
  lc.network1()->br().Items(0)->enabled = true;
  lc.network1()->br().Items(0)->Setinterfaces(Lines({"eth1", "eth2"}));
  lc.network1()->br().Items(0)->SetipAndMask("10.10.0.1/24");
  lc.network1()->eth().Items(0)->vlan()->Add(4, "10.4.0.1", 24);
  lc.toFiles();
  std::vector<std::vector<std::string>> once;
  // Copies the lines by position in the list, so regenerateALL must keep the files in the same
  // order for the comparison to hold.
  for (const TLinuxConfFile* f : *lc.LinuxConfFileList()) once.push_back(f->data());
  lc.regenerateALL();
  int i = 0;
  for (const TLinuxConfFile* f : *lc.LinuxConfFileList()) EXPECT_EQ(f->data(), once[i++]) << f->LinuxPath();
}

// Everything the defaults leave: the problems, the tunnels, each file as read and each
// file once the models are written back.
std::string DefaultsState(TLinuxConf& lc) {
  // Not a plain query: toFiles below writes the models into the files, so lc is changed
  // afterwards.
  std::string s;
  for (const std::string& p : lc.problems()) s += "problem " + p + "\n";
  s += "tunnels " + std::to_string(lc.VPNList().Count()) + "\n";
  const auto files = [&] {
    for (const TLinuxConfFile* f : *lc.LinuxConfFileList()) {
      // u marks a file with the updated flag and e one with readEncoding, so a flag left over from
      // earlier use shows as well as a text.
      s += "file " + f->LinuxPath() + " " + std::to_string(static_cast<int>(f->mode())) + (f->updated() ? " u" : "") +
           (f->readEncoding() ? " e" : "") + "\n";
      for (const std::string& l : f->data()) s += l + "\n";
    }
  };
  files();
  lc.toFiles();
  files();
  return s;
}

// The defaults over a changed Linux side leave what they leave on a new one.
TEST(LinuxConfAggregate, DefaultsAgainEqualNewDefaults) {
  for (const char* code : {"VU6E", "QBM-C1-D-M1"}) {
    test::ProductDoc doc(code);
    TLinuxConf fresh(&doc);
    fresh.SetUseDate(45657.5);  // both write the same time into the information text
    fresh.loadDefaults();
    TLinuxConf used(&doc);
    used.SetUseDate(45657.5);
    used.loadDefaults();
    // The changes reach a tunnel, a web server set, two file texts and the network, so that the
    // second loadDefaults has something to undo in the models as well as in the files.
    used.AddVPN(3);
    used.AddWebServerSSL(443);
    used.file_sim1_chat->Setcontent("ABORT BUSY\r\n");
    used.file_TZ->Setcontent("UTC0");
    used.network1()->eth().Items(0)->vlan()->Add(4, "10.4.0.1", 24);
    // Writes the changes into the files too; without it, part of them would exist in the models
    // alone.
    used.toFiles();
    used.loadDefaults();
    EXPECT_EQ(DefaultsState(used), DefaultsState(fresh)) << code;
  }
}

TEST(LinuxConfAggregate, FreeingTheFileListBeforeTheAggregateFreesEachFileOnce) {
  test::ProductDoc doc("VU6E");
  // Held by pointer so that reset below runs the destructor within the test, after the list is
  // already empty. A file that FreeConfFiles deleted and a model still held would be freed a
  // second time there.
  auto lc = std::make_unique<TLinuxConf>(&doc);
  lc->loadDefaults();
  lc->FreeConfFiles();
  EXPECT_EQ(lc->LinuxConfFileList()->Count(), 0);
  // The network model's own files went with the list; the aggregate still goes cleanly.
  lc.reset();
}

}  // namespace
}  // namespace gw
