/*
 * Builds INPUT rule groups as text lines and appends them to a caller's list; nothing is run here.
 * varInit turns raw values into ready option fragments, and allowSSH and allowPort join these into
 * a comment, an optional LOG rule and an ACCEPT rule, leaving the last group in the Rule fields
 * too. The fragments are state of the object and last until overwritten or cleared, so varInit has
 * to come before the allow calls. A group whose match part is already in the accept list is not
 * appended.
 */
#include "setup_LinuxConf_FW.h"

#include <algorithm>

#include "gw_text.h"

namespace gw {

namespace {

// The rule lists are compared as the firewall script compares its emitted rules:
// whole lines, letter case ignored.
bool ListHolds(const TStrings* list, const std::string& line) {
  return list && std::any_of(list->begin(), list->end(), [&](const std::string& s) { return SameText(s, line); });
}

}  // namespace

// For a 40-byte name n starts at 28, leaving one of the 29 bytes for the closing blank; if byte 28
// continues a UTF-8 character, n steps back to where that character starts.
std::string FWLogSuffix(const std::string& prefix) {
  // iptables takes 29 bytes of prefix (older versions refuse more, 1.8 cuts it); the name is
  // shortened on a character boundary so the blank after it stays.
  std::size_t n = std::min<std::size_t>(prefix.size(), kFWLogPrefixMax - 1);
  while (n > 0 && n < prefix.size() && (static_cast<unsigned char>(prefix[n]) & 0xC0) == 0x80) --n;
  return " -j LOG --log-level info --log-prefix \"" + prefix.substr(0, n) + " \"";
}

TLinuxConf_FW::TLinuxConf_FW() : FdropRuleIDs(&FdropRuleIDs_tmp), FacceptRuleIDs(&FacceptRuleIDs_tmp) { Clear(); }

void TLinuxConf_FW::Clear() {
  RuleComment.clear();
  RuleDropComment.clear();
  RuleAccept.clear();
  RuleDrop.clear();
  RuleLog.clear();
  tmpRule.clear();
  spacing.clear();
  if (FdropRuleIDs) FdropRuleIDs->clear();
  if (FacceptRuleIDs) FacceptRuleIDs->clear();
  ifname.clear();
  ifname2.clear();
  source.clear();
  dest.clear();
  port.clear();
  typ.clear();
  service.clear();
  logprefix.clear();
  acceptDeny = " -A";
  log = false;
}

// log, logprefix, service and typ are replaced even by empty values; the other options change only
// when a value is given. A port of 443 becomes " --dport 443" with its leading blank, so the
// fragments join without separators.
void TLinuxConf_FW::varInit(bool alog, const std::string& aifname, const std::string& asource,
                            const std::string& adest, const std::string& aport, const std::string& atyp,
                            const std::string& aservice, const std::string& alogprefix, const std::string& d) {
  log = alog;
  logprefix = alogprefix;
  service = aservice;
  typ = atyp;
  if (!asource.empty()) source = " -s " + asource;
  if (!adest.empty()) dest = " -d " + adest;
  if (!aport.empty()) port = " --dport " + aport;
  if (!d.empty()) acceptDeny = " -" + d;
  if (!aifname.empty()) {
    if (aifname == "any") {
      ifname.clear();
      ifname2.clear();
    } else {
      ifname = " -i " + aifname;
      ifname2 = "(" + aifname + ")";
    }
  }
}

void TLinuxConf_FW::allowSSH(TStrings& Adest) {
  RuleComment = spacing + "# Allow services for " + typ + ifname2 + " - SSH";
  tmpRule = spacing + prefix + "/usr/sbin/iptables -t filter" + acceptDeny + " INPUT" + ifname + source + dest +
            " -p tcp --dport 22 --sport 1024:65535 -m conntrack --ctstate NEW";
  RuleAccept = tmpRule + " -j ACCEPT";
  if (log) RuleLog = tmpRule + FWLogSuffix("SSH");
  // The list is compared with the rule without its target, so one entry covers both the LOG and
  // the ACCEPT line. The Rule fields are already filled when the group is skipped.
  if (ListHolds(FacceptRuleIDs, tmpRule)) return;
  Adest.push_back(RuleComment);
  if (log) Adest.push_back(RuleLog);
  Adest.push_back(RuleAccept);
}

void TLinuxConf_FW::allowSSH(TStrings& Adest, const std::string& aacceptDeny) {
  if (!aacceptDeny.empty()) acceptDeny = " -" + aacceptDeny;
  allowSSH(Adest);
}

void TLinuxConf_FW::allowPort(TStrings& Adest) {
  RuleDrop = spacing + "/usr/sbin/iptables -t filter" + acceptDeny + " INPUT" + ifname + " -p tcp --syn" + port +
             " -m connlimit --connlimit-above 50 -j DROP";
  RuleComment = spacing + "# Allow services for " + typ + ifname2 + " - " + service;
  tmpRule = spacing + "/usr/sbin/iptables -t filter" + acceptDeny + " INPUT" + ifname + source + dest + " -p tcp" +
            port + " --sport 1024:65535 -m conntrack --ctstate NEW";
  RuleAccept = tmpRule + " -j ACCEPT";
  logprefix = service;
  if (log) RuleLog = tmpRule + FWLogSuffix(logprefix);
  RuleDropComment = spacing +
                    "# Restrict the number of parallel connections to a server per client IP address (or client "
                    "address block)";
  if (ListHolds(FacceptRuleIDs, tmpRule)) return;
  // When appending, the limit has to precede the ACCEPT rule, because iptables stops at the first
  // terminating match. With no drop list set it is left out, while a missing accept list
  // suppresses nothing.
  if (FdropRuleIDs && !ListHolds(FdropRuleIDs, RuleDrop)) {
    Adest.push_back(RuleDropComment);
    Adest.push_back(RuleDrop);
  }
  Adest.push_back(RuleComment);
  if (log) Adest.push_back(RuleLog);
  Adest.push_back(RuleAccept);
}

void TLinuxConf_FW::allowPort(TStrings& Adest, const std::string& aacceptDeny) {
  if (!aacceptDeny.empty()) acceptDeny = " -" + aacceptDeny;
  allowPort(Adest);
}

void TLinuxConf_FW::allowDHCP(TStrings&) {}
void TLinuxConf_FW::allowDNS(TStrings&) {}
void TLinuxConf_FW::allowNTP(TStrings&) {}

}  // namespace gw
