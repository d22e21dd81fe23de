#include "setup_LinuxConf.h"

namespace gw {

namespace {
const char* const kGenerationMarker = "# GENERATION";
}

TLinuxConf::TLinuxConf(TLinuxConfDocument* owner) {
  SetZXTData(owner);
  Ffile_check = std::make_unique<TLinuxConfFile>("ZXT/check.txt", "");
  Ffile_check->SetZXTData(owner);
  file_check = Ffile_check.get();
  struct Row {
    TLinuxConfFile** field;
    const char* path;
    const char* res;
    TLinuxConfFileMode mode;
  };
  const Row rows[] = {
      {&file_ntp_conf, "etc/ntp.conf", "NTPCONF", lcm_SAutomatic},
      {&file_ntpd, "etc/default/ntpd", "NTPD", lcm_SAutomatic},
      {&file_sshd_config, "etc/sshd_config", "SSHDCONFIG", lcm_SAutomatic},
      {&file_ssh_config, "etc/ssh_config", "SSHCONFIG", lcm_SAutomatic},
      {&file_ssh_auth_keys, "home/kalvex/.ssh/authorized_keys", "SSHAUTHKEYS", lcm_Manual},
      {&file_TZ, "etc/TZ", "TZ", lcm_SAutomatic},
      {&file_S39iptables, "etc/init.d/S39iptables", "S39IPTABLES", lcm_SAutomatic},
      {&file_modem_chat, "etc/ppp/peers/modem_chat", "MODEMCHAT", lcm_SAutomatic},
      {&file_zxt_info_txt, "ZXT/zxt.info.txt", "", lcm_SAutomatic},
      {&file_zxt_conf_txt, "ZXT/zxt.conf.txt", "ZXTCONF", lcm_SAutomatic},
      {&file_log_conf_xml, "usr/local/etc/vanko/log-conf.xml", "LOGCONFXML", lcm_Manual},
      {&file_syslogd, "etc/default/syslogd", "SYSLOGD", lcm_Manual},
      {&file_vanko_gps_conf, "etc/vanko-gps.conf", "", lcm_Manual},
      {&file_vanko_pwr_conf, "etc/vanko-pwr.conf", "VANKOPWRCONF", lcm_Manual},
      {&file_log_guard_conf, "etc/log_guard.conf", "", lcm_Manual},
      {&file_gwpinger_conf, "etc/gwpinger.conf", "", lcm_Manual},
      {&file_crontab, "etc/crontab", "", lcm_Manual},
      {&file_update_conf, "etc/update.conf", "", lcm_Manual},
      {&file_sim1_chat, "etc/ppp/peers/sim1_chat", "SIM1CHAT", lcm_SAutomatic},
      {&file_sim2_chat, "etc/ppp/peers/sim2_chat", "SIM1CHAT", lcm_SAutomatic},
      {&file_VMX53_sim1_chat, "etc/ppp/peers/VMX53/sim1_chat", "VMX53SIM1CHAT", lcm_SAutomatic},
      {&file_VMX53_sim2_chat, "etc/ppp/peers/VMX53/sim2_chat", "VMX53SIM1CHAT", lcm_SAutomatic},
      {&file_sim1_conf, "etc/ppp/peers/sim1.conf", "", lcm_Manual},
      {&file_sim2_conf, "etc/ppp/peers/sim2.conf", "", lcm_Manual},
      {&file_ppp_cdma_chat, "etc/ppp/peers/cdma_chat", "", lcm_Manual},
      {&file_ppp_options, "etc/ppp/options", "", lcm_Manual},
      {&file_ppp_chap_secrets_cdma, "etc/ppp/chap-secrets-cdma", "", lcm_Manual},
  };
  for (const Row& r : rows) {
    *r.field = AddConfFile(r.path, r.res);
    (*r.field)->Setmode(r.mode);
  }
  file_S39iptables->addAlterPath("etc/init.d/S82iptables");
}

TLinuxConf::~TLinuxConf() = default;

void TLinuxConf::loadDefaults() {
  LinuxConfFileList()->makeDef();
  std::string fw = file_S39iptables->content();
  if (auto p = fw.find(kGenerationMarker); p != std::string::npos) {
    fw.erase(p, std::char_traits<char>::length(kGenerationMarker));
    file_S39iptables->Setcontent(fw);
  }
  file_TZ->Setcontent("EET-2EEST-3,M3.5.0/03:00:00,M10.5.0/04:00:00");
  file_check->data().clear();
}

void TLinuxConf::CopyByFiles(const TLinuxConf& source) {
  if (&source == this) return;
  loadDefaults();
  // The modem chat script is not among them: it keeps the target kind's default.
  TLinuxConfFile* TLinuxConf::*const copied[] = {
      &TLinuxConf::file_zxt_info_txt, &TLinuxConf::file_zxt_conf_txt, &TLinuxConf::file_sshd_config,
      &TLinuxConf::file_ssh_config,   &TLinuxConf::file_ssh_auth_keys, &TLinuxConf::file_TZ,
      &TLinuxConf::file_ntp_conf,     &TLinuxConf::file_ntpd,          &TLinuxConf::file_check,
      &TLinuxConf::file_log_conf_xml, &TLinuxConf::file_syslogd,       &TLinuxConf::file_vanko_gps_conf,
      &TLinuxConf::file_vanko_pwr_conf, &TLinuxConf::file_log_guard_conf, &TLinuxConf::file_S39iptables,
      &TLinuxConf::file_gwpinger_conf, &TLinuxConf::file_update_conf,   &TLinuxConf::file_crontab,
      &TLinuxConf::file_sim1_chat,    &TLinuxConf::file_sim2_chat,     &TLinuxConf::file_VMX53_sim1_chat,
      &TLinuxConf::file_VMX53_sim2_chat, &TLinuxConf::file_sim1_conf,  &TLinuxConf::file_sim2_conf,
      &TLinuxConf::file_ppp_cdma_chat, &TLinuxConf::file_ppp_options,  &TLinuxConf::file_ppp_chap_secrets_cdma,
  };
  for (auto m : copied) (this->*m)->Setdata((source.*m)->data());
}

}  // namespace gw
