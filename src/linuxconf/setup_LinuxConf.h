#pragma once
// The Linux side of one device configuration: one object per device file, created
// with the device kind's defaults and copied file by file into another configuration.
// The section models that parse these files come with their own classes.
#include <memory>
#include <string>

#include "setup_LinuxConf_Base.h"

namespace gw {

class TLinuxConf : public TLinuxConfGeneralMain {
 public:
  // owner: the configuration document; it owns the aggregate and outlives it.
  explicit TLinuxConf(TLinuxConfDocument* owner);
  ~TLinuxConf() override;

  // Every file back to the device kind's default text.
  void loadDefaults();
  // loadDefaults, then the lines of the files that travel with a copy of a document.
  void CopyByFiles(const TLinuxConf& source);

  std::int32_t useUTF8 = 0;
  std::string saved_enc_ansi_name;
  std::string saved_enc_default_name;
  bool enableNAT = false;

  // In no file list: the check output travels but has no default.
  TLinuxConfFile* file_check = nullptr;
  TLinuxConfFile* file_ntp_conf = nullptr;
  TLinuxConfFile* file_ntpd = nullptr;
  TLinuxConfFile* file_sshd_config = nullptr;
  TLinuxConfFile* file_ssh_config = nullptr;
  TLinuxConfFile* file_ssh_auth_keys = nullptr;
  TLinuxConfFile* file_TZ = nullptr;
  TLinuxConfFile* file_S39iptables = nullptr;
  TLinuxConfFile* file_modem_chat = nullptr;
  TLinuxConfFile* file_zxt_info_txt = nullptr;
  TLinuxConfFile* file_zxt_conf_txt = nullptr;
  TLinuxConfFile* file_log_conf_xml = nullptr;
  TLinuxConfFile* file_syslogd = nullptr;
  TLinuxConfFile* file_vanko_gps_conf = nullptr;
  TLinuxConfFile* file_vanko_pwr_conf = nullptr;
  TLinuxConfFile* file_log_guard_conf = nullptr;
  TLinuxConfFile* file_gwpinger_conf = nullptr;
  TLinuxConfFile* file_crontab = nullptr;
  TLinuxConfFile* file_update_conf = nullptr;
  TLinuxConfFile* file_sim1_chat = nullptr;
  TLinuxConfFile* file_sim2_chat = nullptr;
  TLinuxConfFile* file_VMX53_sim1_chat = nullptr;
  TLinuxConfFile* file_VMX53_sim2_chat = nullptr;
  TLinuxConfFile* file_sim1_conf = nullptr;
  TLinuxConfFile* file_sim2_conf = nullptr;
  TLinuxConfFile* file_ppp_cdma_chat = nullptr;
  TLinuxConfFile* file_ppp_options = nullptr;
  TLinuxConfFile* file_ppp_chap_secrets_cdma = nullptr;

 private:
  std::unique_ptr<TLinuxConfFile> Ffile_check;
};

}  // namespace gw
