// The network start scripts: one block of iproute2, brctl and ebtables lines per
// Ethernet port between the script's "# ETH<N> BEGIN" and "# ETH<N> END" lines, and the
// stop lines at "#STOPCONFIG"; written from the network model and read back into it.
#include <algorithm>
#include <unordered_set>

#include "gw_text.h"
#include "setup_IPV4Net.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Net.h"
#include "setup_general.h"
#include "setup_productConfSettings.h"

namespace gw {

namespace {

std::string Str(std::int32_t v) { return std::to_string(v); }

int FindLine(const TStrings& lines, std::string_view text) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (SameText(lines[i], text)) return static_cast<int>(i);
  return -1;
}

// Lines appended only once within one section.
class TSectionLines {
 public:
  explicit TSectionLines(TStrings& out) : FOut(out) {}
  void Add(const std::string& line) {
    if (FSeen.insert(line).second) FOut.push_back(line);
  }

 private:
  TStrings& FOut;
  std::unordered_set<std::string> FSeen;
};

// The words of a brctl command split at every single blank (two blanks give an empty word).
TStrings BlankWords(std::string_view text) { return SplitString(text, " "); }

bool StartsWithWord(std::string_view command, std::string_view prefix, std::string_view name) {
  // "brctl stp br1" must not take the lines of br10; the bridge's own VLAN bridges
  // ("br1.5") share its settings.
  if (!command.starts_with(prefix)) return false;
  const std::string_view rest = command.substr(prefix.size());
  if (!rest.starts_with(name)) return false;
  const std::string_view after = rest.substr(name.size());
  return after.empty() || after.front() == ' ' || after.front() == '.';
}

// The lines of a script as the shell runs them: continued lines joined, blank and
// comment lines left out.
TStrings ShellCommands(const TStrings& lines) {
  TStrings result;
  std::string command;
  for (const std::string& raw : lines) {
    std::string line = Trim(raw);
    const bool more = !line.empty() && line.back() == '\\';
    if (more) line = Trim(line.substr(0, line.size() - 1));
    if (!command.empty() && !line.empty()) command += ' ';
    command += line;
    if (more) continue;
    if (!command.empty() && command.front() != '#') result.push_back(command);
    command.clear();
  }
  if (!command.empty() && command.front() != '#') result.push_back(command);
  return result;
}

// Lines other models put into the scripts (IPsec routes and hooks, policy routing from
// the WAN settings); they are read back by those models, not here.
bool OtherModelsLine(std::string_view command) {
  return command.starts_with("ip route add to ") || command.starts_with("/etc/racoon/") ||
         command.starts_with("ip rule add from ") || command.find(" table T") != std::string_view::npos;
}

// The command with its quotes removed where that does not change what dash hands the
// program: no expansion, escape or blank inside quotes. Otherwise the command itself.
std::string WithoutPlainQuotes(const std::string& command) {
  std::string r;
  char quote = 0;
  for (char c : command) {
    if (c == '$' || c == '`' || c == '\\') return command;
    if (quote != 0) {
      if (c == quote)
        quote = 0;
      else if (c == ' ' || c == '\t')
        return command;
      else
        r += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else {
      r += c;
    }
  }
  return quote == 0 ? r : command;
}

// The first word of a trimmed line, up to a blank, ";" or "(".
std::string_view FirstWord(std::string_view t) { return t.substr(0, t.find_first_of(" \t;(")); }

// The name of a function the line starts ("stop() {", "stop ()"); empty for none.
std::string FunctionHead(std::string_view t) {
  const std::size_t open = t.find('(');
  if (open == std::string_view::npos) return {};
  const std::string name = Trim(t.substr(0, open));
  const std::string rest = Trim(t.substr(open + 1));
  if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
        return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      }))
    return {};
  return rest == ")" || rest == ") {" || rest == "){" ? name : std::string();
}

// The script's lines with those dash never runs for "start" blanked: the bodies of
// functions other than start() (stop() runs at "stop" only) and what follows the
// script's own "exit".
TStrings StartRunLines(const TStrings& lines) {
  TStrings run = lines;
  std::string function;  // the function whose body the line is in
  bool inBody = false;
  int compounds = 0;
  for (std::size_t i = 0; i < run.size(); ++i) {
    const std::string t = Trim(run[i]);
    if (inBody) {
      if (t.starts_with("}")) {
        inBody = false;
        if (function != "start") run[i].clear();
        function.clear();
      } else if (function != "start") {
        run[i].clear();
      }
      continue;
    }
    if (!function.empty()) {  // "name()" with its "{" on a line of its own
      if (t.empty() || t.front() == '#') continue;
      inBody = t.front() == '{';
      if (!inBody) function.clear();
      if (inBody && function != "start") run[i].clear();
      continue;
    }
    if (const std::string f = FunctionHead(t); !f.empty()) {
      function = f;
      inBody = t.back() == '{';
      if (f != "start") run[i].clear();
      continue;
    }
    // An "exit" within a case, an if or a loop runs when it is met only.
    const std::string_view w = FirstWord(t);
    const bool opens = w == "case" || w == "if" || w == "while" || w == "until" || w == "for";
    const bool closesOnTheLine = t.ends_with(";fi") || t.ends_with(" fi") || t.ends_with(";done") ||
                                 t.ends_with(" done") || t.ends_with(";esac") || t.ends_with(" esac");
    if (opens && !closesOnTheLine) ++compounds;
    if ((w == "esac" || w == "fi" || w == "done") && compounds > 0) --compounds;
    if (w == "exit" && compounds == 0) {
      for (std::size_t k = i + 1; k < run.size(); ++k) run[k].clear();
      break;
    }
  }
  return run;
}

// A comment line the writer puts into the scripts itself: a heading or a block's marker.
bool WritersComment(std::string_view t) {
  static const std::string_view headings[] = {"#STOPCONFIG", "# Routes", "# Routes for 1:1 NAT", "# Policy Routing",
                                              "# additional addresses", "# VLAN",
                                              "# IPsec/L2TP LAC enable on interface, set permanent SA's",
                                              "# IPsec/L2TP LAC enable on interface, clear permanent SA's"};
  if (std::find(std::begin(headings), std::end(headings), t) != std::end(headings)) return true;
  return t.starts_with("# ") && (t.ends_with(" BEGIN") || t.ends_with(" END")) &&
         t.find(' ', 2) == t.rfind(' ');
}

// The command without a trailing comment (a "#" that starts a word, outside quotes).
std::string WithoutComment(const std::string& command) {
  char quote = 0;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
      else if (c == '\\' && quote == '"') ++i;
    } else if (c == '\\') {
      ++i;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '#' && i > 0 && (command[i - 1] == ' ' || command[i - 1] == '\t')) {
      return Trim(command.substr(0, i));
    }
  }
  return command;
}

}  // namespace

// ---- text routines ----

bool ReplaceMarkedBlock(TStrings& target, const TStrings& lines, std::string_view begin, std::string_view end) {
  const int i = FindLine(target, begin);
  const int e = FindLine(target, end);
  if (i < 0 || e < 0 || e <= i) return false;
  target.erase(target.begin() + i, target.begin() + e + 1);
  target.insert(target.begin() + i, lines.begin(), lines.end());
  return true;
}

bool ReplaceNamedBlock(TStrings& target, const TStrings& lines, std::string_view name) {
  const std::string n(name);
  return ReplaceMarkedBlock(target, lines, "# " + n + " BEGIN", "# " + n + " END");
}

bool ReplaceMarkerLine(TStrings& target, const TStrings& lines, std::string_view marker) {
  const int i = FindLine(target, marker);
  if (i < 0) return false;
  target.erase(target.begin() + i);
  target.insert(target.begin() + i, lines.begin(), lines.end());
  return true;
}

void CollectCommandLines(std::string_view word, const TStrings& source, TStrings& result) {
  result.clear();
  std::string command;
  bool continuing = false;
  auto finish = [&] {
    if (!command.empty()) result.push_back(command);
    command.clear();
    continuing = false;
  };
  for (const std::string& raw : source) {
    std::string line = Trim(raw);
    if (!continuing) {
      if (!line.starts_with(word)) continue;
      command.clear();
    }
    const bool more = !line.empty() && line.back() == '\\';
    if (more) line = Trim(line.substr(0, line.size() - 1));
    if (continuing && !line.empty() && !command.empty()) command += ' ';
    command += line;
    if (more)
      continuing = true;
    else
      finish();
  }
  if (continuing) finish();
}

void CollectIpLines(const TStrings& source, TStrings& result) { CollectCommandLines("ip", source, result); }

void CollectBrctlLines(const TStrings& source, TStrings& result) { CollectCommandLines("brctl", source, result); }

// ---- writing ----

TLinuxConf_Network1::TRouteNetworks TLinuxConf_Network1::routeNetworks() const {
  TRouteNetworks result;
  for (int i = 0; i < ifCount(); ++i) {
    const TLinuxConf_Network_ethX* x = GetIface(i);
    if (!x) continue;
    // The same networks routesSection gives the interface.
    TStrings own;
    x->Geteth_iproute2Text(own);
    x->vlan()->ipr2All(own);
    x->aip()->ipr2All(own);
    TNameValueStrings nets;
    TLinuxConf::ipAndMaskListFromIproute2(own, nets);
    result.emplace_back(x, std::move(nets));
  }
  return result;
}

const TLinuxConf_Network_ethX* TLinuxConf_Network1::routeInterface(const TRouteNetworks& nets,
                                                                   std::string_view gateway) {
  for (const auto& [x, n] : nets)
    if (TLinuxConf::isInNetworks(gateway, n) >= 0) return x;
  return nullptr;
}

void TLinuxConf_Network1::checkScriptValues() const {
  const TRouteNetworks nets = routeNetworks();
  for (const auto& [gateway, destinations] : Froutes)
    if (!gateway.empty() && !routeInterface(nets, gateway))
      throw ENetworkValueError("Route gateway \"" + gateway +
                               "\" lies in no network of an Ethernet port, bridge or virtual interface: no start "
                               "script could add the route");
  for (int i = 0; i < ifCount(); ++i) {
    const TLinuxConf_Network_ethX* x = GetIface(i);
    if (!x) continue;
    for (int k = 0; k < x->vlan()->Count(); ++k) {
      const TLinuxConf_IpAndMask* e = x->vlan()->Items(k);
      if (const std::string why = x->vlan()->idRefusal(e->id()); !why.empty() && !e->ipAddr.empty())
        throw ENetworkValueError("Interface " + x->ifname() + ": " + why);
    }
    if (x->isBridge()) {
      const auto& b = static_cast<const TLinuxConf_Network_ethBrX&>(*x);
      if (const std::string why = b.stp.refusal(); b.stp.enabled && !why.empty())
        throw ENetworkValueError("Bridge " + b.ifname() + ": " + why);
    }
  }
}

const TLinuxConf_Network_ethX* TLinuxConf_Network1::gatewayInterface() const {
  if (Fgwip.empty()) return nullptr;
  TStrings collected;
  for (int i = 0; i < ifCount(); ++i) {
    const TLinuxConf_Network_ethX* x = GetIface(i);
    if (!x) continue;
    x->Geteth_iproute2Text(collected);
    x->vlan()->ipr2All(collected);
    x->aip()->ipr2All(collected);
    TNameValueStrings nets;
    TLinuxConf::ipAndMaskListFromIproute2(collected, nets);
    if (TLinuxConf::isInNetworks(Fgwip, nets) >= 0 || x->ifname() == Fgwip) return x;
  }
  return GetIfaceValid(0);
}

void TLinuxConf_Network1::natLines(const TLinuxConf_Network_ethX& x, TStrings& block) const {
  TSectionLines out(block);
  // The destination as the reader takes it back: a network, a single address as /32.
  auto destination = [](const std::string& v) {
    return IsValidIPv4Address(v) ? v + "/32" : IsValidIPv4NetworkText(v) ? v : std::string();
  };
  for (const auto& [key, value] : Fnat1to1) {
    std::string ifname, address;
    // An address key maps onto one host; a network key ("10.0.0.0/25") maps a network.
    if (IsValidIPv4Address(key) && x.isInNetwork(key, ifname)) {
      for (const std::string& v : SplitCommaList(value))
        if (const std::string d = destination(v); !d.empty())
          out.Add("ip route add " + d + " via " + key + " dev " + ifname + " # 1:1 NAT");
    } else if (x.isIpmInNetwork(key, ifname, address)) {
      for (const std::string& v : SplitCommaList(value))
        if (const std::string d = destination(v); !d.empty())
          out.Add("ip route add " + d + " via " + address + " dev " + ifname + " # 1:1 NAT NETMAP " + key);
    }
  }
}

void TLinuxConf_Network1::routesSection(const TLinuxConf_Network_ethX& x, bool isGateway, TStrings& block) {
  if (!x.enabled) return;
  TSectionLines out(block);
  out.Add("# Routes");
  if (!Fgwip.empty() && isGateway) {
    // A gateway named by its interface is reached through it, not "via" it.
    if (Fgwip == x.ifname() || !IsValidIPv4Address(Fgwip))
      out.Add("ip route add default dev " + Fgwip);
    else
      out.Add("ip route add default via " + Fgwip);
  }
  TStrings own;
  x.Geteth_iproute2Text(own);
  x.vlan()->ipr2All(own);
  x.aip()->ipr2All(own);
  TNameValueStrings nets;
  TLinuxConf::ipAndMaskListFromIproute2(own, nets);
  for (const auto& [gateway, destinations] : Froutes) {
    if (!IsValidIPv4Address(gateway) || TLinuxConf::isInNetworks(gateway, nets) < 0) continue;
    for (const std::string& d : SplitCommaList(destinations))
      if (IsValidIPv4NetworkText(d)) out.Add("ip route add " + d + " via " + gateway);
  }
  if (!x.isBridge() && ipsecEnabled()) {
    TStrings r;
    ipsecRoutesFor(x.ifname(), r);
    for (const std::string& l : r) out.Add(l);
  }
}

void TLinuxConf_Network1::policySection(const TLinuxConf_Network_ethX& x, TStrings& block) {
  // Policy routing needs the interface's own network: without an address there is none.
  if (!splitAccess || !x.ok()) return;
  // A virtual interface has no table of its own.
  const bool wan = !x.isVirtual() && isWan(x.ifname());
  bool listed = false;
  for (int i = 0; const TLinuxConf_Network_ethX* y = GetIfaceValid(i); ++i) listed = listed || y == &x;
  TIPv4_Network net;
  net.SetFromText(x.ipAndMask());
  TStrings lines;
  if (wan) {
    const std::string table = " table T" + Str(tableid);
    lines.push_back("ip route add " + net.Fs_NetworkAndMask + " dev " + x.ifname() + " src " + x.ipAddr + table);
    if (!x.gateway().empty()) lines.push_back("ip route add default via " + x.gateway() + table);
    lines.push_back("ip rule add from " + x.ipAddr + table);
    // The other local networks stay reachable from this table ("ip rule add NET dev" is
    // no command iproute2 takes): those up already here, the later ones in their blocks.
    for (const TLinuxConf_Network_ethX* y : FpolicyUp) {
      TIPv4_Network ynet;
      ynet.SetFromText(y->ipAndMask());
      lines.push_back("ip route add " + ynet.Fs_NetworkAndMask + " dev " + y->ifname() + table);
    }
    lines.push_back("ip route add 127.0.0.0/8 dev lo" + table);
  }
  // This network in the tables of the WAN interfaces before it.
  if (listed) {
    for (const auto& [name, id] : FpolicyTables)
      lines.push_back("ip route add " + net.Fs_NetworkAndMask + " dev " + x.ifname() + " table T" + Str(id));
    FpolicyUp.push_back(&x);
  }
  if (wan) FpolicyTables.emplace_back(x.ifname(), tableid++);
  if (lines.empty()) return;
  block.push_back("# Policy Routing");
  block.insert(block.end(), lines.begin(), lines.end());
  block.push_back("");
}

void TLinuxConf_Network1::interfaceSection(const TLinuxConf_Network_ethX& x, bool isGateway, TStrings& block,
                                           TStrings& stop) {
  if (!x.enabled) return;
  x.Geteth_iproute2Text(block);
  block.push_back("");
  block.push_back("# additional addresses");
  x.aip()->ipr2All(block);
  block.push_back("");
  block.push_back("# VLAN");
  if (x.isBridge()) {
    const auto& b = static_cast<const TLinuxConf_Network_ethBrX&>(x);
    for (int i = 0; i < x.vlan()->Count(); ++i) x.vlan()->ipr2Bridge(i, block, b);
  } else {
    x.vlan()->ipr2All(block);
  }
  block.push_back("");
  if (!Fnat1to1.empty()) {
    block.push_back("# Routes for 1:1 NAT");
    natLines(x, block);
  }
  policySection(x, block);
  routesSection(x, isGateway, block);
  if (isWan(x.ifname()) && IsValidIPv4Address(x.ipAddr) && ipsecRacoon() && (l2tpIpsecEnabled() || ipsecEnabled())) {
    block.push_back("# IPsec/L2TP LAC enable on interface, set permanent SA's");
    block.push_back("/etc/racoon/ipsec-ip-up " + x.ifname() + " " + x.ipAddr);
    stop.push_back("# IPsec/L2TP LAC enable on interface, clear permanent SA's");
    stop.push_back("/etc/racoon/ipsec-ip-down " + x.ifname() + " " + x.ipAddr);
  }
}

void TLinuxConf_Network1::toNetworkFiles() {
  std::vector<TScriptBlock> blocks;
  buildNetworkBlocks(blocks);
  writeNetworkBlocks(blocks);
}

void TLinuxConf_Network1::writeNetworkBlocks(const std::vector<TScriptBlock>& blocks) {
  for (const TScriptBlock& b : blocks) {
    TLinuxConfFile* script = Ffile_network_eth->GetItems(b.index);
    script->LoadDefaults("");
    TStrings text = script->data();
    ReplaceNamedBlock(text, b.block, "ETH" + Str(b.index));
    ReplaceMarkerLine(text, b.stop, "#STOPCONFIG");
    script->Setdata(text);
  }
}

void TLinuxConf_Network1::buildNetworkBlocks(std::vector<TScriptBlock>& blocks) {
  blocks.clear();
  checkScriptValues();
  tableid = 1;
  FpolicyTables.clear();
  FpolicyUp.clear();
  const TLinuxConf_Network_ethX* g = gatewayInterface();
  for (int i = 0; i < FEthList.Count(); ++i) {
    TLinuxConf_Network_ethX* e = FEthList.Items(i);
    TStrings block, stop;
    bool applied = false;
    const TLinuxConf_Network_ethBrX* b = isInBridge(e);
    const std::string up = UpperCase(e->ifname());
    if (i == 0 && FVirtualList.Count() > 0) {
      block.push_back("# VIRTUAL BEGIN");
      block.push_back("");
      for (const auto& v : FVirtualList) {
        v->Geteth_iproute2Text(block);
        policySection(*v, block);
        routesSection(*v, v.get() == g, block);
        block.push_back("");
      }
      block.push_back("# VIRTUAL END");
      block.push_back("");
    }
    auto portOnly = [&] {
      block.push_back("# " + up + " BEGIN");
      if (!e->keepLinkAddr().empty()) block.push_back(e->keepLinkAddr());
      block.push_back("ip link set " + e->ifname() + " up");
      block.push_back("# " + up + " END");
      block.push_back("");
    };
    if (!b && e->enabled) {
      block.push_back("# " + up + " BEGIN");
      interfaceSection(*e, e == g, block, stop);
      block.push_back("");
      block.push_back("# " + up + " END");
      block.push_back("");
      applied = true;
    }
    if (i == 0 && isBridged()) {
      if (b) portOnly();
      for (const auto& br : FBrList) {
        if (!br->bridgeOK()) continue;
        const std::string bu = UpperCase(br->ifname());
        block.push_back("");
        block.push_back("# " + bu + " BEGIN");
        block.push_back("brctl addbr " + br->ifname());
        br->GetStpA(block);
        interfaceSection(*br, br.get() == g, block, stop);
        if (br.get() == b) {
          block.push_back("");
          block.push_back("brctl addif " + br->ifname() + " " + e->ifname());
          block.push_back("");
          block.push_back("# VLAN");
          for (int k = 0; k < br->vlan()->Count(); ++k) br->vlan()->ipr2BridgeMember(k, block, e->ifname());
        }
        block.push_back("# " + bu + " END");
        block.push_back("");
      }
      applied = true;
    } else if (b) {
      const std::string bu = UpperCase(b->ifname());
      portOnly();
      block.push_back("# " + bu + " BEGIN");
      block.push_back("brctl addif " + b->ifname() + " " + e->ifname());
      block.push_back("");
      block.push_back("# VLAN");
      for (int k = 0; k < b->vlan()->Count(); ++k) b->vlan()->ipr2BridgeMember(k, block, e->ifname());
      if (ipsecEnabled() && !b->interfaces().empty() && SameText(b->interfaces().front(), e->ifname())) {
        block.push_back("");
        block.push_back("# Routes");
        ipsecRoutesFor(b->ifname(), block);
      }
      block.push_back("");
      block.push_back("# " + bu + " END");
      block.push_back("");
      applied = true;
    }
    if (!applied || i >= Ffile_network_eth->Count()) continue;
    blocks.push_back({i, std::move(block), std::move(stop)});
  }
}

// ---- reading ----

void TLinuxConf_Network1::reportUnwrittenScriptLines() {
  std::vector<TScriptBlock> blocks;
  try {
    buildNetworkBlocks(blocks);
  } catch (const std::exception&) {
    return;  // the save refuses with its reason
  }
  for (const TScriptBlock& b : blocks) {
    const TLinuxConfFile* script = Ffile_network_eth->GetItems(b.index);
    // The script as writeNetworkBlocks makes it from the default text.
    TStrings text;
    script->LoadDefaultLines(script->ResName(), text);
    for (const auto& [name, value] : script->defaults().Items())
      if (!name.empty())
        for (std::string& line : text) line = StringReplaceAll(line, name, value);
    ReplaceNamedBlock(text, b.block, "ETH" + Str(b.index));
    ReplaceMarkerLine(text, b.stop, "#STOPCONFIG");
    const TStrings written = ShellCommands(text);
    const std::unordered_set<std::string> kept(written.begin(), written.end());
    std::unordered_set<std::string> comments;
    for (const std::string& l : text)
      if (const std::string t = Trim(l); t.starts_with("#")) comments.insert(t);
    // A line a warning of the reader names already is not named twice.
    auto named = [&](const std::string& c) {
      return std::any_of(Fproblems.begin(), Fproblems.end(),
                         [&](const std::string& p) { return p.find("\"" + c + "\"") != std::string::npos; });
    };
    for (const std::string& c : ShellCommands(script->data())) {
      if (kept.contains(c) || kept.contains(WithoutPlainQuotes(c)) || OtherModelsLine(c) || named(c)) continue;
      // Taken, and written back without its comment.
      if (const std::string bare = WithoutComment(c); bare != c && (kept.contains(bare) || kept.contains(WithoutPlainQuotes(bare))))
        problem(script, "\"" + c + "\" is written back without its comment \"" + Trim(c.substr(bare.size())) + "\"");
      else
        problem(script, "\"" + c + "\" is no line the network model holds; it is not written back");
    }
    // An administrator's comment (a command put out of use, a note) has no place in the
    // written blocks.
    for (const std::string& l : script->data())
      if (const std::string t = Trim(l); t.starts_with("#") && !WritersComment(t) && !comments.contains(t) && !named(t))
        problem(script, "comment \"" + t + "\" is not written back");
  }
}

void TLinuxConf_Network1::readRoute(const std::string& command, const TLinuxConfFile* file,
                                    const TRouteNetworks& nets) {
  TIpCommandPairs pairs;
  ParseIpCommandPairs(command, pairs);
  const std::string target = pairs.Values("add");
  const bool table = pairs.Has("table") || command.ends_with(" table");
  if (target == "default" && !table) {
    std::string gw = pairs.Values("via");
    if (gw.empty()) gw = pairs.Values("dev");
    if (IsNoGatewayAddress(gw))
      Fgwip.clear();
    else if (gw.empty() || IsValidGatewayText(gw))
      Fgwip = gw;
    else
      problem(file, "default gateway \"" + gw + "\" is neither an IPv4 address nor an interface name; it is dropped");
    return;
  }
  if (command.find("# 1:1 NAT") != std::string::npos) {
    if (!IsValidIPv4NetworkText(target)) return;
    const std::string key = command.find("NETMAP") != std::string::npos ? pairs.Values("NETMAP") : pairs.Values("via");
    if (!IsValidIPv4AddressOrNetwork(key)) {
      problem(file, "1:1 NAT address \"" + key + "\" is neither an IPv4 address nor a network; the route is dropped");
      return;
    }
    std::string v = target;
    if (const std::size_t p = v.find("/32"); p != std::string::npos) v.erase(p, 3);
    if (const int ni = Fnat1to1.IndexOfName(key); ni >= 0)
      Fnat1to1.AppendToValue(ni, v);
    else
      Fnat1to1.Add(key, v);
    return;
  }
  if (table || !IsValidIPv4NetworkText(target)) return;
  const std::string gateway = pairs.Values("via");
  if (!gateway.empty() && !IsValidIPv4Address(gateway)) {
    problem(file, "route gateway \"" + gateway + "\" is not an IPv4 address; the route is dropped");
    return;
  }
  // The writer could not place it again.
  if (!gateway.empty() && !routeInterface(nets, gateway)) {
    problem(file, "route gateway \"" + gateway +
                      "\" lies in no network of an interface the scripts set up; the route is dropped: \"" + command +
                      "\"");
    return;
  }
  // A route without a gateway is kept under an empty name and never written back.
  const int gi = Froutes.IndexOfName(gateway);
  if (gi < 0)
    Froutes.Add(gateway, target);
  else
    Froutes.AppendToValue(gi, target);
  if (gateway.empty()) return;
  const std::string iface = getIPPArentIF(gateway);
  if (iface.empty()) return;
  // Each gateway once in its interface's list.
  if (!FgatewaysRead.insert(LowerCase(iface) + '\n' + gateway).second) return;
  const int ii = Fgateways.IndexOfName(iface);
  if (ii < 0)
    Fgateways.Add(iface, gateway);
  else
    Fgateways.AppendToValue(ii, gateway);
}

void TLinuxConf_Network1::fromNetworkFiles() {
  Fgwip.clear();
  Froutes.Clear();
  Fgateways.Clear();
  FgatewaysRead.clear();
  Fnat1to1.Clear();
  interfaceHash.Clear();
  vlanInterfaceHash.Clear();
  interfaceIPMaskHash.Clear();
  for (const auto& e : FEthList) {
    e->aip()->ClearAndFree();
    e->vlan()->ClearAndFree();
    e->SetkeepLinkAddr("");
  }
  for (const auto& b : FBrList) {
    b->aip()->ClearAndFree();
    b->vlan()->ClearAndFree();
    b->ClearInterfaces();
    b->SetkeepLinkAddr("");
    b->stp.defaults();
  }
  FVirtualList.ClearAndFree();

  struct Command {
    std::string text;
    const TLinuxConfFile* file;
  };
  std::vector<Command> routeCmds, ifCmds, vifCmds, brctlCmds;
  for (int i = 0; i < FEthList.Count() && i < Ffile_network_eth->Count(); ++i) {
    const TLinuxConfFile* f = Ffile_network_eth->GetItems(i);
    TStrings cmds;
    // Only what dash runs for "start": a line after the script's exit or in stop() would
    // be written into the start block.
    const TStrings run = StartRunLines(f->data());
    CollectIpLines(run, cmds);
    for (std::string& c : cmds) {
      if (c.find("ip route add") != std::string::npos)
        routeCmds.push_back({std::move(c), f});
      else if (c.find(" eth") != std::string::npos || c.find(" br") != std::string::npos)
        ifCmds.push_back({std::move(c), f});
      else if (c.find(" virtual") != std::string::npos)
        vifCmds.push_back({std::move(c), f});
    }
    CollectBrctlLines(run, cmds);
    for (std::string& c : cmds) brctlCmds.push_back({std::move(c), f});
  }

  for (const Command& c : ifCmds) {
    for (int i = 0; i < ifCount(); ++i) {
      TLinuxConf_Network_ethX* x = GetIfaceA(i);
      const std::string& n = x->ifname();
      if (c.text.find(" " + n + ".") != std::string::npos) {
        TLinuxConf_IpAndMask* e = x->vlan()->addByIpr2(c.text);
        const std::string why = e ? x->vlan()->idRefusal(e->id()) : std::string();
        if (!why.empty()) {
          problem(c.file, "\"" + c.text + "\": " + why + "; the VLAN is dropped");
          for (int k = 0; k < x->vlan()->Count(); ++k)
            if (x->vlan()->Items(k) == e) x->vlan()->Delete(k);
        }
      } else if (c.text.find(" " + n + ":") != std::string::npos) {
        x->aip()->addByIpr2(c.text);
      } else if (c.text.find("link set " + n + " address ") != std::string::npos ||
                 c.text.find("link set dev " + n + " address ") != std::string::npos) {
        // Kept verbatim in the script, so only the plain command is taken.
        if (IsValidLinkAddrCommand(c.text))
          x->SetkeepLinkAddr(c.text);
        else
          problem(c.file, "\"" + c.text + "\" is not a plain link address command; it is dropped");
      } else if (c.text.find(" " + n + " ") != std::string::npos) {
        if (const std::string why = x->Seteth_iproute2Text(c.text); !why.empty())
          problem(c.file, "\"" + c.text + "\": " + why + "; " + n + " keeps its address " + x->ipAndMask());
      }
    }
  }

  // A bridge's own STP lines count over those of its VLAN bridges ("br0.7"), which the
  // writer gives the same values: the VLAN bridges' lines first, then its own.
  for (const bool own : {false, true})
  for (const Command& c : brctlCmds) {
    TStrings words;
    SplitQuotedWords(c.text, words);
    for (const auto& b : FBrList) {
      const std::string& n = b->ifname();
      if (own && c.text.starts_with("brctl addif " + n + " ")) {
        const TStrings w = BlankWords(c.text);
        const std::string member = w.size() >= 4 ? w[3] : std::string();
        // Only the device's own ports are written back as members.
        const bool port = std::any_of(FEthList.begin(), FEthList.end(),
                                      [&](const auto& e) { return SameText(e->ifname(), member); });
        if (port) {
          b->AddInterface(member);
          b->enabled = true;
        } else {
          problem(c.file, "bridge member \"" + member + "\" is no Ethernet port of the device; it is dropped");
        }
      }
      if (words.size() < 4 || (words[2].find('.') != std::string::npos) == own) continue;
      std::int32_t v = 0;
      const bool num = TryStrToInt(words[3], v);
      // A value the kernel refuses (brctl fails, or the priority wraps) is not taken.
      auto set = [&](void (TLinuxConf_Network_ethBrXSTP::*setter)(std::int32_t)) {
        try {
          (b->stp.*setter)(v);
        } catch (const ENetworkValueError& e) {
          problem(c.file, "\"" + c.text + "\": " + e.what() + "; the setting stays as it was");
        }
      };
      if (StartsWithWord(c.text, "brctl stp ", n))
        b->stp.enabled = words[3] == "on";
      else if (StartsWithWord(c.text, "brctl setbridgeprio ", n) && num)
        set(&TLinuxConf_Network_ethBrXSTP::Setpriority);
      else if (StartsWithWord(c.text, "brctl setfd ", n) && num)
        set(&TLinuxConf_Network_ethBrXSTP::Setfd);
      else if (StartsWithWord(c.text, "brctl sethello ", n) && num)
        set(&TLinuxConf_Network_ethBrXSTP::Sethello);
      else if (StartsWithWord(c.text, "brctl setmaxage ", n) && num)
        set(&TLinuxConf_Network_ethBrXSTP::Setmaxage);
    }
  }

  const TProductConfSettings* p = Fparent->product();
  if (p && p->virtualInterfaces()) {
    for (const Command& c : vifCmds) {
      if (c.text.find("ip address add") == std::string::npos) continue;
      TIpCommandPairs pairs;
      ParseIpCommandPairs(c.text, pairs);
      const std::string dev = Trim(pairs.Values("dev"));
      if (!IsValidIfName(dev)) {
        problem(c.file, "virtual interface name \"" + dev + "\" is not an interface name; the line is dropped");
        continue;
      }
      // One interface per name: a second would be created twice on the device.
      if (GetIfaceAN(dev)) {
        problem(c.file, "a second address line for \"" + dev + "\" is dropped: \"" + c.text + "\"");
        continue;
      }
      if (const std::string why = AddVif()->Seteth_iproute2Text(c.text); !why.empty())
        problem(c.file, "\"" + c.text + "\": " + why + "; " + dev + " has no address");
    }
  }

  updateLists();
  const TRouteNetworks nets = routeNetworks();
  for (const Command& c : routeCmds) readRoute(c.text, c.file, nets);
}

}  // namespace gw
