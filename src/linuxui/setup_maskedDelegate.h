#pragma once
// Grid cells holding passwords: one mask character per character, typed into masked.
#include <QChar>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace gw {

class TMaskedDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QString displayText(const QVariant& value, const QLocale&) const override {
    return QString(value.toString().size(), QChar(0x25CF));
  }
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    QWidget* w = QStyledItemDelegate::createEditor(parent, o, i);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setEchoMode(QLineEdit::Password);
    return w;
  }
};

}  // namespace gw
