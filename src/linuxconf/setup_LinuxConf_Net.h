#pragma once
// The network model of one device: its Ethernet ports, bridges, virtual and serial PPP
// interfaces, default gateway, static routes and 1:1 NAT, host name, DNS domain and name
// servers, DHCP ranges and static hosts, and what the firewall and WAN policy routing
// read; with the small files it owns (host name, dnsmasq configuration, resolver, hosts)
// and one network start script per Ethernet port.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "setup_LinuxConf_Base.h"
#include "setup_LinuxConf_NetIf.h"
#include "setup_LinuxConf_NetValues.h"
#include "setup_LinuxConf_Serial.h"

namespace gw {

class TLinuxConf;

// Text routines of the network start scripts.
// Replaces the lines from the first begin marker to the first end marker (both included,
// letter case ignored) by the new lines; false and no change when either is missing or
// the end does not come after the begin.
bool ReplaceMarkedBlock(TStrings& target, const TStrings& lines, std::string_view begin, std::string_view end);
// With the markers "# NAME BEGIN" and "# NAME END".
bool ReplaceNamedBlock(TStrings& target, const TStrings& lines, std::string_view name);
// Puts the lines in place of the first line equal to the marker (letter case ignored).
bool ReplaceMarkerLine(TStrings& target, const TStrings& lines, std::string_view marker);
// The commands that start with the word, continuation lines (ending in "\") joined.
void CollectCommandLines(std::string_view word, const TStrings& source, TStrings& result);
void CollectIpLines(const TStrings& source, TStrings& result);
void CollectBrctlLines(const TStrings& source, TStrings& result);

class TLinuxConf_Network1 {
 public:
  explicit TLinuxConf_Network1(TLinuxConf* parent);
  ~TLinuxConf_Network1();
  TLinuxConf_Network1(const TLinuxConf_Network1&) = delete;
  TLinuxConf_Network1& operator=(const TLinuxConf_Network1&) = delete;

  TLinuxConf* parent() const { return Fparent; }

  // The next policy routing table.
  std::int32_t tableid = 1;

  TLinuxConf_EthList& eth() { return FEthList; }
  const TLinuxConf_EthList& eth() const { return FEthList; }
  TLinuxConf_BrList& br() { return FBrList; }
  const TLinuxConf_BrList& br() const { return FBrList; }
  TLinuxConf_VifList& vif() { return FVirtualList; }
  const TLinuxConf_VifList& vif() const { return FVirtualList; }
  TLinuxConf_serialXList& sx() { return FserialXList; }
  const TLinuxConf_serialXList& sx() const { return FserialXList; }

  // Every setter below checks what it takes and raises ENetworkValueError, changing
  // nothing, for a value that would not mean on the device what it says here.
  const TStrings& nameservers() const { return Fnameservers; }
  // IPv4 addresses.
  void Setnameservers(const TStrings& list);
  // The hosts-file lines the model does not generate.
  const TStrings& statichosts() const { return Fstatichosts; }
  // Single lines.
  void Setstatichosts(const TStrings& list);
  // Management interfaces on which the firewall opens SSH.
  const TStrings& sshInterface() const { return FsshInterface; }
  void SetsshInterface(const TStrings& names);
  // Per management interface, the allowed manager addresses or networks joined by ",".
  const TNameValueStrings& sshManagerNetIP_NVPL() const { return FsshManagerNetIP_NVPL; }
  void SetsshManagerNetIP_NVPL(const TNameValueStrings& list);
  // Per interface, the gateways of static routes in its network, joined by ",".
  const TNameValueStrings& gateways() const { return Fgateways; }
  void Setgateways(const TNameValueStrings& list);
  // Per gateway address, the destination networks routed through it, joined by ",".
  const TNameValueStrings& routes() const { return Froutes; }
  // Each gateway must lie in the network of an interface the start scripts set up (an
  // Ethernet port, a working bridge, a virtual interface, one of their VLANs or aliases):
  // only such a script can add the route.
  void Setroutes(const TNameValueStrings& list);
  // Device-side address or network = outside addresses or networks joined by ",".
  const TNameValueStrings& nat1to1() const { return Fnat1to1; }
  void Setnat1to1(const TNameValueStrings& list);
  // The WAN interfaces, sorted without regard to letter case, no duplicates.
  const TStrings& wanInterfaces() const { return FwanInterfaces; }
  void SetwanInterfaces(const TStrings& names);

  bool splitAccess = false;
  bool blockWANLeak = false;
  bool FWLogging = false;

  const std::string& hostname() const { return Fhostname; }
  // Empty or a host name (letters, digits, "-", "_", labels joined by "."), at most 64
  // bytes: the device refuses a longer one and keeps its old name.
  void Sethostname(const std::string& name);
  // The default gateway: an IPv4 address or an interface name; empty for none.
  const std::string& gwip() const { return Fgwip; }
  void Setgwip(const std::string& value);
  const std::string& domain() const { return Fdomain; }
  // A domain line with an address range ("domain=example.org,192.168.0.0/24") keeps its
  // range when the domain changes.
  void Setdomain(const std::string& name);
  // The DHCP server's lease limit as text: empty or a decimal number.
  const std::string& eth0_dhcp_count() const { return Feth0_dhcp_count; }
  void Seteth0_dhcp_count(const std::string& count);

  // The start scripts, one per Ethernet interface, in port order; they are also in the
  // aggregate's file list.
  TLinuxConfFileList* file_network_eth() const { return Ffile_network_eth.get(); }
  TLinuxConfFile* file_dns_conf = nullptr;
  TLinuxConfFile* file_hostname = nullptr;
  TLinuxConfFile* file_resolv_conf = nullptr;
  TLinuxConfFile* file_hosts = nullptr;

  // What the last toData found in the files and did not take ("WARNING: " lines naming
  // the file and the value).
  const TStrings& problems() const { return Fproblems; }

  void LoadDefaults();
  TLinuxConf_Network_ethX* AddEth();
  TLinuxConf_Network_ethBrX* AddBr();
  TLinuxConf_Network_VifX* AddVif();
  TLinuxConf_SerialIF_data* AddSX();

  // Model to files; raises as toNetworkFiles does, before any file changes.
  void fromData();
  // Files to model.
  void toData();
  // Raises what fromData would raise, writing nothing.
  void checkBeforeWrite();
  void toHostFile();
  void updateLists();
  // The start scripts from the model, and back. Writing raises EIPsecValueError, changing
  // no script, for an IPsec route a script cannot hold.
  void toNetworkFiles();
  void fromNetworkFiles();

  // The serial interface files of a local tree (folder ends in "/"): loading replaces the
  // list by one interface per "etc/ppp/serial<N>.conf" for N from 0 to 150; saving writes
  // each and removes the file an interface was read from when it now has another number.
  void loadSerialFiles(const std::string& folder);
  void saveSerialFiles(const std::string& folder);

  // ---- queries ----
  // Ethernet, bridge and virtual interfaces.
  int ifCount() const;
  // Position i in the order Ethernet, bridges, virtual; nullptr for a disabled Ethernet or
  // virtual interface, a member of a working bridge and a bridge that does not work.
  TLinuxConf_Network_ethX* GetIface(int i) const;
  TLinuxConf_Network_ethX* GetIfaceA(int i) const;
  TLinuxConf_Network_ethX* GetIfaceAN(std::string_view name) const;
  // The i-th interface that GetIface gives.
  TLinuxConf_Network_ethX* GetIfaceValid(int i) const;
  // An interface, an alias or a VLAN by its name.
  TLinuxConf_IpAndMask* GetIPM(std::string_view name) const;
  void getIfnameListA(TStrings& list) const;
  void vlanInterfaceListA(TStrings& list) const;
  void vlanIPListA(TStrings& list) const;
  std::string getEthIPAndMask(std::string_view name) const;
  std::string getEthNetwork(std::string_view name) const;
  std::string getIPPArentIF(std::string_view address) const;
  std::string getNetworkIfname(std::string_view network) const;
  bool isBridged(std::string_view name) const;
  bool isBridged() const;
  TLinuxConf_Network_ethBrX* isInBridge(const TLinuxConf_Network_ethX* iface) const;
  bool isWan(std::string_view name) const;
  // The first WAN interface unless the chosen one is still among them; remembered.
  std::string wanInterface();
  // What wanInterface gives, without remembering it.
  std::string wanInterfaceName() const;
  // An interface name, "-", or blank; raises ENetworkValueError otherwise.
  void SetwanInterface(const std::string& name);
  bool WANInterfaceConfigured();
  bool hasValidIP(std::string_view name, bool def) const;

 private:
  void addToLists(const TLinuxConf_Network_ethX& x);
  void toDnsFile();
  void fromDnsFile();
  void toResolvFile();
  void fromResolvFile();
  void fromHostFile();
  void removeGeneratedHosts(TStrings& hosts) const;
  void addGeneratedHosts(TStrings& hosts) const;
  void problem(const TLinuxConfFile* file, const std::string& text);

  // Start-script writing and reading. The blocks of all scripts are made first, so that a
  // value a script cannot hold leaves every file as it was.
  struct TScriptBlock {
    int index;
    TStrings block;
    TStrings stop;
  };
  void buildNetworkBlocks(std::vector<TScriptBlock>& blocks);
  void writeNetworkBlocks(const std::vector<TScriptBlock>& blocks);
  void interfaceSection(const TLinuxConf_Network_ethX& x, bool isGateway, TStrings& block, TStrings& stop);
  // The policy routing lines of an interface whose block just brought it up.
  void policySection(const TLinuxConf_Network_ethX& x, TStrings& block);
  // While the blocks are built, in the order the device runs them: the WAN tables made so
  // far and the interfaces already up. A route names only a device that is up by then.
  std::vector<std::pair<std::string, std::int32_t>> FpolicyTables;
  std::vector<const TLinuxConf_Network_ethX*> FpolicyUp;
  void routesSection(const TLinuxConf_Network_ethX& x, bool isGateway, TStrings& block);
  void natLines(const TLinuxConf_Network_ethX& x, TStrings& block) const;
  const TLinuxConf_Network_ethX* gatewayInterface() const;
  // Each interface the scripts set up, with the networks of its address, VLANs and aliases.
  using TRouteNetworks = std::vector<std::pair<const TLinuxConf_Network_ethX*, TNameValueStrings>>;
  TRouteNetworks routeNetworks() const;
  // The interface whose start script adds a route through the gateway; nullptr for none.
  static const TLinuxConf_Network_ethX* routeInterface(const TRouteNetworks& nets, std::string_view gateway);
  void readRoute(const std::string& command, const TLinuxConfFile* file, const TRouteNetworks& nets);
  // Raises ENetworkValueError for what the scripts would write and the kernel refuse.
  void checkScriptValues() const;
  // Warns of each command in the start scripts that a save would not write again.
  void reportUnwrittenScriptLines();
  // The interface a "dhcp-range=" line of the DNS file belongs to; nullptr for a line in
  // another form (no interface first, a tag, fewer fields), which stays as it is.
  TLinuxConf_Network_ethX* rangeOwner(const std::string& rangeLine) const;

  // What the start scripts need of the IPsec and L2TP models. The routes raise
  // EIPsecValueError for a remote network no script may hold.
  bool ipsecEnabled() const;
  bool ipsecRacoon() const;
  bool l2tpIpsecEnabled() const;
  void ipsecRoutesFor(const std::string& ifname, TStrings& lines) const;
  bool ntpServerEnabled() const;

  TLinuxConf* Fparent;
  std::string FwanInterface;
  TLinuxConf_EthList FEthList;
  TLinuxConf_BrList FBrList;
  TLinuxConf_VifList FVirtualList;
  TLinuxConf_serialXList FserialXList;
  TStrings Fnameservers;
  TStrings Fstatichosts;
  TStrings FsshInterface;
  TNameValueStrings FsshManagerNetIP_NVPL;
  TNameValueStrings Fgateways;
  // "<interface in lower case>\n<gateway>" of the gateways read into Fgateways so far.
  std::unordered_set<std::string> FgatewaysRead;
  TNameValueStrings Froutes;
  TNameValueStrings interfaceHash;
  TNameValueStrings vlanInterfaceHash;
  TNameValueStrings interfaceIPMaskHash;
  TNameValueStrings Fnat1to1;
  TStrings FwanInterfaces;
  std::string Fhostname;
  std::string Fgwip;
  std::string Fdomain;
  // What followed the domain on its line (",192.168.0.0/24" or ",192.168.0.0/24,local").
  std::string FdomainRest;
  std::string Feth0_dhcp_count;
  std::unique_ptr<TLinuxConfFileList> Ffile_network_eth;
  TStrings Fproblems;
};

}  // namespace gw
