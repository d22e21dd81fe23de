#include "setup_messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace gw {

namespace {

TMessageService* gService = nullptr;

struct ButtonMap {
  TMsgButton ours;
  QMessageBox::StandardButton qt;
};
constexpr ButtonMap kButtons[] = {
    {mbOK, QMessageBox::Ok},         {mbCancel, QMessageBox::Cancel},   {mbYes, QMessageBox::Yes},
    {mbNo, QMessageBox::No},         {mbAbort, QMessageBox::Abort},     {mbRetry, QMessageBox::Retry},
    {mbIgnore, QMessageBox::Ignore}, {mbAll, QMessageBox::YesToAll},    {mbYesToAll, QMessageBox::YesToAll},
    {mbNoToAll, QMessageBox::NoToAll},
};

}  // namespace

TMessageService& MessageService() {
  static TQtMessageService qt;
  return gService ? *gService : qt;
}

TMessageService* SetMessageService(TMessageService* service) {
  TMessageService* old = gService;
  gService = service;
  return old;
}

void ShowMessage(const std::string& text, const std::string& title, TMsgIcon icon) {
  MessageService().Ask({text, title, icon, mbOK, mbOK});
}

TMsgButton Confirm(const std::string& text, const std::string& title, TMsgIcon icon, TMsgButtons buttons,
                   TMsgButton defaultButton) {
  return MessageService().Ask({text, title, icon, buttons, defaultButton});
}

TMsgButton TQtMessageService::Ask(const TMessageRequest& r) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(QString::fromStdString(r.title.empty() ? kApplicationTitle : r.title));
  box.setText(QString::fromStdString(r.text));
  switch (r.icon) {
    case mtInformation: box.setIcon(QMessageBox::Information); break;
    case mtWarning: box.setIcon(QMessageBox::Warning); break;
    case mtError: box.setIcon(QMessageBox::Critical); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case mtNone: break;
  }
  QMessageBox::StandardButtons qb;
  for (const ButtonMap& m : kButtons)
    if (r.buttons & m.ours) qb |= m.qt;
  if (!qb) qb = QMessageBox::Ok;
  box.setStandardButtons(qb);
  for (const ButtonMap& m : kButtons)
    if (m.ours == r.defaultButton && (qb & m.qt)) box.setDefaultButton(m.qt);
  const int answer = box.exec();
  for (const ButtonMap& m : kButtons)
    if (answer == m.qt && (r.buttons & m.ours)) return m.ours;
  // Closed without a button: the cancelling answer the question offers.
  if (r.buttons & mbCancel) return mbCancel;
  if (r.buttons & mbNo) return mbNo;
  return mbOK;
}

TScriptedResponder::TScriptedResponder() : FPrevious(SetMessageService(this)) {}

TScriptedResponder::~TScriptedResponder() { SetMessageService(FPrevious); }

TMsgButton TScriptedResponder::Ask(const TMessageRequest& request) {
  FAsked.push_back(request);
  if (FScript.empty()) return request.defaultButton;
  const TMsgButton b = FScript.front();
  FScript.pop_front();
  return b;
}

std::vector<std::string> TScriptedResponder::texts() const {
  std::vector<std::string> t;
  for (const TMessageRequest& r : FAsked) t.push_back(r.text);
  return t;
}

}  // namespace gw
