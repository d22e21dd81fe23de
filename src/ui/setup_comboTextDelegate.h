#pragma once
// An item delegate whose combo-box editors store the text they show, picked or typed: the
// default stores the current item, which a typed text does not change.
#include <QAbstractItemModel>
#include <QComboBox>
#include <QStyledItemDelegate>

namespace gw {

class TComboTextDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      model->setData(index, box->currentText(), Qt::EditRole);
      return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
  }
};

}  // namespace gw
