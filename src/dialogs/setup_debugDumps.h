#pragma once
// What the debug window dumps and repairs, without Qt. The parts of the SSH side it shows
// stand behind small interfaces; their defaults are honestly empty.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gw {

class TGWSetupData;
class TFileSaveHistoryData;
class TUpAddrCounter;
class TSettings;

using TLines = std::vector<std::string>;

// The last device query's name=value lines.
class TDebugDeviceQuery {
 public:
  virtual ~TDebugDeviceQuery() = default;
  virtual TLines devInfo() const { return {}; }
};

// One registered thread of the program's own thread class.
struct TDebugThreadEntry {
  std::uint64_t id = 0;
  std::string className;
  std::size_t size = 0;
  bool console = false;  // a console child-process runner
  std::int64_t procID = 0;
  std::string command;   // the command line as run, passwords included
  bool done = false;
};

class TDebugThreadRegistry {
 public:
  virtual ~TDebugThreadRegistry() = default;
  // A copy taken under the registry's lock.
  virtual std::vector<TDebugThreadEntry> Snapshot() const { return {}; }
};

class TDebugUpdateChecker {
 public:
  virtual ~TDebugUpdateChecker() = default;
  virtual std::string urlForZXT() { return {}; }
  // The device as the save history names it.
  virtual std::string urlForDevice(const std::string& /*devCode*/, const std::string& /*devID*/,
                                   const std::string& /*fwVer*/) {
    return {};
  }
  // Starts the query; the lines say what came of it.
  virtual TLines check(bool /*internal*/) { return {"Update checking is not available in this build"}; }
};

// The keep-alive and device-query log targets the "exLog" toggle connects.
class TDebugLogTargets {
 public:
  virtual ~TDebugLogTargets() = default;
  virtual void SetExternalLog(bool /*on*/) {}
};

// A timed test dialog as the tick handler sees it.
struct TDebugTimedDialog {
  std::string text;
  int result = 0;  // set: the dialog ends with it
};
using TDebugDialogTick = std::function<void(TDebugTimedDialog& dialog, std::int64_t openMs)>;

// The SSH dialogs' developer test: shows test dialog n and answers its result
// (negative: no such dialog).
class TDebugTestDialogs {
 public:
  virtual ~TDebugTestDialogs() = default;
  virtual int TestApplyDialogs(int /*n*/, const TDebugDialogTick& /*tick*/) { return -1; }
};

// The main window's exchange with the external formula editor.
class TDebugFormulaEditor {
 public:
  virtual ~TDebugFormulaEditor() = default;
  // What came of it, for the text area.
  virtual TLines execQX() { return {"The external formula editor is not available in this build"}; }
};

// The parts in use; tests and the SSH side install their own.
struct TDebugServices {
  TDebugDeviceQuery* deviceQuery = nullptr;
  TDebugThreadRegistry* threads = nullptr;
  TDebugUpdateChecker* updates = nullptr;
  TDebugLogTargets* logs = nullptr;
  TDebugTestDialogs* dialogs = nullptr;
  TDebugFormulaEditor* formulaEditor = nullptr;
};
TDebugServices& DebugServices();

TLines DumpUpAddrCounts(const TUpAddrCounter& counter);
TLines DumpThreads(const std::vector<TDebugThreadEntry>& threads, std::uint64_t mainThread, std::int64_t pid);
TLines DumpSaveHistory(const TFileSaveHistoryData& history);
// Removes the objects of up address 0 from every device, status objects spared; the count.
std::int32_t DeleteObjectsUpAddr0(TGWSetupData& doc);
std::int32_t DeleteFormulasUpAddr0(TGWSetupData& doc);

struct TDebugFormInfo {
  std::string name;
  std::size_t size = 0;
};
TLines DumpForms(std::size_t componentCount, const std::vector<TDebugFormInfo>& forms);
// The settings' paths; the command line with the SSH password hidden.
TLines DumpAppParams(TSettings& settings);
TLines DumpLoadedLinuxFiles(const std::vector<std::string>& loaded, const std::vector<std::string>& notLoaded);
// The file name and the product code a scratch configuration reads from it.
TLines DumpTestFile(const std::string& fileName);
// The check's lines with the error limit 1000, and the closing line when it found no error.
TLines DumpConfCheck(TGWSetupData& doc);
// Test dialog n for each leading integer line; the hint when none ran or the last
// answered negative, nothing otherwise.
std::optional<TLines> RunTestDialogs(const TLines& memo, TDebugTestDialogs& dialogs);
// The XML text with every <Password> element's content and apikey attribute replaced by " * ".
std::string MaskXMLPasswords(const std::string& xml);
// "Tick: s" with the whole seconds; result 2 after more than five seconds.
void DebugDialogTick(TDebugTimedDialog& dialog, std::int64_t openMs);

}  // namespace gw
