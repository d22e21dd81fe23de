#include "setup_ptp4l.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "gw_text.h"
#include "setup_LinuxConf_DelimitedText.h"
#include "setup_LinuxConf_NetValues.h"

namespace gw {

namespace {

const char* const kStratumKey = "# NTPStratum";
const char* const kStratumPrefix = "# NTPStratum ";

bool IsCommentName(std::string_view s) { return !s.empty() && (s[0] == '#' || s[0] == '>'); }

// Every "[unicast_master_table]" header starts a table of its own, as ptp4l reads it; the
// second and later tables are held under inner names that no header line can give (they
// hold a line break).
const char* const kTableSection = "unicast_master_table";

bool IsTableSection(std::string_view name) {
  return name.starts_with(kTableSection) &&
         (name.size() == std::char_traits<char>::length(kTableSection) ||
          name[std::char_traits<char>::length(kTableSection)] == '\n');
}

// A header of blanks alone ("[]", "[ ]") is held under "[\n" + its name + "]": a section
// name is trimmed, and the file's top has the empty one.
std::string NamelessInner(const std::string& name) { return "[\n" + name + "]"; }

std::string HeaderName(const std::string& name) {
  if (name.starts_with("[\n") && name.ends_with(']')) return name.substr(2, name.size() - 3);
  return name.substr(0, name.find('\n'));
}

// Sections that are no interface of the instance.
bool IsOptionSection(std::string_view name) { return name == "global" || IsTableSection(name); }

std::string TrimLeadingControls(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return std::string(s.substr(i));
}

// A number as ptp4l reads one: strtol of base 0 over the whole value ("024" is octal 20,
// "0x18" is 24), nothing after it ("5 # site" and "5.0" it refuses).
bool ReadPtp4lInt(const std::string& text, long long& n) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  errno = 0;
  char* end = nullptr;
  n = std::strtoll(t.c_str(), &end, 0);
  return errno == 0 && end != t.c_str() && *end == '\0';
}

bool ReadsTrue(const TConfSection& s, const std::string& key) {
  std::string v;
  if (!s.TryGetValue(key, v)) return false;
  long long n = 0;
  if (ReadPtp4lInt(v, n)) return n != 0;
  return SameText(v, "true");
}

// ptp4l takes these heads in any letter case ("[Global]"); held under the one name.
const char* const kOptionHeads[] = {"global", "unicast_master_table"};

}  // namespace

TPTP4LFormat::TPTP4LFormat() : TConfSection("/") {}

void TPTP4LFormat::SetStrings(const TStrings& src) {
  TConfSection::SetStrings(src);
  FHeads.clear();
  TConfSection* current = this;
  bool inTable = false;
  for (const std::string& line : src) {
    if (line.empty()) continue;
    const std::string t = TrimLeadingControls(line);
    const std::string trimmed = Trim(t);
    std::string key;
    std::string value;
    const std::size_t ws = trimmed.find_first_of(" \t\v\f\r\n");
    if (ws == std::string::npos) {
      key = trimmed;
    } else {
      key = trimmed.substr(0, ws);
      value = trimmed.substr(ws + 1);
    }
    if (t.compare(0, 13, kStratumPrefix) == 0) {
      current->SetLocalKVP(kStratumKey, Trim(t.substr(12, 3)));
    } else if (IsCommentName(t)) {
      // The same comment again in a section is a line of its own, held under an inner name.
      const std::string c = Trim(t);
      if (current->LocalEntry(c) || current->IsSection(c)) {
        for (int n = 2;; ++n)
          if (!current->LocalEntry(c + "\n" + std::to_string(n))) {
            current->SetLocalKVP(c + "\n" + std::to_string(n), "");
            break;
          }
      } else {
        current->SetKVP(t, "");
      }
    } else if (t.size() >= 2 && t.front() == '[' && Trim(t).back() == ']') {
      const std::string tt = Trim(t);
      std::string name = tt.substr(1, tt.size() - 2);
      // A section of its own (ptp4l finds no port name in it), not the file's top.
      if (Trim(name).empty()) name = NamelessInner(name);
      for (const char* head : kOptionHeads)
        if (name != head && SameText(name, head)) {
          if (!IsSection(head)) FHeads[head] = name;
          name = head;
        }
      inTable = name == kTableSection;
      if (inTable && IsSection(name)) {
        for (int n = 2;; ++n)
          if (!IsSection(name + "\n" + std::to_string(n))) {
            name += "\n" + std::to_string(n);
            break;
          }
        current = GetLocalSection(name);
      } else {
        current = GetLocalSection(name);
      }
    } else if (!key.empty()) {
      // In a unicast table a key met again is a line of its own (one per master); of any
      // other option ptp4l takes the last line, as the one line kept here. The name is
      // ptp4l's up to the blank, "/" included: no path into another section.
      if (inTable)
        current->AddLocalKVP(key, value);
      else
        current->SetLocalKVP(key, value);
    }
  }
}

void TPTP4LFormat::WriteSection(const TConfSection& s, TStrings& target) const {
  for (const std::string& name : s.keys()) {
    if (const TConfSection* child = s.FindLocalSection(name); child && s.IsSection(name)) {
      target.emplace_back();
      const auto spelt = &s == this ? FHeads.find(name) : FHeads.end();
      target.push_back("[" + (spelt != FHeads.end() ? spelt->second : HeaderName(name)) + "]");
      WriteSection(*child, target);
      continue;
    }
    // A key line whose key ended in "/" leaves a key without a name; it has no line.
    if (name.empty()) continue;
    const std::string* v = s.LocalEntry(name);
    const std::string value = v ? *v : std::string();
    const std::string key = TConfSection::KeyName(name);
    if (IsCommentName(key)) {
      const std::string text = key.substr(0, key.find('\n'));
      target.push_back(value.empty() ? text : text + " " + value);
    } else {
      char pad[32];
      std::snprintf(pad, sizeof pad, "%-24s", key.c_str());
      target.push_back(std::string(key.size() >= 24 ? key : std::string(pad)) + " " + value);
    }
  }
}

void TPTP4LFormat::GetStrings(TStrings& target) const {
  TConfSection::GetStrings(target);
  WriteSection(*this, target);
}

void TPTP4LConf::Setid(const std::string& text) {
  FID = StrToIntDef(text, -1);
  if (FID > 9) FID = -1;
}

std::string TPTP4LConf::eth() const { return DelimitedListText(FETHList, ','); }

void TPTP4LConf::Seteth(const std::string& text) {
  TStrings names;
  for (const std::string& n : SplitDelimitedList(text, ',')) {
    if (n.empty()) continue;
    if (!IsValidIfName(n)) throw EPTPValueError("PTP interface \"" + n + "\" is not an interface name");
    names.push_back(n);
  }
  FETHList = names;
}

void TPTP4LConf::Setrole(const std::string& text) {
  std::string r = LowerCase(text);
  if (!r.empty()) r[0] = static_cast<char>(UpperCase(r.substr(0, 1))[0]);
  FRole = r == "Master" || r == "Slave" ? r : "Auto";
}

void TPTP4LConf::SetdelayMechanism(const std::string& text) {
  const std::string d = UpperCase(text);
  FDelayMechanism = d == "E2E" || d == "P2P" ? d : "Auto";
}

std::string TPTP4LConf::domainNr() const {
  return FDomainKept.empty() ? std::to_string(FDomainNr) : FDomainKept;
}

void TPTP4LConf::SetdomainNr(const std::string& text) {
  const std::string t = Trim(text);
  if (!FDomainKept.empty() && t == FDomainKept) return;
  std::int32_t n = 0;
  const std::size_t digits = t.find_first_not_of("+-") == std::string::npos ? 0 : t.find_first_not_of("+-");
  const bool number = TryStrToInt(t, n) || (!t.empty() && digits <= 1 && digits < t.size() &&
                                            t.find_first_not_of("0123456789", digits) == std::string::npos);
  // ptp4l refuses the whole file for a domainNumber outside 0..127.
  if (number && (!TryStrToInt(t, n) || n < 0 || n > 127))
    throw EPTPValueError("PTP domain \"" + t + "\" is outside 0..127, which ptp4l refuses");
  FDomainNr = number ? n : 0;
  FDomainKept.clear();
}

void TPTP4LConf::CopySettings(const TPTP4LConf& s) {
  FETHList = s.FETHList;
  FRole = s.FRole;
  FDelayMechanism = s.FDelayMechanism;
  FDomainNr = s.FDomainNr;
  FDomainKept = s.FDomainKept;
  FNTPStratum = s.FNTPStratum;
}

std::string TPTP4LConf::NTPStratum() const { return FNTPStratum < 0 ? "Off" : std::to_string(FNTPStratum); }

void TPTP4LConf::SetNTPStratum(const std::string& text) {
  FNTPStratum = StrToIntDef(text, -1);
  if (FNTPStratum > 15) FNTPStratum = 15;
}

namespace {

// The port ptp4l runs for a section: its name up to the first blank ("[lo x]" is port lo).
std::string PortOfSection(std::string_view name) {
  const std::string t = TrimLeft(name);
  return t.substr(0, t.find_first_of(" \t"));
}

}  // namespace

void TPTP4LConf::FromConf(TPTP4LFormat& conf) {
  const TConfSection* g = nullptr;
  if (const TConfSection* c = conf.FindLocalSection("global"); c && conf.IsSection("global")) g = c;
  if (g) {
    std::string v;
    Setrole("Auto");
    if (ReadsTrue(*g, "masterOnly"))
      Setrole("Master");
    else if (ReadsTrue(*g, "slaveOnly"))
      Setrole("Slave");
    g->TryGetValue("delay_mechanism", v);
    SetdelayMechanism(v);
    // A domain ptp4l refuses (and with it the file) stays as written.
    FDomainNr = 0;
    FDomainKept.clear();
    if (long long n = 0; g->TryGetValue("domainNumber", v)) {
      if (ReadPtp4lInt(v, n) && n >= 0 && n <= 127)
        FDomainNr = static_cast<std::int32_t>(n);
      else
        FDomainKept = Trim(v);
    }
    FNTPStratum = -1;
    if (g->TryGetValue("clock_servo", v) && v == "ntpshm") {
      FNTPStratum = 0;
      if (g->TryGetValue(kStratumKey, v)) SetNTPStratum(v);
    }
  }
  FETHList.clear();
  FOtherSections.clear();
  // A section whose port is no interface name stays in the file as it is, not in the list.
  for (const std::string& name : conf.keys()) {
    if (!conf.IsSection(name) || IsOptionSection(name)) continue;
    const std::string port = PortOfSection(name);
    if (!IsValidIfName(port))
      FOtherSections.push_back(HeaderName(name));
    else if (std::find(FETHList.begin(), FETHList.end(), port) == FETHList.end())
      FETHList.push_back(port);
  }
}

void TPTP4LConf::ToConf(TPTP4LFormat& conf) const {
  TConfSection* g = conf.GetLocalSection("global");
  g->SetDefault("logging_level", "2");
  g->SetKVP("message_tag", "[PTP" + id() + "]");
  g->SetKVP("masterOnly", FRole == "Master" ? "1" : "0");
  g->SetKVP("slaveOnly", FRole == "Slave" ? "1" : "0");
  g->SetKVP("delay_mechanism", FDelayMechanism);
  if (FDomainKept.empty()) g->SetKVP("domainNumber", domainNr());
  if (FNTPStratum < 0) {
    std::string servo;
    if (!g->TryGetValue("clock_servo", servo)) {
      g->SetKVP("clock_servo", "pi");
    } else if (servo == "ntpshm") {
      g->SetKVP("clock_servo", "pi");
      g->Remove(kStratumKey);
      g->Remove("ntpshm_segment");
    }
  } else {
    g->SetKVP("clock_servo", "ntpshm");
    if (FID >= 0) g->SetKVP("ntpshm_segment", id());
    if (FNTPStratum > 0) g->SetKVP(kStratumKey, std::to_string(FNTPStratum));
  }
  if (FID >= 0) g->SetKVP("uds_address", "/var/run/ptp4l." + id() + ".socket");
  g->SetDefault("network_transport", "UDPv4");
  g->SetDefault("time_stamping", "software");
  g->SetDefault("step_threshold", "1.0");
  TStrings stale, ports;
  for (const std::string& name : conf.keys()) {
    if (!conf.IsSection(name) || IsOptionSection(name) || !IsValidIfName(PortOfSection(name))) continue;
    bool listed = false;
    for (const std::string& e : FETHList)
      if (SameText(e, PortOfSection(name))) listed = true;
    if (!listed)
      stale.push_back(name);
    else
      ports.push_back(PortOfSection(name));
  }
  for (const std::string& name : stale) conf.Remove(name);
  // A port's section under another spelling ("[lo x]") is its section: a second would
  // make ptp4l run the port twice.
  for (const std::string& e : FETHList)
    if (std::none_of(ports.begin(), ports.end(), [&](const std::string& p) { return SameText(p, e); }))
      conf.GetLocalSection(e);
}

void TPTP4LConf::ToNTP(TStrings& target) const {
  if (FNTPStratum < 0 || eth().empty()) return;
  target.push_back("# PTP" + id());
  target.push_back("server 127.127.28." + id() + " minpoll 3 maxpoll 4 mode 1");
  target.push_back("fudge 127.127.28." + id() + " refid PTP" + id() + " stratum " + std::to_string(FNTPStratum));
}

}  // namespace gw
