#pragma once
// What the debug window dumps and repairs, without Qt. The parts of the SSH side it shows
// stand behind small interfaces; their defaults are honestly empty.
#include <cstdint>
#include <string>
#include <vector>

namespace gw {

class TGWSetupData;
class TFileSaveHistoryData;
class TUpAddrCounter;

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
  virtual std::string urlForDevice(const std::string& /*deviceInfo*/) { return {}; }
  // Starts the query; the lines say what came of it.
  virtual TLines check(bool /*internal*/) { return {"Update checking is not available in this build"}; }
};

// The keep-alive and device-query log targets the "exLog" toggle connects.
class TDebugLogTargets {
 public:
  virtual ~TDebugLogTargets() = default;
  virtual void SetExternalLog(bool /*on*/) {}
};

// The parts in use; tests and the SSH side install their own.
struct TDebugServices {
  TDebugDeviceQuery* deviceQuery = nullptr;
  TDebugThreadRegistry* threads = nullptr;
  TDebugUpdateChecker* updates = nullptr;
  TDebugLogTargets* logs = nullptr;
};
TDebugServices& DebugServices();

TLines DumpUpAddrCounts(const TUpAddrCounter& counter);
TLines DumpThreads(const std::vector<TDebugThreadEntry>& threads, std::uint64_t mainThread, std::int64_t pid);
TLines DumpSaveHistory(const TFileSaveHistoryData& history);
// Removes the objects of up address 0 from every device, status objects spared; the count.
std::int32_t DeleteObjectsUpAddr0(TGWSetupData& doc);
std::int32_t DeleteFormulasUpAddr0(TGWSetupData& doc);

}  // namespace gw
