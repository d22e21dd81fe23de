// The debug window's dumps and repairs.
#include "setup_debugDumps.h"

#include <algorithm>

#include "AppParamsConfig.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_UpAddrCounting.h"
#include "setup_checkConf.h"
#include "setup_productConfSettings.h"
#include "gw_text.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_general.h"
#include "setup_saveHistoryData.h"
#include "setup_typeDefs.h"

namespace gw {

// The default parts are function statics, built on the first call and kept until the program ends.
// Callers get a reference to the one struct, so a pointer replaced in it is seen by every later
// call. The struct does not own its parts: whoever installs another one must keep it alive while
// it is in use.
TDebugServices& DebugServices() {
  static TDebugDeviceQuery query;
  static TDebugThreadRegistry threads;
  static TDebugUpdateChecker updates;
  static TDebugLogTargets logs;
  static TDebugTestDialogs dialogs;
  static TDebugFormulaEditor formulaEditor;
  static TDebugServices s{&query, &threads, &updates, &logs, &dialogs, &formulaEditor};
  return s;
}

namespace {

// Keys counted once go to one list, the others to a second with their count. With A once, B three
// times and C once, the block after the head line is a rule, "B - 3", a rule, "A" and "C".
void DumpDict(const TCountDict& d, const char* head, TLines& out) {
  TLines singles, repeats;
  for (const std::string& k : d.Keys()) {
    const std::int32_t n = d.getCount(k);
    if (n == 1) singles.push_back(k);
    else repeats.push_back(k + " - " + std::to_string(n));
  }
  std::sort(singles.begin(), singles.end());
  // Sorted as finished text, so the order follows the characters and neither the count nor a
  // numeric value: "10 - 2" comes before "9 - 5".
  std::sort(repeats.begin(), repeats.end());
  out.push_back(std::string(head) + std::to_string(d.KeyCount()));
  const std::string rule(48, '-');
  if (!repeats.empty()) {
    out.push_back(rule);
    out.insert(out.end(), repeats.begin(), repeats.end());
  }
  if (!singles.empty()) {
    out.push_back(rule);
    out.insert(out.end(), singles.begin(), singles.end());
  }
}

}  // namespace

// Both dictionaries belong to the same counter; the names follow the addresses without a blank
// line, so the head texts are what separates the two blocks.
TLines DumpUpAddrCounts(const TUpAddrCounter& counter) {
  TLines out;
  DumpDict(counter.GetDict(cidAddr), "Up address count: ", out);
  DumpDict(counter.GetDict(cidAddrName), "Name count: ", out);
  return out;
}

// Works on copied entries and needs no lock of the registry. mainThread and pid are only printed,
// not looked up among the entries.
TLines DumpThreads(const std::vector<TDebugThreadEntry>& threads, std::uint64_t mainThread, std::int64_t pid) {
  TLines out{"thread count: " + std::to_string(threads.size()),
             "Main thread: " + std::to_string(mainThread) + ", procID " + std::to_string(pid)};
  for (const TDebugThreadEntry& t : threads) {
    out.push_back(std::string(t.console ? "TD" : "T") + ": id:" + std::to_string(t.id));
    out.push_back("   class:" + t.className);
    out.push_back("   size:" + std::to_string(t.size));
    // Process id, command line and done flag are printed for console runners alone; other entries
    // end with their size.
    if (!t.console) continue;
    out.push_back("   procid:" + std::to_string(t.procID));
    // The command line as the log shows it: no password in the clear.
    out.push_back("   c:" + MaskPasswordArgs(t.command));
    out.push_back(std::string("   d:") + (t.done ? "True" : "False"));
  }
  return out;
}

TLines DumpSaveHistory(const TFileSaveHistoryData& h) {
  if (h.Count() == 0) return {"No history available"};
  TLines out;
  for (std::int32_t i = 0; i < h.Count(); ++i) {
    const TFileSaveHistoryDataElem& e = h.GetItem(i);
    out.push_back("id: " + std::to_string(e.id));
    // The table holds pointers to the element's own strings, so nothing is copied; they are used
    // up before the next element is fetched. The user comes from a call and is printed after the
    // table.
    const std::pair<const char*, const std::string*> rows[] = {
        {"dt", &e.dt},         {"for", &e.savedFor}, {"in", &e.savedIn}, {"zxt", &e.zxtVer},
        {"p", &e.zxtPlatform}, {"fw", &e.fwVer},     {"dev", &e.devCode}, {"devID", &e.devID},
        {"med", &e.saveMedium}};
    for (const auto& [k, v] : rows) out.push_back(std::string("    ") + k + ": " + *v);
    out.push_back("    user: " + e.user());
    out.push_back("    pc: " + e.pcName);
  }
  return out;
}

// The predicate answers through ret, where true selects the object for removal.
std::int32_t DeleteObjectsUpAddr0(TGWSetupData& doc) {
  // A device's status object has no up address and belongs to the device: it stays.
  return doc.RemoveObjectsP([](Objekt* o, bool& ret) { ret = o->objectAddrUp() == 0 && !o->status(); });
}

// Passing the formula device limits the removal to its objects. There is no status exception here:
// each object with up address 0 goes.
std::int32_t DeleteFormulasUpAddr0(TGWSetupData& doc) {
  return doc.RemoveObjectsP(doc.FormulaDev(), [](Objekt* o, bool& ret) { ret = o->objectAddrUp() == 0; });
}

// The count is the caller's own and can differ from the number of lines below it, because the
// caller may leave widgets out of forms.
TLines DumpForms(std::size_t componentCount, const std::vector<TDebugFormInfo>& forms) {
  TLines out{"Application.ComponentCount: " + std::to_string(componentCount)};
  for (const TDebugFormInfo& f : forms) out.push_back(f.name + " size:" + std::to_string(f.size) + " Bytes");
  return out;
}

// Each setting takes two lines, the label and the indented value. The command line is the program
// name plus the masked arguments; without arguments no blank is appended.
TLines DumpAppParams(TSettings& s) {
  const std::pair<const char*, std::string> rows[] = {
      {"CMDLine:", s.exeName() + (s.cmd().Arguments().empty() ? "" : " " + s.cmd().MaskedCommandLine())},
      {"exeName:", s.exeName()},
      {"ExeDir:", s.ExeDir()},
      {"WorkingDir:", s.WorkingDir()},
      {"IniFilename:", s.IniFilename()},
      {"KalvexTempFolder:", s.KalvexTempFolder()},
      {"TemplateDir:", s.TemplateDir()},
      {"WinTempDir:", s.WinTempDir()},
      {"PscpPath:", s.PscpPath()},
      {"PlinkPath:", s.PlinkPath()},
      {"PuttyPath:", s.PuttyPath()},
      {"a7zPath:", s.a7zPath()}};
  TLines out;
  for (const auto& [label, value] : rows) {
    out.push_back(label);
    out.push_back("  " + value);
  }
  return out;
}

// A blank line closes each list, so an empty list still shows as a heading of its own.
TLines DumpLoadedLinuxFiles(const std::vector<std::string>& loaded, const std::vector<std::string>& notLoaded) {
  TLines out{"Loaded1:"};
  out.insert(out.end(), loaded.begin(), loaded.end());
  out.push_back("");
  out.push_back("NotLoaded1:");
  out.insert(out.end(), notLoaded.begin(), notLoaded.end());
  out.push_back("");
  return out;
}

TLines DumpTestFile(const std::string& fileName) {
  // The file is examined through its own configuration object, which keeps the open configuration
  // out of it.
  TGWSetupDataFile scratch;
  std::string code;
  TGW_SaveType typ = gw_fileAny;
  // On failure the code is emptied, so nothing half read is shown; the "Device=" line is printed
  // either way.
  if (!scratch.ls().GetConfProductCode(fileName, code, typ)) code.clear();
  // A file that names no product we know holds no product code.
  const TProductConfSettings& p = scratch.ls().formatForType(typ).saveType();
  if (p.baseForm() == svNone || p.baseForm() == svUnknown) code.clear();
  return {fileName, "Device=" + code};
}

TLines DumpConfCheck(TGWSetupData& doc) {
  TGWSetupCheck check;
  TStrings lines;
  check.checkConf(&doc, &lines, 1000);
  TLines out(lines.begin(), lines.end());
  // Only the two error counters decide. Lines of another kind may already stand above this one.
  if (check.CErrors() == 0 && check.CFatalErrors() == 0) out.push_back("No errors detected, but there may be some.");
  return out;
}

// The lines "3", "7", "abc", "2" run dialogs 3 and 7 and stop at "abc". Only the last answer
// counts: -1 from dialog 3 and 0 from dialog 7 give no hint. An empty optional tells the caller to
// leave its text area as it is.
std::optional<TLines> RunTestDialogs(const TLines& memo, TDebugTestDialogs& dialogs) {
  bool ran = false;
  int last = 0;
  for (const std::string& line : memo) {
    std::int32_t n = 0;
    if (!TryStrToInt(line, n)) break;
    last = dialogs.TestApplyDialogs(n, DebugDialogTick);
    ran = true;
  }
  if (ran && last >= 0) return std::nullopt;
  return TLines{"Type numbers 0 to 8 here, to select dialog.", "Each line can have one number."};
}

namespace {

// Replaces every text between an opening and a closing mark by " * ". A mark left open
// hides the rest: better than showing a secret.
std::string MaskBetween(const std::string& text, const std::string& open, const std::string& close, bool wordStart) {
  // Here at is the first character not yet copied and p the opening mark being tried. For
  // "<Password>abc</Password>" start is 10 and end is 13, and the result is "<Password> *
  // </Password>".
  std::string out;
  std::size_t at = 0;
  for (std::size_t p = text.find(open); p != std::string::npos; p = text.find(open, p + 1)) {
    // An opening mark inside a stretch that was already replaced belongs to the hidden text and
    // must not start a new one.
    if (p < at) continue;
    // With wordStart the mark counts only at the start of the text or after white space, so a
    // longer attribute name that merely ends in the same letters is left alone.
    if (wordStart && p > 0) {
      const unsigned char c = static_cast<unsigned char>(text[p - 1]);
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') continue;
    }
    const std::size_t start = p + open.size();
    const std::size_t end = text.find(close, start);
    out.append(text, at, start - at);
    out += " * ";
    if (end == std::string::npos) return out;
    // Copying resumes at the closing mark itself, which therefore stays in the output.
    at = end;
  }
  out.append(text, at, std::string::npos);
  return out;
}

}  // namespace

std::string MaskXMLPasswords(const std::string& xml) {
  // The HTTP login's password, and the price server's API key, an attribute.
  return MaskBetween(MaskBetween(xml, "<Password>", "</Password>", false), "apikey=\"", "\"", true);
}

void DebugDialogTick(TDebugTimedDialog& d, std::int64_t openMs) {
  // The division drops the rest: 5999 ms shows "Tick: 5". At exactly 5000 ms the result is still
  // untouched, at 5001 ms it becomes 2.
  d.text = "Tick: " + std::to_string(openMs / 1000);
  if (openMs > 5000) d.result = 2;
}

}  // namespace gw
