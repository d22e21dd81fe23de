/*
 * Carries the settings of two SIM cards between their models and the device files: two chat
 * scripts and one shell-style settings file for each SIM. Reading goes through toChatFiles, which
 * picks the source files, fills the models and has keepSIMValues empty what the table of field
 * rules refuses. Writing goes through fromChatFiles, which applies the same table but throws on a
 * refused value before it touches a file. A chat script is made by patching the device's default
 * script, while the settings file has its keys set in place. On write-back the scripts must be
 * compared with their regenerated form before they are overwritten.
 */
#include "setup_LinuxConf_Modem.h"

#include <algorithm>

#include "AppParamsConfig.h"
#include "gw_text.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_NetValues.h"

namespace gw {

const char* const kSIMPINPlaceholder = "[SIMPIN]";

namespace {

// The length test comes first, so an empty text is no PIN: "0000" passes, "123" and "12a4" do not.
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
  // A freshly constructed options object supplies the built-in PIN. The result is copied within
  // this statement, while that temporary object still exists.
  return PINSetting(TZXTOptionsIni(), vmx53);
}

// Tests the raw settings, since SIMDefaultPIN would already have put the built-in PIN in place of
// a bad one.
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
  // This number and the text below must match the gw_mAutomatic row in Setnetwork, because
  // defaults() sets the three forms directly.
  Fnetwork_old = 25;
  Fnetwork_v2 = "Auto";
}

void TLinuxConf_ChatFile::Setnetwork(TGWModemNetworkSelection value) {
  struct Row {
    TGWModemNetworkSelection n;
    std::int32_t old;
    const char* v2;
  };
  // The numeric form is ambiguous: 22 stands for both gw_mUTRAN and gw_mLatest, 25 for both gw_m4G
  // and gw_mAutomatic. The text form differs in each row, so it is the one that brings a selection
  // back exactly.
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

// Where two selections share a number, one is chosen: 22 gives gw_mUTRAN, never gw_mLatest, and 25
// gives gw_mAutomatic, never gw_m4G.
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

// One row of rules for a SIM value. The member pointer lets the same row read the field of a const
// model in CheckValues and clear it in keepSIMValues.
struct SIMField {
  std::string TLinuxConf_ChatFile::*field;
  const char* what;
  // Applied to each character in turn, so an empty value passes; shape then judges the value as a
  // whole.
  bool (*ok)(char);
  const char* allowed;
  // What else an empty-or-not value must keep to; empty when it does.
  std::string (*shape)(const std::string&);
  // A secret is named in messages, never shown.
  bool secret = false;
};

// chat reads a string of at most 1,023 bytes: a longer one is split and shifts every
// expect/send pair after it. An APN has at most 100 octets in labels of at most 63.
std::string APNShape(const std::string& v) {
  if (v.size() > 100) return "it is longer than 100 characters";
  for (const std::string& label : SplitString(v, "."))
    if (label.size() > 63) return "a part between dots is longer than 63 characters";
  return {};
}
// Empty is accepted because a SIM may have no PIN; WriteChatScript then takes the PIN step out.
std::string PINShape(const std::string& v) {
  return v.empty() || IsSIMPIN(v) ? std::string() : std::string("a SIM PIN has four to eight digits");
}
// Empty is accepted and leads to automatic operator selection in the chat script.
std::string OperatorShape(const std::string& v) {
  return v.empty() || v.size() == 5 || v.size() == 6 ? std::string()
                                                     : std::string("an operator code has five or six digits");
}

// CheckValues stops at the first refused row, so this order decides which field its error names.
const SIMField kSIMFields[] = {
    {&TLinuxConf_ChatFile::apn, "APN", IsAPNChar, "letters, digits, \".\", \"-\" and \"_\"", APNShape, false},
    {&TLinuxConf_ChatFile::pin, "PIN", IsDigit, "digits", PINShape, true},
    {&TLinuxConf_ChatFile::operatorcode, "operator code", IsDigit, "digits", OperatorShape, false},
};

// Call this for a refused value only: with all characters allowed the reason comes from shape,
// which is empty for a good value. A value of 41 characters is shown as its first 40 followed by
// "...".
std::string Refusal(int sim, const SIMField& f, const std::string& v) {
  const bool chars = std::all_of(v.begin(), v.end(), f.ok);
  const std::string shown = f.secret      ? std::string()
                            : v.size() > 40 ? " " + ShownValue(v.substr(0, 40)) + "..."
                                            : " " + ShownValue(v);
  return "SIM " + std::to_string(sim) + " " + f.what + shown + " is refused: " +
         (chars ? f.shape(v) : std::string("only ") + f.allowed + " may stand in a modem chat script");
}

bool Allowed(const SIMField& f, const std::string& v) {
  return std::all_of(v.begin(), v.end(), f.ok) && f.shape(v).empty();
}

}  // namespace

void TLinuxConf_ChatFile::CheckValues(int sim) const {
  for (const SIMField& f : kSIMFields)
    if (!Allowed(f, this->*f.field)) throw EChatValueError(Refusal(sim, f, this->*f.field));
}

// ---- readers ----

namespace {

// chat takes a line with "#" in its first column for a comment.
bool IsChatComment(const std::string& line) { return !line.empty() && line[0] == '#'; }

// last: the last step counts (the modem keeps what it was sent last), not the first.
std::string ItemAfterPattern(const TStrings& lines, std::string_view pattern, char separator, std::size_t index,
                             bool& found, bool last = false) {
  // With "OK at+cgdcont=1,IP,internet", the pattern "cgdcont", a comma and index 2, the text from
  // the pattern on splits into "cgdcont=1", "IP" and "internet", and the last is returned. found
  // tells a missing step from a step with no such item; both return an empty text.
  found = false;
  std::string r;
  for (const std::string& line : lines) {
    if (IsChatComment(line)) continue;
    // The pattern must be in lower case. The position is then applied to the original line, so the
    // value keeps its letter case.
    const std::size_t p = LowerCase(line).find(pattern);
    if (p == std::string::npos) continue;
    found = true;
    // Cutting at the pattern keeps separators in the expect string before it from shifting the
    // item numbers.
    std::string rest = line.substr(p);
    // Quotes of either kind are chat's (no value holds one).
    rest.erase(std::remove_if(rest.begin(), rest.end(), [](char c) { return c == '"' || c == '\''; }), rest.end());
    const TStrings items = SplitString(rest, std::string(1, separator));
    r = index < items.size() ? items[index] : std::string();
    if (!last) break;
  }
  return r;
}

std::string ItemAfterPattern(const TStrings& lines, std::string_view pattern, char separator, std::size_t index) {
  bool found = false;
  return ItemAfterPattern(lines, pattern, separator, index, found);
}

// lowerText must already be in lower case, as only the lines are converted. Returns a zero-based
// index, or -1.
int FindLineContaining(const TStrings& lines, std::string_view lowerText) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!IsChatComment(lines[i]) && LowerCase(lines[i]).find(lowerText) != std::string::npos) return static_cast<int>(i);
  return -1;
}

// Must give the same numbers as the table in Setnetwork; WriteChatScript uses it to find the code
// standing in the default script.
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

std::string parseAPN(const TStrings& lines) {
  bool found = false;
  return ItemAfterPattern(lines, "cgdcont", ',', 2, found, true);
}

// "at+cops=1,2,00101" gives "00101"; "at+cops=0" has no third item and gives an empty text, which
// is how automatic selection reads back.
std::string parseOperatorCode(const TStrings& lines) { return Trim(ItemAfterPattern(lines, "at+cops=", ',', 2)); }

// Only a step that sets the PIN: "at+cpin?" asks for the SIM's state.
std::string parsePIN(const TStrings& lines) {
  bool found = false;
  return Trim(ItemAfterPattern(lines, "at+cpin=", '=', 1, found, true));
}

// A missing step, an unreadable number and 25 all give gw_mAutomatic. A script written for gw_m4G
// or gw_mLatest therefore reads back as gw_mAutomatic or gw_mUTRAN.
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
  // The PIN has to be set before LoadDefaults, so that parsePIN below finds real digits that can
  // be replaced or whose step can be removed.
  script.defaults().SetValue(kSIMPINPlaceholder, SIMDefaultPIN(vmx53));
  script.LoadDefaults();
  // A reference to the script's own lines: they stay the unpatched default until Setdata at the
  // end, and the patching works on copies.
  const TStrings& def = script.data();
  const std::string oldAPN = parseAPN(def);
  const std::string oldPIN = parsePIN(def);
  const std::int32_t oldCode = NetworkCode(parseNetwork(def));
  std::string text = JoinStrings(def, "\n");
  // Replaces the old APN wherever it occurs in the text, so a default script needs an APN that is
  // not part of its other lines.
  if (!oldAPN.empty()) text = StringReplaceAll(text, oldAPN, model.apn);
  text = StringReplaceAll(text, "at+ws46=" + std::to_string(oldCode), "at+ws46=" + std::to_string(model.network_old()));
  // The "cpin=" prefix keeps the PIN's digits from matching other numbers in the script.
  if (!model.pin.empty() && !oldPIN.empty()) text = StringReplaceAll(text, "cpin=" + oldPIN, "cpin=" + model.pin);
  TStrings lines = SplitString(text, "\n");
  // An empty default stays a script without lines, whatever splitting an empty text returns.
  if (def.empty()) lines.clear();
  if (model.pin.empty()) {
    const int i = FindLineContaining(lines, LowerCase("cpin=" + oldPIN));
    if (i > 0 && i + 1 < static_cast<int>(lines.size())) lines.erase(lines.begin() + (i - 1), lines.begin() + (i + 2));
  }
  if (!model.QoS) {
    const int i = FindLineContaining(lines, "at+cgqmin=");
    if (i > 0 && i + 1 < static_cast<int>(lines.size())) {
      const auto first = lines.begin() + (i - 1);
      // Up to six lines go, starting one before the match. The limit guards the end: with 10 lines
      // and a match at index 7, removal starts at 6 and takes the four that remain.
      lines.erase(first, first + std::min<std::ptrdiff_t>(6, lines.end() - first));
    }
  }
  // The whole line is rewritten, with an empty expect string so that chat sends the command
  // without waiting. "at+cops=0" leaves the choice to the modem; "1,2" selects the operator by its
  // numeric code.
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
  SetShellKey(l, "APN", model.apn);
  // Without a user PIN the default one goes to the "#PIN" line, which the shell takes for a
  // comment, and PIN itself is set empty.
  if (!model.pin.empty()) {
    SetShellKey(l, "PIN", model.pin);
    SetKeyLineValue(l, "#PIN", "");
  } else {
    SetShellKey(l, "PIN", "");
    SetKeyLineValue(l, "#PIN", SIMDefaultPIN(false));
  }
  // The number alone cannot tell gw_mUTRAN from gw_mLatest, so the text form is written next to
  // it.
  SetShellKey(l, "NETWORK", std::to_string(model.network_old()));
  SetShellKey(l, "NETWORK_V2", model.network_v2());
  SetShellKey(l, "OPERATOR", model.operatorcode);
}

bool ReadChatScript(TLinuxConf_ChatFile& model, const TLinuxConfFile& script) {
  const TStrings& l = script.data();
  if (l.empty()) return false;
  // The values are taken over unchecked; toChatFiles runs keepSIMValues after each successful
  // read.
  model.apn = parseAPN(l);
  model.pin = parsePIN(l);
  model.Setnetwork(parseNetwork(l));
  model.operatorcode = parseOperatorCode(l);
  model.QoS = parseQoS(l);
  return true;
}

bool ReadSimConf(TLinuxConf_ChatFile& model, const TLinuxConfFile& file) {
  const TStrings& l = file.data();
  if (l.empty()) return false;
  // A value the shell would not take as written (an open quote, an expansion, a command
  // after it) stays as written, so that the check of the values refuses it.
  auto value = [&l](const char* key) {
    bool unsafe = false;
    std::string v = ShellKeyValue(l, key, &unsafe);
    return unsafe ? ShellKeyText(l, key) : v;
  };
  model.apn = value("APN");
  model.pin = value("PIN");
  std::string network = ShellKeyValue(l, "NETWORK");
  // "NETWORK= 22" has always been read so (the shell runs "22" instead).
  if (network.empty())
    for (const std::string& line : l)
      if (line.starts_with("NETWORK=")) network = Trim(line.substr(8));
  // A first choice from the number, which NETWORK_V2 may override below. With NETWORK=22 and
  // NETWORK_V2=max the model is first set to gw_mUTRAN and ends as gw_mLatest, so the order
  // matters.
  switch (StrToIntDef(network, 0)) {
    case 12:
      model.Setnetwork(gw_mGSM_EDGE);
      break;
    case 22:
      model.Setnetwork(gw_mUTRAN);
      break;
    default:
      model.Setnetwork(gw_mAutomatic);
  }
  std::string v2 = ShellKeyValue(l, "NETWORK_V2");
  v2.erase(std::remove_if(v2.begin(), v2.end(), [](char c) { return c == '"' || c == '\''; }), v2.end());
  // The one-character forms are widened to the words Setnetwork_v2 knows. An empty or unknown word
  // changes nothing there, and the choice made from NETWORK stands.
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
  const std::string o = value("OPERATOR");
  // The text is kept, not the parsed number, so that leading zeros survive: "00101" must not
  // become 101.
  model.operatorcode = TryStrToInt(o, op) ? o : std::string();
  return true;
}

// ---- the aggregate's steps ----

void TLinuxConf::fromChatFiles() {
  // Every value is checked before any file changes.
  chatfiles(0)->CheckValues(1);
  chatfiles(1)->CheckValues(2);
  // Each model feeds both scripts of its SIM; the flag chooses which default PIN the script is
  // patched from.
  WriteChatScript(*chatfiles(0), *file_sim1_chat, false);
  WriteChatScript(*chatfiles(1), *file_sim2_chat, false);
  WriteChatScript(*chatfiles(0), *file_VMX53_sim1_chat, true);
  WriteChatScript(*chatfiles(1), *file_VMX53_sim2_chat, true);
  WriteSimConf(*chatfiles(0), *file_sim1_conf);
  WriteSimConf(*chatfiles(1), *file_sim2_conf);
}

// The lenient counterpart of CheckValues: sim counts from 1, and a refused value is reported and
// emptied instead of raising an error. An empty value passes each rule, so what was emptied here
// cannot stop fromChatFiles later.
void TLinuxConf::keepSIMValues(int sim, const TLinuxConfFile* file) {
  TLinuxConf_ChatFile& m = *chatfiles(sim - 1);
  for (const SIMField& f : kSIMFields) {
    std::string& v = m.*f.field;
    if (Allowed(f, v)) continue;
    problem(file, Refusal(sim, f, v) + "; it is left out" +
                      (f.field == &TLinuxConf_ChatFile::apn
                           ? ", and without an APN SIM " + std::to_string(sim) +
                                 " is not used: its chat scripts and settings file are written empty"
                           : std::string()));
    // Cleared after the message is built, because v refers to the model's field and Refusal may
    // quote it.
    v.clear();
  }
}

namespace {

// What chat reads of a script: no comment (a "#" in the first column) and no blank line.
bool ChatReads(const std::string& line) { return !line.empty() && line[0] != '#' && !Trim(line).empty(); }

// The lines chat reads in the script that writing it from the model would not keep
// ("line N: text").
TStrings LinesNotKept(const TLinuxConf_ChatFile& model, const TLinuxConfFile& script, bool vmx53) {
  TStrings r;
  // Without an APN the script is written empty, so there is no new text to compare with.
  if (script.data().empty() || model.apn.empty()) return r;
  // A scratch file with the same resource name and document, so that WriteChatScript patches the
  // same default while the real script stays untouched.
  TLinuxConfFile made("x", script.ResName());
  made.SetZXTData(script.ZXTData());
  WriteChatScript(model, made, vmx53);
  std::vector<std::string> left;
  for (const std::string& l : made.data())
    if (ChatReads(l)) left.push_back(Trim(l));
  const TStrings& lines = script.data();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!ChatReads(lines[i])) continue;
    // Each line of the new script can match once: if the old script holds a line twice and the new
    // one once, the second is reported. Order and outer blanks do not count.
    const auto it = std::find(left.begin(), left.end(), Trim(lines[i]));
    if (it != left.end())
      left.erase(it);
    else
      r.push_back("line " + std::to_string(i + 1) + " " + ShownValue(lines[i]));
  }
  return r;
}

}  // namespace

// When from is one of the six files, by either of its paths, that file alone is read. Otherwise
// each SIM takes its values from its first file that has lines.
void TLinuxConf::toChatFiles(const std::string& from, bool writeBack) {
  for (const std::string& p : SIMDefaultPINProblems()) problem(nullptr, p);
  auto is = [&](const TLinuxConfFile* f) { return !from.empty() && (from == f->LinuxPath() || from == f->LinuxPathN()); };
  // The column order is the order of preference, and the loops rely on it: column 0 is the
  // settings file, column 1 the VMX53 script, column 2 the built-in modem's script.
  const TLinuxConfFile* files[2][3] = {{file_sim1_conf, file_VMX53_sim1_chat, file_sim1_chat},
                                       {file_sim2_conf, file_VMX53_sim2_chat, file_sim2_chat}};
  // A value read that fromChatFiles would refuse is left out, so that a hand-edited
  // file never keeps the configuration from being written.
  bool single = false;
  for (int s = 0; s < 2; ++s)
    for (int k = 0; k < 3; ++k)
      if (is(files[s][k])) {
        // Set before the read, so a named file that turns out empty leaves the model as it was
        // instead of falling back to the other files.
        single = true;
        if (k == 0 ? ReadSimConf(*chatfiles(s), *files[s][k]) : ReadChatScript(*chatfiles(s), *files[s][k])) {
          if (k == 0)
            for (const std::string& u : ShellUnmodelled(files[s][k]->data(), {"PIN"})) problem(files[s][k], u);
          keepSIMValues(s + 1, files[s][k]);
        }
      }
  if (!single) {
    for (int s = 0; s < 2; ++s)
      for (int k = 0; k < 3; ++k)
        if (k == 0 ? ReadSimConf(*chatfiles(s), *files[s][k]) : ReadChatScript(*chatfiles(s), *files[s][k])) {
          if (k == 0)
            for (const std::string& u : ShellUnmodelled(files[s][k]->data(), {"PIN"})) problem(files[s][k], u);
          keepSIMValues(s + 1, files[s][k]);
          // Reached only after a successful read; a file without lines lets the next column be
          // tried.
          break;
        }
  }
  if (writeBack) {
    // The scripts are made anew from the kind's default: what an edit added is named.
    for (int s = 0; s < 2; ++s)
      for (int k = 1; k < 3; ++k)
        for (const std::string& l : LinesNotKept(*chatfiles(s), *files[s][k], k == 1))
          problem(files[s][k], l + " is not kept: the chat script is written anew from the device's default script");
    // Must follow the comparison above, because it overwrites the scripts that LinesNotKept still
    // needs as they were read.
    fromChatFiles();
  }
}

}  // namespace gw
