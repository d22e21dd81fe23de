#include "setup_LinuxConf_Serial.h"

#include <algorithm>

#include "gw_text.h"
#include "setup_LinuxConf_NetValues.h"
#include "setup_LinuxConf_Strings.h"

namespace gw {

namespace {

// Keeps the PPP unit (number + 200) a plain 32-bit number.
constexpr std::int32_t kMaxSerialNumber = 1000000;

std::string SerialPath(std::int32_t n) { return "etc\\ppp\\serial" + std::to_string(n) + ".conf"; }

std::string Quoted(const std::string& v) { return "\"" + v + "\""; }

void CheckOptionalAddress(const std::string& v, const char* what) {
  if (!v.empty()) CheckIPv4Address(v, what);
}

// The file is sourced by dash and read as dash reads it: the model holds the assignments at
// its top level (the last one of a key wins; "mtu" is another variable than "MTU").
// Commands, blocks and what an open quote swallows are kept as written.
const TShellAssignment* LastAssignment(const TShellScript& s, std::string_view key) {
  for (std::size_t i = s.top.size(); i-- > 0;)
    if (s.top[i].key == key) return &s.top[i];
  return nullptr;
}

// The value as the shell assigns it; empty when the key has no assignment.
std::string AssignmentValue(const TShellScript& s, std::string_view key) {
  const TShellAssignment* a = LastAssignment(s, key);
  return a ? a->value : std::string();
}

TStrings LinesOf(std::string_view text) {
  TStrings out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t j = text.find('\n', i);
    if (j == std::string_view::npos) j = text.size();
    out.emplace_back(text.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// Replaces the value of every assignment of the key where it stands (what shares its line
// stays), or adds "KEY=value" on a line of its own.
void SetAssignment(TStrings& lines, const std::string& key, const std::string& value) {
  const TShellScript s = ScanShell(lines);
  std::string text = s.text;
  bool found = false;
  for (std::size_t i = s.top.size(); i-- > 0;) {  // from the end: the offsets before stay
    const TShellAssignment& a = s.top[i];
    if (a.key != key) continue;
    found = true;
    text.replace(a.valueBegin, a.end - a.valueBegin, value);
  }
  if (!found) {
    // Past an open quote the shell takes nothing. A command naming the key ("KEY= word" runs
    // the word with KEY set for it alone) runs after the new line, as it did before.
    std::size_t at = std::min(s.openAt, text.size());
    const std::string named = key + "=";
    for (const TShellSpan& o : s.other)
      if (o.begin < at && text.substr(o.begin, o.end - o.begin).find(named) != std::string::npos) {
        // Below the interpreter line, which only counts as the first line.
        at = text.starts_with("#!") ? text.find('\n') + 1 : 0;
        break;
      }
    text.insert(at, key + "=" + value + "\n");
  }
  lines = LinesOf(text);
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
  auto num = [](std::int32_t v) { return std::to_string(v); };
  auto set = [&](const char* key, const std::string& shown) {
    const auto k = Fkept.find(key);
    if (k != Fkept.end() && k->second == shown) return;  // not edited: the line stays as written
    SetAssignment(lines, key, Quoted(shown));
  };
  set("PORT_TTY", num(Ftty));
  set("SERIALIF_BAUDRATE", num(Fbaudrate));
  set("MRU", num(Fmru));
  set("MTU", num(Fmtu));
  // The file is read by the shell: only checked addresses ever stand between the quotes.
  set("SERIALIF_LOCAL_IP", IsValidIPv4Address(Flocal_ip) ? Flocal_ip : "");
  set("SERIALIF_REMOTE_IP", IsValidIPv4Address(Fremote_ip) ? Fremote_ip : "");
  set("SERIALIF_UNIT", num(unitnr()));
  set("IF_NUMBER", num(Fnr));
  set("DEFAULT_ROUTE", FdefRoute ? "yes" : "no");
}

void TLinuxConf_SerialIF_data::readLines(const TStrings& lines) {
  Fproblems.clear();
  Fkept.clear();
  const TShellScript script = ScanShell(lines);
  const std::string path = conf() ? conf()->LinuxPath() : std::string();
  // The shell reads a carriage return as part of the word before it ("1500\r").
  if (conf() && conf()->droppedCarriageReturns() > 0)
    Fproblems.push_back("WARNING: " + path + ": line " + std::to_string(conf()->firstDroppedCarriageReturnLine() + 1) +
                        ": " + std::to_string(conf()->droppedCarriageReturns()) +
                        " carriage return(s) dropped, which the shell would read as part of the values");
  int last = -1;
  for (const TShellSpan& o : script.other) {
    if (o.line == last) continue;
    last = o.line;
    std::string shown = script.text.substr(o.begin, o.end - o.begin);
    shown = shown.substr(0, shown.find('\n'));
    if (shown.size() > 60) shown = shown.substr(0, 60) + "...";
    Fproblems.push_back("WARNING: " + path + ": line " + std::to_string(o.line + 1) + " " + ShownValue(shown) +
                        " is a command or a block the shell runs; no value is read from it and it is kept as written");
  }
  std::vector<const char*> kept;
  auto keep = [&](const char* key, const TShellAssignment& a, const char* why) {
    const std::string raw = ShownValue(a.raw);  // escaped, without ShownValue's own quotes
    Fproblems.push_back("WARNING: " + path + ": line " + std::to_string(a.line + 1) + " " + key + "=" +
                        raw.substr(1, raw.size() - 2) + " " + why +
                        "; no value is read from it and it is kept as written");
    kept.push_back(key);
  };
  // A value the shell builds ("$BASE", "$((...))") is not known before the device runs the file.
  auto built = [&](const char* key) {
    const TShellAssignment* a = LastAssignment(script, key);
    if (a && a->unsafe) keep(key, *a, "is built by the shell");
    return a && a->unsafe;
  };
  auto text = [&](const char* key) { return AssignmentValue(script, key); };
  auto num = [&](const char* key, std::int32_t def) {
    if (built(key)) return def;
    const TShellAssignment* a = LastAssignment(script, key);
    std::int32_t v = def;
    if (a && !a->value.empty() && !TryStrToInt(a->value, v)) keep(key, *a, "is not a number");
    return v;
  };
  // An address is never kept as written: only checked ones stand between the quotes.
  auto address = [&](const char* key) {
    std::string v = text(key);
    if (v.empty() || IsValidIPv4Address(v)) return v;
    // A quote may take line breaks into the value: shown escaped.
    Fproblems.push_back("WARNING: " + path + ": " + key + " " + ShownValue(v) +
                        " is not an IPv4 address; it is left empty");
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
  FdefRoute = !built("DEFAULT_ROUTE") && text("DEFAULT_ROUTE") == "yes";
  const std::map<std::string, std::string> shown = {
      {"PORT_TTY", std::to_string(Ftty)},          {"SERIALIF_BAUDRATE", std::to_string(Fbaudrate)},
      {"MRU", std::to_string(Fmru)},               {"MTU", std::to_string(Fmtu)},
      {"SERIALIF_LOCAL_IP", Flocal_ip},            {"SERIALIF_REMOTE_IP", Fremote_ip},
      {"IF_NUMBER", std::to_string(Fnr)},          {"DEFAULT_ROUTE", FdefRoute ? "yes" : "no"}};
  for (const char* k : kept) Fkept[k] = shown.at(k);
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
