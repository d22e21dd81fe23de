#include "setup_LinuxConf_SNMP.h"

#include "gw_text.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_DelimitedText.h"
#include "setup_LinuxConf_NetValues.h"

namespace gw {

namespace {

// Why a rest-of-line value (syslocation, syscontact) cannot stand in snmpd.conf as it
// is; empty when it can. snmpd drops a longer value with an error, or a community
// without one.
std::string LineRefusal(std::string_view v) {
  for (char c : v)
    if (c == '"' || c == '\'' || (static_cast<unsigned char>(c) < ' ') || c == '\x7F')
      return "holds a line break, a control character or a quote";
  if (v.size() > 255) return "is longer than 255 bytes";
  return {};
}

// The same for a value snmpd reads as one word (community, trap host); in such a word
// snmpd takes a backslash for an escape.
std::string WordRefusal(std::string_view v) {
  std::string why = LineRefusal(v);
  if (why.empty() && v.find(' ') != std::string_view::npos) why = "holds a blank";
  if (why.empty() && v.find('\\') != std::string_view::npos) why = "holds a backslash";
  return why;
}

void Check(std::string_view what, std::string_view v, std::string (*refusal)(std::string_view)) {
  if (const std::string why = refusal(v); !why.empty())
    throw ESNMPValueError("SNMP " + std::string(what) + " \"" + std::string(v) + "\" " + why);
}

void CheckLineValue(std::string_view what, std::string_view v) { Check(what, v, LineRefusal); }
void CheckWordValue(std::string_view what, std::string_view v) { Check(what, v, WordRefusal); }

void CommentOut(TStrings& lines) {
  for (std::string& line : lines) {
    const std::string t = Trim(line);
    if (!t.empty() && t[0] != '#') line = "#" + t;
  }
}

}  // namespace

TLinuxConf_SNMP::TLinuxConf_SNMP(TLinuxConf* vparent) : Fparent(vparent) {
  file_snmpd_conf = Fparent->LinuxConfFileList()->AddLinuxConfFile("etc\\snmp\\snmpd.conf", "SNMPDCONF",
                                                                    Fparent->ZXTData());
  file_snmpd = Fparent->LinuxConfFileList()->AddLinuxConfFile("etc\\default\\snmpd", "SNMPD", Fparent->ZXTData());
  file_snmpd_conf->Setsecret(true);  // the community is the agent's password
}

TLinuxConf_SNMP::~TLinuxConf_SNMP() {
  // The files stand in the aggregate's list, which may have freed them already
  // (FreeConfFiles); only those still listed are freed here.
  const TLinuxConfFileList* list = Fparent->LinuxConfFileList();
  for (TLinuxConfFile* f : {file_snmpd_conf, file_snmpd})
    if (list && list->IndexOf(f) >= 0) delete f;
}

std::string TLinuxConf_SNMP::ManagerNetblocksSt() const { return DelimitedListText(ManagerNetblocks, ','); }

void TLinuxConf_SNMP::SetManagerNetblocksSt(const std::string& text) {
  ManagerNetblocks = SplitDelimitedList(text, ',');
}

void TLinuxConf_SNMP::defaults() {
  ManagerNetblocks.clear();
  AgentInterface.clear();
  enabled = false;
}

void TLinuxConf_SNMP::toFile() {
  if (!enabled) {
    CommentOut(file_snmpd->data());
    CommentOut(file_snmpd_conf->data());
    file_snmpd->Setupdated(true);
    file_snmpd_conf->Setupdated(true);
    return;
  }
  CheckLineValue("system location", SystemLocation);
  CheckLineValue("system contact", SystemContact);
  CheckWordValue("community", Community);
  TStrings conf{"master agentx"};
  if (!SystemLocation.empty() || !SystemContact.empty()) {
    conf.emplace_back();
    if (!SystemLocation.empty()) conf.push_back("syslocation " + SystemLocation);
    if (!SystemContact.empty()) conf.push_back("syscontact " + SystemContact);
  }
  if (!Community.empty()) {
    conf.emplace_back();
    conf.push_back("rocommunity " + Community);
    conf.push_back("rwcommunity " + Community);
  }
  conf.emplace_back();
  conf.push_back("disk /");
  conf.emplace_back();
  for (const std::string& sink : TrapSinks) {
    const TStrings items = SplitDelimitedList(sink, ' ');
    if (items.size() < 2) continue;
    CheckWordValue("trap sink host", items[0]);
    CheckWordValue("trap sink community", items[1]);
    conf.push_back("trap2sink " + items[0] + " " + items[1]);
  }
  const std::string ip = Fparent->getEthIP(AgentInterface);
  CheckWordValue("agent address", ip);
  file_snmpd->Setdata({"SNMPDRUN=yes", "SNMPDOPTS='-Lsd -p /var/run/snmpd.pid" + TrimRight(" " + ip) + "'"});
  file_snmpd_conf->Setdata(conf);
}

void TLinuxConf_SNMP::toData() {
  Fproblems.clear();
  const TStrings& conf = file_snmpd_conf->data();
  // A value the writer would refuse is left out, so that reading a hand-edited file
  // never keeps the configuration from being written.
  auto refused = [&](const std::string& what, const std::string& v, std::string (*refusal)(std::string_view)) {
    const std::string why = refusal(v);
    if (why.empty()) return false;
    Fproblems.push_back(FileWarning(file_snmpd_conf, what + " \"" + v + "\" " + why + "; it is left out"));
    return true;
  };
  auto take = [&](const std::string& what, const std::string& v, std::string (*refusal)(std::string_view)) {
    return refused(what, v, refusal) ? std::string() : v;
  };
  // snmpd skips the blanks between the keyword and its value.
  SystemLocation = take("syslocation", Trim(KeyLineValue(conf, "syslocation", ' ')), LineRefusal);
  SystemContact = take("syscontact", Trim(KeyLineValue(conf, "syscontact", ' ')), LineRefusal);
  std::string community = Trim(KeyLineValue(conf, "rocommunity", ' '));
  if (community.empty()) community = Trim(KeyLineValue(conf, "rwcommunity", ' '));
  Community = take("community", community, WordRefusal);
  TrapSinks.clear();
  for (const std::string& line : conf) {
    const std::string t = Trim(line);
    if (t.rfind("trap2sink", 0) != 0) continue;
    const TStrings items = SplitDelimitedList(t, ' ');
    if (items.size() <= 2 || items[1].empty()) continue;
    if (refused("trap sink host", items[1], WordRefusal) || refused("trap sink community", items[2], WordRefusal))
      continue;
    TrapSinks.push_back("\"" + items[1] + "\" \"" + items[2] + "\"");
  }
  enabled = !Trim(KeyLineValue(file_snmpd->data(), "SNMPDRUN", '=')).empty();
}

}  // namespace gw
