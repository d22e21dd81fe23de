/*
 * Runs a configuration through a fixed series of check steps and collects the findings as ERROR,
 * WARNING and FATAL lines, counted by kind. Begin() stores the target and the limits and gathers
 * the up ports that later steps share; checkConf() then calls the steps, all but the log level one
 * wrapped by RunStep so that an exception becomes an error line. Adding a line recomputes cont,
 * which guarded loops test to stop at a limit. A second checkConf() goes on to compare the
 * configuration with a connected device. The verdict is true when neither an error nor a fatal
 * line was counted.
 */
#include "setup_checkConf.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "AppParamsConfig.h"
#include "fw_version.h"
#include "gw_error.h"
#include "gw_text.h"
#include "iec61850_filter.h"
#include "setup_data.h"
#include "setup_data_pseudo.h"
#include "setup_fileFunctions.h"
#include "setup_frm.h"
#include "setup_general.h"
#include "setup_IntegerRange.h"
#include "setup_IntegerRangeFP.h"
#include "setup_LinuxConf.h"
#include "setup_linuxDeviceInfo.h"
#include "setup_productConfSettings.h"
#include "setup_saveHistoryData.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"

namespace gw {

namespace {

std::string Num(std::int64_t v) { return std::to_string(v); }

// Ten digits are enough for the largest unsigned 32-bit value, 4294967295; a longer text is taken
// for a name. Signs and blanks do not pass either, so "-1" is a name too.
bool IsDecimal(const std::string& s) {
  if (s.empty() || s.size() > 10) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The objects a reference names. A reference held as a decimal number (a copied formula
// stores its output so) is an up address, as the formula's own lookup reads it.
std::vector<TUpAddrObject*> ObjectsOfReference(TGWSetupData* conf, const std::string& ref) {
  // The size of the result is what callers judge by: 0 is a reference that does not exist, 1 a
  // usable one, more than 1 an ambiguous one.
  std::vector<TUpAddrObject*> objs;
  if (IsDecimal(ref)) conf->GlobalUpAddrCounter->GetObjectsByUpAddr(ref, objs);
  else conf->GlobalUpAddrCounter->GetObjectsByName(ref, objs);
  return objs;
}

// Lets the two formula address checks leave out the in-use question for formulas and ObjektZRK
// objects.
bool IsBuiltInOrFormula(const Objekt* o) {
  return dynamic_cast<const ObjektFrm*>(o) != nullptr || dynamic_cast<const ObjektZRK*>(o) != nullptr;
}

bool IsTcpIp(const Port* p) {
  const std::uint8_t ct = p->connectionType();
  return ct == gw_pctTcpIP || ct == gw_pctTcpIPClient || ct == gw_pctTcpIPServer;
}

// Indexes the name table directly, so the protocol number must lie within it.
std::string ProtoName(std::uint8_t protocol) { return std::string(GWProtocolNames[protocol]); }

// An object without an owner device counts as in use and so raises no warning.
bool OwnerNotInUse(const Objekt* o) {
  const TObjOwnerDevice* d = o->OwnerDeviceBase();
  return d && !const_cast<TObjOwnerDevice*>(d)->GetInUse();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Lines and limits

void TGWSetupCheck::SetContinue() {
  // Every kind keeps its own limit: a warning after the error limit must not let the
  // guarded loops write errors past it again.
  // The fatal limit is 0: a fatal line stops the run at once.
  cont = cnt_errors < maxErrors && cnt_warnings < maxWarnings && cnt_fatalErrors == 0;
}

// A null dest still counts, so a caller can ask for the verdict without the lines. SetContinue()
// comes last because it reads the new count: with a limit of 3 the third error is still written
// and then turns cont off.
void TGWSetupCheck::AddError(const std::string& text) {
  ++cnt_errors;
  if (dest) dest->push_back("ERROR: " + text);
  SetContinue();
}

// Warnings have a limit of their own but share cont with the errors, so too many warnings also end
// the loops that look for errors.
void TGWSetupCheck::AddWarning(const std::string& text) {
  ++cnt_warnings;
  if (dest) dest->push_back("WARNING: " + text);
  SetContinue();
}

void TGWSetupCheck::AddFatal(const std::string& text) {
  ++cnt_fatalErrors;
  if (dest) dest->push_back("FATAL: " + text);
  SetContinue();
}

// Takes the two texts as the formula address checks leave them: at most one is set, and an empty
// one adds no line.
void TGWSetupCheck::AddErrorWarning(const std::string& errorText, const std::string& warningText) {
  if (!errorText.empty()) AddError(errorText);
  if (!warningText.empty()) AddWarning(warningText);
}

// The largest address that fits into len bytes, used by callers as addr & ~mask. With len 1, 300 &
// ~255 leaves 256, so 300 does not fit; 255 leaves 0 and does. A length other than 1 or 2 is
// treated as three bytes.
std::uint32_t TGWSetupCheck::AddrLenMask(std::int32_t len) {
  switch (len) {
    case 1: return 255;
    case 2: return 65535;
    default: return 16777215;
  }
}

// The callers fill the range with port numbers counted from 1, as the user sees them, not with
// port ids.
std::string TGWSetupCheck::PortsText(const TIntegerRange& range) {
  return (range.Count() < 2 ? "port " : "ports ") + range.rangeString();
}

// ---------------------------------------------------------------------------------------
// Runs

void TGWSetupCheck::Begin(TGWSetupData* Aconf, TStrings* Adest, std::int32_t AmaxErrors) {
  conf = Aconf;
  // A limit is reached when the count equals it. With a limit of 0 the run still starts with cont
  // true; the first line added, of whatever kind, turns it off.
  maxErrors = AmaxErrors;
  // Twice the error limit, held at the ends of the range (a huge limit means none).
  maxWarnings = static_cast<std::int32_t>(std::clamp<std::int64_t>(2 * std::int64_t{AmaxErrors}, INT32_MIN, INT32_MAX));
  dest = Adest;
  // Has to follow the assignments above, since it walks the ports of the conf just stored.
  PrepareRun();
}

void TGWSetupCheck::PrepareRun() {
  // Counts and lists start afresh here, so one object can check several configurations in turn.
  cnt_errors = cnt_warnings = cnt_fatalErrors = 0;
  cont = true;
  // These lists hold plain pointers to the ports of conf, so they are good just as long as its
  // port list stays as it is during the run.
  upPorts.clear();
  timesyncPorts.clear();
  for (Port* p : *conf->PortList) {
    if (conf->isConfiguredAsGPSPort(p)) continue;
    // Protocols 0 and 2 make up the up ports, whose address lengths the up address size step
    // tests. A GPS port is left out before its protocol is looked at.
    if (p->Protocol != 0 && p->Protocol != 2) continue;
    upPorts.push_back(p);
    // A protocol 2 port is an up port but no time sync candidate, even if its allowTimeSync() is
    // 1.
    if (p->Protocol == 0 && p->allowTimeSync() == 1) timesyncPorts.push_back(p);
  }
  // The address length in bytes, 1 to 3, is the index, so element 0 stays unused. The texts are
  // made once here; an empty one later means that no up port has that length.
  TIntegerRange byLen[4];
  for (const Port* p : upPorts)
    if (p->IECobjAddrLength >= 1 && p->IECobjAddrLength <= 3) byLen[p->IECobjAddrLength].Add(p->id() + 1);
  for (std::int32_t len = 1; len <= 3; ++len)
    upPortsByLen[len] = byLen[len].isEmpty() ? std::string() : PortsText(byLen[len]);
}

// One step whose own fault (a value that does not convert, a model that cannot be read)
// must not end the run nor the save around it: it becomes the step's error line.
template <class F>
static void RunStep(TGWSetupCheck& c, const char* what, F&& step) {
  // Lines the step added before it threw stay in the result; the rest of that step is lost and the
  // next step still runs. The fault counts as an ordinary error, so it makes the verdict false and
  // can itself reach the error limit.
  try {
    step();
  } catch (const std::exception& e) {
    c.AddError(std::string(what) + ": " + e.what());
  }
}

bool TGWSetupCheck::checkConf(TGWSetupData* Aconf, TStrings* Adest, std::int32_t AmaxErrors) {
  // Steps are not skipped here once cont is false. The guarded ones stop by themselves, while a
  // few without a guard, such as the time sync step, can still add their lines after a limit was
  // reached.
  Begin(Aconf, Adest, AmaxErrors);
  // Interfaces, host name and the validity of log-conf.xml are checked for v4 products only.
  const bool v4 = conf->product()->v4();
  if (v4) {
    RunStep(*this, "interfaces", [&] { CheckInterfaces(); });
    RunStep(*this, "host name", [&] { CheckNames(); });
  }
  RunStep(*this, "IPsec", [&] { CheckIPsec(); });
  RunStep(*this, "Serial PPP", [&] { CheckSerialPPP(); });
  RunStep(*this, "port groups", [&] { CheckPortGroups(); });
  RunStep(*this, "TCP addresses", [&] { CheckRepeatingTcpAddress(); });
  RunStep(*this, "link addresses", [&] { CheckLinkAddressSize(); });
  RunStep(*this, "protocols", [&] { CheckProtocolSupport(); });
  RunStep(*this, "query timeouts", [&] { CheckQueryTimeouts(); });
  RunStep(*this, "ports", [&] { CheckPortsWithoutDevice(); });
  RunStep(*this, "up addresses", [&] { CheckRepeatingUpAddress(); });
  RunStep(*this, "interface addresses", [&] { CheckRepeatingInterfaceIP(); });
  RunStep(*this, "QBM-B devices", [&] { CheckQBMBDevices(); });
  RunStep(*this, "save history", [&] { CheckNewerProgram(); });
  RunStep(*this, "devices", [&] { CheckDevices(); });
  RunStep(*this, "ASDU transfer", [&] { CheckASDUTransfer(); });
  RunStep(*this, "down addresses", [&] { CheckDownAddrSizes(); });
  RunStep(*this, "61850 objects", [&] { Check61850Objects(); });
  RunStep(*this, "61850 ports", [&] { Check61850ProviderPorts(); });
  RunStep(*this, "up address size", [&] { CheckUpAddrSizes(); });
  RunStep(*this, "timesync", [&] { CheckTimeSync(); });
  RunStep(*this, "formulas", [&] { CheckFormulasNotInUse(); });
  RunStep(*this, "formulas", [&] { CheckFormulas(); });
  if (v4) RunStep(*this, "log-conf.xml", [&] { CheckLogConfValid(); });
  // Catches by itself what reading the file throws and then stays silent, where RunStep would add
  // an error line. It runs for products other than v4 too and returns when there is no such file.
  CheckLogLevels();
  RunStep(*this, "Linux files", [&] { CheckLinuxFiles(); });
  // Built from the counts and not from cont: a run cut short by too many warnings still returns
  // true if no error was counted before.
  return cnt_errors == 0 && cnt_fatalErrors == 0;
}

bool TGWSetupCheck::checkConf(TGWSetupData* Aconf, const TLinuxDeviceInfo* devinfo, TStrings* Adest,
                              std::int32_t AmaxErrors) {
  // The result is not needed here: the counts are kept for the device step, and the return below
  // covers both parts.
  checkConf(Aconf, Adest, AmaxErrors);
  // Once a limit was reached the device is not compared. Device info that is null or whose
  // dataOK() is false skips the step without a line.
  if (cont && devinfo && devinfo->dataOK()) RunStep(*this, "device", [&] { CheckDevice(*devinfo); });
  return cnt_errors == 0 && cnt_fatalErrors == 0;
}

bool CheckConfiguration(TGWSetupData* conf, TStrings& dest, bool& hasFatal, std::int32_t maxErrors) {
  TGWSetupCheck check;
  const bool ok = check.checkConf(conf, &dest, maxErrors);
  // Tells a fatal result from plain errors, since ok is false for both. The fatal lines come from
  // CheckDevice(), so this overload, which passes no device info, reports false.
  hasFatal = check.CFatalErrors() > 0;
  return ok;
}

bool CheckConfiguration(TGWSetupData* conf, const TLinuxDeviceInfo* devinfo, TStrings& dest, bool& hasFatal,
                        std::int32_t maxErrors) {
  TGWSetupCheck check;
  const bool ok = check.checkConf(conf, devinfo, &dest, maxErrors);
  hasFatal = check.CFatalErrors() > 0;
  return ok;
}

bool TGWSetupCheck::IsGPSPort(const Port* p) { return conf->isConfiguredAsGPSPort(p); }

Port* TGWSetupCheck::DevicePort(Device* d) {
  Port* p = d->OwnerPortQuiet();
  return p ? p : conf->PortOutOfRange();
}

// ---------------------------------------------------------------------------------------
// Network and Linux

void TGWSetupCheck::CheckInterfaces() {
  TStrings ifl;
  conf->getIfnameListStl(ifl);
  const auto known = [&](const std::string& n) {
    return std::any_of(ifl.begin(), ifl.end(), [&](const std::string& i) { return SameText(i, n); });
  };
  for (Port* p : *conf->PortList) {
    if (!cont) break;
    // Left out before the TCP/IP question, so an interface name remaining in one of these ports
    // raises no error.
    if (IsGPSPort(p) || p->Protocol == 22 || p->Protocol == 26 || p->Protocol == 27) continue;
    if (!IsTcpIp(p)) continue;
    const std::string bad = conf->GetInvalidPortIF(p);
    if (!bad.empty()) AddError("Invalid network interface \"" + bad + "\" in port " + Num(p->id() + 1));
  }
  TLinuxConf& lc = conf->LinuxConf();
  for (const std::string& w : lc.network1()->wanInterfaces()) {
    if (!cont) break;
    // An entry "-" is accepted as it stands and not looked up among the interfaces.
    if (w == "-" || known(w)) continue;
    // The modem's interface exists once the modem is on: a product that has one may name it.
    if (SameText(w, "ppp0") && conf->product()->bsetupGroup_GPRSModem())
      AddWarning("wan interface \"" + w + "\" exists only while the GPRS modem is enabled");
    else
      AddError("Invalid wan interface \"" + w + "\"");
  }
  // The ssh interface list is looked at only while S39iptables is in full automatic mode; in
  // another mode an unknown name in it raises nothing.
  if (lc.file_S39iptables->mode() == lcm_FullAutomatic)
    for (const std::string& s : lc.network1()->sshInterface()) {
      if (!cont) break;
      if (!known(s)) AddError("Invalid ssh management interface \"" + s + "\"");
    }
}

void TGWSetupCheck::CheckNames() {
  // Begins with the quote that closes the name, which both messages open themselves.
  static const char* const tail = "\", allowed characters are a...z 0...9 -(hyphen) (read RFC 952, 1178)";
  const TLinuxConf_Network1& net = *conf->LinuxConf().network1();
  if (cont && !IsValidHostName(net.hostname())) AddError("bad or invalid hostname \"" + net.hostname() + tail);
  if (cont && !IsValidHostName(net.domain())) AddError("bad or invalid domain name \"" + net.domain() + tail);
}

void TGWSetupCheck::CheckIPsec() {
  const TLinuxConf_IPsecSS_List& l = conf->LinuxConf().ipsec()->IPsecList;
  for (int i = 0; i < l.Count(); ++i) {
    const TLinuxConf_IPsecSS_Item* c = l.GetItems(i);
    // A tunnel that is switched off raises no warning whatever its settings. The number in the
    // line is the list index, counted from 0.
    if (c->ipsec_enabled && c->ph2P.IsSHA256_96())
      AddWarning("ipsec" + Num(i) +
                 ": HMAC SHA256 96bit selected. Make sure that other side supports this nonstandard option "
                 "(standard size is 128bit).");
  }
}

void TGWSetupCheck::CheckSerialPPP() {
  const TProductConfSettings& prod = *conf->product();
  for (const auto& sx : conf->LinuxConf().network1()->sx()) {
    if (!cont) break;
    // tty() counts from 1, while the allowed ports and the port ids count from 0: tty 3 is port id
    // 2. The range test comes first and keeps a tty of 0 or above 256 away from Contains(); such a
    // tty gets the "allowed is" error.
    const std::int32_t t = sx->tty();
    if (t - 1 >= 0 && t - 1 <= 255 && prod.serialifPorts().Contains(t - 1)) {
      // A port not configured carries no protocol that could disturb the link.
      const Port* p = conf->FindPrt(t - 1);
      // Protocol 22 is the setting the message calls NONE. A missing port or a pseudo port raises
      // nothing.
      if (p && !conf->IsPseudoPort(p) && p->Protocol != 22)
        AddError("Serial PPP: interface " + sx->ifname() + " uses port " + Num(t) + " that is set to " +
                 ProtoName(p->Protocol) + ", but it should be NONE");
    } else {
      AddError("Serial PPP: interface " + sx->ifname() + " uses port " + Num(t) + ", but allowed is " +
               prod.serialifPortsSt());
    }
  }
}

// ---------------------------------------------------------------------------------------
// Port groups

void TGWSetupCheck::CheckPortGroups() {
  // Comes before the loops because the group checks use both the ranges held in the general
  // settings and the group numbers held by the ports.
  conf->PortGroupsFromGeneral();
  TGeneralConf& g = *conf->GeneralConf;
  for (std::int32_t i = 0; i < g.portMirroring2().Count(); ++i) {
    if (!cont) return;
    CheckRedundantGroup(*g.portMirroring2().GetElem(i));
  }
  for (std::int32_t i = 0; i < g.transparent().Count(); ++i) {
    if (!cont) return;
    CheckTransparentGroup(*g.transparent().GetElem(i));
  }
  for (std::int32_t i = 0; i < g.DirectProtoTrans2().Count(); ++i) {
    if (!cont) return;
    CheckTranslationGroup(*g.DirectProtoTrans2().GetElem(i));
  }
}

void TGWSetupCheck::CheckRedundantGroup(const TIntegerRange& range) {
  // An empty range is a group that is not used, which is no error.
  if (range.isEmpty()) return;
  std::vector<Port*> ports;
  conf->getPortListFromRange(&range, ports);
  // A single port gets this one line and none of the port tests below. A range that yields no port
  // passes through the empty loop and is reported by the count test at the end.
  if (ports.size() == 1) {
    AddError("Port " + Num(ports[0]->id() + 1) + " (" + ProtoName(ports[0]->Protocol) + ") is alone in redundant port");
  } else if (cont) {
    for (Port* p : ports) {
      if (!cont) break;
      const std::string nr = Num(p->id() + 1);
      // A negative group number means that the port is in no such group. This test stands apart
      // from the protocol test, so one port can get both lines.
      if (p->inTransparentGroup() >= 0)
        AddError("Port " + nr + " (" + ProtoName(p->Protocol) + ") is in redundant port and in transparent port");
      // A redundant port needs protocol 0 and sub-version 4. The sub-version is judged just when
      // the protocol is right, so the line names the first thing to change.
      if (p->Protocol != 0)
        AddError("Port " + nr + " (" + ProtoName(p->Protocol) + ") can not be redundant port");
      else if (p->upProtocolSubVersion() != 4)
        AddError("Port " + nr + " (" + std::string(GWProtocolSubVersionNames[p->upProtocolSubVersion()]) +
                 ") can not be redundant port");
    }
  }
  // The range can name more ports than were found: one covering ports 3 to 5 where 3 and 4 exist
  // gives 2 < 3 and this error.
  if (cont && static_cast<std::int64_t>(ports.size()) < range.Count())
    AddError("Nonexistent ports are used in redundant configuration");
}

void TGWSetupCheck::CheckTransparentGroup(const TIntegerRange& range) {
  if (range.isEmpty()) return;
  std::vector<Port*> ports;
  conf->getPortListFromRange(&range, ports);
  if (ports.size() == 1) {
    AddError("Port " + Num(ports[0]->id() + 1) + " (" + ProtoName(ports[0]->Protocol) +
             ") is alone in transparent port");
  } else if (cont) {
    for (Port* p : ports) {
      if (!cont) break;
      const std::string head = "Port " + Num(p->id() + 1) + " (" + ProtoName(p->Protocol) + ") ";
      // The three tests are independent. A port that is also in a redundant group and has a
      // protocol other than 18 gets two lines.
      if (p->inMirrorGroup() >= 0) AddError(head + "is in transparent and in redundant port");
      if (p->inTranslationGroup() >= 0) AddError(head + "is in transparent and in translation");
      if (p->Protocol != 18) AddError(head + "can not be transparent port");
    }
  }
  if (cont && static_cast<std::int64_t>(ports.size()) < range.Count())
    AddError("Nonexistent ports are used in transparent configuration");
}

void TGWSetupCheck::CheckTranslationGroup(const TIntegerRange& range) {
  if (range.isEmpty()) return;
  std::vector<Port*> ports;
  conf->getPortListFromRange(&range, ports);
  // Only a product with the built-in QBM I/O has that pseudo port to pair with.
  Port* ioPort = conf->product()->hasQBMio() && conf->qbmio0 ? conf->qbmio0->prt() : nullptr;
  // The built-in I/O fills the free place when the range yields fewer than two ports. One real
  // port then makes a pair with it; with no real port the I/O stands alone and gets the "is alone"
  // error.
  if (ports.size() < 2 && ioPort) ports.push_back(ioPort);
  // Outside a save the pseudo port stands in no list and still carries the first port's
  // id: it is named by the number the save gives it, after the real ports and the modem.
  const auto nr = [&](const Port* p) -> std::string {
    // With 8 ports in the list and an enabled modem that is not among them, the I/O is called port
    // 10: 8 + 1, and one more for the modem. A real port, or an I/O port that is in the list, goes
    // by its id plus one.
    if (p != ioPort || conf->PortList->IndexOf(ioPort) >= 0) return Num(p->id() + 1);
    std::int64_t n = conf->PortList->Count() + 1;
    if (conf->gprs && conf->GeneralConf->GPRSModem_enabled && conf->PortList->IndexOf(conf->gprs->prt()) < 0) ++n;
    return Num(n);
  };
  if (ports.size() == 1) {
    AddError("Port " + nr(ports[0]) + " (" + ProtoName(ports[0]->Protocol) + ") is alone in port translation");
  } else if (cont) {
    if (ports.size() == 2) {
      // Cleared just by a port that cannot translate. Membership in a transparent group adds its
      // error too, but the pair is still examined.
      bool valid = true;
      for (Port* p : ports) {
        if (!cont) break;
        const std::string head = "Port " + nr(p) + " (" + ProtoName(p->Protocol) + ") ";
        if (p->inTransparentGroup() >= 0) AddError(head + "is in translation and in transparent");
        if (p->canbeTranslation() == 0) {
          AddError(head + "can not be translation port");
          valid = false;
        }
      }
      if (cont && valid) {
        Port* p0 = ports[0];
        Port* p1 = ports[1];
        const bool withIo = ioPort && (p0 == ioPort || p1 == ioPort);
        if (!conf->isValidTranslationPair(p0, p1)) {
          AddError("Ports " + nr(p0) + " and " + nr(p1) +
                   " are not valid translation port pair: one must be IEC101v and other IEC104^");
        } else {
          // The devices belong to the protocol 1 port of the pair. If p1 is not that port, p0 is
          // taken without a test of its own, which relies on the pair check above.
          Port* d = p1->Protocol == 1 ? p1 : p0;
          std::vector<Device*> devs;
          conf->getPortDeviceList(d, devs);
          Device* ioDev = withIo ? conf->qbmio0->dev() : nullptr;
          // The built-in device may be absent from the port's device list; the search keeps it
          // from being entered twice.
          if (ioDev && std::find(devs.begin(), devs.end(), ioDev) == devs.end()) devs.push_back(ioDev);
          // The built-in I/O has no in-use switch of its own: it always runs.
          std::vector<Device*> inUse;
          for (Device* dv : devs)
            if (dv->InUse() || dv == ioDev) inUse.push_back(dv);
          const std::string dnr = nr(d);
          if (devs.empty()) {
            AddError("Port " + dnr + " is in translation and no device is configured");
          } else if (inUse.empty()) {
            AddError("Port " + dnr + " is in translation and no device is in use");
          } else if (devs.size() == 1 || inUse.size() == 1) {
            // Here exactly one device is in use, though others may be configured beside it, so
            // front() is the one to judge. Two or more in use end in the last branch.
            Device* dv = inUse.front();
            // Sub-versions 1 and 2 are the ones accepted as IEC101.
            const std::int32_t sv = dv->ProtocolSubVersion().GetSubVerProto1();
            if (sv != 1 && sv != 2)
              AddError("Device " + Num(dv->id() + 1) + " (" + std::string(GWProtocolSubVersionNames[sv]) +
                       ") is in translation and must be IEC101");
            // A count of 1 passes, as in the QBM-B and ASDU transfer steps. A pair with the
            // built-in I/O is exempt from the object test.
            if (dv->objectCount() > 1 && !withIo)
              AddError("Device " + Num(dv->id() + 1) + " is in translation and should not have any objects");
          } else {
            AddError("Port " + dnr + " is in translation and more than one device is configured");
          }
        }
      }
    } else {
      // Reached with more than two ports, or with none when there is no built-in I/O to fill in.
      AddError("port translation error");
    }
  }
  if (cont && static_cast<std::int64_t>(ports.size()) < range.Count())
    AddError("Nonexistent ports are used in port translation configuration");
}

// ---------------------------------------------------------------------------------------
// Ports

void TGWSetupCheck::CheckRepeatingTcpAddress() {
  std::map<std::string, std::int32_t> keys;
  for (Port* p : *conf->PortList) {
    if (!cont) break;
    if (IsGPSPort(p) || !IsTcpIp(p)) continue;
    if (p->Protocol != 0 && p->Protocol != 2 && p->Protocol != 8 && p->Protocol != 14) continue;
    const std::string key = p->tcp_ip().GetIPText() + ":" + Num(p->tcp_ip().GetPort());
    // emplace() keeps the first port that has a key, and later ones are compared with it: if ports
    // 1, 4 and 6 share an address, the warnings name 1 and 4, then 1 and 6.
    const auto [it, fresh] = keys.emplace(key, p->id());
    if (!fresh)
      AddWarning("Port " + Num(it->second + 1) + " and " + Num(p->id() + 1) + ": repeating address " + key +
                 " (Applies for firmware older than 2.0.236-49414a4-k4-pre-sql-lcbc-v5, 2021.06.30)");
  }
}

void TGWSetupCheck::CheckLinkAddressSize() {
  for (Port* p : *conf->PortList) {
    if (!cont) break;
    if (IsGPSPort(p) || p->Protocol != 0 || p->upProtocolSubVersion() > 2) continue;
    const std::uint32_t m = AddrLenMask(p->portLinkaddressLength);
    // Bits outside the mask show that the address does not fit: with a length of 1, link address
    // 256 leaves 256 and is reported, while 255 leaves 0.
    if ((p->portLinkaddress & ~m) != 0)
      AddError("Port " + Num(p->id() + 1) + ": link address " + Num(p->portLinkaddress) + " is larger than " + Num(m) +
               " (" + Num(p->portLinkaddressLength) + " bytes)");
  }
}

void TGWSetupCheck::CheckProtocolSupport() {
  const TProductConfSettings& prod = *conf->product();
  for (Port* p : *conf->PortList) {
    if (!cont) break;
    // GPS ports are not left out here, unlike in the address steps.
    if (!prod.supportsProto(p->Protocol))
      AddError("Port " + Num(p->id() + 1) + ": protocol [" + ProtoName(p->Protocol) + "] is not supported by " +
               prod.code());
  }
}

void TGWSetupCheck::CheckQueryTimeouts() {
  const std::uint32_t def104 = conf->defaultPortIEC104()->queryTimeout;
  for (Port* p : *conf->PortList) {
    if (!cont) break;
    // A prototype timeout above 500 switches the first warning off, even for ports that use
    // exactly that value.
    const std::uint32_t t = p->queryTimeout;
    // Sub-version 4 is IEC 104, the one whose prototype timeout is meant.
    if (p->Protocol == 0 && p->upProtocolSubVersion() == 4 && def104 <= 500 && t == def104)
      AddWarning("Port " + Num(p->id() + 1) + " is using default query timeout " + Num(t) +
                 ", make sure this is correct");
    if (p->Protocol == 29 && t <= 10000)
      AddWarning("Port " + Num(p->id() + 1) + " query timeout is smaller than 10 seconds, make sure this is correct");
  }
}

void TGWSetupCheck::CheckPortsWithoutDevice() {
  // Counted once: a walk of the device list per port would make the step quadratic.
  std::vector<std::int32_t> devices(static_cast<std::size_t>(conf->PortCount()), 0);
  // A device can carry a port number outside the list, such as that of a virtual port, so the
  // bounds are tested before the number is used as an index.
  for (Device* d : *conf->DeviceList)
    if (d->PortNr() >= 0 && d->PortNr() < conf->PortCount()) ++devices[static_cast<std::size_t>(d->PortNr())];
  const TProductConfSettings& prod = *conf->product();
  for (Port* p : *conf->PortList) {
    if (!cont) break;
    // If the product lacks protocol 29, CheckProtocolSupport() has the say about the port, and a
    // missing device is not reported on top.
    if (p->Protocol != 29 || !prod.supportsProto(29)) continue;
    if (p->id() >= 0 && p->id() < conf->PortCount() && devices[static_cast<std::size_t>(p->id())] == 0)
      AddWarning("Port " + Num(p->id() + 1) + " [" + ProtoName(p->Protocol) + "] is missing device");
  }
}

void TGWSetupCheck::CheckRepeatingInterfaceIP() {
  TStrings ifl;
  conf->getIfnameListStl(ifl);
  TLinuxConf& lc = conf->LinuxConf();
  // Maps an address to the first interface that has it; a third interface with the same address is
  // again compared with that first one.
  std::map<std::string, std::string> seen;
  for (const std::string& n : ifl) {
    if (!cont) break;
    const std::string ip = lc.getIFIP(n);
    const auto it = seen.find(ip);
    // Interfaces without an address give an empty text. It goes into the map like another, but the
    // test for a non-empty ip keeps it from being reported as a repeat.
    if (!ip.empty() && it != seen.end())
      AddError("Repeating IP address " + ip + " (" + it->second + " and " + n + "). Use bridge if possible!");
    else
      seen.emplace(ip, n);
  }
}

void TGWSetupCheck::Check61850ProviderPorts() {
  std::map<std::uint16_t, const Port*> first;
  for (Port* p : *conf->PortList) {
    if (!cont) break;
    if (p->Protocol != 13) continue;
    const std::uint16_t key = p->tcp_ip().GetPort();
    const auto [it, fresh] = first.emplace(key, p);
    // The same TCP port on the same interface is accepted; only a different interface is an error.
    // The first port with the number stays the reference: if ports 2, 3 and 5 share it on eth0,
    // eth1 and eth1, both errors name port 2.
    if (!fresh && it->second->ifname != p->ifname)
      AddError("Same IEC61850 provider port and different interface is used for Port " + Num(it->second->id() + 1) +
               " (" + it->second->ifname + " " + Num(key) + ") and Port " + Num(p->id() + 1) + " (" + p->ifname +
               " " + Num(key) + ")");
  }
}

void TGWSetupCheck::CheckTimeSync() {
  // Uses the ports PrepareRun() gathered, in port order. Both tests can hold at once: two time
  // sync ports together with an NTP client list give two errors.
  if (!timesyncPorts.empty() && !conf->LinuxConf().ntp()->clientlist.empty())
    AddError("NTP and Port " + Num(timesyncPorts[0]->id() + 1) + " timesync enabled same time");
  if (timesyncPorts.size() >= 2)
    AddError("Multiple port timesync enabled same time (Port " + Num(timesyncPorts[0]->id() + 1) + ", " +
             Num(timesyncPorts[1]->id() + 1) + (timesyncPorts.size() > 2 ? ", ...)" : ")"));
}

// ---------------------------------------------------------------------------------------
// Devices and objects

void TGWSetupCheck::CheckRepeatingUpAddress() {
  const TCountDict& dict = conf->GlobalUpAddrCounter->dictUpAddrTypeInUse();
  struct Dup {
    std::uint64_t addr;
    std::string type;
    std::size_t n;
  };
  std::vector<Dup> dups;
  for (const auto& [key, count] : dict.SharedKeys()) {
    // A key is read as address, type and a last mark, joined by underscores. Entries with address
    // 0 and those not ending in 1 are dropped: "1500_3_1" is kept, "1500_3_0" and "0_3_1" are not.
    if (key.empty() || key[0] == '0' || key.back() != '1') continue;
    const std::size_t u1 = key.find('_');
    const std::size_t u2 = u1 == std::string::npos ? std::string::npos : key.find('_', u1 + 1);
    const std::string addr = key.substr(0, u1);
    // For "1500_3_1" u1 is 4 and u2 is 6, which cuts out the one character between them, "3".
    // Without a second underscore the type runs to the end of the key, and without a first one it
    // is empty.
    const std::string type = u1 == std::string::npos ? "" : key.substr(u1 + 1, u2 - u1 - 1);
    // The address is stored as a number so that the sort below puts 900 before 1500; as texts they
    // would come the other way round.
    dups.push_back({std::strtoull(addr.c_str(), nullptr, 10), type, count});
  }
  // The dictionary keeps no order of its own: by address, then type, so that two saves of
  // one configuration write the same lines.
  std::sort(dups.begin(), dups.end(),
            [](const Dup& a, const Dup& b) { return a.addr != b.addr ? a.addr < b.addr : a.type < b.type; });
  for (const Dup& d : dups) {
    AddError("Repeating up address " + Num(static_cast<std::int64_t>(d.addr)) + " with same type " + d.type +
             ": used by " + Num(static_cast<std::int64_t>(d.n)) + " objects");
    // Tested after the line is added, so the first repeated address is reported even if an earlier
    // step has already reached a limit.
    if (!cont) return;
  }
}

void TGWSetupCheck::CheckQBMBDevices() {
  if (conf->product()->baseForm() != svQBM) return;
  // One warning stands for the whole configuration: the first device with more than one object
  // ends the step. A single object is taken to be the status object.
  for (Device* d : *conf->DeviceList)
    if (d->objectCount() > 1) {
      AddWarning("Only status objects are allowed for device type QBM-B-..., but additional objects are configured!");
      return;
    }
}

namespace {

// The last dot-separated part of a version text as a whole number; raises naming the
// text when it is none.
std::int64_t LastVersionPart(const std::string& v, const char* which) {
  const std::size_t dot = v.rfind('.');
  const std::string last = dot == std::string::npos ? v : v.substr(dot + 1);
  std::int64_t n = 0;
  // from_chars() stops at the first character that is no digit, so ptr short of the end means
  // trailing text: "2.0.15b" raises, and so do "2.0." and a number too large for 64 bits. A text
  // without a dot is read as a whole. Under checkConf() the exception ends up as a "save history"
  // error line.
  const auto [ptr, ec] = std::from_chars(last.data(), last.data() + last.size(), n);
  if (last.empty() || ec != std::errc() || ptr != last.data() + last.size())
    throw Error(std::string(which) + " version \"" + v + "\" does not end in a build number");
  return n;
}

}  // namespace

void TGWSetupCheck::CheckNewerProgram() {
  const TFileSaveHistoryData& h = *conf->saveHistory;
  // Without a save history, or with a last entry that names no program version, there is nothing
  // to compare.
  if (h.Count() == 0 || h.Last().zxtVer.empty()) return;
  const TSettings* s = h.settings();
  // The settings attached to the history come first; the shared instance serves when there are
  // none.
  const std::string current = s ? s->FileVersion() : TSettings::Instance().FileVersion();
  if (current.empty()) return;
  const std::string& prev = h.Last().zxtVer;
  // Build 0 is a program built without a build number: it has nothing to compare by.
  const std::int64_t ours = LastVersionPart(current, "Program");
  if (ours == 0) return;
  // Equal builds pass. The last part decides alone: 1.2.40 before and 1.3.38 now is reported,
  // because 40 is above 38.
  if (LastVersionPart(prev, "Previous save's program") > ours)
    AddError("Previous save was made with newer version of ZXT than you are using! Use newer version of ZXT, "
             "otherwise you may lose some data! (Previous: " +
             prev + "; Current: " + current + ")");
}

void TGWSetupCheck::CheckDevices() {
  for (Device* d : *conf->DeviceList) {
    if (!cont) break;
    if (!d->InUse()) continue;
    const std::string nr = Num(d->id() + 1);
    if (cont && d->hasStatusObject && !d->statusObj()) AddError("Device " + nr + " can not be without status object");
    Port* p = DevicePort(d);
    if (p && p != conf->PortOutOfRange()) {
      // The protocols whose ports take no device. A virtual port is exempt from this list, and a
      // GPS port has its own message whatever its protocol.
      static constexpr std::uint8_t noDevices[] = {0, 2, 8, 14, 18, 20, 22, 26, 27};
      if (IsGPSPort(p))
        AddError("Device " + nr + " can not have GPS port " + Num(p->id() + 1));
      else if (!p->isVirtualPort() && std::find(std::begin(noDevices), std::end(noDevices), p->Protocol) !=
                                          std::end(noDevices))
        AddError("Device " + nr + " can not have port " + Num(p->id() + 1) + " with protocol " +
                 ProtoName(p->Protocol));
    } else {
      AddError("Device " + nr + " uses nonexistent port " + Num(d->PortNr() + 1));
    }
    // A value of 0 or below means that no blocking address is set. A set one has to lead to
    // exactly one object, and that object's device must sit on port number 102, which the message
    // calls virtual.
    if (d->SignalBlocking > 0) {
      const std::string s = Num(d->SignalBlocking);
      std::vector<TUpAddrObject*> objs;
      conf->GlobalUpAddrCounter->GetObjectsByUpAddr(static_cast<std::int64_t>(d->SignalBlocking), objs);
      if (objs.empty()) {
        AddError("Device " + nr + " signal blocking address " + s + " does not exist");
      } else if (objs.size() > 1) {
        AddError("Device " + nr + " signal blocking address " + s + " references multiple objects");
      } else if (const Objekt* o = AsObjekt(objs.front())) {
        const TObjOwnerDevice* od = o->OwnerDeviceBase();
        if (!od || const_cast<TObjOwnerDevice*>(od)->GetPortNr() != 102)
          AddError("Device " + nr + " signal blocking address " + s + " is not virtual object");
      }
    }
  }
}

void TGWSetupCheck::CheckASDUTransfer() {
  for (Device* d : *conf->DeviceList) {
    if (!cont) break;
    // A negative ASDUtransfer means that the device has no transfer port, so neither the port nor
    // the object count is looked at.
    if (!d->InUse() || d->ASDUtransfer < 0 || !d->canbeASDUTransfer()) continue;
    const std::string nr = Num(d->id() + 1);
    const Port* p = conf->FindPrt(d->ASDUtransfer);
    // The GPS question comes first because such a port has its own message; the missing port and
    // the unsuitable one follow. At most one of these three lines is added.
    if (p && IsGPSPort(p))
      AddError("GPS Port " + Num(p->id() + 1) + " cant be in Device " + nr + " ASDU transfer");
    else if (!p || p == conf->PortOutOfRange())
      AddError("Nonexistent port cant be in Device " + nr + " ASDU transfer");
    else if (!p->canbeASDUTransfer())
      AddError("Port " + Num(p->id() + 1) + " cant be in Device " + nr + " ASDU transfer");
    // Stands outside the chain above, so it can be added beside a port error. One object is
    // accepted.
    if (d->objectCount() > 1) AddError("Device " + nr + " should not have any objects in ASDU transfer configuration");
  }
}

void TGWSetupCheck::CheckDownAddrSizes() {
  for (Device* d : *conf->DeviceList) {
    if (!cont) break;
    if (!d->InUse()) continue;
    Port* p = DevicePort(d);
    if (!p || p == conf->PortOutOfRange() || IsGPSPort(p) || p->Protocol != 1) continue;
    const std::int32_t sv = d->ProtocolSubVersion().GetSubVerProto1();
    // The length in loDevObjAddrLen is applied to protocol 1 devices of sub-version 1 or 2; others
    // are passed over.
    if (sv != 1 && sv != 2) continue;
    const std::uint32_t m = AddrLenMask(d->loDevObjAddrLen);
    for (Objekt* o : d->ObjectList()) {
      if (!cont) break;
      // Objects of type otDO are exempt from the size test, whatever their down address.
      if (o->objectType() == otDO) continue;
      // With a length of 2 the mask is 65535: down address 70000 leaves 65536 and is reported,
      // 60000 leaves 0.
      if ((o->objectAddrDown() & ~m) != 0)
        AddError("Device " + Num(d->id() + 1) + " object " + Num(o->id() + 1) + ": down address " +
                 Num(o->objectAddrDown()) + " is larger than " + Num(m) + " (" + Num(d->loDevObjAddrLen) + " bytes)");
    }
  }
}

void TGWSetupCheck::Check61850Objects() {
  for (Device* d : *conf->DeviceList) {
    if (!cont) break;
    if (!d->InUse()) continue;
    Port* p = DevicePort(d);
    if (!p || p == conf->PortOutOfRange() || IsGPSPort(p) || p->Protocol != 13) continue;
    T61850Filter& f = d->iec61850F();
    // A filter that is not ok() cannot answer for its IED, so the device is passed over instead of
    // getting a warning for each object.
    if (!f.ok()) continue;
    const std::string suffix = f.FileName.empty() ? "" : " (from \"" + f.ShortName() + "\")";
    for (Objekt* o : d->ObjectList()) {
      if (!cont) break;
      // An object with a blank 61850 address has nothing to look up and is no finding.
      if (Trim(o->S61850()).empty()) continue;
      const std::string head = "Device " + Num(d->id() + 1) + " object " + Num(o->id() + 1) +
                               ": 61850 object configured with address <" + o->S61850() + "> is missing from IED <" +
                               f.iedName + ">";
      T61850Obj* found = nullptr;
      // There are three outcomes: found in the device's own IED gives no line, found in another
      // IED gives a warning that names it, and not found gives the plain warning. A found object
      // without an IED is named with an empty one.
      if (f.FindObjectByAddr(o->S61850(), found) && found) {
        if (found->ied() != f.ied)
          AddWarning(head + ", but is in IED <" + (found->ied() ? found->ied()->name() : std::string()) + ">" + suffix);
      } else {
        AddWarning(head + suffix);
      }
    }
  }
}
// ---------------------------------------------------------------------------------------
// Up address size

void TGWSetupCheck::CheckObjectUpAddrSize(Objekt* obj) {
  const std::uint32_t a = obj->objectAddrUp();
  // Nothing forbidden: the ports of each length are all the up ports of it, whose text
  // the run has made (a large configuration may have thousands of such objects).
  const bool allPorts = cont && obj->forbiddenPorts2().isEmpty();
  TIntegerRange byLen[4];
  // The slow way, taken when some port is forbidden for the object: ports are tested one by one,
  // and those too short for the address are gathered by length.
  if (!allPorts) {
    for (Port* p : upPorts) {
      if (!cont) break;
      if (obj->isPortForbidden(p->id())) continue;
      const std::int32_t len = p->IECobjAddrLength;
      if (len < 1 || len > 3) continue;
      if ((a & ~AddrLenMask(len)) != 0) byLen[len].Add(p->id() + 1);
    }
  }
  for (std::int32_t len = 1; len <= 3; ++len) {
    // One condition serves both ways: the ready texts and the mask if no port is forbidden, else
    // the ranges gathered above. With up ports of 2 and 3 bytes, address 70000 gets an error for
    // length 2 and none for length 3.
    if (allPorts ? upPortsByLen[len].empty() || (a & ~AddrLenMask(len)) == 0 : byLen[len].isEmpty()) continue;
    std::string what;
    // The kind is told by the object's class. An object without an owner device is named with
    // device 0, from -1 + 1.
    if (dynamic_cast<ObjektFrm*>(obj)) what = "formula";
    else if (dynamic_cast<ObjektZRK*>(obj)) what = "io object";
    else what = "device " + Num((obj->OwnerDeviceBase() ? obj->OwnerDeviceBase()->id() : -1) + 1) + " object";
    AddError(what + " " + Num(obj->id() + 1) + " up.addr " + Num(a) + " is larger than " + Num(AddrLenMask(len)) +
             " (" + Num(len) + " bytes) in " + (allPorts ? upPortsByLen[len] : PortsText(byLen[len])) + " ");
  }
}

void TGWSetupCheck::CheckUpAddrSizes() {
  // The masks nest (one byte within two within three): an address within the shortest
  // length an up port uses is within every port's, and its object needs no port walk.
  std::int32_t shortest = 0;
  for (const Port* p : upPorts) {
    const std::int32_t len = p->IECobjAddrLength;
    // Lengths outside 1 to 3 are ignored, as in PrepareRun(). shortest stays 0 if no up port has a
    // usable length, and then there is nothing to test against.
    if (len >= 1 && len <= 3 && (shortest == 0 || len < shortest)) shortest = len;
  }
  if (shortest == 0) return;
  // With up ports of 2 and 3 bytes shortest is 2 and this is 65535: address 60000 is done at once,
  // while 70000 goes on to CheckObjectUpAddrSize(), which finds the ports it is too large for.
  const std::uint32_t fitsAll = AddrLenMask(shortest);
  const auto check = [&](Objekt* o) {
    if ((o->objectAddrUp() & ~fitsAll) != 0) CheckObjectUpAddrSize(o);
  };
  for (Device* d : *conf->DeviceList) {
    if (!cont) return;
    // The in-use test applies to the devices of this list; formulas, the built-in I/O and the ZRK
    // devices further down are tested without it.
    if (!d->InUse()) continue;
    for (Objekt* o : d->ObjectList()) {
      if (!cont) return;
      check(o);
    }
  }
  for (Objekt* f : conf->FormulaDev()->ObjectList()) {
    if (!cont) return;
    check(f);
  }
  if (conf->qbmio0->dev())
    for (Objekt* o : conf->qbmio0->obj()) {
      if (!cont) return;
      check(o);
    }
  for (Device* d : *conf->ZRKDevices) {
    if (!cont) return;
    for (Objekt* o : d->ObjectList()) {
      if (!cont) return;
      check(o);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Formulas

void TGWSetupCheck::CheckFormulasNotInUse() {
  // One line gives the number of such formulas and does not name them. It is a warning, so it
  // leaves the verdict as it is.
  const auto& notInUse = conf->GetFormulaNotInUse();
  if (!notInUse.empty()) AddWarning("There are " + Num(static_cast<std::int64_t>(notInUse.size())) +
                                    " not in use formulas");
}

void TGWSetupCheck::CheckFormulas() {
  for (Objekt* o : conf->FormulaDev()->ObjectList()) {
    if (!cont) return;
    auto* f = dynamic_cast<ObjektFrm*>(o);
    if (!f) continue;
    const std::string nr = Num(f->id() + 1);
    // Control address and execution count belong together: both are set or neither is. This test
    // catches a count without an address, the next one an address without a count.
    if (cont && f->FormulaExecutionCount != gw_etNone && f->objectAddrDown() == 0)
      AddError("Formula " + nr + " DO/AO control address is not set");
    if (cont && f->objectAddrDown() != 0 && f->FormulaExecutionCount == gw_etNone)
      AddError("Formula " + nr + " execution count is not set");
    TFormulaUpAddrCounter& addrs = f->addresses();
    for (std::int32_t i = 0; i < addrs.Count(); ++i) {
      if (!cont) break;
      const std::int32_t a = addrs.GetSortedItem(i);
      // Such an address is reported and not looked up, so it does not get a "does not exist" line
      // as well.
      if (a <= 0) {
        AddError("Formula " + nr + " uses invalid address 0");
        continue;
      }
      std::vector<TUpAddrObject*> objs;
      conf->GlobalUpAddrCounter->GetObjectsByUpAddr(static_cast<std::int64_t>(a), objs);
      if (objs.empty()) AddError("Formula " + nr + " address " + Num(a) + " does not exist");
      else if (objs.size() > 1) AddError("Formula " + nr + " address " + Num(a) + " references multiple objects");
    }
    // The two texts can serve both checks because each check clears them on entry.
    std::string err, warn;
    CheckFormulaDOAOAddress(conf, f, err, warn);
    AddErrorWarning(err, warn);
    CheckFormulaDenyDOAddress(conf, f, err, warn);
    AddErrorWarning(err, warn);
    std::string code;
    // When the conversion fails, code holds the reason instead of the converted formula, and that
    // is what the line shows.
    if (!conf->formulaToRPN(f, code)) AddError("Formula " + nr + ": " + code);
  }
}

// The name "0" stands for no control address and leaves both texts empty. Otherwise the questions
// come in order, missing, ambiguous, wrong type, not in use, and the first that applies sets its
// text, so an error and a warning do not come together.
void CheckFormulaDOAOAddress(TGWSetupData* conf, ObjektFrm* formula, std::string& errorText,
                             std::string& warningText) {
  errorText.clear();
  warningText.clear();
  const std::string& name = formula->DOAOName();
  if (name == "0") return;
  const std::string pre = "Formula " + Num(formula->id() + 1) + " ";
  const auto objs = ObjectsOfReference(conf, name);
  if (objs.empty()) {
    errorText = pre + "DO address \"" + name + "\" does not exist";
  } else if (objs.size() > 1) {
    errorText = pre + "DO address \"" + name + "\" references multiple objects";
  } else if (const Objekt* o = AsObjekt(objs.front())) {
    // Accepts the whole run of type values from otDO to otDO_P139, so the order of those constants
    // matters: a type placed between them counts as DO/AO here.
    if (o->objectType() < otDO || o->objectType() > otDO_P139)
      errorText = pre + "DO/AO address \"" + name + "\" should be referencing DO/AO object";
    else if (!IsBuiltInOrFormula(o) && OwnerNotInUse(o))
      warningText = pre + "DO/AO address \"" + name + "\" is not in use";
  }
}

// Asks the same questions in the same order as CheckFormulaDOAOAddress(), with "0" again standing
// for no address, but has a type rule of its own.
void CheckFormulaDenyDOAddress(TGWSetupData* conf, ObjektFrm* formula, std::string& errorText,
                               std::string& warningText) {
  errorText.clear();
  warningText.clear();
  const std::string& name = formula->FormulaDenyDOName();
  if (name == "0") return;
  const std::string pre = "Formula " + Num(formula->id() + 1) + " Forbid DO address \"" + name + "\" ";
  const auto objs = ObjectsOfReference(conf, name);
  if (objs.empty()) {
    errorText = pre + "does not exist";
  } else if (objs.size() > 1) {
    errorText = pre + "references multiple objects";
  } else if (const Objekt* o = AsObjekt(objs.front())) {
    // The type rule binds otDI formulas alone, and for them nothing but otDO will do. A formula of
    // another type may name an object of whatever type.
    if (formula->objectType() == otDI && o->objectType() != otDO)
      errorText = pre + "should be referencing DO object";
    else if (!IsBuiltInOrFormula(o) && OwnerNotInUse(o))
      warningText = pre + "is not in use";
  }
}

// ---------------------------------------------------------------------------------------
// Linux files

void TGWSetupCheck::CheckLogConfValid() {
  if (!cont) return;
  TLinuxConfFile* f = conf->LinuxConf().file_log_conf_xml;
  // A file that is absent or has no data is not invalid; there is just nothing to parse.
  if (!f || f->data().empty()) return;
  std::string err;
  if (!LoadXMLWithErrorText(f->content(), err)) AddError("Invalid XML: " + f->LinuxPathN() + ": " + err);
}

void TGWSetupCheck::CheckLogLevels() {
  // The flags are set inside the try and turned into warnings after it, so a file that fails
  // halfway gives no warnings at all.
  bool trace = false, debug = false, appTrace = false;
  const TLinuxConfFile* f = conf->LinuxConf().file_log_conf_xml;
  if (!f) return;
  try {
    // A model of its own: the one the user may be editing stays as it is.
    TLogConfXML m(false, false);
    m.Setxml(f->content());
    trace = m.hasLogLevel("TRACE");
    debug = m.hasLogLevel("DEBUG");
    appTrace = m.hasAppenderLevel("TRACE");
  } catch (...) {
    // An unreadable file is the validity step's finding.
    return;
  }
  if (trace) AddWarning("log-conf.xml: TRACE log level enabled!");
  if (debug) AddWarning("log-conf.xml: DEBUG log level enabled!");
  if (appTrace) AddWarning("log-conf.xml: TRACE appender level enabled!");
}

void TGWSetupCheck::CheckLinuxFiles() {
  // What the Linux side found in its own files (values it left out, servers open on a
  // WAN): its lines are warnings already, each naming its file.
  static const std::string warn = "WARNING: ";
  for (const std::string& l : conf->LinuxConf().problems()) {
    if (!cont) break;
    // AddWarning() puts the prefix on again, so it is taken off first; otherwise the line would
    // read "WARNING: WARNING: ...". A line without the prefix is passed on whole.
    AddWarning(l.rfind(warn, 0) == 0 ? l.substr(warn.size()) : l);
  }
}

// ---------------------------------------------------------------------------------------
// Against the connected device

namespace {

// The firmware's feature keys: words between blanks, commas and semicolons.
std::vector<std::string> FeatureKeys(const std::string& features) {
  std::vector<std::string> keys;
  std::string cur;
  for (char c : features) {
    if (c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r' || c == '\n') {
      // Neighbouring separators and those at the ends give no empty keys: "A, B;" yields A and B.
      if (!cur.empty()) keys.push_back(std::move(cur));
      // A string that was moved from has an unspecified content, so it is emptied before the next
      // key is gathered.
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) keys.push_back(std::move(cur));
  // The order is needed by the binary search in CheckDevice().
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace

// First gathers, for each feature, a text of the devices, objects or formulas that use it, then
// holds these texts against the keys the firmware reports. Devices not in use are gathered too.
// cont is not tested inside, so once started the step adds its lines past a limit, and several
// fatal lines can stand together.
void TGWSetupCheck::CheckDevice(const TLinuxDeviceInfo& devinfo) {
  std::string doFn, mbAIBit, mbInt32, mbAO, doP139, giOff, sensors, dnp3, spac, dali;
  std::string integralKvr, comparisons, bwAndOr, bwXor, python;
  for (Device* d : *conf->DeviceList) {
    const std::string dn = Num(d->id() + 1);
    const std::uint8_t proto = d->Protocol();
    for (Objekt* o : d->ObjectList()) {
      const std::string on = Num(o->id() + 1);
      const std::string item = "Dev:" + dn + " obj:" + on + "; ";
      const std::string item2 = "Dev: " + dn + " obj:" + on + "; ";
      const std::uint8_t t = o->objectType();
      const std::uint8_t sd = o->objectSubTypeDown;
      if (t == otDO_FN) doFn += item;
      // Protocol 3 is the one the three Modbus rows speak of; the object type and the down
      // sub-type pick the row.
      if (proto == 3 && t == otDI && sd == 2) mbAIBit += item;
      if (proto == 3 && t == otAI && (sd == 13 || sd == 14 || sd == 15)) mbInt32 += item;
      // The mask 0x37 drops bits 3, 6 and 7 before the comparison, so a sub-type of 13 (binary
      // 1101) counts like 5 (binary 0101).
      const std::uint8_t ao = sd & 0x37;
      if (proto == 3 && t == otAO && (ao == 5 || ao == 6 || ao == 7 || ao == 16 || ao == 17)) mbAO += item;
      if (t == otDO_P139) doP139 += item2;
      if (o->GIOff) giOff += item2;
      if (o->isSensorSubType() && (sd == 4 || sd == 5)) sensors += item2;
    }
    if (proto == 5) dnp3 += "Dev: " + dn + " ";
    if (d->ProtocolSubVersionNr() == 21) spac += "Dev: " + dn + " ";
    // The separator follows each entry, so it also ends the list in the message: devices 3 and 5
    // give "3, 5, ".
    if (proto == 37) dali += dn + ", ";
  }
  for (Objekt* o : conf->FormulaDev()->ObjectList()) {
    auto* f = dynamic_cast<ObjektFrm*>(o);
    if (!f) continue;
    const std::string fn = Num(f->id() + 1) + ", ";
    const std::string text = f->Formula();
    const auto has = [&](const char* w) { return text.find(w) != std::string::npos; };
    if (has("integral_kvr")) integralKvr += fn;
    if (has("=") || has("<=") || has(">=") || has("eq") || has("le") || has("ge")) comparisons += fn;
    if (has("bwand") || has("bwor")) bwAndOr += fn;
    if (has("bwxor")) bwXor += fn;
    if (!f->parser().GetpyList().Empty()) python += fn;
  }

  const std::vector<std::string> keys = FeatureKeys(devinfo.features());
  // Compares whole keys with regard to case, so a longer key that starts with "DNP3" does not
  // stand for "DNP3". It relies on the sorted order FeatureKeys() leaves.
  const auto lacks = [&](const char* key) { return !std::binary_search(keys.begin(), keys.end(), std::string(key)); };
  enum Kind { kFatal, kWarning };
  struct Row {
    const char* key;
    const std::string* list;  // none: the row applies whenever the key is missing
    Kind kind;
    const char* text;         // "%s" stands for the list
  };
  // The lines come out in the order of the rows. A row with a list needs "%s" in its text, and a
  // row without one must not have it, as the text is then shown unchanged.
  const Row rows[] = {
      {"MODBUS_AI_BIT", &mbAIBit, kFatal, "Current firmware does not support the Modbus AI_bit. Update firmware! (%s)"},
      {"MODBUS_CLIENT_INT32", &mbInt32, kFatal, "Current firmware does not support the Modbus Int32. Update firmware! (%s)"},
      {"MODBUS_CLIENT_AO_EXTENDED", &mbAO, kFatal,
       "Current firmware does not support all Modbus AO types. Update firmware! (%s)"},
      {"DO_P139", &doP139, kFatal, "Current firmware does not support the DO_P139 type. Update firmware! (%s)"},
      {"DO_FN", &doFn, kFatal, "Current firmware does not support the DO_FN type. Update firmware! (%s)"},
      {"GI_SWITCH", &giOff, kWarning, "Current firmware does not support the GIOFF feature. Update firmware! (%s)"},
      {"SPAC330C", &spac, kFatal,
       "Current firmware does not support protocol subversion SPAC330C . Update firmware! (%s)"},
      {"DNP3", &dnp3, kFatal, "Current firmware does not support DNP3 protocol. Update firmware! (%s)"},
      {"FORMULA_EXPRESSION_INTEGRAL", nullptr, kWarning,
       "Current firmware does not support the INTEGRAL formula function. Update firmware !"},
      {"FORMULA_EXPRESSION_INTEGRAL_KVR", &integralKvr, kWarning,
       "Current firmware does not support the INTEGRAL_KVR formula function. Update firmware! (%s)"},
      {"FORMULA_EQUAL", &comparisons, kWarning,
       "Current firmware does not support le(<=), ge(>=) and eq(=). Update firmware! (%s)"},
      {"FORMULA_BITWISE_AND_OR", &bwAndOr, kWarning,
       "Current firmware does not support bitwise and(bwand)/or(bwor). Update firmware! (%s)"},
      {"FORMULA_BITWISE_XOR", &bwXor, kWarning, "Current firmware does not support bitwise xor(bwxor). Update firmware! (%s)"},
      {"PYTHON_FUNCTIONS", &python, kWarning, "Current firmware does not support python functions. Update firmware! (%s)"},
      {"PCAP", nullptr, kWarning, "Current firmware does not support PCAP logging function. Update firmware !"},
      {"SENS_HL", &sensors, kWarning, "Current firmware does not support new sensors. Update firmware! (%s)"},
      {"DALI", &dali, kWarning, "Current firmware does not support DALI protocol. Update firmware! Devices: %s"},
  };
  for (const Row& r : rows) {
    // A row with a list stays silent while nothing in the configuration uses the feature, even if
    // the firmware lacks it.
    if (!lacks(r.key) || (r.list && r.list->empty())) continue;
    std::string line = r.text;
    // Needs the "%s" to be there: with find() giving npos, replace() would throw, and RunStep
    // would end the step with the remaining rows unreported.
    if (r.list) line.replace(line.find("%s"), 2, *r.list);
    if (r.kind == kFatal) AddFatal(line);
    else AddWarning(line);
  }
  // Kept out of the table because it depends on a switch and not on a list of users.
  if (lacks("PRI_SEC") && conf->prisec.IsActive()) AddWarning("Current firmware does not support PriSec. Update firmware!");

  // The order is that of the sort keys. "2.0.69" becomes "2018.04.26-2.0.0069" and lies above
  // "2015.12.11", so it raises nothing; a date text such as "2015.06.01" lies below and does. An
  // empty version sorts lowest and gets the warning too.
  if (TFWVersionRec(devinfo.version()) < TFWVersionRec("2015.12.11"))
    AddWarning("Before updating, please check scaling parameters in AI object config");
  TLinuxConf& lc = conf->LinuxConf();
  // IPsec and PTP are judged by flags of the device info and not by feature keys, and just when
  // the configuration has them switched on.
  if (lc.ipsec()->strongSwan_ipsec_enabled() && !devinfo.strongSwan())
    AddWarning("strongSwan IPsec not supported by this firmware version.");
  if (lc.PTPList()->enabled() && !devinfo.ptp4l()) AddWarning("PTP is not supported by this firmware version.");
}

}  // namespace gw
