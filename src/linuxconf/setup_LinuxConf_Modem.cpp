#include "setup_LinuxConf_Modem.h"

#include <algorithm>

#include "AppParamsConfig.h"
#include "gw_text.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_NetValues.h"

namespace gw {

const char* const kSIMPINPlaceholder = "[SIMPIN]";

namespace {

bool IsSIMPIN(const std::string& v) {
  return v.size() >= 4 && v.size() <= 8 && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

const std::string& PINSetting(const TZXTOptionsIni& o, bool vmx53) {
  return vmx53 ? o.VMX53SIMDefaultPIN() : o.SIMDefaultPIN();
}

}  // namespace

std::string SIMDefaultPIN(bool vmx53) {
  const std::string& v = PINSetting(TSettings::Instance().Options(), vmx53);
  if (IsSIMPIN(v)) return v;
  return PINSetting(TZXTOptionsIni(), vmx53);
}

TStrings SIMDefaultPINProblems() {
  TStrings r;
  for (const bool vmx53 : {false, true})
    if (!IsSIMPIN(PINSetting(TSettings::Instance().Options(), vmx53)))
      r.push_back(std::string("the setting ") + (vmx53 ? "VMX53SIMDefaultPIN" : "SIMDefaultPIN") +
                  " is no SIM PIN of four to eight digits; the default chat scripts use " + SIMDefaultPIN(vmx53));
  return r;
}

// ---- the SIM record ----

void TLinuxConf_ChatFile::defaults() {
  pin.clear();
  apn.clear();
  operatorcode.clear();
  QoS = false;
  Fnetwork = gw_mAutomatic;
  Fnetwork_old = 25;
  Fnetwork_v2 = "Auto";
}

void TLinuxConf_ChatFile::Setnetwork(TGWModemNetworkSelection value) {
  struct Row {
    TGWModemNetworkSelection n;
    std::int32_t old;
    const char* v2;
  };
  static const Row rows[] = {{gw_mGSM_EDGE, 12, "2G"},
                             {gw_mUTRAN, 22, "3G"},
                             {gw_m4G, 25, "4G"},
                             {gw_mAutomatic, 25, "Auto"},
                             {gw_mLatest, 22, "max"}};
  Fnetwork = value;
  for (const Row& r : rows)
    if (r.n == value) {
      Fnetwork_old = r.old;
      Fnetwork_v2 = r.v2;
    }
}

void TLinuxConf_ChatFile::Setnetwork_v2(const std::string& text) {
  const std::string t = LowerCase(text);
  if (t == "2g")
    Setnetwork(gw_mGSM_EDGE);
  else if (t == "3g")
    Setnetwork(gw_mUTRAN);
  else if (t == "4g")
    Setnetwork(gw_m4G);
  else if (t == "auto")
    Setnetwork(gw_mAutomatic);
  else if (t == "max")
    Setnetwork(gw_mLatest);
}

void TLinuxConf_ChatFile::Setnetwork_old(std::int32_t value) {
  if (value == 12)
    Setnetwork(gw_mGSM_EDGE);
  else if (value == 22)
    Setnetwork(gw_mUTRAN);
  else if (value == 25)
    Setnetwork(gw_mAutomatic);
}

namespace {

// An APN is dot-separated labels of letters, digits and hyphens (underscores are met
// too); a PIN and an operator code are digits. Anything else could end a chat string,
// add an expect/send pair or a line, or be expanded by the shell reading the SIM file.
bool IsAPNChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct SIMField {
  std::string TLinuxConf_ChatFile::*field;
  const char* what;
  bool (*ok)(char);
  const char* allowed;
};

const SIMField kSIMFields[] = {
    {&TLinuxConf_ChatFile::apn, "APN", IsAPNChar, "letters, digits, \".\", \"-\" and \"_\""},
    {&TLinuxConf_ChatFile::pin, "PIN", IsDigit, "digits"},
    {&TLinuxConf_ChatFile::operatorcode, "operator code", IsDigit, "digits"},
};

std::string Refusal(int sim, const SIMField& f, const std::string& v) {
  return "SIM " + std::to_string(sim) + " " + f.what + " \"" + v + "\" is refused: only " + f.allowed +
         " may stand in a modem chat script";
}

bool Allowed(const SIMField& f, const std::string& v) { return std::all_of(v.begin(), v.end(), f.ok); }

}  // namespace

void TLinuxConf_ChatFile::CheckValues(int sim) const {
  for (const SIMField& f : kSIMFields)
    if (!Allowed(f, this->*f.field)) throw EChatValueError(Refusal(sim, f, this->*f.field));
}

// ---- readers ----

namespace {

std::string ItemAfterPattern(const TStrings& lines, std::string_view pattern, char separator, std::size_t index,
                             bool& found) {
  found = false;
  for (const std::string& line : lines) {
    const std::size_t p = LowerCase(line).find(pattern);
    if (p == std::string::npos) continue;
    found = true;
    std::string rest = line.substr(p);
    rest.erase(std::remove(rest.begin(), rest.end(), '"'), rest.end());
    const TStrings items = SplitString(rest, std::string(1, separator));
    return index < items.size() ? items[index] : std::string();
  }
  return {};
}

std::string ItemAfterPattern(const TStrings& lines, std::string_view pattern, char separator, std::size_t index) {
  bool found = false;
  return ItemAfterPattern(lines, pattern, separator, index, found);
}

int FindLineContaining(const TStrings& lines, std::string_view lowerText) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (LowerCase(lines[i]).find(lowerText) != std::string::npos) return static_cast<int>(i);
  return -1;
}

std::int32_t NetworkCode(TGWModemNetworkSelection n) {
  switch (n) {
    case gw_mGSM_EDGE:
      return 12;
    case gw_mUTRAN:
    case gw_mLatest:
      return 22;
    default:
      return 25;
  }
}

}  // namespace

std::string parseAPN(const TStrings& lines) { return ItemAfterPattern(lines, "cgdcont", ',', 2); }

std::string parseOperatorCode(const TStrings& lines) { return Trim(ItemAfterPattern(lines, "at+cops=", ',', 2)); }

std::string parsePIN(const TStrings& lines) { return Trim(ItemAfterPattern(lines, "at+cpin", '=', 1)); }

TGWModemNetworkSelection parseNetwork(const TStrings& lines) {
  bool found = false;
  const std::string code = Trim(ItemAfterPattern(lines, "at+ws46=", '=', 1, found));
  if (!found) return gw_mAutomatic;
  switch (StrToIntDef(code, 25)) {
    case 12:
      return gw_mGSM_EDGE;
    case 22:
      return gw_mUTRAN;
    default:
      return gw_mAutomatic;
  }
}

bool parseQoS(const TStrings& lines) {
  return FindLineContaining(lines, "at+cgq") >= 0 || FindLineContaining(lines, "at+cgeq") >= 0;
}

// ---- writers ----

void WriteChatScript(const TLinuxConf_ChatFile& model, TLinuxConfFile& script, bool vmx53) {
  if (model.apn.empty()) {
    script.Setcontent("");
    return;
  }
  script.defaults().SetValue(kSIMPINPlaceholder, SIMDefaultPIN(vmx53));
  script.LoadDefaults();
  const TStrings& def = script.data();
  const std::string oldAPN = parseAPN(def);
  const std::string oldPIN = parsePIN(def);
  const std::int32_t oldCode = NetworkCode(parseNetwork(def));
  std::string text = JoinStrings(def, "\n");
  if (!oldAPN.empty()) text = StringReplaceAll(text, oldAPN, model.apn);
  text = StringReplaceAll(text, "at+ws46=" + std::to_string(oldCode), "at+ws46=" + std::to_string(model.network_old()));
  if (!model.pin.empty() && !oldPIN.empty()) text = StringReplaceAll(text, "cpin=" + oldPIN, "cpin=" + model.pin);
  TStrings lines = SplitString(text, "\n");
  if (def.empty()) lines.clear();
  if (model.pin.empty()) {
    const int i = FindLineContaining(lines, LowerCase("cpin=" + oldPIN));
    if (i > 0 && i + 1 < static_cast<int>(lines.size())) lines.erase(lines.begin() + (i - 1), lines.begin() + (i + 2));
  }
  if (!model.QoS) {
    const int i = FindLineContaining(lines, "at+cgqmin=");
    if (i > 0 && i + 1 < static_cast<int>(lines.size())) {
      const auto first = lines.begin() + (i - 1);
      lines.erase(first, first + std::min<std::ptrdiff_t>(6, lines.end() - first));
    }
  }
  for (std::string& line : lines)
    if (LowerCase(line).find("at+cops=") != std::string::npos)
      line = model.operatorcode.empty() ? "\"\" at+cops=0" : "\"\" at+cops=1,2,\"" + model.operatorcode + "\"";
  script.Setdata(lines);
}

void WriteSimConf(const TLinuxConf_ChatFile& model, TLinuxConfFile& file) {
  TStrings& l = file.data();
  if (model.apn.empty()) {
    l.clear();
    return;
  }
  SetKeyLineValue(l, "APN", model.apn);
  if (!model.pin.empty()) {
    SetKeyLineValue(l, "PIN", model.pin);
    SetKeyLineValue(l, "#PIN", "");
  } else {
    SetKeyLineValue(l, "PIN", "");
    SetKeyLineValue(l, "#PIN", SIMDefaultPIN(false));
  }
  SetKeyLineValue(l, "NETWORK", std::to_string(model.network_old()));
  SetKeyLineValue(l, "NETWORK_V2", model.network_v2());
  SetKeyLineValue(l, "OPERATOR", model.operatorcode);
}

bool ReadChatScript(TLinuxConf_ChatFile& model, const TLinuxConfFile& script) {
  const TStrings& l = script.data();
  if (l.empty()) return false;
  model.apn = parseAPN(l);
  model.pin = parsePIN(l);
  model.Setnetwork(parseNetwork(l));
  model.operatorcode = parseOperatorCode(l);
  model.QoS = parseQoS(l);
  return true;
}

namespace {

// A value of the shell-read settings file as the shell takes it: without the double or
// single quotes around it.
std::string ShellWord(std::string v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

bool ReadSimConf(TLinuxConf_ChatFile& model, const TLinuxConfFile& file) {
  const TStrings& l = file.data();
  if (l.empty()) return false;
  model.apn = ShellWord(KeyLineValue(l, "apn"));
  model.pin = ShellWord(KeyLineValue(l, "pin"));
  switch (StrToIntDef(Trim(KeyLineValue(l, "network")), 0)) {
    case 12:
      model.Setnetwork(gw_mGSM_EDGE);
      break;
    case 22:
      model.Setnetwork(gw_mUTRAN);
      break;
    default:
      model.Setnetwork(gw_mAutomatic);
  }
  std::string v2 = KeyLineValue(l, "network_v2");
  v2.erase(std::remove_if(v2.begin(), v2.end(), [](char c) { return c == '"' || c == '\''; }), v2.end());
  const std::string lv = LowerCase(v2);
  if (lv == "2")
    v2 = "2g";
  else if (lv == "3")
    v2 = "3g";
  else if (lv == "4")
    v2 = "4g";
  else if (lv == "a")
    v2 = "auto";
  model.Setnetwork_v2(v2);
  std::int32_t op = 0;
  const std::string o = ShellWord(KeyLineValue(l, "operator"));
  model.operatorcode = TryStrToInt(o, op) ? o : std::string();
  return true;
}

// ---- the aggregate's steps ----

void TLinuxConf::fromChatFiles() {
  // Every value is checked before any file changes.
  chatfiles(0)->CheckValues(1);
  chatfiles(1)->CheckValues(2);
  WriteChatScript(*chatfiles(0), *file_sim1_chat, false);
  WriteChatScript(*chatfiles(1), *file_sim2_chat, false);
  WriteChatScript(*chatfiles(0), *file_VMX53_sim1_chat, true);
  WriteChatScript(*chatfiles(1), *file_VMX53_sim2_chat, true);
  WriteSimConf(*chatfiles(0), *file_sim1_conf);
  WriteSimConf(*chatfiles(1), *file_sim2_conf);
}

void TLinuxConf::keepSIMValues(int sim, const TLinuxConfFile* file) {
  TLinuxConf_ChatFile& m = *chatfiles(sim - 1);
  for (const SIMField& f : kSIMFields) {
    std::string& v = m.*f.field;
    if (Allowed(f, v)) continue;
    problem(file, Refusal(sim, f, v) + "; it is left out");
    v.clear();
  }
}

void TLinuxConf::toChatFiles(const std::string& from, bool writeBack) {
  for (const std::string& p : SIMDefaultPINProblems()) problem(nullptr, p);
  auto is = [&](const TLinuxConfFile* f) { return !from.empty() && (from == f->LinuxPath() || from == f->LinuxPathN()); };
  const TLinuxConfFile* files[2][3] = {{file_sim1_conf, file_VMX53_sim1_chat, file_sim1_chat},
                                       {file_sim2_conf, file_VMX53_sim2_chat, file_sim2_chat}};
  // A value read that fromChatFiles would refuse is left out, so that a hand-edited
  // file never keeps the configuration from being written.
  bool single = false;
  for (int s = 0; s < 2; ++s)
    for (int k = 0; k < 3; ++k)
      if (is(files[s][k])) {
        single = true;
        if (k == 0 ? ReadSimConf(*chatfiles(s), *files[s][k]) : ReadChatScript(*chatfiles(s), *files[s][k]))
          keepSIMValues(s + 1, files[s][k]);
      }
  if (!single) {
    for (int s = 0; s < 2; ++s)
      for (int k = 0; k < 3; ++k)
        if (k == 0 ? ReadSimConf(*chatfiles(s), *files[s][k]) : ReadChatScript(*chatfiles(s), *files[s][k])) {
          keepSIMValues(s + 1, files[s][k]);
          break;
        }
  }
  if (writeBack) fromChatFiles();
}

}  // namespace gw
