#include "setup_externalAppTimer.h"

#include "setup_forms.h"

namespace gw {

TExternalAppTimer::TExternalAppTimer(std::unique_ptr<TExternalApp0> app, QObject* parent)
    : QObject(parent), FApp(std::move(app)) {
  FTim.setInterval(TExternalApp0::PollIntervalMs);
  connect(&FTim, &QTimer::timeout, this, GuardSlot([this] { Tick(); }));
}

TExternalAppTimer::~TExternalAppTimer() { FTim.stop(); }

std::int32_t TExternalAppTimer::Exec(const std::vector<std::string>& argv, std::int32_t visible) {
  const std::int32_t r = FApp->Exec(argv, visible);
  if (FApp->Watching()) FTim.start();
  return r;
}

std::int32_t TExternalAppTimer::Exec() { return Exec(FApp->fileName(), FApp->visible()); }

void TExternalAppTimer::Tick() {
  FApp->Poll();
  if (!FApp->Watching()) FTim.stop();
}

}  // namespace gw
