#include "setup_LinuxConf_Serial.h"

#include "gw_text.h"
#include "setup_LinuxConf_NetValues.h"

namespace gw {

namespace {

// Keeps the PPP unit (number + 200) a plain 32-bit number.
constexpr std::int32_t kMaxSerialNumber = 1000000;

std::string SerialPath(std::int32_t n) { return "etc\\ppp\\serial" + std::to_string(n) + ".conf"; }

std::string Quoted(const std::string& v) { return "\"" + v + "\""; }

void CheckOptionalAddress(const std::string& v, const char* what) {
  if (!v.empty()) CheckIPv4Address(v, what);
}

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// One "KEY=VALUE" line of the file as the shell that sources it reads it: blanks, tabs
// and an "export" may stand before the key, the value is one word (quoted parts
// included) right after the "=" and a "# comment" may follow it; a blank or ";" ends the word.
struct TShellAssignment {
  std::size_t valueBegin = 0;
  std::size_t valueEnd = 0;
  bool ok = false;
};

TShellAssignment ParseAssignment(std::string_view line, std::string_view key) {
  TShellAssignment a;
  std::size_t i = 0;
  while (i < line.size() && IsBlankOrTab(line[i])) ++i;
  if (line.substr(i).starts_with("export") && i + 6 < line.size() && IsBlankOrTab(line[i + 6])) {
    i += 6;
    while (i < line.size() && IsBlankOrTab(line[i])) ++i;
  }
  const std::size_t eq = line.find('=', i);
  if (eq == std::string_view::npos || !SameText(Trim(line.substr(i, eq - i)), key)) return a;
  // The word starts right after "=": in "KEY= x" the key is set empty and "x" runs as a
  // command, so "x" is never the value.
  const std::size_t v = eq + 1;
  std::size_t e = v;
  char quote = 0;
  for (; e < line.size(); ++e) {
    const char c = line[e];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (IsBlankOrTab(c) || c == ';') {
      break;
    }
  }
  a.valueBegin = v;
  a.valueEnd = e;
  a.ok = true;
  return a;
}

// The last line assigning the key: the one whose value the shell keeps.
int AssignmentIndex(const TStrings& lines, std::string_view key) {
  for (std::size_t i = lines.size(); i-- > 0;)
    if (ParseAssignment(lines[i], key).ok) return static_cast<int>(i);
  return -1;
}

// The value with its quotes removed; empty when the key has no line.
std::string AssignmentValue(const TStrings& lines, std::string_view key) {
  const int i = AssignmentIndex(lines, key);
  if (i < 0) return {};
  const std::string& line = lines[static_cast<std::size_t>(i)];
  const TShellAssignment a = ParseAssignment(line, key);
  std::string v = line.substr(a.valueBegin, a.valueEnd - a.valueBegin);
  std::erase_if(v, [](char c) { return c == '"' || c == '\''; });
  return v;
}

// Replaces the value of every line assigning the key (what stands before it and a comment
// after it stay; no other line would win in the shell), or appends "KEY=value".
void SetAssignment(TStrings& lines, const std::string& key, const std::string& value) {
  bool found = false;
  for (std::string& line : lines) {
    const TShellAssignment a = ParseAssignment(line, key);
    if (!a.ok) continue;
    found = true;
    const std::string rest = line.substr(a.valueEnd);
    const std::string t = Trim(rest);
    line = line.substr(0, a.valueBegin) + value + (t.empty() || t.front() == '#' ? rest : std::string());
  }
  if (!found) lines.push_back(key + "=" + value);
}

}  // namespace

TLinuxConf_SerialIF_data::TLinuxConf_SerialIF_data() : TLinuxConf_FileParser(SerialPath(0), "SERIAL0CONF") {
  toData();
}

void TLinuxConf_SerialIF_data::Setremote_ip(const std::string& v) {
  CheckOptionalAddress(v, "Peer address");
  Fremote_ip = v;
}

void TLinuxConf_SerialIF_data::Setlocal_ip(const std::string& v) {
  CheckOptionalAddress(v, "Local address");
  Flocal_ip = v;
}

void TLinuxConf_SerialIF_data::Setid(std::int32_t v) {
  if (v < 0 || v > kMaxSerialNumber)
    throw ENetworkValueError("Serial interface number " + std::to_string(v) + " is out of range");
  Fnr = v;
  if (conf()) conf()->SetLinuxPath(SerialPath(v));
}

void TLinuxConf_SerialIF_data::writeLines(TStrings& lines) {
  auto num = [](std::int32_t v) { return Quoted(std::to_string(v)); };
  SetAssignment(lines, "PORT_TTY", num(Ftty));
  SetAssignment(lines, "SERIALIF_BAUDRATE", num(Fbaudrate));
  SetAssignment(lines, "MRU", num(Fmru));
  SetAssignment(lines, "MTU", num(Fmtu));
  // The file is read by the shell: only checked addresses ever stand between the quotes.
  SetAssignment(lines, "SERIALIF_LOCAL_IP", Quoted(IsValidIPv4Address(Flocal_ip) ? Flocal_ip : ""));
  SetAssignment(lines, "SERIALIF_REMOTE_IP", Quoted(IsValidIPv4Address(Fremote_ip) ? Fremote_ip : ""));
  SetAssignment(lines, "SERIALIF_UNIT", num(unitnr()));
  SetAssignment(lines, "IF_NUMBER", num(Fnr));
  SetAssignment(lines, "DEFAULT_ROUTE", Quoted(FdefRoute ? "yes" : "no"));
}

void TLinuxConf_SerialIF_data::readLines(const TStrings& lines) {
  Fproblems.clear();
  auto text = [&](const char* key) { return AssignmentValue(lines, key); };
  auto num = [&](const char* key, std::int32_t def) { return StrToIntDef(text(key), def); };
  auto address = [&](const char* key) {
    std::string v = text(key);
    if (v.empty() || IsValidIPv4Address(v)) return v;
    Fproblems.push_back("WARNING: " + (conf() ? conf()->LinuxPath() : std::string()) + ": " + key + " \"" + v +
                        "\" is not an IPv4 address; it is left empty");
    return std::string();
  };
  Ftty = num("PORT_TTY", 0);
  Fbaudrate = num("SERIALIF_BAUDRATE", 9600);
  Fmru = num("MRU", 200);
  Fmtu = num("MTU", 200);
  Flocal_ip = address("SERIALIF_LOCAL_IP");
  Fremote_ip = address("SERIALIF_REMOTE_IP");
  // A file without a usable number keeps the one it was found under, so it is not
  // renumbered onto another interface's file.
  const std::int32_t nr = num("IF_NUMBER", Fnr);
  if (nr >= 0 && nr <= kMaxSerialNumber) Setid(nr);
  FdefRoute = text("DEFAULT_ROUTE") == "yes";
}

void TLinuxConf_SerialIF_data::Copy(const TLinuxConf_SerialIF_data& source) {
  Fmtu = source.Fmtu;
  Fbaudrate = source.Fbaudrate;
  Fremote_ip = source.Fremote_ip;
  FdefRoute = source.FdefRoute;
  Ftty = source.Ftty;
  Flocal_ip = source.Flocal_ip;
  Setid(source.Fnr);
  Fmru = source.Fmru;
}

TLinuxConf_SerialIF_data* TLinuxConf_serialXList::AddCopy(const TLinuxConf_SerialIF_data& source) {
  auto item = std::make_unique<TLinuxConf_SerialIF_data>();
  item->Copy(source);
  return Add(std::move(item));
}

}  // namespace gw
