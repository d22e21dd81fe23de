#include "setup_taskEvents.h"

#include <algorithm>

namespace gw {

void TProgressUpdater::Report(float v) {
  FProg = std::min(v, 1.0f);
  if (FOnProgress) FOnProgress(this, FProg);
}

void TProgressUpdater::Rebase() {
  FBase = FProg;
  FSteps = 0;
}

void TProgressUpdater::start() {
  Fstatus = 1;
  Report(0);
  Rebase();
}

void TProgressUpdater::setStep(float size, std::int32_t amount) {
  FSize = size;
  FAmount = amount <= 0 ? 1 : amount;
  Rebase();
}

void TProgressUpdater::Inc() {
  Fstatus = 1;
  // Counted from the last set value rather than summed: adding a float step n times
  // drifts, and the last of n steps of size / n must land exactly on the end.
  ++FSteps;
  Report(static_cast<float>(static_cast<double>(FBase) +
                            static_cast<double>(FSize) * static_cast<double>(FSteps) / static_cast<double>(FAmount)));
}

void TProgressUpdater::prog(float value) {
  Report(value);
  Rebase();
}

void TProgressUpdater::done() {
  Fstatus = 0;
  Report(0);
  Rebase();
}

}  // namespace gw
