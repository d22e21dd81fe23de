#pragma once
// Small makers for the widgets the forms build by hand: each gets its object name at once,
// since tests and the saved layouts find widgets by name.
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace gw {

inline QLineEdit* NamedEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}

inline QCheckBox* NamedCheck(QWidget* parent, const char* name, const char* caption) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(name);
  return c;
}

inline QPushButton* NamedButton(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

inline QGroupBox* NamedGroup(QWidget* parent, const char* name, const char* caption) {
  auto* g = new QGroupBox(caption, parent);
  g->setObjectName(name);
  return g;
}

// The "Panel1" bar of the edit dialogs: "Remove" on the left, "OK" (default) and "Cancel" on the right.
inline QWidget* RemoveOkCancelBar(QWidget* parent, QPushButton*& remove, QPushButton*& ok, QPushButton*& cancel) {
  auto* panel = new QWidget(parent);
  panel->setObjectName("Panel1");
  auto* bar = new QHBoxLayout(panel);
  bar->setContentsMargins(0, 0, 0, 0);
  remove = NamedButton(panel, "Button_Delete", "Remove");
  ok = NamedButton(panel, "Button_OK", "OK");
  ok->setDefault(true);
  cancel = NamedButton(panel, "Button_Cancel", "Cancel");
  bar->addWidget(remove);
  bar->addStretch(1);
  bar->addWidget(ok);
  bar->addWidget(cancel);
  return panel;
}

// The row of OK (the default button) and Cancel at a dialog's foot, to the right.
inline QHBoxLayout* OkCancelRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel) {
  auto* row = new QHBoxLayout();
  row->addStretch();
  ok = NamedButton(parent, "Button_OK", "OK");
  ok->setDefault(true);
  cancel = NamedButton(parent, "Button_Cancel", "Cancel");
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

}  // namespace gw
