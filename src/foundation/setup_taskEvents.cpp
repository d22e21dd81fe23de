#include "setup_taskEvents.h"

#include <algorithm>

namespace gw {

void TProgressUpdater::Report(float v) {
  FProg = std::min(v, 1.0f);
  if (FOnProgress) FOnProgress(this, FProg);
}

void TProgressUpdater::start() {
  Fstatus = 1;
  Report(0);
}

void TProgressUpdater::setStep(float size, std::int32_t amount) {
  FStep = size / static_cast<float>(amount <= 0 ? 1 : amount);
}

void TProgressUpdater::Inc() {
  Fstatus = 1;
  Report(FProg + FStep);
}

void TProgressUpdater::prog(float value) { Report(value); }

void TProgressUpdater::done() {
  Fstatus = 0;
  Report(0);
}

}  // namespace gw
