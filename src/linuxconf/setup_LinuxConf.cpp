#include "setup_LinuxConf.h"

#include <algorithm>
#include <vector>

#include "gw_text.h"
#include "setup_productConfSettings.h"

namespace gw {

namespace {
const char* const kGenerationMarker = "# GENERATION";

struct FileRow {
  TLinuxConfFile* TLinuxConf::*field;
  const char* path;
  const char* res;
  TLinuxConfFileMode mode;
  bool secret = false;  // holds a password or PIN: saved for the owner only
};

// The aggregate's own files in the order they are made (and listed).
const FileRow kFiles[] = {
    {&TLinuxConf::file_ntp_conf, "etc\\ntp.conf", "NTPCONF", lcm_SAutomatic},
    {&TLinuxConf::file_ntpd, "etc\\default\\ntpd", "NTPD", lcm_SAutomatic},
    {&TLinuxConf::file_sshd_config, "etc\\sshd_config", "SSHDCONFIG", lcm_SAutomatic},
    {&TLinuxConf::file_ssh_config, "etc\\ssh_config", "SSHCONFIG", lcm_SAutomatic},
    {&TLinuxConf::file_ssh_auth_keys, "home\\kalvex\\.ssh\\authorized_keys", "SSHAUTHKEYS", lcm_Manual},
    {&TLinuxConf::file_TZ, "etc\\TZ", "TZ", lcm_SAutomatic},
    {&TLinuxConf::file_S39iptables, "etc\\init.d\\S39iptables", "S39IPTABLES", lcm_SAutomatic},
    {&TLinuxConf::file_modem_chat, "etc\\ppp\\peers\\modem_chat", "MODEMCHAT", lcm_SAutomatic, true},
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
    {&TLinuxConf::file_sim1_chat, "etc\\ppp\\peers\\sim1_chat", "SIM1CHAT", lcm_SAutomatic, true},
    {&TLinuxConf::file_sim2_chat, "etc\\ppp\\peers\\sim2_chat", "SIM1CHAT", lcm_SAutomatic, true},
    {&TLinuxConf::file_VMX53_sim1_chat, "etc\\ppp\\peers\\VMX53\\sim1_chat", "VMX53SIM1CHAT", lcm_SAutomatic, true},
    {&TLinuxConf::file_VMX53_sim2_chat, "etc\\ppp\\peers\\VMX53\\sim2_chat", "VMX53SIM1CHAT", lcm_SAutomatic, true},
    {&TLinuxConf::file_sim1_conf, "etc\\ppp\\peers\\sim1.conf", "", lcm_Manual, true},
    {&TLinuxConf::file_sim2_conf, "etc\\ppp\\peers\\sim2.conf", "", lcm_Manual, true},
    {&TLinuxConf::file_ppp_cdma_chat, "etc\\ppp\\peers\\cdma_chat", "", lcm_Manual},
    {&TLinuxConf::file_ppp_options, "etc\\ppp\\options", "", lcm_Manual},
    {&TLinuxConf::file_ppp_chap_secrets_cdma, "etc\\ppp\\chap-secrets-cdma", "", lcm_Manual, true},
};

void CopyLines(TLinuxConfFile* to, const TLinuxConfFile* from) {
  if (to && from) to->Setdata(from->data());
}

}  // namespace

TLinuxConf::TLinuxConf(TLinuxConfDocument* owner) {
  SetZXTData(owner);
  FfunctionsPy = std::make_unique<TLinuxConf_Py>();
  Ffile_check = std::make_unique<TLinuxConfFile>("ZXT\\check.txt", "");
  Ffile_check->SetZXTData(owner);
  file_check = Ffile_check.get();
  for (const FileRow& r : kFiles) this->*r.field = AddConfFile(r.path, r.res);
  file_S39iptables->addAlterPath("etc\\init.d\\S82iptables");
  file_S39iptables->Setexecutable(true);
  Ffile_WebServer_SSL_list = std::make_unique<TLinuxConf_WebServerSSLList>();
  AddWebServerSSL(80);
  Ffile_WebServerFiles_list = std::make_unique<TLinuxConf_WebServerFilesList>();
  AddWebServerFiles(80);
  FVPNList = std::make_unique<TLinuxConf_VPNList>();
  AddVPN(0);
  Fcomtrade = std::make_unique<TLinuxConf_Comtrade>();
  Fterminals = std::make_unique<TlinuxConf_TerminalList>();
  Fnetwork1 = std::make_unique<TLinuxConf_Network1>(this);
  Fsnmp = std::make_unique<TLinuxConf_SNMP>(this);
  for (auto& c : Fchatfiles) c = std::make_unique<TLinuxConf_ChatFile>();
  Fntp = std::make_unique<TLinuxConf_NTP>();
  Fipsec = std::make_unique<TLinuxConf_IPsec_strongSwan>(this);
  Fl2tp = std::make_unique<TLinuxConf_L2TP>(owner, this);
  Fwg = std::make_unique<TLinuxConf_WG>(this);
  FPTPList = std::make_unique<TLinuxConf_PTP_List>();
  for (const FileRow& r : kFiles) {
    (this->*r.field)->Setmode(r.mode);
    (this->*r.field)->Setsecret(r.secret);
  }
}

TLinuxConf::~TLinuxConf() {
  // The network and SNMP files leave the aggregate's list as their models free them.
  Fterminals->ClearAndFree();
  Fnetwork1.reset();
  Fsnmp.reset();
}

const TProductConfSettings* TLinuxConf::product() const { return ZXTData() ? ZXTData()->GetProduct() : nullptr; }

void TLinuxConf::loadDefaults() {
  FkeptZXTKeys.clear();
  Fnetwork1->LoadDefaults();
  // The default chat scripts unlock the SIM with the PIN of the settings.
  file_modem_chat->defaults().SetValue(kSIMPINPlaceholder, SIMDefaultPIN(false));
  file_sim1_chat->defaults().SetValue(kSIMPINPlaceholder, SIMDefaultPIN(false));
  file_sim2_chat->defaults().SetValue(kSIMPINPlaceholder, SIMDefaultPIN(false));
  file_VMX53_sim1_chat->defaults().SetValue(kSIMPINPlaceholder, SIMDefaultPIN(true));
  file_VMX53_sim2_chat->defaults().SetValue(kSIMPINPlaceholder, SIMDefaultPIN(true));
  LinuxConfFileList()->makeDef();
  std::string fw = file_S39iptables->content();
  if (auto p = fw.find(kGenerationMarker); p != std::string::npos) {
    fw.erase(p, std::char_traits<char>::length(kGenerationMarker));
    file_S39iptables->Setcontent(fw);
  }
  file_TZ->Setcontent("EET-2EEST-3,M3.5.0/03:00:00,M10.5.0/04:00:00");
  fromZXTConfFile();
  // The check output belongs to the configuration it was made for.
  file_check->data().clear();
  // The main configuration text is read here once its model exists; it sets the firewall
  // mode, NAT, the WAN, management, SNMP and NTP settings. Then the tunnels, COMTRADE and
  // the terminals reset. No tunnel is read: none is left after the defaults, and no other
  // model reads the tunnels while its files are read.
  ClearVPN();
  Fcomtrade->defaults();
  Fterminals->ClearAndFree();
  // The chat and SIM files are written once, from the defaults: what was read from them
  // would be overwritten unseen.
  readFiles("", false);
  for (auto& c : Fchatfiles) c->defaults();
  fromChatFiles();
  // After the defaults there is no tunnel and no web server set.
  ClearVPN();
  ClearWebServerSSL();
  ClearWebServerFiles();
  if (file_S39iptables->mode() != lcm_FullAutomatic) file_S39iptables->LoadDefaults("S39IPTABLES_OFF");
  Fipsec->loadDefaults();
  Fl2tp->loadDefaults();
  Fwg->loadDefaults();
  FPTPList->loadDefaults();
  FfunctionsPy->loadDefaults();
}

void TLinuxConf::fromFiles(const std::string& from) { readFiles(from, true); }

void TLinuxConf::readFiles(const std::string& from, bool writeChats) {
  // A logging model taken before holds the old log-conf.xml and appenders: written back
  // it would undo this reading (and the defaults and copies, which read through here).
  FlogConfXML.reset();
  FkeptAppenders.clear();
  toNetwork1();
  Fproblems = Fnetwork1->problems();
  toChatFiles(from, writeChats);
  toNTP();
  FPTPList->toData();
  for (int i = 0; i < FPTPList->Count(); ++i) {
    const TPTP4LConf& c = FPTPList->Items(i)->ptp4l();
    for (const std::string& s : c.otherSections())
      problem(FPTPList->Items(i)->file(), "section [" + s + "] names no interface; kept as written");
    if (!c.domainKept().empty())
      problem(FPTPList->Items(i)->file(), "line \"domainNumber " + c.domainKept() +
                                              "\": no domain ptp4l takes (0 to 127, a whole number); kept as written");
  }
  FVPNList->fromFiles();
  for (const auto& v : *FVPNList)
    if (v->keptAsWritten())
      problem(v->conf(), "line " + std::to_string(v->otherDeviceLine() + 1) + " \"" + v->otherDevice() +
                             "\": the tunnel runs on a device other than " + v->devName() +
                             ", which the OpenVPN page does not set up; it is kept as written");
  // L2TP before IPsec: the IPsec model's L2TP connections follow the tunnels just read.
  Fl2tp->toData();
  Fipsec->toData();
  Fwg->toData();
  Fsnmp->toData();
  Fproblems.insert(Fproblems.end(), Fsnmp->problems().begin(), Fsnmp->problems().end());
  Fcomtrade->toData();
  Fproblems.insert(Fproblems.end(), Fcomtrade->settings()->problems().begin(), Fcomtrade->settings()->problems().end());
  Fterminals->toData();
  for (const auto& t : *Fterminals) Fproblems.insert(Fproblems.end(), t->problems().begin(), t->problems().end());
  // Then the main configuration text (whose per-interface gateways and comments go to the
  // interfaces just read) and the Python function list.
  fromZXTConfFile();
  FfunctionsPy->toData();
}

void TLinuxConf::toFiles() {
  // The network model's checks come first: the NTP writer rewrites hosts through it.
  Fnetwork1->checkBeforeWrite();
  // A later model's refusal leaves no file half written.
  struct TSaved {
    TLinuxConfFile* file;
    TStrings data;
    bool updated;
  };
  std::vector<TSaved> saved;
  for (TLinuxConfFile* f : *FLinuxConfFileList) saved.push_back({f, f->data(), f->updated()});
  try {
    writeFiles();
  } catch (...) {
    for (TSaved& s : saved)
      if (FLinuxConfFileList->IndexOf(s.file) >= 0) {
        s.file->Setdata(s.data);
        s.file->Setupdated(s.updated);
      }
    throw;
  }
}

void TLinuxConf::writeFiles() {
  FVPNList->toFiles();
  FPTPList->fromData();
  fromNTP();
  fromNetwork1();
  fromChatFiles();
  // L2TP, IPsec and SNMP check every value before their files change and raise for one their
  // files cannot hold: before WireGuard drops anything from the model, so that a refused save
  // leaves the interfaces as they were.
  Fl2tp->fromData();
  Fipsec->fromData();
  Fsnmp->toFile();
  // WireGuard leaves out the interfaces it cannot write: the firewall opens only the ports
  // of those written.
  Fwg->fromData();
  toIPtablesFile();
  toGPSConf();
  Fcomtrade->fromData();
  Fterminals->fromData();
  // Then the main configuration and information texts, and the Python function list.
  genFileZXT();
  FfunctionsPy->fromData();
}

void TLinuxConf::regenerateALL() {
  fromFiles("");
  toFiles();
}

void TLinuxConf::CopyByFiles(const TLinuxConf& source) {
  if (&source == this) return;
  loadDefaults();
  const TLinuxConf_Network1& sn = *source.network1();
  TLinuxConf_Network1& n = *network1();
  CopyLines(FfunctionsPy->file_functions_py, source.functionsPy()->file_functions_py);
  for (auto m : {&TLinuxConf::file_zxt_info_txt, &TLinuxConf::file_zxt_conf_txt})
    CopyLines(this->*m, source.*m);
  for (auto m : {&TLinuxConf_Network1::file_dns_conf, &TLinuxConf_Network1::file_hostname,
                 &TLinuxConf_Network1::file_resolv_conf, &TLinuxConf_Network1::file_hosts})
    CopyLines(n.*m, sn.*m);
  for (auto m : {&TLinuxConf::file_sshd_config, &TLinuxConf::file_ssh_config, &TLinuxConf::file_ssh_auth_keys,
                 &TLinuxConf::file_TZ, &TLinuxConf::file_ntp_conf, &TLinuxConf::file_ntpd, &TLinuxConf::file_check})
    CopyLines(this->*m, source.*m);
  FPTPList->CopyFiles(*source.PTPList());
  const int scripts = std::min(n.file_network_eth()->Count(), sn.file_network_eth()->Count());
  for (int i = 0; i < scripts; ++i) CopyLines(Getfile_network_eth(i), source.Getfile_network_eth(i));
  CopyLines(file_log_conf_xml, source.file_log_conf_xml);
  CopyLines(file_syslogd, source.file_syslogd);
  CopyLines(Fsnmp->file_snmpd_conf, source.snmp()->file_snmpd_conf);
  CopyLines(Fsnmp->file_snmpd, source.snmp()->file_snmpd);
  // The COMTRADE files join this list with their model.
  for (auto m : {&TLinuxConf::file_vanko_gps_conf,
                 &TLinuxConf::file_vanko_pwr_conf, &TLinuxConf::file_log_guard_conf, &TLinuxConf::file_S39iptables,
                 &TLinuxConf::file_gwpinger_conf, &TLinuxConf::file_update_conf, &TLinuxConf::file_crontab,
                 &TLinuxConf::file_sim1_chat, &TLinuxConf::file_sim2_chat, &TLinuxConf::file_VMX53_sim1_chat,
                 &TLinuxConf::file_VMX53_sim2_chat, &TLinuxConf::file_sim1_conf, &TLinuxConf::file_sim2_conf})
    CopyLines(this->*m, source.*m);
  const TLinuxConf_Comtrade& sc = *source.comtrade();
  CopyLines(Fcomtrade->settings()->conf(), sc.settings()->conf());
  CopyLines(Fcomtrade->servers()->conf(), sc.servers()->conf());
  CopyLines(Fcomtrade->providers()->conf(), sc.providers()->conf());
  CopyLines(Fcomtrade->comtrade_id(), sc.comtrade_id());
  ClearWebServerSSL();
  for (const auto& s : source.file_WebServer_SSL_list()) {
    TLinuxConf_WebServerSSL* t = AddWebServerSSL(s->port());
    CopyLines(t->cert(), s->cert());
    CopyLines(t->key(), s->key());
  }
  // The page files stay in the source's folder, which the copy takes over.
  ClearWebServerFiles();
  for (const auto& s : source.file_WebServerFiles_list()) AddWebServerFiles(s->port())->SettmpBase(s->tmpBase());
  if (const TProductConfSettings* p = product(); p && p->serialInterfaces()) {
    n.sx().ClearAndFree();
    for (int i = 0; i < sn.sx().Count(); ++i) {
      TLinuxConf_SerialIF_data* s = n.AddSX();
      s->Setid(i);
      CopyLines(s->Getconf(), sn.sx().Items(i)->conf());
      s->toData();
    }
  }
  for (const auto& t : *source.terminals()) {
    TLinuxConf_Terminal* c = Fterminals->Add(t->port());
    c->conf()->Setdata(t->conf()->data());
    c->toData();
  }
  FVPNList->CopyFrom(source.VPNList(), ZXTData());
  Fl2tp->CopyFiles(*source.l2tp());
  Fipsec->CopyFiles(*source.ipsec());
  Fwg->CopyFiles(*source.wg());
  for (auto m : {&TLinuxConf::file_ppp_cdma_chat, &TLinuxConf::file_ppp_options,
                 &TLinuxConf::file_ppp_chap_secrets_cdma})
    CopyLines(this->*m, source.*m);
  fromFiles("");
}

TLinuxConfFileMode TLinuxConf::FirewallMode() const { return file_S39iptables->mode(); }

const TStrings& TLinuxConf::sshInterface() const { return Fnetwork1->sshInterface(); }

bool TLinuxConf::FWLogging() const { return Fnetwork1->FWLogging; }

std::string TLinuxConf::getIFnameAndTCPPorts() const {
  return ZXTData() ? ZXTData()->getIFnameAndTCPPorts() : std::string();
}

std::string TLinuxConf::WANInterface() const { return Fnetwork1->wanInterfaceName(); }

TLinuxConf_VPN* TLinuxConf::AddVPN(std::int32_t index) { return FVPNList->AddVPN(index, ZXTData()); }

void TLinuxConf::ClearVPN() { FVPNList->Clear(); }

void TLinuxConf::cancelVPNData() { FVPNList->fromFiles(); }

TLinuxConf_WebServerFiles* TLinuxConf::AddWebServerFiles(std::int32_t port) {
  return Ffile_WebServerFiles_list->Add(ZXTData(), port);
}

TLinuxConf_WebServerSSL* TLinuxConf::AddWebServerSSL(std::int32_t port) {
  return Ffile_WebServer_SSL_list->Add(ZXTData(), port);
}

void TLinuxConf::ClearWebServerFiles() { Ffile_WebServerFiles_list->ClearAndFree(); }

void TLinuxConf::ClearWebServerSSL() { Ffile_WebServer_SSL_list->ClearAndFree(); }

TLinuxConf_WebServerFiles* TLinuxConf::Getfile_WebServerFiles(int i) const { return Ffile_WebServerFiles_list->Get(i); }

TLinuxConf_WebServerSSL* TLinuxConf::Getfile_WebServer_SSL(int i) const { return Ffile_WebServer_SSL_list->Get(i); }

TLinuxConf_WebServerFiles* TLinuxConf::Getfile_WebServerFiles_P(std::int32_t port) {
  if (TLinuxConf_WebServerFiles* s = Ffile_WebServerFiles_list->Find(port)) return s;
  return AddWebServerFiles(port);
}

TLinuxConf_WebServerSSL* TLinuxConf::Getfile_WebServer_SSL_P(std::int32_t port) {
  if (TLinuxConf_WebServerSSL* s = Ffile_WebServer_SSL_list->Find(port)) return s;
  return AddWebServerSSL(port);
}

TLinuxConfFile* TLinuxConf::Getfile_network_eth(int i) const {
  const TLinuxConfFileList* l = Fnetwork1->file_network_eth();
  return i >= 0 && i < l->Count() ? l->GetItems(i) : nullptr;
}

}  // namespace gw
