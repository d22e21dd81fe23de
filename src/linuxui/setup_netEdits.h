#pragma once
// Inputs and events shared by the network interface frames.
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <string>

#include "setup_LinuxConf_NetValues.h"
#include "setup_upDownEdit.h"

class QObject;

namespace gw {

// The owner hands over its interface-use list (interface name = ports using it); false
// when it has none.
using TonGetStringListEvent = std::function<bool(QObject* sender, TNameValueStrings& list)>;
// The owner may refuse to delete a child frame; allow enters true.
using TBeforeDeletEvent = std::function<void(QObject* sender, QWidget* frame, const std::string& ifname, bool& allow)>;
using TBeforeDeletVIF = TBeforeDeletEvent;
using TBeforeDeletSX = TBeforeDeletEvent;
// The owner fills the emptied list.
using TonGetStringsItemsEvent = std::function<void(QObject* sender, TStrings& list)>;

// A prefix length 1..32 with arrows. A dotted mask may be typed too: it counts as the
// prefix it means and is shown as that number once the edit is left.
class TMaskEdit : public TUpDownEdit {
  Q_OBJECT
 public:
  explicit TMaskEdit(QWidget* parent = nullptr);
  // Valid when the text is a prefix 1..32 or a mask that means one; colours the edit
  // and shows the dotted form in the label (emptied when invalid).
  bool Check(QLabel* dotted);
  // The number typed, or the prefix a dotted mask means; fallback for other texts.
  std::int32_t prefix(std::int32_t fallback) const;

 protected:
  QValidator::State validate(QString& text, int& pos) const override;
  int valueFromText(const QString& text) const override;
  void fixup(QString& text) const override;
};

// An address edit: valid for a plain dotted address (empty is invalid); coloured.
bool CheckAddressEdit(QLineEdit* edit);

}  // namespace gw
