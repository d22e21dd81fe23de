#include "setup_LinuxConf_SNMP.h"

#include <algorithm>
#include <cctype>

#include "gw_text.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_DelimitedText.h"
#include "setup_LinuxConf_NetValues.h"
#include "setup_LinuxConf_Strings.h"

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

// A community is a password: the message names the field and the reason only.
void Check(std::string_view what, std::string_view v, std::string (*refusal)(std::string_view), bool secret) {
  if (const std::string why = refusal(v); !why.empty())
    throw ESNMPValueError("SNMP " + std::string(what) + (secret ? std::string() : " \"" + std::string(v) + "\"") +
                          " " + why);
}

void CheckLineValue(std::string_view what, std::string_view v) { Check(what, v, LineRefusal, false); }
void CheckWordValue(std::string_view what, std::string_view v) { Check(what, v, WordRefusal, false); }
void CheckSecretWord(std::string_view what, std::string_view v) { Check(what, v, WordRefusal, true); }

void CommentOut(TStrings& lines) {
  for (std::string& line : lines) {
    const std::string t = Trim(line);
    if (!t.empty() && t[0] != '#') line = "#" + t;
  }
}

// A line as snmpd reads it: the keyword ends at the first blank or tab, the value starts
// after the blanks and tabs that follow. False for a blank or comment line.
bool ConfWords(std::string_view line, std::string& key, std::string& value) {
  const std::string t = Trim(line);
  if (t.empty() || t[0] == '#') return false;
  const std::size_t p = t.find_first_of(" \t");
  key = t.substr(0, p);
  value = p == std::string::npos ? std::string() : Trim(t.substr(p));
  return true;
}

// The first word of a value and what follows it (with its leading blank), as snmpd
// splits a community line into the community and its source or view.
void FirstWord(const std::string& value, std::string& word, std::string& rest) {
  const std::size_t p = value.find_first_of(" \t");
  word = value.substr(0, p);
  rest = p == std::string::npos ? std::string() : " " + Trim(value.substr(p));
}

const char* const kDefaultOptionsStart = "-Lsd -p /var/run/snmpd.pid";

}  // namespace

TStrings SNMPLinesSwitchedOn(const TStrings& lines) {
  for (const std::string& line : lines) {
    const std::string t = Trim(line);
    if (!t.empty() && t[0] != '#') return lines;
  }
  TStrings out = lines;
  for (std::string& line : out) {
    const std::string t = Trim(line);
    if (t.size() > 1 && t[0] == '#' && t[1] != '#' && t[1] != ' ' && t[1] != '\t') line = t.substr(1);
  }
  return out;
}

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
  FroRest.clear();
  FrwRest.clear();
  FreadRo = FreadRw = false;
}

namespace {

// The community lines the model holds: the first rocommunity line, and the first
// rwcommunity line when it names the same community or there is no rocommunity line
// (another community is the user's own line); -1 for none.
void CommunityLines(const TStrings& conf, int& ro, int& rw) {
  ro = rw = -1;
  std::string key, value, roWord, word, rest;
  for (int i = 0; i < static_cast<int>(conf.size()); ++i) {
    if (!ConfWords(conf[static_cast<std::size_t>(i)], key, value)) continue;
    if (ro < 0 && SameText(key, "rocommunity")) {
      ro = i;
      FirstWord(value, roWord, rest);
    }
  }
  for (int i = 0; i < static_cast<int>(conf.size()); ++i) {
    if (!ConfWords(conf[static_cast<std::size_t>(i)], key, value) || !SameText(key, "rwcommunity")) continue;
    FirstWord(value, word, rest);
    if (ro < 0 || word == roWord) rw = i;
    break;
  }
}

// A trap sink line in the form the model writes: host and community, nothing more.
bool IsModelTrapSink(const std::string& value) { return SplitDelimitedList(value, ' ').size() == 2; }

// The lines of snmpd.conf that the model writes itself; the others are kept.
TStrings UnownedLines(const TStrings& conf) {
  int ro = -1, rw = -1;
  CommunityLines(conf, ro, rw);
  TStrings kept;
  std::string key, value;
  for (int i = 0; i < static_cast<int>(conf.size()); ++i) {
    const std::string& line = conf[static_cast<std::size_t>(i)];
    if (!ConfWords(line, key, value) || i == ro || i == rw) continue;
    if (SameText(key, "master") || SameText(key, "syslocation") || SameText(key, "syscontact")) continue;
    if (SameText(key, "disk") && value == "/") continue;
    if (SameText(key, "trap2sink") && IsModelTrapSink(value)) continue;
    kept.push_back(line);
  }
  return kept;
}

}  // namespace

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
  CheckSecretWord("community", Community);
  TStrings conf{"master agentx"};
  if (!SystemLocation.empty() || !SystemContact.empty()) {
    conf.emplace_back();
    if (!SystemLocation.empty()) conf.push_back("syslocation " + SystemLocation);
    if (!SystemContact.empty()) conf.push_back("syscontact " + SystemContact);
  }
  if (!Community.empty()) {
    conf.emplace_back();
    // Write access only where the file gave it, each line with its own source or view.
    conf.push_back("rocommunity " + Community + (FreadRo ? FroRest : FrwRest));
    if (FreadRw || !FreadRo) conf.push_back("rwcommunity " + Community + FrwRest);
  }
  conf.emplace_back();
  conf.push_back("disk /");
  conf.emplace_back();
  int row = 0;
  for (const std::string& sink : TrapSinks) {
    ++row;
    const TStrings items = SplitDelimitedList(sink, ' ');
    if (items.size() < 2) continue;
    CheckWordValue("trap sink host", items[0]);
    CheckSecretWord("trap sink " + std::to_string(row) + " community", items[1]);
    conf.push_back("trap2sink " + items[0] + " " + items[1]);
  }
  const TStrings kept = UnownedLines(SNMPLinesSwitchedOn(file_snmpd_conf->data()));
  if (!kept.empty()) {
    conf.emplace_back();
    conf.insert(conf.end(), kept.begin(), kept.end());
  }
  const std::string ip = Fparent->getEthIP(AgentInterface);
  CheckWordValue("agent address", ip);
  TStrings def{"SNMPDRUN=yes", "SNMPDOPTS='-Lsd -p /var/run/snmpd.pid" + TrimRight(" " + ip) + "'"};
  // A later assignment of the two (even with "export") would override the written ones:
  // the lines that assign them go.
  const TStrings old = SNMPLinesSwitchedOn(file_snmpd->data());
  const TShellScript script = ScanShell(old);
  std::vector<bool> assigns(old.size());
  const auto lineAt = [&](std::size_t at) {
    return static_cast<std::size_t>(std::count(script.text.begin(), script.text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  };
  for (const TShellAssignment& a : script.top)
    if (a.key == "SNMPDRUN" || a.key == "SNMPDOPTS")
      for (std::size_t i = lineAt(a.lineBegin); i < lineAt(a.lineEnd) && i < assigns.size(); ++i) assigns[i] = true;
  for (std::size_t i = 0; i < old.size(); ++i) {
    const std::string t = Trim(old[i]);
    if (t.empty() || t[0] == '#' || assigns[i]) continue;
    def.push_back(old[i]);
  }
  file_snmpd->Setdata(def);
  file_snmpd_conf->Setdata(conf);
}

void TLinuxConf_SNMP::toData() {
  Fproblems.clear();
  const TStrings& conf = file_snmpd_conf->data();
  // Switched off, every line is commented out: the values the agent had stay as they are
  // in the model, so that switching on again brings them back.
  const bool off = ShellKeyValue(file_snmpd->data(), "SNMPDRUN") != "yes";
  if (off && SNMPLinesSwitchedOn(conf) != conf) {
    enabled = false;
    return;
  }
  // A value the writer would refuse is left out, so that reading a hand-edited file
  // never keeps the configuration from being written.
  // A community is named, never shown.
  auto refused = [&](const std::string& what, const std::string& v, std::string (*refusal)(std::string_view),
                     bool secret = false) {
    const std::string why = refusal(v);
    if (why.empty()) return false;
    Fproblems.push_back(
        FileWarning(file_snmpd_conf, what + (secret ? std::string() : " \"" + v + "\"") + " " + why + "; it is left out"));
    return true;
  };
  auto take = [&](const std::string& what, const std::string& v, std::string (*refusal)(std::string_view),
                  bool secret = false) { return refused(what, v, refusal, secret) ? std::string() : v; };
  // snmpd reads the lines in order, so the last line of a keyword counts; it skips
  // blanks and tabs after the keyword.
  auto last = [&](std::string_view keyword) {
    std::string key, value, result;
    for (const std::string& line : conf)
      if (ConfWords(line, key, value) && SameText(key, keyword)) result = value;
    return result;
  };
  SystemLocation = take("syslocation", last("syslocation"), LineRefusal);
  SystemContact = take("syscontact", last("syscontact"), LineRefusal);
  int ro = -1, rw = -1;
  CommunityLines(conf, ro, rw);
  FreadRo = ro >= 0;
  FreadRw = rw >= 0;
  std::string key, value, community, word;
  FroRest.clear();
  FrwRest.clear();
  if (FreadRo && ConfWords(conf[static_cast<std::size_t>(ro)], key, value)) FirstWord(value, community, FroRest);
  if (FreadRw && ConfWords(conf[static_cast<std::size_t>(rw)], key, value)) {
    FirstWord(value, word, FrwRest);
    if (community.empty()) community = word;
  }
  Community = take("community", community, WordRefusal, true);
  if (refused("community source", FroRest, LineRefusal)) FroRest.clear();
  if (refused("community source", FrwRest, LineRefusal)) FrwRest.clear();
  TrapSinks.clear();
  for (std::size_t n = 0; n < conf.size(); ++n) {
    const std::string& line = conf[n];
    if (!ConfWords(line, key, value) || !SameText(key, "trap2sink") || !IsModelTrapSink(value)) continue;
    const TStrings items = SplitDelimitedList(value, ' ');
    if (items[0].empty()) continue;
    if (refused("trap sink host", items[0], WordRefusal) ||
        refused("line " + std::to_string(n + 1) + " trap sink community", items[1], WordRefusal, true))
      continue;
    TrapSinks.push_back("\"" + items[0] + "\" \"" + items[1] + "\"");
  }
  // The start script runs the agent only for "yes".
  enabled = ShellKeyValue(file_snmpd->data(), "SNMPDRUN") == "yes";
  const std::string opts = ShellKeyValue(file_snmpd->data(), "SNMPDOPTS");
  if (!opts.empty() && !opts.starts_with(kDefaultOptionsStart))
    Fproblems.push_back(FileWarning(file_snmpd, "SNMPDOPTS '" + opts + "'" +
                                                    " is replaced by the generated options when the agent is written"));
}

}  // namespace gw
