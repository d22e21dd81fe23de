#pragma once
// L2TP on the device: xl2tpd with pppd as server for named dial-in users and as client
// for any number of outgoing tunnels. The model writes xl2tpd.conf, the CHAP secrets,
// the dialer list, one pppd options file per tunnel and for the server, and the ppp up
// and down scripts, and reads them back.
//
// Values that end up in a device script or in one of xl2tpd's and pppd's files are
// checked before anything is written: a value that would change what a line or a
// command means raises EL2TPValueError naming it, and the files stay as they were.
#include <map>
#include <memory>
#include <string>

#include "gw_error.h"
#include "setup_LinuxConf_Base.h"
#include "setup_LinuxConf_FW.h"

namespace gw {

// What the VPN models read of the aggregate that owns them. The aggregate implements it.
class TLinuxConfVPNParent {
 public:
  virtual ~TLinuxConfVPNParent() = default;
  // The mode of the firewall script: it decides whether the scripts get firewall blocks.
  virtual TLinuxConfFileMode FirewallMode() const = 0;
  // The network model's management interfaces and its logging switch.
  virtual const TStrings& sshInterface() const = 0;
  virtual bool FWLogging() const = 0;
  // The document's server ports, one "ifname;type;client;port;service;" line each.
  virtual std::string getIFnameAndTCPPorts() const = 0;
};

class EL2TPValueError : public Error {
 public:
  using Error::Error;
};

class TLACLNSStringList;
class TLinuxConf_L2TP;

// One outgoing tunnel.
class TLinuxConf_L2TP_LAC : public TLinuxConfGeneralMain {
 public:
  TLinuxConf_L2TP_LAC();
  // Copies the source's options file (path and text), pppoptfile, IfIndex and cType.
  explicit TLinuxConf_L2TP_LAC(const TLinuxConf_L2TP_LAC* source);

  void loadDefaults();
  void xl2tpd_LAC_default(TStrings& lines) const;
  // Raises EL2TPValueError for a value the files cannot take.
  void CheckValues() const;
  void fromData();
  void from_xl2tpd();
  void from_pppX();
  void toData();

  std::int32_t IfIndex() const { return FIfIndex; }
  void SetIfIndex(std::int32_t v) { FIfIndex = v; }
  // "lns" followed by IfIndex when none is set.
  std::string RemoteHostUserName() const;
  void SetRemoteHostUserName(const std::string& v) { FRemoteHostUserName = v; }
  // What pppd authenticates as: the section's own "name" when it has one, else the
  // local host name.
  std::string AuthName() const;
  // The first and last column of the tunnel's chap-secrets line ("*" for an empty value).
  std::string ChapClient() const;
  std::string ChapAddress() const;
  // The unit's interface name, "ppp<IfIndex>".
  std::string ifname() const;

  TLinuxConfFile* file_pppX_options = nullptr;
  TStrings xl2tpd_section;
  std::string chap_entry;
  std::string dialer_entry;
  std::int32_t cType = 2;
  std::string RemoteIP;
  std::string LocalHostUserName;
  std::string password;
  std::string route;  // comma-separated networks
  std::int32_t udpPort = 1701;
  std::string pppoptfile;
  std::string ipsec_psk;
  TLACLNSStringList* parent = nullptr;  // the list the entry was last added to; never read
  // The model writing the entry, set by it around fromData, which reads its IPsec flag
  // there (a list the entry was added to may be gone by then); nullptr otherwise.
  const TLinuxConf_L2TP* model = nullptr;

 private:
  std::int32_t FIfIndex = 1;
  std::string FRemoteHostUserName;
};

// The server.
class TLinuxConf_L2TP_LNS : public TLinuxConfGeneralMain {
 public:
  TLinuxConf_L2TP_LNS();

  void loadDefaults();
  void CheckValues() const;
  void fromData();
  void from_xl2tpd();
  void toData() { from_xl2tpd(); }
  std::string xl2tpd_LNS_default() const;
  // The networks routed to the user with that fixed address, empty when none.
  std::string GetRoute(const std::string& address) const;

  TLinuxConfFile* file_pppx_options = nullptr;
  TStrings xl2tpd_section;
  TStrings chap_entries;  // the users' lines of chap-secrets
  TStrings routes;        // "<fixed address>=<networks>"
  std::string pppoptfile;
  std::string localIP;
  std::string remoteIPRange;  // "<first>-<last>"
  std::string ipsec_psk;
  bool enabled = false;
};

// One line of the server's CHAP secrets: user, server "*", secret in quotes, address.
class TLinuxConf_L2TP_LNS_User {
 public:
  // Raises EL2TPValueError when a field would break the line.
  std::string chapEntry() const;
  // Four words give the user; any other line, and a comment line, change nothing.
  void SetchapEntry(const std::string& line);
  // "pppX(<user>)": how the rest of the system names a dial-in with a fixed address.
  std::string dynIF() const;

  std::string user;
  std::string password;
  std::string ipaddr;
};

// Tunnels by key (the options file path unless another key is given). The list does
// not own its entries: ClearF(true) frees them.
class TLACLNSStringList {
 public:
  TLACLNSStringList() = default;
  TLACLNSStringList(const TLACLNSStringList&) = delete;
  TLACLNSStringList& operator=(const TLACLNSStringList&) = delete;

  int AddLACLNSObject(const std::string& key, TLinuxConf_L2TP_LAC* entry);
  void ClearF(bool freeEntries);
  int Count() const { return static_cast<int>(FItems.size()); }
  bool empty() const { return FItems.empty(); }
  const std::string& Strings(int index) const { return FItems.at(static_cast<std::size_t>(index)).first; }
  TLinuxConf_L2TP_LAC* GetLACLNSObjects(int index) const { return FItems.at(static_cast<std::size_t>(index)).second; }
  void SetLACLNSObjects(int index, TLinuxConf_L2TP_LAC* entry) { FItems.at(static_cast<std::size_t>(index)).second = entry; }
  // Keys compare without regard to letter case; -1 when missing.
  int IndexOf(const std::string& key) const;
  TLinuxConf_L2TP_LAC* findByIFIndex(std::int32_t index) const;
  TLinuxConf_L2TP_LAC* findByRemoteIP(const std::string& text) const;
  TLinuxConf_L2TP_LAC* findByRemoteName(const std::string& text) const;

  bool ipsec_enabled = false;

 private:
  std::vector<std::pair<std::string, TLinuxConf_L2TP_LAC*>> FItems;
};

class TLinuxConf_L2TP : public TLinuxConfGeneralMain {
 public:
  explicit TLinuxConf_L2TP(TLinuxConfDocument* doc = nullptr, TLinuxConfVPNParent* parent = nullptr);
  ~TLinuxConf_L2TP() override;

  void loadDefaults();
  // Raises EL2TPValueError before any file changes.
  void fromData();
  void toData();
  // What toData found in the files and could not hold (with file and line).
  const TStrings& problems() const { return Fproblems; }
  void gen_ip_updown();
  void from_ipup();
  void GetIfListA(TStrings& list) const;
  // The aggregate's copy step for this model: the file texts of the source.
  void CopyFiles(const TLinuxConf_L2TP& source);

  bool ipsec_enabled() const;
  void Setipsec_enabled(bool v);

  TLACLNSStringList& laclnsList() const { return *FlaclnsList; }
  TLACLNSStringList& laclnsListd() const { return *FlaclnsListd; }
  TLACLNSStringList& laclnsListf() const { return *FlaclnsListf; }
  // Replace the list object; the previous one goes back to the caller with its entries.
  std::unique_ptr<TLACLNSStringList> SetlaclnsList(std::unique_ptr<TLACLNSStringList> list);
  std::unique_ptr<TLACLNSStringList> SetlaclnsListd(std::unique_ptr<TLACLNSStringList> list);
  std::unique_ptr<TLACLNSStringList> SetlaclnsListf(std::unique_ptr<TLACLNSStringList> list);
  TLinuxConf_L2TP_LNS& lns() const { return *Flns; }

  TLinuxConfVPNParent* parent() const { return Fparent; }
  void Setparent(TLinuxConfVPNParent* p) { Fparent = p; }

  TLinuxConf_FW fw;
  std::map<std::string, TStrings> persistRegions;
  TLinuxConfFile* file_l2tp_secrets = nullptr;
  TLinuxConfFile* file_chap_secrets = nullptr;
  TLinuxConfFile* file_pap_secrets = nullptr;
  TLinuxConfFile* file_xl2tpd_conf = nullptr;
  TLinuxConfFile* file_dialer_conf = nullptr;
  TLinuxConfFile* file_l2tp_ipup = nullptr;
  TLinuxConfFile* file_l2tp_ipdown = nullptr;
  std::int32_t udpPort = 1701;
  // The [global] section as read ("key=value" lines); its keys the model does not set are
  // written back.
  TStrings xl2tpd_global;
  // Sections of kinds xl2tpd does not know, as read.
  TStrings xl2tpd_other;
  // Lines of chap-secrets the model holds no entry for (comments, lines of other forms)
  // and the tunnels' lines as read, written back in their places before the users.
  TStrings chap_kept;

 private:
  // The first tunnel not yet taken whose line those four words are, -1 when none.
  int TunnelOfChapWords(const TStrings& words, const std::vector<bool>& taken) const;
  // Which of chap_kept are tunnels' lines.
  std::vector<std::size_t> Fchap_tunnel_lines;
  void CheckValues() const;
  std::unique_ptr<TLACLNSStringList> ReplaceList(std::unique_ptr<TLACLNSStringList>& mine,
                                                 std::unique_ptr<TLACLNSStringList> list);
  // Both scripts; raises EL2TPValueError for a value they cannot take.
  void BuildScripts(TStrings& up, TStrings& down);

  std::unique_ptr<TLACLNSStringList> FlaclnsList;
  std::unique_ptr<TLACLNSStringList> FlaclnsListd;
  std::unique_ptr<TLACLNSStringList> FlaclnsListf;
  std::unique_ptr<TLinuxConf_L2TP_LNS> Flns;
  TLinuxConfVPNParent* Fparent = nullptr;
  bool Fipsec_enabled = false;
  TStrings Fproblems;
};

// The condition key of a script line: from its first "[" to the next "]", trimmed and
// in lower case; empty when there is no such pair.
std::string L2TPConditionKey(const std::string& line);

}  // namespace gw
