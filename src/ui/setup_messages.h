#pragma once
// The one way the program tells or asks the user something. The program answers through
// QMessageBox; a test installs a scripted responder that answers and records every question.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace gw {

enum TMsgIcon : std::uint8_t { mtNone, mtInformation, mtWarning, mtError, mtConfirmation };

// Buttons as flags; a question's answer is one of them.
enum TMsgButton : std::uint32_t {
  mbNone = 0,
  mbOK = 1,
  mbCancel = 2,
  mbYes = 4,
  mbNo = 8,
  mbAbort = 16,
  mbRetry = 32,
  mbIgnore = 64,
  mbAll = 128,
  mbYesToAll = 256,
  mbNoToAll = 512,
};
using TMsgButtons = std::uint32_t;
inline constexpr TMsgButtons mbYesNo = mbYes | mbNo;
inline constexpr TMsgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr TMsgButtons mbOKCancel = mbOK | mbCancel;

struct TMessageRequest {
  std::string text;
  std::string title;
  TMsgIcon icon = mtInformation;
  TMsgButtons buttons = mbOK;
  TMsgButton defaultButton = mbOK;
};

class TMessageService {
 public:
  virtual ~TMessageService() = default;
  virtual TMsgButton Ask(const TMessageRequest& request) = 0;
};

// The program's title, the caption of messages that name none.
inline constexpr const char* kApplicationTitle = "Vanko GW's configurator";

// The service in use; none installed means the QMessageBox one.
TMessageService& MessageService();
// Installs a service (none: back to QMessageBox); returns the previous one.
TMessageService* SetMessageService(TMessageService* service);

void ShowMessage(const std::string& text, const std::string& title = {}, TMsgIcon icon = mtInformation);
TMsgButton Confirm(const std::string& text, const std::string& title, TMsgIcon icon, TMsgButtons buttons,
                   TMsgButton defaultButton);

class TQtMessageService : public TMessageService {
 public:
  TMsgButton Ask(const TMessageRequest& request) override;
};

// For tests: answers from a script, in order; with the script used up, the question's
// default button. Every question is recorded. Installs itself while it lives.
class TScriptedResponder : public TMessageService {
 public:
  TScriptedResponder();
  ~TScriptedResponder() override;
  TScriptedResponder(const TScriptedResponder&) = delete;
  TScriptedResponder& operator=(const TScriptedResponder&) = delete;

  TMsgButton Ask(const TMessageRequest& request) override;
  void Answer(TMsgButton b) { FScript.push_back(b); }
  const std::vector<TMessageRequest>& asked() const { return FAsked; }
  std::vector<std::string> texts() const;
  void clear() { FAsked.clear(); }

 private:
  std::deque<TMsgButton> FScript;
  std::vector<TMessageRequest> FAsked;
  TMessageService* FPrevious = nullptr;
};

}  // namespace gw
