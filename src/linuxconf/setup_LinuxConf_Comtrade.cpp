/*
 * Converts the collector's settings, record providers and SSH destinations between fields and the
 * text of their files. List items travel as one CSV line each, joined by toCSV and split again by
 * fromCSV. The settings are shell assignments instead, so writeLines quotes its values for the
 * shell, and readLines keeps a path only if writeLines would accept it. TLinuxConf_Comtrade owns
 * the three parsers and passes fromData and toData on to them in one order, while the identity
 * file stays plain text beside them.
 */
#include "setup_LinuxConf_Comtrade.h"

#include "gw_text.h"
#include "setup_LinuxConf_NetValues.h"
#include "setup_general.h"

namespace gw {

namespace {

std::string JoinFields(std::initializer_list<std::string> fields) {
  std::string r;
  bool first = true;
  // The flag, not an empty result, decides on the comma, so an empty first field still gets its
  // separator: "" and "a" give ",a".
  for (const std::string& f : fields) {
    if (!first) r += ',';
    first = false;
    r += ComtradeCSVField(f);
  }
  return r;
}


std::int32_t NumberOr(const std::string& text, std::int32_t def) {
  std::int32_t v = 0;
  // No range is checked: a number that parses is returned even when it is negative or very large.
  return TryStrToInt(text, v) ? v : def;
}

}  // namespace

std::string ComtradeCSVField(const std::string& field) {
  std::string f = field;
  // Line breaks are replaced before the quoting test, so a break alone causes no quotes: a field
  // of "a", a line break and "b" becomes a b without quotes.
  for (char& c : f)
    if (c == '\r' || c == '\n') c = ' ';
  if (f.find_first_of(",\"") == std::string::npos) return f;
  return "\"" + StringReplaceAll(f, "\"", "\"\"") + "\"";
}

// ---- items ----

void TLinuxConf_Comtrade_data::fromCSV(const std::string& text) {
  const std::vector<std::string> f = SplitDelimitedStrict(text, ',');
  if (f.size() < 3) return;
  providerIP = f[0];
  providerPort = NumberOr(f[1], 7001);
  iedIP = f[2];
  if (f.size() > 3) folder = f[3];
}

std::string TLinuxConf_Comtrade_data::toCSV() const {
  return JoinFields({providerIP, std::to_string(providerPort), iedIP, folder});
}

void TLinuxConf_ComtradeSSH_data::fromCSV(const std::string& text) {
  const std::vector<std::string> f = SplitDelimitedStrict(text, ',');
  // A shorter line fills nothing, but the list still appends the item, which is then written as
  // ",,".
  if (f.size() < 3) return;
  account = f[0];
  server = f[1];
  folder = f[2];
}

std::string TLinuxConf_ComtradeSSH_data::toCSV() const { return JoinFields({account, server, folder}); }

// ---- settings ----

TLinuxConf_Comtrade_settings::TLinuxConf_Comtrade_settings()
    : TLinuxConf_FileParser("etc\\default\\comtraded", "COMTRADED") {
  toData();
}

namespace {
// Repeated assignments are left one line, the one the shell takes.
void SetSingleKey(TStrings& lines, const std::string& key, const std::string& value) {
  SetShellKey(lines, key, value);
}
}  // namespace

// The file is sourced by the device's shell: each value reads there exactly as it is here.
void TLinuxConf_Comtrade_settings::writeLines(TStrings& lines) {
  // Tested before the first key is set, because a throw further down would leave lines half
  // changed.
  if (!IsShellLineValue(path))
    throw EComtradeValueError("COMTRADE files path " + ShownValue(path) +
                              " holds a line break or another control character, which the collector's settings "
                              "file cannot hold");
  SetSingleKey(lines, "FILES_PATH", ShellDoubleQuoted(path));
  SetSingleKey(lines, "FILES_SIZE_MAX", "");
  SetSingleKey(lines, "IED_FILES_SIZE_MAX", ShellDoubleQuoted(std::to_string(IEDCapacity)));
  SetSingleKey(lines, "MOUNT_SD", ShellDoubleQuoted(mountSD ? "yes" : "no"));
  SetSingleKey(lines, "DELETE_OLDEST", ShellDoubleQuoted(deleteOld ? "yes" : "no"));
}

void TLinuxConf_Comtrade_settings::readLines(const TStrings& lines) {
  auto value = [&lines](const char* key) { return ShellKeyValue(lines, key); };
  // The problems describe one read only, so those of the read before are dropped first.
  Fproblems.clear();
  for (const std::string& u : ShellUnmodelled(lines)) Fproblems.push_back(FileWarning(conf(), u));
  bool unsafe = false;
  path = ShellKeyValue(lines, "FILES_PATH", &unsafe);
  // Two tests: the flag reports what the shell would expand or run, and IsShellLineValue is the
  // condition writeLines throws on. A path that passes both can be written back.
  if (unsafe || !IsShellLineValue(path)) {
    Fproblems.push_back(FileWarning(conf(), "FILES_PATH " + ShownValue(path) +
                                                " holds a line break or something the shell would expand or run; "
                                                "it is left out"));
    path.clear();
  }
  capacity = NumberOr(value("FILES_SIZE_MAX"), 1024);
  IEDCapacity = NumberOr(value("IED_FILES_SIZE_MAX"), 20);
  // Only the exact text "yes" switches the option on; "YES" or "1" reads as off, and the next
  // write turns it into "no".
  mountSD = value("MOUNT_SD") == "yes";
  deleteOld = value("DELETE_OLDEST") == "yes";
}

// ---- the model ----

TLinuxConf_Comtrade::TLinuxConf_Comtrade()
    : Fservers(std::make_unique<TLinuxConf_ComtradeSSHListFile>()),
      Fproviders(std::make_unique<TLinuxConf_ComtradeListFile>()),
      Fsettings(std::make_unique<TLinuxConf_Comtrade_settings>()) {
  Fcomtrade_id = AddConfFile("etc\\comtrade_id", "");
  Fcomtrade_id->Setmode(lcm_Manual);
  // A private key: ssh refuses an identity file others can read.
  Fcomtrade_id->Setsecret(true);
  LoadFileDefaults(Fcomtrade_id);
}

TLinuxConf_Comtrade::~TLinuxConf_Comtrade() = default;

void TLinuxConf_Comtrade::defaults() {
  for (TLinuxConf_FileParser* p : std::initializer_list<TLinuxConf_FileParser*>{Fsettings.get(), Fservers.get(),
                                                                                 Fproviders.get()})
    p->conf()->LoadDefaults();
  Fservers->list().ClearAndFree();
  Fproviders->list().ClearAndFree();
  Fcomtrade_id->LoadDefaults();
}

void TLinuxConf_Comtrade::fromData() {
  Fsettings->fromData();
  Fservers->fromData();
  Fproviders->fromData();
}

void TLinuxConf_Comtrade::toData() {
  Fsettings->toData();
  Fservers->toData();
  Fproviders->toData();
}

}  // namespace gw
