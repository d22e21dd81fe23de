#pragma once
// The IPv4 interfaces of a device as objects: Ethernet ports, bridges with their
// spanning-tree settings, virtual tun/tap interfaces, and on each of them VLAN
// sub-interfaces and additional addresses. Each writes itself as the iproute2 and brctl
// command lines of the network start scripts and reads itself back from such lines.
// Also the record of one DHCP address range and the reader of iproute2 command lines.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "setup_LinuxConf_Base.h"
#include "setup_LinuxConf_NetValues.h"

namespace gw {

// An iproute2 command line as overlapping word pairs: "ip address add dev eth0" gives
// address=add, add=dev and dev=eth0 (the leading "ip " is dropped).
class TIpCommandPairs {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  const std::string& Names(int i) const { return FItems.at(static_cast<std::size_t>(i)).first; }
  const std::string& ValueFromIndex(int i) const { return FItems.at(static_cast<std::size_t>(i)).second; }
  // The word after the first occurrence of the word (letter case ignored); empty when none.
  std::string Values(std::string_view word) const;
  // The word occurs before the last word.
  bool Has(std::string_view word) const;
  // The first pair as "name=value" ("address=add" for an address command).
  std::string First() const;
  void Clear() { FItems.clear(); }
  void Add(std::string name, std::string value) { FItems.emplace_back(std::move(name), std::move(value)); }

 private:
  std::vector<std::pair<std::string, std::string>> FItems;
};

// Splits at runs of blanks and tabs, a double-quoted part staying one word; a line that
// starts with "ip " loses it first.
void ParseIpCommandPairs(std::string_view line, TIpCommandPairs& pairs);

// One IPv4 address with its prefix length and a number (a VLAN id, an alias label, a
// position).
class TLinuxConf_IpAndMask {
 public:
  TLinuxConf_IpAndMask() = default;
  virtual ~TLinuxConf_IpAndMask() = default;
  TLinuxConf_IpAndMask(const TLinuxConf_IpAndMask&) = delete;
  TLinuxConf_IpAndMask& operator=(const TLinuxConf_IpAndMask&) = delete;

  std::int32_t id() const { return Fid; }
  virtual void Setid(std::int32_t value) { Fid = value; }

  std::string ipAddr;
  std::uint8_t mask = 0;
  std::string comment;

  // "address/prefix" ("/0" without an address).
  std::string ipAndMask() const;
  // Only "address/prefix" changes anything; a prefix that is no number gives 24. A
  // prefix outside 0..255 is kept as 255, so it can never wrap into a valid one.
  void SetipAndMask(std::string_view text);
  std::uint32_t ipAddrI() const;
  // Prefix 1..32, a valid dotted address and an id of 0 or more: only such entries are
  // written as command lines.
  bool ok() const;

 protected:
  std::int32_t Fid = 0;
};

class TLinuxConf_Network_ethBrX;

// The VLAN sub-interfaces of one interface ("eth0.5" is VLAN 5 on eth0).
class TLInuxConf_VLANList : public TLinuxConf_BaseList<TLinuxConf_IpAndMask> {
 public:
  TLInuxConf_VLANList() = default;
  virtual ~TLInuxConf_VLANList() = default;
  TLInuxConf_VLANList(const TLInuxConf_VLANList&) = delete;
  TLInuxConf_VLANList& operator=(const TLInuxConf_VLANList&) = delete;

  // The owning interface's name.
  std::string baseName;

  using TLinuxConf_BaseList::Add;
  TLinuxConf_IpAndMask* Items(int index) const { return GetItems(index); }
  // The entry of that id (appended when there is none) with the address and prefix.
  // Raises ENetworkValueError, adding nothing, for an id idRefusal refuses.
  TLinuxConf_IpAndMask* Add(std::int32_t id, const std::string& address, std::uint8_t prefix);
  // Why the kernel would refuse the id (a VLAN id is 0 to 4094); empty when it takes it.
  // An entry with such an id gives no command lines.
  virtual std::string idRefusal(std::int32_t id) const;
  TLinuxConf_IpAndMask* Add();
  TLinuxConf_IpAndMask* ItemById(std::int32_t id) const;
  void ipr2All(TStrings& lines) const;

  // The number in a sub-interface name; -1 when there is none.
  virtual std::int32_t idFromIfname(std::string_view name) const;
  virtual void ipr2(int index, TStrings& lines) const;
  // The VLAN of a bridge: a bridge of its own over the members' VLANs.
  virtual void ipr2Bridge(int index, TStrings& lines, const TLinuxConf_Network_ethBrX& bridge) const;
  // The member's VLAN interface and its place in the VLAN bridge.
  virtual void ipr2BridgeMember(int index, TStrings& lines, const std::string& member) const;
  // Reads a VLAN link line or a VLAN address line; nullptr for any other command.
  virtual TLinuxConf_IpAndMask* addByIpr2(std::string_view line);
  virtual std::string ifname(int index) const;

 protected:
  TLinuxConf_IpAndMask* ReuseOrAppend(std::int32_t id);
};

// Additional addresses of one interface, labelled "eth0:1".
class TLInuxConf_AIPList : public TLInuxConf_VLANList {
 public:
  std::string idRefusal(std::int32_t id) const override;
  std::int32_t idFromIfname(std::string_view name) const override;
  void ipr2(int index, TStrings& lines) const override;
  TLinuxConf_IpAndMask* addByIpr2(std::string_view line) override;
  std::string ifname(int index) const override;
};

enum TNetIfKind : std::uint8_t { nik_Ethernet, nik_Bridge, nik_Virtual };

// An Ethernet interface; the base of bridges and virtual interfaces.
class TLinuxConf_Network_ethX : public TLinuxConf_IpAndMask {
 public:
  TLinuxConf_Network_ethX();
  ~TLinuxConf_Network_ethX() override;

  virtual TNetIfKind kind() const { return nik_Ethernet; }
  bool isBridge() const { return kind() == nik_Bridge; }
  bool isVirtual() const { return kind() == nik_Virtual; }

  // A virtual interface is named after its number ("virtual3"); the entry lists keep
  // their base name until the name is set.
  void Setid(std::int32_t value) override;
  const std::string& ifname() const { return Fifname; }
  // Raises ENetworkValueError for a name that is no interface name.
  void Setifname(const std::string& name);

  TLInuxConf_AIPList* aip() const { return Faip.get(); }
  TLInuxConf_VLANList* vlan() const { return Fvlan.get(); }

  // The one command line that sets the hardware address, kept as written.
  const std::string& keepLinkAddr() const { return FkeepLinkAddr; }
  // Empty, or "ip link set [dev] NAME address MAC"; raises ENetworkValueError otherwise.
  void SetkeepLinkAddr(const std::string& line);

  bool enabled = false;
  // The raw "dhcp-range=" lines of the DNS/DHCP file that belong to this interface.
  TStrings eth_dhcprange;

  // The policy-routing next hop of this interface.
  const std::string& gateway() const { return Fgateway; }
  // Empty or an IPv4 address (blanks around it dropped); raises ENetworkValueError.
  void Setgateway(const std::string& address);

  // Appends the interface's own command lines.
  void Geteth_iproute2Text(TStrings& lines) const;
  // Takes the address after "local" as dash reads the word (and for a virtual interface
  // the name after "dev"). An address that is no literal "address/prefix" once dash has
  // read it leaves the address as it was; the reason is returned (empty when taken).
  std::string Seteth_iproute2Text(std::string_view line);
  // Whether the address lies in the interface's network or one of its VLANs'; the name
  // is the interface's or the VLAN's. An interface without an address has no network.
  bool isInNetwork(std::string_view address, std::string& name) const;
  // The same for a network (address/prefix) lying inside; address is the interface's or
  // the VLAN's own.
  bool isIpmInNetwork(std::string_view network, std::string& name, std::string& address) const;

 protected:
  std::string Fifname = "eth0";

 private:
  std::unique_ptr<TLInuxConf_AIPList> Faip;
  std::unique_ptr<TLInuxConf_VLANList> Fvlan;
  std::string FkeepLinkAddr;
  std::string Fgateway;
};

// Spanning-tree settings of a bridge. The kernel takes a priority of 0 to 65535 (it keeps
// only 16 bits of a larger one), a forward delay of 2 to 30, a hello time of 1 to 10 and
// a maximum age of 6 to 40 seconds; brctl fails for the others.
struct TLinuxConf_Network_ethBrXSTP {
  bool enabled = false;
  std::int32_t maxage = 20;
  std::int32_t fd = 15;
  std::int32_t hello = 2;
  std::int32_t priority = 0;

  // Each raises ENetworkValueError, changing nothing, for a value outside its range.
  void Setpriority(std::int32_t value);
  void Setfd(std::int32_t value);
  void Sethello(std::int32_t value);
  void Setmaxage(std::int32_t value);
  // Why the kernel would refuse the settings (the first value out of range); empty when
  // it takes them.
  std::string refusal() const;

  void defaults() { *this = TLinuxConf_Network_ethBrXSTP(); }
  void GetStpA(TStrings& lines, const std::string& name) const;
};

class TLinuxConf_Network_ethBrX : public TLinuxConf_Network_ethX {
 public:
  TLinuxConf_Network_ethBrX();
  TNetIfKind kind() const override { return nik_Bridge; }

  // Member interface names.
  const TStrings& interfaces() const { return Finterfaces; }
  // Raises ENetworkValueError when a name is no interface name; nothing changes then.
  // A name already listed (letter case ignored) is not added again.
  void Setinterfaces(const TStrings& names);
  void AddInterface(const std::string& name);
  void ClearInterfaces() { Finterfaces.clear(); }
  // The members as one "," list, items with blanks, quotes or "," in double quotes.
  std::string interfacesText() const;
  void SetinterfacesText(std::string_view text);
  bool HasInterface(std::string_view name) const;

  TLinuxConf_Network_ethBrXSTP stp;

  // Enabled and at least two members.
  bool bridgeOK() const { return enabled && Finterfaces.size() >= 2; }
  void GetStpA(TStrings& lines) const { stp.GetStpA(lines, Fifname); }

 private:
  TStrings Finterfaces;
};

// A virtual tun/tap interface: prefix length 32 makes it a tun device, any other a tap.
class TLinuxConf_Network_VifX : public TLinuxConf_Network_ethX {
 public:
  TNetIfKind kind() const override { return nik_Virtual; }
};

class TLinuxConf_EthList : public TLinuxConf_BaseList<TLinuxConf_Network_ethX> {
 public:
  TLinuxConf_Network_ethX* Items(int index) const { return GetItems(index); }
};

class TLinuxConf_BrList : public TLinuxConf_BaseList<TLinuxConf_Network_ethBrX> {
 public:
  TLinuxConf_Network_ethBrX* Items(int index) const { return GetItems(index); }
};

class TLinuxConf_VifList : public TLinuxConf_BaseList<TLinuxConf_Network_VifX> {
 public:
  using TLinuxConf_BaseList::Add;
  TLinuxConf_Network_VifX* Items(int index) const { return GetItems(index); }
  // Appends a new enabled interface "virtual<id>" with that address.
  TLinuxConf_Network_VifX* Add(std::int32_t id, const std::string& address, std::uint8_t prefix);
};

// One DHCP address range as a "dhcp-range=" line names it.
struct TDHCP_range {
  std::string Fifname;
  bool enabled = false;
  std::string start_IP;
  std::string end_IP;
  std::int32_t ifIndex = -1;
  std::string ifBaseName;
  // What a line holds after the end address when it has more than the lease time
  // (a netmask, a broadcast address, then the lease time); written back as it was.
  std::string options;
  // Read as "name,start,end": written back so, without a lease time.
  bool noLeaseTime = false;

  const std::string& ifname() const { return Fifname; }
  // Empty unless enabled with a name and both addresses; the lease time is 12h (none for
  // a range read without one).
  std::string toLine() const;
  void Setifname(const std::string& name);
  // Takes "dhcp-range=name,start,end", the form with a lease time and longer forms;
  // shorter ones leave the record disabled.
  void fromLine(std::string_view line);
};

}  // namespace gw
