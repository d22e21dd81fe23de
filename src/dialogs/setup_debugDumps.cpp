// The debug window's dumps and repairs.
#include "setup_debugDumps.h"

#include <algorithm>

#include "setup_UpAddrCounting.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_general.h"
#include "setup_saveHistoryData.h"
#include "setup_typeDefs.h"

namespace gw {

TDebugServices& DebugServices() {
  static TDebugDeviceQuery query;
  static TDebugThreadRegistry threads;
  static TDebugUpdateChecker updates;
  static TDebugLogTargets logs;
  static TDebugServices s{&query, &threads, &updates, &logs};
  return s;
}

namespace {

void DumpDict(const TCountDict& d, const char* head, TLines& out) {
  TLines singles, repeats;
  for (const std::string& k : d.Keys()) {
    const std::int32_t n = d.getCount(k);
    if (n == 1) singles.push_back(k);
    else repeats.push_back(k + " - " + std::to_string(n));
  }
  std::sort(singles.begin(), singles.end());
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

TLines DumpUpAddrCounts(const TUpAddrCounter& counter) {
  TLines out;
  DumpDict(counter.GetDict(cidAddr), "Up address count: ", out);
  DumpDict(counter.GetDict(cidAddrName), "Name count: ", out);
  return out;
}

TLines DumpThreads(const std::vector<TDebugThreadEntry>& threads, std::uint64_t mainThread, std::int64_t pid) {
  TLines out{"thread count: " + std::to_string(threads.size()),
             "Main thread: " + std::to_string(mainThread) + ", procID " + std::to_string(pid)};
  for (const TDebugThreadEntry& t : threads) {
    out.push_back(std::string(t.console ? "TD" : "T") + ": id:" + std::to_string(t.id));
    out.push_back("   class:" + t.className);
    out.push_back("   size:" + std::to_string(t.size));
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

std::int32_t DeleteObjectsUpAddr0(TGWSetupData& doc) {
  // A device's status object has no up address and belongs to the device: it stays.
  return doc.RemoveObjectsP([](Objekt* o, bool& ret) { ret = o->objectAddrUp() == 0 && !o->status(); });
}

std::int32_t DeleteFormulasUpAddr0(TGWSetupData& doc) {
  return doc.RemoveObjectsP(doc.FormulaDev(), [](Objekt* o, bool& ret) { ret = o->objectAddrUp() == 0; });
}

}  // namespace gw
