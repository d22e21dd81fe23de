#pragma once
// IPsec on the device: the tunnels to remote peers (connections) with their phase-1 and
// phase-2 proposals, and the files of the four setups the device can use: racoon with
// setkey policy scripts, strongSwan's ipsec.conf with ipsec.secrets (stroke), strongSwan's
// swanctl.conf (VICI), or nothing but a marker that leaves IPsec to the device ("cli").
// toData recognises the setup from the files and reads them; fromData writes the chosen
// setup's files and empties the others'.
//
// Values that reach racoon.conf, psk.txt, the policy scripts or a secrets line are checked
// before any file changes: a value that would change what a line or a command means raises
// EIPsecValueError naming it (a key is never shown), and every file stays as it was.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gw_error.h"
#include "setup_LinuxConf_Base.h"
#include "setup_LinuxConf_strongSwanText.h"

namespace gw {

class TLinuxConf_L2TP;
class TLinuxConf_L2TP_LAC;
class TLinuxConf_L2TP_LNS;

// What the IPsec model reads of the aggregate that owns it. The aggregate implements it.
class TLinuxConfIPsecParent {
 public:
  virtual ~TLinuxConfIPsecParent() = default;
  // The network/prefix of an interface (or of a text that is itself a network); empty
  // when neither.
  virtual std::string getEthNetwork(std::string_view ifname) const = 0;
  // The interface whose network is exactly that text; the text itself when none.
  virtual std::string getNetworkIfname(std::string_view network) const = 0;
  // The interface's address without its prefix; empty when it has none.
  virtual std::string getEthIP(std::string_view ifname) const = 0;
  // The Ethernet port under a VLAN or alias name ("eth1.100" -> "eth1").
  virtual std::string ParentIF(std::string_view ifname) const = 0;
  // The network model's WAN interface.
  virtual std::string WANInterface() const = 0;
  // The aggregate's L2TP model; nullptr when it has none.
  virtual TLinuxConf_L2TP* L2TPModel() const = 0;
  // The lines of the device main configuration text (ZXT\zxt.conf.txt).
  virtual const TStrings& ZXTConfLines() const = 0;
};

class EIPsecValueError : public Error {
 public:
  using Error::Error;
};

enum TIPsecEncryption : std::uint8_t {
  ipse_none,
  ipse_DES,
  ipse_3DES,
  ipse_Blowfish,
  ipse_Blowfish128,
  ipse_Blowfish192,
  ipse_Blowfish256,
  ipse_AES128,
  ipse_AES128GCM64,
  ipse_AES128GCM96,
  ipse_AES128GCM128,
  ipse_AES192,
  ipse_AES192GCM64,
  ipse_AES192GCM96,
  ipse_AES192GCM128,
  ipse_AES256,
  ipse_AES256GCM64,
  ipse_AES256GCM96,
  ipse_AES256GCM128
};
constexpr int kIPsecEncryptionCount = 19;

enum TIPsecAuthentication : std::uint8_t {
  ipsa_none,
  ipsa_DES,
  ipsa_3DES,
  ipsa_MD5,
  ipsa_SHA1,
  ipsa_SHA2_256,
  ipsa_SHA2_256_96b,
  ipsa_SHA2_384,
  ipsa_SHA2_512,
  ipsa_AES_XCBC
};
constexpr int kIPsecAuthenticationCount = 10;

// strongSwan keywords of the proposal texts. Written: the keyword a value is written as
// (empty when none); read: the value a keyword stands for.
std::string_view EncryptionKeyword(TIPsecEncryption e);
std::string_view IntegrityKeyword(TIPsecAuthentication a);
std::string_view PRFKeyword(TIPsecAuthentication a);
std::string_view DHGroupKeyword(std::uint8_t group);
bool EncryptionFromKeyword(std::string_view word, TIPsecEncryption& e);
bool AuthenticationFromKeyword(std::string_view word, TIPsecAuthentication& a);
bool DHGroupFromKeyword(std::string_view word, std::uint8_t& group);

// One proposal: an encryption, an integrity or PRF algorithm and a Diffie-Hellman group.
struct TIPSecSSProposal {
  std::int32_t FExtra = 0;    // keywords of a kind already filled
  std::int32_t FUnknown = 0;  // keywords not recognised
  TIPsecEncryption Encryption = ipse_none;
  TIPsecAuthentication Authentication = ipsa_none;
  std::uint8_t DHGroup = 0;
  bool forESP = false;

  TIPSecSSProposal() = default;
  TIPSecSSProposal(TIPsecEncryption e, TIPsecAuthentication a, std::uint8_t dh, bool esp)
      : Encryption(e), Authentication(a), DHGroup(dh), forESP(esp) {}
  // Parses a text; forESP stays.
  void FromText(std::string_view text);
  // Parts without a keyword are left out ("aes256-sha256" for a proposal without group).
  std::string ToText() const;
};

// A list of proposals: the first one as text and parsed, the further ones as text, and
// whether the implementation's defaults are accepted too. `t` is the setup whose syntax
// the text uses: ipsec.conf ends a list without defaults in "!", the others add "default".
struct TIPSecSSProposalList {
  bool Fsha256_96 = false;
  std::string FfirstP;
  TIPSecSSProposal FfirstR;
  std::string t;
  bool forESP = false;
  std::string additionalP;
  bool defaultP = false;

  TIPsecEncryption GetEncryption() const { return FfirstR.Encryption; }
  TIPsecAuthentication GetAuthentication() const { return FfirstR.Authentication; }
  std::uint8_t GetDHGroup() const { return FfirstR.DHGroup; }
  void SetEncryption(TIPsecEncryption v);
  void SetAuthentication(TIPsecAuthentication v);
  void SetDHGroup(std::uint8_t v);
  void Setsha256_96(bool flag);
  bool IsSHA256_96() const;
  void SetFirstP(const std::string& text);
  std::string GetAdditionalText() const;
  void SetAdditionalText(std::string_view text);
  std::string GetText() const;
  void SetText(std::string_view text);
};

// One connection.
class TLinuxConf_IPsecSS_Item {
 public:
  TLinuxConf_IPsecSS_Item();
  std::unique_ptr<TLinuxConf_IPsecSS_Item> Clone() const;
  // Everything but localSubX, remoteSubX and FparsedID.
  void CopyValues(const TLinuxConf_IPsecSS_Item& source);
  // The remote networks of a local interface, by its name or an "ipsec<N>:<if>" name.
  std::string GetnetworksN(std::string_view name) const;

  // Local interface name = comma-separated remote networks.
  TNameValueList& ph2SA_net() { return Fph2SA_net; }
  const TNameValueList& ph2SA_net() const { return Fph2SA_net; }
  TNameValueList& ph2SP_net() { return Fph2SP_net; }
  const TNameValueList& ph2SP_net() const { return Fph2SP_net; }

  std::string IKEv = "0";  // "0" any, "1", "2"
  TIPSecSSProposalList ph1P;
  std::string ph1Keylife = "12h";
  std::string ph1PreSharedKey;
  std::string ph1RemotePeer;
  TIPSecSSProposalList ph2P;
  std::string ph2Keylife = "1h";
  bool addRouteToSelf = false;
  bool ipsec_enabled = false;
  bool DPD_enable = true;
  std::uint16_t dpd_delay = 60;
  std::uint16_t dpd_retry = 5;
  std::uint16_t dpd_maxfail = 5;
  std::int32_t remoteID = -1;
  std::string localSubX;
  std::string remoteSubX;
  std::int32_t FparsedID = -1;
  // The identities of the ipsec.secrets line of the user's the key was read from; empty
  // when it came from the program's own entry.
  std::string FsecretIDs;

 private:
  TNameValueList Fph2SA_net;
  TNameValueList Fph2SP_net;
};

// The connections; a connection's position is its number in the files. Owns them.
class TLinuxConf_IPsecSS_List {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TLinuxConf_IPsecSS_Item* GetItems(int i) const { return FItems.at(static_cast<std::size_t>(i)).get(); }
  TLinuxConf_IPsecSS_Item* Add(std::unique_ptr<TLinuxConf_IPsecSS_Item> item);
  // A new connection with the initial values, appended.
  TLinuxConf_IPsecSS_Item* AddNew();
  void Delete(int i);
  void Clear() { FItems.clear(); }
  // The entry at position n when it was read as number n (or not read), else the first
  // entry read as number n; nullptr when none.
  TLinuxConf_IPsecSS_Item* ItemByParsedID(std::int32_t n) const;
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  std::vector<std::unique_ptr<TLinuxConf_IPsecSS_Item>> FItems;
};

class TLinuxConf_IPsec_strongSwan : public TLinuxConfGeneralMain {
 public:
  explicit TLinuxConf_IPsec_strongSwan(TLinuxConfIPsecParent* parent = nullptr);
  ~TLinuxConf_IPsec_strongSwan() override;

  void loadDefaults();
  void CopyFiles(const TLinuxConf_IPsec_strongSwan& source);
  void ClearRacoon();
  void ClearStroke();
  void ClearVICI();

  // Files to model: recognises the setup and parses its files.
  void toData();
  // Model to files for the chosen setup; raises EIPsecValueError before any file changes.
  void fromData();
  // addRouteToSelf of the enabled connections from "IPsec.<N>.AddRoutesForSelf"; without
  // a list from the aggregate's main configuration text.
  void readZXTconf(const TStrings* list = nullptr);
  // Appends "ip route add to ..." for the connections' remote networks behind one local
  // interface; raises EIPsecValueError for a remote network that is no IPv4 network.
  void RoutesFor(const std::string& ifname, TStrings& lines) const;
  static bool isIgnoreMarker(const TStrings& lines);

  const std::string& setupFormat() const { return FFormat; }
  void SetsetupFormat(const std::string& v);
  const std::string& log() const { return Flog; }
  void Setlog(const std::string& v);
  bool racoon() const { return FFormat == "racoon"; }
  bool strongSwan() const { return FFormat == "stroke" || FFormat == "vici"; }
  bool ipsec_enabled() const;
  bool racoon_ipsec_enabled() const { return ipsec_enabled() && racoon(); }
  bool strongSwan_ipsec_enabled() const { return ipsec_enabled() && strongSwan(); }

  // "ipsec<N>:<if>" for every local interface of every enabled connection.
  void GetIfListA(TStrings& list) const;
  TLinuxConf_IPsecSS_Item* GetipsecN(std::string_view name) const;
  static std::string ipsecEth(std::string_view name);
  // True when the aggregate's L2TP model runs over IPsec; then `l2tp` links it.
  bool l2tpIPsecLinked();
  void addSubnetPair(TLinuxConf_IPsecSS_Item& item, const std::string& local, const std::string& remote) const;

  // stroke: ipsec.conf and ipsec.secrets
  void genStroke(TStrings& lines);
  // One L2TP section: neither gives "conn l2tp", an LNS "conn l2tp-lns", a LAC its own.
  void genStrokeL2TP(const TLinuxConf_L2TP_LAC* lac, const TLinuxConf_L2TP_LNS* lns);
  static std::string ikeVersionKeyword(const std::string& ikev);
  static std::string ikeVersionNumber(const std::string& keyword);
  void genSecrets(TStrings& lines);
  static void appendSecret(TStrings& lines, const std::string& marker, const std::string& peer, const std::string& key);
  void fromStroke(const TStrings& lines);
  void fromSecrets(const TStrings& lines);
  void RenumberStroke();
  // The key of a "<ids> : PSK <key>" line: quoted keys as they stand, others decoded.
  static bool parseSecretLine(const std::string& line, std::string& key);

  // vici: swanctl.conf
  void genVICI(TStrings& lines);
  void genVICIL2TP(const TLinuxConf_L2TP_LAC* lac, const TLinuxConf_L2TP_LNS* lns);
  void fromVICI(const TStrings& lines);
  void RenumberVICI();

  // racoon: racoon.conf, psk.txt, the policy scripts and ipsec-tools.conf
  void genRacoon();
  void fromRacoon();
  // Copies lines from start while "{" outnumber "}"; index ends at the block's last line
  // (unchanged when the block never closes).
  static void readBraceBlock(const TStrings& lines, int start, TStrings& block, int& index);
  void initRacoonTables();

  TLinuxConfIPsecParent* parent() const { return Fparent; }
  void Setparent(TLinuxConfIPsecParent* p) { Fparent = p; }
  TLinuxConf_L2TP* l2tp() const { return Fl2tp; }
  TVICIFormat& VICI() { return FVICI; }
  TStrokeFormat& Stroke() { return FStroke; }

  TLinuxConfFile* file_ipsec_conf = nullptr;
  TLinuxConfFile* file_ipsec_secrets = nullptr;
  TLinuxConfFile* file_swanctl_conf = nullptr;
  TLinuxConfFile* file_racoon_conf = nullptr;
  TLinuxConfFile* file_psk_txt = nullptr;
  TLinuxConfFile* file_ipsec_ipup = nullptr;
  TLinuxConfFile* file_ipsec_ipdown = nullptr;
  TLinuxConfFile* file_ipsec_tools_conf = nullptr;
  TLinuxConf_IPsecSS_List IPsecList;
  std::string ArrEncryption[kIPsecEncryptionCount];
  std::string ArrAuthentication1[kIPsecAuthenticationCount];
  std::string ArrAuthentication2[kIPsecAuthenticationCount];

 private:
  struct RacoonTexts {
    TStrings psk, conf, up, down;
  };
  RacoonTexts BuildRacoon();
  void CommitRacoon(RacoonTexts&& texts);
  // The checks of the strongSwan writers.
  void CheckSecrets();
  void CheckKeysAndTimes() const;
  // Where the sections read as number k go: the position of the connection read from them,
  // -1 when that connection is gone. Without connections read from a file, sections stay
  // with the position.
  std::int32_t NewNumber(std::int32_t k) const;
  // The connections' numbers are their positions now.
  void SettleNumbers();
  void CheckProposals() const;
  std::string LocalNetwork(const std::string& entryName) const;

  TVICIFormat FVICI;
  TStrokeFormat FStroke;
  std::string Flog = "info";
  std::string FFormat = "racoon";
  TLinuxConfIPsecParent* Fparent = nullptr;
  TLinuxConf_L2TP* Fl2tp = nullptr;
};

}  // namespace gw
