#include <gtest/gtest.h>

#include "setup_LinuxConf.h"

namespace gw {
namespace {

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
  // Its own 27 files, then the network model's four and the one start script.
  EXPECT_EQ(lc.LinuxConfFileList()->Count(), 27 + 4 + 1);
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
  EXPECT_EQ(lc.file_TZ->content(), "EET-2EEST-3,M3.5.0/03:00:00,M10.5.0/04:00:00\r\n");
  EXPECT_EQ(lc.file_S39iptables->content().find("# GENERATION"), std::string::npos);
}

TEST(LinuxConfAggregate, CopyByFilesCopiesTheTravellingFilesOnly) {
  KindDoc doc(svQBM);
  TLinuxConf src(&doc), dst(&doc);
  src.loadDefaults();
  dst.loadDefaults();
  const std::string modemDefault = dst.file_modem_chat->content();
  src.file_check->Setcontent("WARNING: y");
  src.file_crontab->Setcontent("0 * * * * true");
  src.file_modem_chat->Setcontent("edited");
  dst.CopyByFiles(src);
  EXPECT_EQ(dst.file_check->content(), "WARNING: y\r\n");
  EXPECT_EQ(dst.file_crontab->content(), "0 * * * * true\r\n");
  EXPECT_EQ(dst.file_modem_chat->content(), modemDefault);
}

TEST(LinuxConfAggregate, CopyByFilesTableOfPlainFiles) {
  struct Case {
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
      {&TLinuxConf::file_sim1_chat, true},      {&TLinuxConf::file_sim2_chat, true},
      {&TLinuxConf::file_VMX53_sim1_chat, true}, {&TLinuxConf::file_VMX53_sim2_chat, true},
      {&TLinuxConf::file_sim1_conf, true},      {&TLinuxConf::file_sim2_conf, true},
      {&TLinuxConf::file_ppp_cdma_chat, true},  {&TLinuxConf::file_ppp_options, true},
      {&TLinuxConf::file_ppp_chap_secrets_cdma, true}, {&TLinuxConf::file_modem_chat, false},
  };
  KindDoc doc(svQBM);
  TLinuxConf src(&doc), dst(&doc), fresh(&doc);
  src.loadDefaults();
  fresh.loadDefaults();
  for (const Case& c : cases) (src.*c.file)->Setcontent("from source " + (src.*c.file)->LinuxPathN());
  dst.CopyByFiles(src);
  for (const Case& c : cases) {
    const std::string expected = c.copied ? (src.*c.file)->content() : (fresh.*c.file)->content();
    EXPECT_EQ((dst.*c.file)->content(), expected) << (dst.*c.file)->LinuxPathN();
  }
}

}  // namespace
}  // namespace gw
