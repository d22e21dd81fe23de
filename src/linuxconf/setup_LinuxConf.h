#pragma once
// The Linux side of one device configuration: one object per device file and per model
// of those files, created with the device kind's defaults, parsed and generated in fixed
// orders, copied file by file into another configuration, and asked which network
// interfaces the device has and which address each carries.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "setup_IPV4Net.h"
#include "setup_LinuxConf_Base.h"
#include "setup_LinuxConf_Comtrade.h"
#include "setup_LinuxConf_IPSec.h"
#include "setup_LinuxConf_L2TP.h"
#include "setup_LinuxConf_Modem.h"
#include "setup_LinuxConf_NTP.h"
#include "setup_LinuxConf_Net.h"
#include "setup_LinuxConf_PTP.h"
#include "setup_LinuxConf_Py.h"
#include "setup_LinuxConf_SNMP.h"
#include "setup_LinuxConf_Terminal.h"
#include "setup_LinuxConf_VPN.h"
#include "setup_LinuxConf_WG.h"
#include "setup_LinuxConf_WS.h"
#include "setup_log_conf_xml.h"

namespace gw {

class TProductConfSettings;

// The VPN models read the firewall mode, the management interfaces, the server ports,
// the interfaces' networks and the main configuration text of the aggregate through the
// two small interfaces it implements.
class TLinuxConf : public TLinuxConfGeneralMain, public TLinuxConfVPNParent, public TLinuxConfIPsecParent {
 public:
  // owner: the configuration document; it owns the aggregate and outlives it.
  explicit TLinuxConf(TLinuxConfDocument* owner);
  ~TLinuxConf() override;

  // The product of the document; nullptr without one.
  const TProductConfSettings* product() const;

  // Every file and model back to the device kind's defaults.
  void loadDefaults();
  // Files to models; from names the file the user changed, or is empty. A value a file
  // holds that its writer would refuse is left out with a line in problems.
  void fromFiles(const std::string& from = "");
  // Models to files; a model that refuses its values leaves every file as it was.
  void toFiles();
  void regenerateALL();
  // What the last fromFiles found in the files and did not take ("WARNING: " lines naming
  // the file and the value): the network model's, then those of the modem, NTP, SNMP,
  // COMTRADE settings and terminal files. The single reading steps (toNTP, toChatFiles) add
  // theirs, and so does the last firewall script written.
  const TStrings& problems() const { return Fproblems; }
  // A warning about the tree the files came from (read after fromFiles).
  void addTreeProblem(const std::string& text) { Fproblems.push_back("WARNING: " + text); }
  // Makes this a copy of the source through the file texts.
  void CopyByFiles(const TLinuxConf& source);

  std::int32_t useUTF8 = 0;
  std::string saved_enc_ansi_name;
  std::string saved_enc_default_name;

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
  TLinuxConfFile* file_sim1_chat = nullptr;
  TLinuxConfFile* file_sim2_chat = nullptr;
  TLinuxConfFile* file_log_conf_xml = nullptr;
  TLinuxConfFile* file_syslogd = nullptr;
  TLinuxConfFile* file_VMX53_sim1_chat = nullptr;
  TLinuxConfFile* file_VMX53_sim2_chat = nullptr;
  TLinuxConfFile* file_sim1_conf = nullptr;
  TLinuxConfFile* file_sim2_conf = nullptr;
  TLinuxConfFile* file_vanko_gps_conf = nullptr;
  TLinuxConfFile* file_vanko_pwr_conf = nullptr;
  TLinuxConfFile* file_log_guard_conf = nullptr;
  TLinuxConfFile* file_gwpinger_conf = nullptr;
  TLinuxConfFile* file_crontab = nullptr;
  TLinuxConfFile* file_ppp_cdma_chat = nullptr;
  TLinuxConfFile* file_ppp_options = nullptr;
  TLinuxConfFile* file_ppp_chap_secrets_cdma = nullptr;
  TLinuxConfFile* file_update_conf = nullptr;

  // Interfaces, routes, DNS, DHCP and their files.
  TLinuxConf_Network1* network1() const { return Fnetwork1.get(); }

  // The SNMP agent and its two files.
  TLinuxConf_SNMP* snmp() const { return Fsnmp.get(); }
  // The modem settings of SIM 1 (0) and SIM 2 (1).
  TLinuxConf_ChatFile* chatfiles(int i) const { return Fchatfiles.at(static_cast<std::size_t>(i)).get(); }
  TLinuxConf_NTP* ntp() const { return Fntp.get(); }
  // IPsec in its four setups; it reads the L2TP model, never the other way round.
  TLinuxConf_IPsec_strongSwan* ipsec() const { return Fipsec.get(); }
  // The L2TP server and outgoing tunnels.
  TLinuxConf_L2TP* l2tp() const { return Fl2tp.get(); }
  // The WireGuard interfaces.
  TLinuxConf_WG* wg() const { return Fwg.get(); }
  TlinuxConf_TerminalList* terminals() const { return Fterminals.get(); }
  TLinuxConf_PTP_List* PTPList() const { return FPTPList.get(); }


  // The device's Python functions that formulas may call.
  TLinuxConf_Py* functionsPy() const { return FfunctionsPy.get(); }
  // The OpenVPN client tunnels.
  TLinuxConf_VPNList& VPNList() { return *FVPNList; }
  const TLinuxConf_VPNList& VPNList() const { return *FVPNList; }
  // The COMTRADE collector's files.
  TLinuxConf_Comtrade* comtrade() const { return Fcomtrade.get(); }
  // The web server's certificate sets and page file sets, one per port.
  TLinuxConf_WebServerSSLList& file_WebServer_SSL_list() { return *Ffile_WebServer_SSL_list; }
  const TLinuxConf_WebServerSSLList& file_WebServer_SSL_list() const { return *Ffile_WebServer_SSL_list; }
  TLinuxConf_WebServerFilesList& file_WebServerFiles_list() { return *Ffile_WebServerFiles_list; }
  const TLinuxConf_WebServerFilesList& file_WebServerFiles_list() const { return *Ffile_WebServerFiles_list; }

  // A tunnel of that number (negative: the lowest free one) with the document.
  TLinuxConf_VPN* AddVPN(std::int32_t index);
  void ClearVPN();
  // Every tunnel read again from its files, dropping unsaved changes of the models.
  void cancelVPNData();
  TLinuxConf_WebServerFiles* AddWebServerFiles(std::int32_t port);
  TLinuxConf_WebServerSSL* AddWebServerSSL(std::int32_t port);
  void ClearWebServerFiles();
  void ClearWebServerSSL();
  // The i-th set, none past the end.
  TLinuxConf_WebServerFiles* Getfile_WebServerFiles(int i) const;
  TLinuxConf_WebServerSSL* Getfile_WebServer_SSL(int i) const;
  // The set of the port; a new one is added when there is none.
  TLinuxConf_WebServerFiles* Getfile_WebServerFiles_P(std::int32_t port);
  TLinuxConf_WebServerSSL* Getfile_WebServer_SSL_P(std::int32_t port);

  // ---- what the VPN models read of the aggregate ----
  TLinuxConfFileMode FirewallMode() const override;
  const TStrings& sshInterface() const override;
  bool FWLogging() const override;
  // The document's answer; none without a document.
  std::string getIFnameAndTCPPorts() const override;
  std::string ParentIF(std::string_view ifname) const override { return getParentIF(ifname); }
  std::string WANInterface() const override;
  TLinuxConf_L2TP* L2TPModel() const override { return Fl2tp.get(); }
  const TStrings& ZXTConfLines() const override { return file_zxt_conf_txt->data(); }

  // ---- time and GPS files ----
  // ntp.conf and default/ntpd from the NTP model and the PTP instances; then the hosts file.
  // Raises ENTPValueError, changing nothing, for a server line or option the files cannot hold.
  void fromNTP();
  // Both files into the NTP model; an empty file leaves the model as it was.
  void toNTP();
  // The GPS settings file from the document's GPS input.
  void toGPSConf();
  // The local clock serves time: NTP server or client on, or the GPS time input.
  bool NTPLocalService() const;

  // ---- modem chat files ----
  // The six chat and SIM files from the two SIM models. Raises EChatValueError before any
  // file changes when a value cannot stand in them.
  void fromChatFiles();
  // The SIM models from the files (from: the device path of the file the user changed, or
  // empty for all), then fromChatFiles unless writeBack is false.
  void toChatFiles(const std::string& from = "", bool writeBack = true);

  bool enableNAT = false;
  // The firewall script by its mode; firewallProblems names what its rules left out and
  // the servers open to every address on a WAN. They are in problems() too.
  void toIPtablesFile();
  const TStrings& firewallProblems() const { return Ffirewallproblems; }

  // ---- the device main configuration text ----
  // The information text from the program's facts, then the main text from the models,
  // both from scratch; keys added by hand (no setting of the models) follow the models'
  // keys as they were read.
  void genFileZXT();
  // The main text into the aggregate and its models. A value the network model refuses, or
  // a port the product lacks, is left out with a line in problems; so are unknown keys,
  // repeated keys (the first line counts) and lines that are no key=value; the unknown keys
  // are kept for the next write. A missing, cut
  // or binary text keeps the product's default firewall mode, with a warning.
  void fromZXTConfFile();

  // ---- logging ----
  // A new logging model of log-conf.xml with the stored appenders, kept until the next
  // call or until the files are read again (fromFiles, loadDefaults, CopyByFiles); raises
  // ELogConfXMLError naming the file when it is no well-formed XML.
  TLogConfXML* FromLogConf();
  // The model's appenders and text back into the main text and log-conf.xml; nothing
  // without a model. Selected appenders the file lacked when the model was taken stay.
  void ToLogConf();
  const std::string& configuredAppenders() const { return FconfiguredAppenders; }

  // The i-th Ethernet start script.
  TLinuxConfFile* Getfile_network_eth(int i) const;

  // ---- interface and address queries ----
  void fromNetwork1();
  void toNetwork1();
  // The interface's address/prefix; empty when it has no address.
  std::string getEthIPAndMask(std::string_view ifname) const;
  std::string getEthNetwork(std::string_view ifname) const override;
  std::string getIPPArentIF(std::string_view address) const;
  std::string getNetworkIfname(std::string_view network) const override;
  void getIfnameListA(TStrings& list) const;
  void getIfnameListC(TStrings& list) const;
  void vlanInterfaceListA(TStrings& list) const;
  void vlanInterfaceListC(TStrings& list) const;
  void vlanIPListA(TStrings& list) const;
  void vlanIPListC(TStrings& list) const;
  std::string getEthIP(std::string_view ifname) const override;
  // The network of the interface; 0.0.0.0/24 when it has no address.
  TIPv4_Network getIFnet(std::string_view ifname) const;
  // The address of any interface the device has, empty when it has none or is unknown.
  // The first source that knows the name answers: the network model, the OpenVPN tunnels
  // with a fixed address, the L2TP tunnels (no address), the L2TP server's users with a
  // fixed address, the serial links, WireGuard (no address).
  std::string getIFIP(std::string_view ifname) const;
  // The Ethernet port under a VLAN or alias name ("eth1.100" and "eth1:2" give "eth1").
  static std::string getParentIF(std::string_view ifname);
  // The network model's, OpenVPN's, L2TP's, WireGuard's and the serial links' interface
  // names, in that order.
  void interfacesListA(TStrings& list) const;
  // name=address entries of the network model's interfaces that have one, then of the
  // OpenVPN tunnels with a fixed address.
  void ipListA(TNameValueStrings& list) const;
  void ipListC(TNameValueStrings& list) const;
  // The position of the first entry whose value, an address/prefix, is a network that
  // holds the address; -1 when none does.
  static int isInNetworks(std::string_view address, const TNameValueStrings& list);
  // name=address/prefix of the "ip address add" commands; a later line for a name wins.
  static void ipAndMaskListFromIproute2(std::string_view text, TNameValueStrings& result);
  static void ipAndMaskListFromIproute2(const TStrings& lines, TNameValueStrings& result);

 private:
  void writeFiles();
  // fromFiles; writeChats false leaves the chat and SIM files as read, for a caller that
  // writes them itself right after.
  void readFiles(const std::string& from, bool writeChats);
  void problem(const TLinuxConfFile* file, const std::string& text) { Fproblems.push_back(FileWarning(file, text)); }
  void keepSIMValues(int sim, const TLinuxConfFile* file);
  // The Ethernet port under the name ("eth3" of "eth3.100") when the product has no such
  // port; empty for any other name, or without a product.
  std::string missingPort(std::string_view ifname) const;

  TStrings Fproblems;
  TStrings Ffirewallproblems;
  std::unique_ptr<TLinuxConfFile> Ffile_check;
  std::unique_ptr<TLinuxConf_Network1> Fnetwork1;
  std::unique_ptr<TLinuxConf_Py> FfunctionsPy;
  std::unique_ptr<TLinuxConf_WebServerSSLList> Ffile_WebServer_SSL_list;
  std::unique_ptr<TLinuxConf_WebServerFilesList> Ffile_WebServerFiles_list;
  std::unique_ptr<TLinuxConf_VPNList> FVPNList;
  std::unique_ptr<TLinuxConf_Comtrade> Fcomtrade;
  std::unique_ptr<TlinuxConf_TerminalList> Fterminals;
  std::unique_ptr<TLinuxConf_SNMP> Fsnmp;
  std::array<std::unique_ptr<TLinuxConf_ChatFile>, 2> Fchatfiles;
  std::unique_ptr<TLinuxConf_NTP> Fntp;
  std::unique_ptr<TLinuxConf_IPsec_strongSwan> Fipsec;
  std::unique_ptr<TLinuxConf_L2TP> Fl2tp;
  std::unique_ptr<TLinuxConf_WG> Fwg;
  std::unique_ptr<TLinuxConf_PTP_List> FPTPList;
  std::string FconfiguredAppenders;
  std::unique_ptr<TLogConfXML> FlogConfXML;
  // Appenders selected in the main text that log-conf.xml lacked when the model was taken.
  TStrings FkeptAppenders;
  // Keys of the main text no model reads (added by hand, or by a newer program), with their
  // values as read.
  std::vector<std::pair<std::string, std::string>> FkeptZXTKeys;
};

}  // namespace gw
