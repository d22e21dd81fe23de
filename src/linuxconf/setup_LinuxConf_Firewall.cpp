/*
 * Builds the iptables commands of the device's firewall script from the configured interfaces,
 * VPNs and server ports, and puts them in place of a marker line in the script's default text.
 * toIPtablesFile is the entry; in full automatic mode it calls FirewallRules, which has one
 * TFirewall append its rule blocks in a fixed order. The blocks share the WAN list, filled first,
 * and the sets of texts already written. A value that cannot stand in a rule is skipped, usually
 * with a warning. Rules are added with -A, so the order of the lines is the order in which the
 * kernel tries them.
 */
#include "setup_LinuxConf_Firewall.h"

#include <algorithm>
#include <unordered_set>

#include "gw_text.h"
#include "setup_IPV4Net.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_FW.h"
#include "setup_LinuxConf_NetValues.h"
#include "setup_general.h"

namespace gw {

namespace {

// A plain character pointer cannot be added to a literal, hence the std::string around the text
// that follows it in the expressions below. The chain name comes straight after the closing blank.
const char* const kIpt = "    /usr/sbin/iptables -t filter -A ";

// The networks that must not leave through a WAN interface.
const char* const kPrivateNetworks[] = {"0.0.0.0/8",      "10.0.0.0/8",     "127.0.0.0/8",     "128.0.0.0/16",
                                        "169.254.0.0/16", "172.16.0.0/12",  "191.255.0.0/16",  "192.0.0.0/24",
                                        "192.168.0.0/16", "223.255.255.0/24", "240.0.0.0/4"};

// The kernel's name of an interface: an alias ("br0:1") is its parent's address, so its
// rules name the parent. Empty for a name no kernel interface has ("ipsec0:br0.3").
std::string KernelIf(const std::string& name) {
  const std::size_t colon = name.find(':');
  if (colon == std::string::npos) return name;
  const std::string base = name.substr(0, colon), label = name.substr(colon + 1);
  // Only a label of digits makes an alias: "br0:1" gives "br0", while "br0:a" and "br0:" give an
  // empty string. A name without a colon has already gone back unchecked, so run tests names
  // before it asks here.
  const bool number = !label.empty() && std::all_of(label.begin(), label.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!number || base.starts_with("ipsec") || !IsValidIfName(base)) return {};
  return base;
}

// A service name stands in a comment and, in double quotes, as the LOG prefix: only
// characters the shell takes literally there.
bool IsSafeServiceName(std::string_view s) {
  if (s.empty() || s.size() > 64) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    // The quote, dollar sign, backquote and backslash, which the shell still acts on inside double
    // quotes, are not in the set. Neither is a line break, which would end the comment and start a
    // command.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
           c == '-' || c == '.' || c == ':' || c == '/' || c == '+';
  });
}

// A name wg-quick takes for its interface; it stands only in the rule's comment.
bool IsWireGuardName(std::string_view s) {
  // Linux keeps an interface name in 16 bytes with its closing zero, which leaves 15 characters.
  if (s.empty() || s.size() > 15) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '=' ||
           c == '+' || c == '.' || c == '-';
  });
}

// One pass over one configuration. It holds references only, so the configuration and both lists
// must outlive it. run is for a single call: the sets and the WAN list are not reset, so a second
// call would leave out groups and name each WAN twice.
class TFirewall {
 public:
  TFirewall(TLinuxConf& lc, TStrings& out, TStrings& problems)
      : lc(lc), n(*lc.network1()), out(out), Fproblems(problems) {}
  void run();

 private:
  TLinuxConf& lc;
  TLinuxConf_Network1& n;
  TStrings& out;
  TStrings& Fproblems;
  TStrings wans;
  // What is written already: base texts of the groups and limit lines (compared without
  // regard to case, in upper case), warnings.
  std::unordered_set<std::string> rules, limits, warned;

  void warn(const std::string& text) {
    std::string w = FileWarning(lc.file_S39iptables, text);
    // Loops over WANs and networks may meet the same bad value many times; the set lets its text
    // through once. insert takes a copy of w, so w can still be moved into the list.
    if (warned.insert(w).second) Fproblems.push_back(std::move(w));
  }
  bool log() const { return n.FWLogging; }
  // The comment, LOG and ACCEPT lines of one INPUT group, once per base text.
  void group(const std::string& comment, const std::string& base, const std::string& prefix) {
    // The key is the rule text alone. Two groups that differ only in label or service name count
    // as one, and the comment and log prefix of the first remain.
    if (!rules.insert(UpperCase(base)).second) return;
    out.push_back(comment);
    // LOG passes the packet on to the next rule, while ACCEPT ends its way through the chain, so
    // the log line has to come first.
    if (log()) out.push_back(base + FWLogSuffix(prefix));
    out.push_back(base + " -j ACCEPT");
    out.push_back("");
  }
  // A rule the main routine writes directly: LOG line first when logging.
  void direct(const std::string& base, const std::string& prefix, const std::string& target = " -j ACCEPT") {
    // Nothing is compared with earlier rules here, unlike in group; the caller's loops decide how
    // often a rule appears, and the caller writes the comment and the blank line.
    if (log()) out.push_back(base + FWLogSuffix(prefix));
    out.push_back(base + target);
  }
  // The interface's address and network; false without a (nonzero) address.
  bool network(const std::string& ifname, TIPv4_Network& net, bool& hasText) {
    // hasText tells two failures apart. Without any text ssh and service go on to look for a
    // tunnel of that name; with text but no usable address they stop.
    const std::string ipm = lc.getEthIPAndMask(ifname);
    hasText = !ipm.empty();
    if (!hasText) return false;
    try {
      net.SetFromText(ipm);
    } catch (const std::exception&) {
      return false;
    }
    return net.Fip.Value != 0;
  }

  // The source of a tunnel's peer: its address, or in subnet topology the tunnel's
  // network (the "ifconfig" netmask with the local address). Empty when there is none.
  std::string vpnPeer(const TLinuxConf_VPN& v) {
    if (!v.subnetTopology()) return v.remote_ip();
    const std::int32_t prefix = IPv4MaskToPrefix(v.remote_ip());
    // Prefix 0 would stand for every address, so it yields no source at all. The local address is
    // tested here because SetFromText below is called without a handler.
    if (v.remote_ip().empty() || prefix < 1 || !IsValidIPv4Address(v.local_ip())) return {};
    TIPv4_Network net;
    net.SetFromText(v.local_ip() + "/" + std::to_string(prefix));
    return net.Fs_NetworkAndMask;
  }
  // A bridge the start scripts do not set up (fewer than two members, or off), or a VLAN or
  // alias of one: a rule naming it matches nothing. Warns once per name.
  bool unwritten(const std::string& name, const std::string& what) {
    // Cut at the first dot or colon, so "br0.3" and "br0:1" are both judged by br0. A name whose
    // base is not in the bridge list is never held back here.
    const std::string base = name.substr(0, name.find_first_of(".:"));
    for (const auto& b : n.br()) {
      if (b->ifname() != base || b->bridgeOK()) continue;
      warn("bridge " + base + " has fewer than two members or is off, so the start scripts do not set it up; " + what +
           " on " + name + " is not opened");
      return true;
    }
    return false;
  }
  void dnsNtp(const std::string& ifname, const std::string& label, const char* what, int port);
  void dhcp(const std::string& ifname, const std::string& label);
  void ptp(const std::string& ifname, const std::string& label);
  void ssh(const std::string& ifname, const std::string& source);
  void service(const TStrings& f, bool ipsec, const std::string& wan);
  void snmp(const std::string& agent, const std::string& netblock);
  void vpnTransport();
  void ipsecForwards(const char* comment, const char* format, bool blankAfterEach);
};

void TFirewall::dnsNtp(const std::string& ifname, const std::string& label, const char* what, int port) {
  TIPv4_Network net;
  bool text = false;
  // An interface without a usable address gets no rule and no warning, since both the source
  // network and the destination come from that address.
  if (!network(ifname, net, text)) return;
  // NEW matches only the start of an exchange; the packets that follow pass by the
  // RELATED,ESTABLISHED rule that run writes.
  group("    # Allow services for " + label + "(" + ifname + ") - " + what,
        kIpt + std::string("INPUT -i ") + ifname + " -s " + net.Fs_NetworkAndMask + " -d " + net.Fs_ip +
            " -p udp --dport " + std::to_string(port) + " -m conntrack --ctstate NEW",
        what);
}

void TFirewall::dhcp(const std::string& ifname, const std::string& label) {
  if (!IsValidIfName(ifname)) {
    warn("DHCP range interface \"" + ifname + "\" is no interface name; no DHCP rule is written for it");
    return;
  }
  group("    # Allow services for " + label + "(" + ifname + ") - DHCP",
        kIpt + std::string("INPUT -i ") + ifname + " -p udp --dport 67 --sport 68", "DHCP");
}

void TFirewall::ptp(const std::string& ifname, const std::string& label) {
  // PTP sends its event messages to port 319 and its general ones to 320. The two base texts
  // differ in the port, so group writes both although comment and prefix are the same.
  for (int port : {319, 320})
    group("    # Allow services for " + label + "(" + ifname + ") - PTP",
          kIpt + std::string("INPUT -i ") + ifname + " -p udp --dport " + std::to_string(port) +
              " -m conntrack --ctstate NEW",
          "PTP");
}

void TFirewall::ssh(const std::string& ifname, const std::string& givenSource) {
  std::string label, part, source = givenSource;
  TIPv4_Network net;
  bool text = false;
  const bool addr = network(ifname, net, text);
  if (text) {
    if (!addr) {
      warn("management interface " + ifname + " has no address (" + lc.getEthIPAndMask(ifname) + "); SSH is not opened");
      return;
    }
    if (source.empty()) source = net.Fs_NetworkAndMask;
    part = "-s " + source + " -d " + net.Fs_ip + " ";
  } else if (const TLinuxConf_VPN* v = lc.VPNList().GetByIfName(ifname)) {
    label = "VPN";
    // For a tunnel with pull set no peer is worked out, so without a manager the source stays
    // empty and the rule is bound to the interface alone.
    if (!v->pull() && source.empty()) source = vpnPeer(*v);
    if (!IsValidIPv4AddressOrNetwork(source) && !source.empty()) {
      warn("OpenVPN remote address \"" + source + "\" is no IPv4 address; SSH is not opened on " + ifname);
      return;
    }
    // Source and destination are named together or not at all at this point; a missing local
    // address leaves the source to the line after this block.
    if (!source.empty() && !v->local_ip().empty()) {
      if (!IsValidIPv4Address(v->local_ip())) {
        warn("OpenVPN local address \"" + v->local_ip() + "\" is no IPv4 address; SSH is not opened on " + ifname);
        return;
      }
      part = "-s " + source + " -d " + v->local_ip() + " ";
    }
  }
  // Reached with a source but no known destination, for example on a tunnel without a local
  // address. Without this line the manager's address would be lost and the rule would admit every
  // source.
  if (part.empty() && !source.empty()) part = "-s " + source + " ";
  // No kernel interface is meant by "any", so the rule leaves out -i instead of naming it.
  if (ifname == "any") {
    group("    # Allow services for " + label + " - SSH",
          kIpt + std::string("INPUT ") + part + "-p tcp --dport 22 --sport 1024:65535 -m conntrack --ctstate NEW", "SSH");
  } else {
    group("    # Allow services for " + label + "(" + ifname + ") - SSH",
          kIpt + std::string("INPUT -i ") + KernelIf(ifname) + " " + part +
              "-p tcp --dport 22 --sport 1024:65535 -m conntrack --ctstate NEW",
          "SSH");
  }
}

// Writes the rules of one server port. f is a line split at semicolons, with the interface in
// f[0], the client in f[2], the port in f[3] and an optional service name in f[4]; at least four
// fields must be there. In an IPsec call f[0] is already the local interface, and givenWan is the
// interface the packets come in on.
void TFirewall::service(const TStrings& f, bool ipsec, const std::string& givenWan) {
  const std::string ifname = f[0];
  const std::string client = Trim(f[2]);
  const bool hasClient = !client.empty() && client != "0.0.0.0";
  std::int32_t port = -1;
  if (!TryStrToInt(Trim(f[3]), port)) {
    if (!Trim(f[3]).empty()) warn("server port \"" + Trim(f[3]) + "\" on " + ifname + " is no number; it is not opened");
    return;
  }
  // Zero or a negative port writes nothing and gives no warning, unlike text or a number above
  // 65535.
  if (port <= 0) return;
  if (port > 65535) {
    warn("server port " + Trim(f[3]) + " on " + ifname + " is no TCP port; it is not opened");
    return;
  }
  if (hasClient && !IsValidIPv4AddressOrNetwork(client)) {
    warn("client address \"" + client + "\" of server port " + std::to_string(port) + " on " + ifname +
         " is no IPv4 address or network; the port is not opened");
    return;
  }
  std::string label, part;
  if (Trim(f[1]) == "5" && ifname != "any") {
    TIPv4_Network net;
    bool text = false;
    const bool addr = network(ifname, net, text);
    if (text) {
      if (!addr) return;
      if (hasClient) {
        part = "-s " + client + " -d " + net.Fs_ip + " ";
      } else if (!ipsec && n.isWan(ifname)) {
        part = "-d " + net.Fs_ip + " ";
      } else {
        part = "-s " + net.Fs_NetworkAndMask + " -d " + net.Fs_ip + " ";
      }
    } else if (const TLinuxConf_VPN* v = lc.VPNList().GetByIfName(ifname)) {
      label = "VPN";
      // A pulling tunnel takes its addresses from the server, so none from the configuration is
      // used here and only a listed client narrows the rule.
      if (!v->pull()) {
        const std::string source = hasClient ? client : vpnPeer(*v);
        if (!source.empty() && !v->local_ip().empty()) {
          if (!IsValidIPv4AddressOrNetwork(source) || !IsValidIPv4Address(v->local_ip())) {
            warn("OpenVPN addresses of " + ifname + " are no IPv4 addresses; server port " + std::to_string(port) +
                 " is not opened");
            return;
          }
          part = "-s " + source + " -d " + v->local_ip() + " ";
        }
      } else if (hasClient) {
        part = "-s " + client + " ";
      }
    }
  }
  std::string svc = f.size() > 4 ? Trim(f[4]) : std::string();
  if (!svc.empty() && !IsSafeServiceName(svc)) {
    warn("service name \"" + svc + "\" holds characters a shell line cannot carry; it is shown as its port");
    // A refused name costs only the label: port 8080 is still opened, shown as "port 8080" in the
    // comment and the log prefix.
    svc.clear();
  }
  if (svc.empty()) svc = "port " + std::to_string(port);
  std::string comment, base, limit;
  const std::string p = std::to_string(port);
  if (ifname == "any") {
    comment = "    # Allow services for any - " + svc;
    base = kIpt + std::string("INPUT -p tcp --dport ") + p + " --sport 1024:65535 -m conntrack --ctstate NEW";
    limit = kIpt + std::string("INPUT -p tcp --syn --dport ") + p + " -m connlimit --connlimit-above 50 -j DROP";
  } else {
    std::string shown = ifname, input;
    if (ipsec) {
      // Packets out of an IPsec tunnel still count as coming in on the WAN interface, so the rule
      // names the WAN and picks them out by the policy match. The local interface shows only in
      // the comment and through its address.
      const std::string wan = givenWan.empty() ? n.wanInterface() : givenWan;
      shown = "ipsec:" + ifname;
      input = wan + " -m policy --dir in --pol ipsec";
    } else {
      input = KernelIf(ifname);
    }
    comment = "    # Allow services for " + label + "(" + shown + ") - " + svc;
    base = kIpt + std::string("INPUT -i ") + input + " " + part + "-p tcp --dport " + p +
           " --sport 1024:65535 -m conntrack --ctstate NEW";
    limit = kIpt + std::string("INPUT -i ") + input + " -p tcp --syn --dport " + p +
            " -m connlimit --connlimit-above 50 -j DROP";
  }
  // No client address, 0.0.0.0 or a network of prefix 0: every address may connect.
  if (!ipsec && (!hasClient || client.ends_with("/0"))) {
    // These are warnings only; the rule is written all the same. For "any" the first WAN stands in
    // the text for all of them.
    if (ifname == "any" && !wans.empty())
      warn("server port " + p + " on every interface has no client address: every address on WAN " + wans.front() +
           " may connect");
    else if (ifname != "any" && n.isWan(ifname))
      warn("server port " + p + " on WAN interface " + ifname +
           " has no client address (0.0.0.0): every address on the WAN may connect");
  }
  if (rules.contains(UpperCase(base))) return;
  // The DROP line has to come before the ACCEPT of its port, or an accepted connection would never
  // reach it. connlimit counts per source address by default, so the 51st parallel connection of
  // one client is dropped. The limit names no client, so several clients of one port share one
  // limit line.
  if (limits.insert(UpperCase(limit)).second) {
    out.push_back(
        "    # Restrict the number of parallel connections to a server per client IP address (or client address "
        "block)");
    out.push_back(limit);
  }
  group(comment, base, svc);
}

void TFirewall::snmp(const std::string& agentRaw, const std::string& netblockRaw) {
  const std::string agent = Trim(agentRaw), netblock = Trim(netblockRaw);
  if (netblock.empty()) return;
  if (!IsValidIPv4AddressOrNetwork(netblock)) {
    warn("SNMP manager \"" + netblock + "\" is no IPv4 address or network; SNMP is not opened for it");
    return;
  }
  std::string ifpart;
  // An empty agent or "any" leaves ifpart empty; the rule then holds on every interface and only
  // the manager's address narrows it.
  if (!agent.empty() && agent != "any") {
    if (!IsValidIfName(agent)) {
      warn("SNMP agent interface \"" + agent + "\" is no interface name; SNMP is not opened");
      return;
    }
    if (unwritten(agent, "SNMP")) return;
    ifpart = "-i " + agent + " ";
  }
  group("    # Allow services for " + (agent.empty() ? std::string() : agent) + " - SNMP",
        kIpt + std::string("INPUT ") + ifpart + "-s " + netblock + " -p udp --dport 161 -m conntrack --ctstate NEW",
        "SNMP");
}

void TFirewall::vpnTransport() {
  TLinuxConf_L2TP& l2tp = *lc.l2tp();
  const bool lns = l2tp.lns().enabled;
  // IPsec takes precedence over plain L2TP. When either IPsec service is on, each WAN gets the key
  // exchange ports and ESP, and the L2TP server is reached only by packets that match an IPsec
  // policy. Only with both off is the configured L2TP port opened to unencrypted packets.
  if (l2tp.ipsec_enabled() || lc.ipsec()->ipsec_enabled()) {
    for (const std::string& w : wans) {
      const std::string i = kIpt + std::string("INPUT -i ") + w;
      out.push_back("    # Allow services for WAN - ISAKMP");
      direct(i + " -p udp --dport 500 -m conntrack --ctstate NEW", "ISAKMP");
      out.push_back("    # Allow services for WAN - ISAKMP NAT-T");
      direct(i + " -p udp --dport 4500 -m conntrack --ctstate NEW", "ISAKMP NAT-T", " -j ACCEPT ");
      out.push_back("    # Allow services for WAN - ESP");
      direct(i + " -p esp -m conntrack --ctstate NEW", "ESP");
      out.push_back("");
      if (lns) {
        out.push_back("    # Allow services for WAN - Encrypted IPsec for L2TP");
        direct(i + " -p udp -m policy --dir in --pol ipsec -m udp --dport 1701 -m conntrack --ctstate NEW",
               "L2TP:LNS");
        out.push_back("");
      }
    }
  } else if (lns) {
    if (l2tp.udpPort <= 0 || l2tp.udpPort > 65535) {
      warn("L2TP port " + std::to_string(l2tp.udpPort) + " is no UDP port; the L2TP server is not opened");
      return;
    }
    for (const std::string& w : wans) {
      out.push_back("    # Allow services for (" + w + ") - L2TP");
      direct(kIpt + std::string("INPUT -i ") + w + " -p udp --dport " + std::to_string(l2tp.udpPort) +
                 " -m conntrack --ctstate NEW",
             "L2TP:LNS");
      out.push_back("");
    }
  }
}

// The rules of every enabled IPsec connection's local and remote networks, per WAN interface.
void TFirewall::ipsecForwards(const char* comment, const char* format, bool blankAfterEach) {
  // Fills %W, %L and %R in format with the WAN interface, the local network and the remote
  // network, one line per combination: one local network with two remotes on two WANs gives four
  // lines.
  const TLinuxConf_IPsecSS_List& list = lc.ipsec()->IPsecList;
  for (int t = 0; t < list.Count(); ++t) {
    const TLinuxConf_IPsecSS_Item* item = list.GetItems(t);
    // A connection that is off or has no network pairs is passed over before its comment is
    // written, so no heading stands without a connection behind it.
    if (!item->ipsec_enabled || item->ph2SP_net().Count() == 0) continue;
    out.push_back(comment);
    for (const auto& [local, remotes] : item->ph2SP_net().Items()) {
      // The local side may be given as an interface, so it is turned into its network first, and
      // the result, not the entry, is checked and written.
      const std::string net = lc.getEthNetwork(local);
      if (!IsValidIPv4AddressOrNetwork(net)) {
        warn("IPsec local network \"" + local + "\" is no interface or network; its rules are left out");
        continue;
      }
      for (const std::string& raw : SplitString(remotes, ",")) {
        const std::string r = Trim(raw);
        if (r.empty()) continue;
        if (!IsValidIPv4AddressOrNetwork(r)) {
          warn("IPsec remote network \"" + r + "\" is no IPv4 network; its rules are left out");
          continue;
        }
        for (const std::string& w : wans) {
          std::string line = format;
          line = StringReplaceAll(line, "%W", w);
          line = StringReplaceAll(line, "%L", net);
          line = StringReplaceAll(line, "%R", r);
          out.push_back(line);
        }
      }
    }
    if (blankAfterEach) out.push_back("");
  }
}

void TFirewall::run() {
  // The WAN list comes first because the blocks below loop over it; while it is empty those loops
  // write no rule.
  for (const std::string& w : n.wanInterfaces()) {
    if (w == "-") continue;  // no WAN
    if (IsValidIfName(w))
      wans.push_back(w);
    else
      warn("WAN interface \"" + w + "\" is no interface name; no rule names it");
  }

  // 1. VPN transport.
  vpnTransport();

  // 2. WireGuard, in interface order.
  TLinuxConf_WG_Conf_List& wg = lc.wg()->List();
  // wg refers to the model's own list, so the new order stays there after the rules are written.
  if (wg.Count() > 0) wg.SortByIF();
  for (const auto& t : wg) {
    const std::string port = t->port();
    // Without a port of its own the tunnel has nothing to open, so it is passed over without a
    // warning.
    if (port.empty()) continue;
    if (!IsValidPortText(port) || !IsWireGuardName(t->ifname())) {
      warn("WireGuard interface \"" + t->ifname() + "\" with port \"" + port + "\" is not opened");
      continue;
    }
    out.push_back("    # Allow services for (" + t->ifname() + ") - WireGuard");
    // The rule has no -i, since the encrypted packets arrive on an ordinary interface and not on
    // the WireGuard one.
    direct(kIpt + std::string("INPUT -p udp --dport ") + port + " -m conntrack --ctstate NEW", "WireGuard");
    out.push_back("");
  }

  // 3. Ping and established sessions.
  for (const char* l : {"    # Allow ping", "    /usr/sbin/iptables -t filter -A INPUT -p icmp --icmp-type echo-request -j ACCEPT",
                        "", "    # Allow sessions already established",
                        "    /usr/sbin/iptables -t filter -A INPUT -m conntrack --ctstate RELATED,ESTABLISHED -j ACCEPT",
                        ""})
    out.push_back(l);

  // 4. SSH on the management interfaces.
  for (const std::string& name : n.sshInterface()) {
    // Passed over without a warning, here and among the server ports below.
    if (name.starts_with("pppX")) continue;
    if (!IsValidListedIfName(name)) {
      warn("management interface \"" + name + "\" is no interface name; SSH is not opened on it");
      continue;
    }
    if (KernelIf(name).empty()) {
      warn("management interface \"" + name + "\" is no kernel interface; SSH is not opened on it");
      continue;
    }
    if (unwritten(name, "SSH")) continue;
    std::string target = name;
    // Without address text, ssh would find neither a network nor a source for eth0 and would write
    // a rule without addresses.
    if (name == "eth0" && n.eth().Count() > 0 && lc.getEthIPAndMask("eth0").empty()) {
      // Opening SSH on every interface (the WAN too) because the port has no address of
      // its own is no management choice: the bridge that holds it serves instead.
      const TLinuxConf_Network_ethBrX* b = n.isInBridge(n.eth().Items(0));
      if (!b || lc.getEthIPAndMask(b->ifname()).empty()) {
        warn("management interface eth0 has no address; SSH is not opened");
        continue;
      }
      target = b->ifname();
    }
    // Managers are looked up under the listed name and not under target, so those entered for eth0
    // still hold when the bridge serves in its place.
    const std::string managers = n.sshManagerNetIP_NVPL().Values(name);
    TStrings items;
    for (const std::string& s : SplitString(managers, ",")) {
      const std::string m = Trim(s);
      if (m.empty()) continue;
      if (IsValidIPv4AddressOrNetwork(m))
        items.push_back(m);
      else
        warn("SSH manager \"" + m + "\" of " + name + " is no IPv4 address or network; it is left out");
    }
    if (items.empty()) {
      // Going on without a manager would let ssh fall back to the interface's whole network, which
      // is wider than the list the user gave.
      if (!managers.empty() && Trim(managers) != "") continue;  // every listed manager refused: open nothing
      ssh(target, "");
    } else {
      for (const std::string& m : items) ssh(target, m);
    }
  }

  // 5. Per interface: DNS, NTP, PTP for the LAN, DHCP for the range on it.
  const bool ntp = lc.ntp()->server_enabled || lc.ntp()->client_enabled;
  const bool ptpOn = lc.PTPList()->enabled();
  for (int i = 0; i < n.ifCount(); ++i) {
    const TLinuxConf_Network_ethX* x = n.GetIface(i);
    // Without an address the whole interface is left out here, its DHCP range included; step 7
    // looks at the ranges again.
    if (!x || x->ipAddrI() == 0) continue;
    const std::string& name = x->ifname();
    // A WAN interface gets no DNS, NTP or PTP rule, but a DHCP range set on it is still looked at
    // below.
    if (!n.isWan(name)) {
      dnsNtp(name, "LAN", "DNS", 53);
      if (ntp) dnsNtp(name, "LAN", "NTP", 123);
      if (ptpOn) ptp(name, "LAN");
    }
    if (!x->eth_dhcprange.empty()) {
      // Only the first range line counts here, and only if it names this same interface; other
      // ranges wait for step 7.
      TDHCP_range r;
      r.fromLine(x->eth_dhcprange.front());
      if (r.ifname() == name) dhcp(name, "LAN");
    }
  }
  out.push_back("");

  // 6. VLAN interfaces.
  TStrings vlans;
  lc.vlanInterfaceListC(vlans);
  // Removed once before the loops, so DNS, NTP and PTP all work on the same shortened list and one
  // warning covers the three.
  std::erase_if(vlans, [&](const std::string& v) { return unwritten(v, "DNS, NTP and PTP"); });
  for (const std::string& v : vlans) dnsNtp(v, "VLAN", "DNS", 53);
  if (ntp)
    for (const std::string& v : vlans) dnsNtp(v, "VLAN", "NTP", 123);
  if (ptpOn)
    for (const std::string& v : vlans) ptp(v, "VLAN");

  // 7. DHCP ranges of other interfaces than the first port.
  for (int i = 0; i < n.ifCount(); ++i) {
    const TLinuxConf_Network_ethX* x = n.GetIface(i);
    if (!x) continue;
    for (const std::string& line : x->eth_dhcprange) {
      TDHCP_range r;
      r.fromLine(line);
      // A range opened in step 5 has the same base text, so group drops it here and its "LAN"
      // comment stays. What is added are ranges that step 5 left out.
      if (!r.ifname().empty() && r.ifname() != "eth0" && !unwritten(r.ifname(), "DHCP")) dhcp(r.ifname(), "VLAN");
    }
  }
  out.push_back("");

  // 8. Server ports.
  TStrings listed;
  lc.interfacesListA(listed);
  std::unordered_set<std::string> known(listed.begin(), listed.end());
  // These two are accepted whether or not the configuration lists them as interfaces.
  known.insert({"any", "ppp0"});
  for (const std::string& line : SplitLines(lc.getIFnameAndTCPPorts())) {
    TStrings f = SplitString(line, ";");
    // service reads up to f[3] without asking for the size, so shorter lines must end here.
    if (f.size() < 4 || Trim(line).empty()) continue;
    if (f.size() < 5) f.resize(5);
    if (f[0].starts_with("pppX")) continue;
    if (f[0].starts_with("ipsec")) {
      const TLinuxConf_IPsecSS_Item* item = lc.ipsec()->GetipsecN(f[0]);
      if (!item) continue;
      // The tunnel's name is kept because f[0] becomes the local interface next, while the warning
      // and GetnetworksN still need the tunnel.
      const std::string tunnel = f[0];
      f[0] = TLinuxConf_IPsec_strongSwan::ipsecEth(tunnel);
      if (!IsValidIfName(f[0])) {
        warn("IPsec interface \"" + tunnel + "\" names no local interface; its server port is not opened");
        continue;
      }
      const std::string client = Trim(f[2]);
      for (const std::string& w : wans) {
        if (!client.empty() && client != "0.0.0.0") {
          service(f, true, w);
        } else {
          // Without a client the tunnel's networks take that place, one service call for each.
          // Calls that end in the same base text are written once.
          for (const std::string& r : SplitString(item->GetnetworksN(tunnel), ",")) {
            if (Trim(r).empty()) continue;
            // A copy, because f must keep its empty client for the next network and the next WAN.
            TStrings g = f;
            g[2] = Trim(r);
            service(g, true, w);
          }
        }
      }
      continue;
    }
    if (!IsValidListedIfName(f[0]) && f[0] != "any") {
      warn("server port interface \"" + f[0] + "\" is no interface name; the port is not opened");
      continue;
    }
    if (KernelIf(f[0]).empty()) {
      warn("server port interface \"" + f[0] + "\" is no kernel interface; the port is not opened");
      continue;
    }
    if (unwritten(f[0], "server port " + Trim(f[3]))) continue;
    // A bridge member has no address of its own: the bridge serves in its place, as for SSH.
    if (const TLinuxConf_Network_ethBrX* b = n.isInBridge(n.GetIfaceAN(f[0]))) {
      warn("server port " + Trim(f[3]) + " on " + f[0] + ", a member of bridge " + b->ifname() + ", is opened on " +
           b->ifname());
      // The port is not refused but moved: from here on the checks and service see the bridge,
      // whose address goes into the rule.
      f[0] = b->ifname();
    }
    if (!known.contains(f[0])) {
      // The name is refused either way; the loop only looks for one that differs in case, to
      // explain the refusal. A name with no such match is dropped without a warning.
      for (const std::string& k : known)
        if (SameText(k, f[0]))
          warn("server port interface \"" + f[0] + "\" is not " + k + " (interface names are case-sensitive); the port is not opened");
      continue;
    }
    if (n.hasValidIP(f[0], true)) service(f, false, "");
  }

  // 9. SNMP.
  if (lc.snmp()->enabled)
    for (const std::string& m : lc.snmp()->ManagerNetblocks) snmp(lc.snmp()->AgentInterface, m);

  // 10. Nothing private leaves through the WAN.
  const bool wanSet = n.WANInterfaceConfigured();
  if (n.blockWANLeak && wanSet) {
    ipsecForwards("    # Forwarding for IPsec tunnels", "    /usr/sbin/iptables -t filter -A FORWARD -o %W -s %L -d %R -j ACCEPT",
                  false);
    out.push_back("");
    out.push_back("    # Block private,reserved and multicast addresses from leaking to WAN");
    for (const char* net : kPrivateNetworks)
      for (const std::string& w : wans)
        direct(kIpt + std::string("FORWARD -o ") + w + " -d " + net, "BLOCK PRIV", " -j DROP");
    out.push_back("");
  }

  // 11. NAT.
  if (lc.enableNAT && wanSet) {
    const TNameValueStrings& nat = n.nat1to1();
    if (nat.Count() > 0) {
      out.push_back("");
      out.push_back("    # 1:1 SNAT, DNAT and NETMAP rules");
    }
    for (const auto& [inside, outsides] : nat) {
      if (!IsValidIPv4AddressOrNetwork(inside)) {
        warn("1:1 NAT address \"" + inside + "\" is no IPv4 address or network; it is left out");
        continue;
      }
      // One inside address may have several outside ones, separated by commas, and each gets its
      // own pair of rules.
      for (const std::string& raw : SplitString(outsides, ",")) {
        const std::string o = Trim(raw);
        if (o.empty()) continue;
        if (!IsValidIPv4AddressOrNetwork(o)) {
          warn("1:1 NAT address \"" + o + "\" is no IPv4 address or network; it is left out");
          continue;
        }
        const bool insideNet = inside.find('/') != std::string::npos, outsideNet = o.find('/') != std::string::npos;
        if (insideNet != outsideNet) {
          // DNAT and SNAT take one address, NETMAP two networks: iptables refuses the pair.
          warn("1:1 NAT pair " + inside + " and " + o + " maps an address onto a network; it is left out");
          continue;
        }
        if (IsValidIPv4List(o + "," + inside, kIPv4NetworkPrefix)) {
          out.push_back("    /usr/sbin/iptables -t nat -A PREROUTING -d " + o + " -j NETMAP --to " + inside);
          out.push_back("    /usr/sbin/iptables -t nat -A POSTROUTING -s " + inside + " -j NETMAP --to " + o);
        } else {
          out.push_back("    /usr/sbin/iptables -t nat -A PREROUTING -d " + o + " -j DNAT --to-destination " + inside);
          out.push_back("    /usr/sbin/iptables -t nat -A POSTROUTING -s " + inside + " -j SNAT --to-source " + o);
        }
      }
    }
    if (nat.Count() > 0) {
      out.push_back("    # 1:1 needs ARP proxy support");
      out.push_back("    /bin/echo 1 > /proc/sys/net/ipv4/conf/all/proxy_arp");
    }
    // ACCEPT ends the search in the nat table, so these lines must come before MASQUERADE.
    // Otherwise tunnel traffic would get the WAN address as its source and no longer fit the
    // tunnel's networks.
    ipsecForwards("    # Dont overwrite WAN address for IPsec tunnels",
                  "    /usr/sbin/iptables -t nat -A POSTROUTING -o %W -m policy --dir out --pol ipsec -s %L -d %R -j ACCEPT",
                  true);
    // ZXTData may be null, so it is tested before the modem is asked.
    const bool gprs = lc.ZXTData() && lc.ZXTData()->GetGPRSModemEnabled();
    // Masquerading is written in two cases: ppp0 is a WAN and the modem is on, or ppp0 is no WAN
    // and there are at least two ports. A device with one port and eth0 as its WAN gets none.
    if ((gprs && n.isWan("ppp0")) || (n.ifCount() > 1 && !n.isWan("ppp0"))) {
      out.push_back("");
      out.push_back("    # Overwrite WAN address for LAN addresses");
      for (const std::string& w : wans) out.push_back("    /usr/sbin/iptables -t nat -A POSTROUTING -o " + w + " -j MASQUERADE");
      out.push_back("");
    }
  }
}

}  // namespace

bool InsertFirewallRules(TStrings& text, const TStrings& rules) {
  // The marker must be a whole line of its own, spelled exactly so. Without it the text stays
  // unchanged and the result is false.
  const auto it = std::find(text.begin(), text.end(), std::string(kFirewallMarker));
  if (it == text.end()) return false;
  // erase makes the old iterator invalid and returns the place behind the marker, where the rules
  // go in: a, marker, b with the rules x and y becomes a, x, y, b.
  const auto at = text.erase(it);
  text.insert(at, rules.begin(), rules.end());
  return true;
}

void FirewallRules(TLinuxConf& lc, TStrings& rules, TStrings& problems) {
  // Only rules is emptied; warnings are appended to problems, so a caller who wants just this pass
  // must clear that list first.
  rules.clear();
  TFirewall(lc, rules, problems).run();
}

void TLinuxConf::toIPtablesFile() {
  // The last write's warnings leave problems(); this write's join them below.
  for (const std::string& w : Ffirewallproblems) {
    // Removes one entry per old warning, compared by its full text, so problems from other sources
    // keep their place.
    const auto it = std::find(Fproblems.begin(), Fproblems.end(), w);
    if (it != Fproblems.end()) Fproblems.erase(it);
  }
  Ffirewallproblems.clear();
  switch (file_S39iptables->mode()) {
    case lcm_FullAutomaticOFF:
      file_S39iptables->LoadDefaults("S39IPTABLES_OFF");
      break;
    case lcm_FullAutomatic: {
      TStrings rules;
      FirewallRules(*this, rules, Ffirewallproblems);
      // The default text is loaded on each write because it holds the marker. Starting from the
      // last result instead would find no marker and keep the old rules.
      file_S39iptables->LoadDefaults();
      TStrings text = file_S39iptables->data();
      // If the default text has no marker, it stays as loaded, without the generated rules.
      if (InsertFirewallRules(text, rules)) file_S39iptables->Setdata(text);
      break;
    }
    default:
      break;  // the user's own script stays as it is
  }
  // Reached in every mode. Outside full automatic the list is empty by now, so the earlier
  // warnings disappear and none are added.
  Fproblems.insert(Fproblems.end(), Ffirewallproblems.begin(), Ffirewallproblems.end());
}

}  // namespace gw
