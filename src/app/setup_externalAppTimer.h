#pragma once
// The main thread's timer that watches an external program: after a start it polls the
// runner every second until the runner has reported the end. Destroying it (or the
// runner's owner) stops the polls, so no end is reported afterwards.
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "setup_ExternalApp.h"

namespace gw {

class TExternalAppTimer : public QObject {
 public:
  explicit TExternalAppTimer(std::unique_ptr<TExternalApp0> app = std::make_unique<TExternalApp0>(),
                             QObject* parent = nullptr);
  ~TExternalAppTimer() override;

  TExternalApp0& app() { return *FApp; }
  QTimer& timer() { return FTim; }
  // Starts the program and the polls (also when it did not start, so the end is reported).
  std::int32_t Exec(const std::vector<std::string>& argv, std::int32_t visible);
  std::int32_t Exec();

 private:
  void Tick();
  std::unique_ptr<TExternalApp0> FApp;
  QTimer FTim;
};

}  // namespace gw
