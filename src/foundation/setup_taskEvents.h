#pragma once
// Finish and log events of long operations, and a step counter that turns step n of
// m into a progress fraction.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gw {

// Sender is the object that raises the event.
using TTaskOnLog2 = std::function<void(void* Sender, const std::string& text, std::int32_t typ, std::int32_t process)>;
using TTaskOnFinish = std::function<void(void* Sender, const std::string& text, std::int32_t ret)>;
using TTaskOnProgress = std::function<void(void* Sender, std::int32_t id, std::int32_t state, const std::string& mes)>;
using TProgressUpdateEvent = std::function<void(void* Sender, float prog)>;

// Holds the callbacks; the producers call them, the holder never does.
class TTaskEvents {
 public:
  const TTaskOnFinish& onFinish() const { return FonFinish; }
  void SetonFinish(TTaskOnFinish f) { FonFinish = std::move(f); }
  const TTaskOnLog2& onLog() const { return FonLog; }
  void SetonLog(TTaskOnLog2 f) { FonLog = std::move(f); }

 private:
  TTaskOnFinish FonFinish;
  TTaskOnLog2 FonLog;
};

// A base for producers with a replaceable log target; by default its own holder.
class TTaskEventsI {
 public:
  TTaskEventsI() : FlogtBase(std::make_unique<TTaskEvents>()), Flogt(FlogtBase.get()) {}
  TTaskEventsI(const TTaskEventsI&) = delete;
  TTaskEventsI& operator=(const TTaskEventsI&) = delete;
  virtual ~TTaskEventsI() = default;

  TTaskEvents* logt() const { return Flogt; }
  // Uses the given holder (not owned); null falls back to the own one.
  void Setlogt(TTaskEvents* events) { Flogt = events ? events : FlogtBase.get(); }

 private:
  std::unique_ptr<TTaskEvents> FlogtBase;
  TTaskEvents* Flogt;
};

class TProgressUpdater {
 public:
  // Status 1 (running or failed), step 0, progress 0.
  TProgressUpdater() = default;

  bool failed() const { return Fstatus == 1; }
  bool ok() const { return Fstatus == 0; }
  const TProgressUpdateEvent& OnProgress() const { return FOnProgress; }
  void SetOnProgress(TProgressUpdateEvent e) { FOnProgress = std::move(e); }

  void start();
  // One step adds size / amount; an amount of 0 or less counts as 1. Reports nothing.
  void setStep(float size, std::int32_t amount);
  void Inc();
  void prog(float value);
  // Success; the reported progress goes back to 0.
  void done();

 private:
  void Report(float v);
  // The steps that follow count from the current progress.
  void Rebase();

  std::int32_t Fstatus = 1;
  float FProg = 0;
  float FSize = 0;
  std::int32_t FAmount = 1;
  float FBase = 0;
  std::int64_t FSteps = 0;
  TProgressUpdateEvent FOnProgress;
};

}  // namespace gw
