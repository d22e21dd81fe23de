#include "setup_LinuxConf_Serial.h"

#include "gw_text.h"
#include "setup_LinuxConf_NetValues.h"

namespace gw {

namespace {

// Keeps the PPP unit (number + 200) a plain 32-bit number.
constexpr std::int32_t kMaxSerialNumber = 1000000;

std::string SerialPath(std::int32_t n) { return "etc\\ppp\\serial" + std::to_string(n) + ".conf"; }

std::string RemoveQuotes(std::string s) {
  std::erase(s, '"');
  return s;
}

std::string Quoted(const std::string& v) { return "\"" + v + "\""; }

void CheckOptionalAddress(const std::string& v, const char* what) {
  if (!v.empty()) CheckIPv4Address(v, what);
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
  SetKeyLineValue(lines, "PORT_TTY", num(Ftty));
  SetKeyLineValue(lines, "SERIALIF_BAUDRATE", num(Fbaudrate));
  SetKeyLineValue(lines, "MRU", num(Fmru));
  SetKeyLineValue(lines, "MTU", num(Fmtu));
  // The file is read by the shell: only checked addresses ever stand between the quotes.
  SetKeyLineValue(lines, "SERIALIF_LOCAL_IP", Quoted(IsValidIPv4Address(Flocal_ip) ? Flocal_ip : ""));
  SetKeyLineValue(lines, "SERIALIF_REMOTE_IP", Quoted(IsValidIPv4Address(Fremote_ip) ? Fremote_ip : ""));
  SetKeyLineValue(lines, "SERIALIF_UNIT", num(unitnr()));
  SetKeyLineValue(lines, "IF_NUMBER", num(Fnr));
  SetKeyLineValue(lines, "DEFAULT_ROUTE", Quoted(FdefRoute ? "yes" : "no"));
}

void TLinuxConf_SerialIF_data::readLines(const TStrings& lines) {
  Fproblems.clear();
  auto text = [&](const char* key) { return RemoveQuotes(KeyLineValue(lines, key)); };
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
