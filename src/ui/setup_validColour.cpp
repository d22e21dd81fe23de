/*
 * Keeps a verdict in a widget property and paints it into the widget's palette, so the colour can
 * be rebuilt from the property after the enabled state has changed.
 */
#include "setup_validColour.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace gw {

namespace {
void SetBackground(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) p.setColor(g, QPalette::Base, c);
  w->setPalette(p);
}
}  // namespace

int Tag(const QWidget* w) { return w ? w->property(kTagProperty).toInt() : 0; }

void SetTag(QWidget* w, int tag) {
  if (w) w->setProperty(kTagProperty, tag);
}

bool TagValid(const QWidget* w) { return Tag(w) != -1; }

QColor WindowColour() { return QApplication::palette().color(QPalette::Active, QPalette::Base); }
QColor WindowTextColour() { return QApplication::palette().color(QPalette::Active, QPalette::Text); }
QColor BtnFaceColour() { return QApplication::palette().color(QPalette::Active, QPalette::Button); }

void SetValidColour(QWidget* control, bool valid) {
  if (!control) return;
  if (valid) {
    SetTag(control, 1);
    QPalette p = control->palette();
    // The Disabled group keeps its text colour, so a disabled control still looks greyed.
    for (auto g : {QPalette::Active, QPalette::Inactive}) p.setColor(g, QPalette::Text, WindowTextColour());
    control->setPalette(p);
    SetBackground(control, WindowColour());
  } else {
    SetTag(control, -1);
    SetBackground(control, kInvalidColour);
  }
}

// An unset property reads as 0, which counts as valid, so this call also turns a 0 into 1.
void ApplyTagColour(QWidget* edit) { SetValidColour(edit, TagValid(edit)); }

void UpdateEditColour(QWidget* edit) {
  if (!edit) return;
  if (edit->isEnabled()) {
    SetBackground(edit, WindowColour());
    ApplyTagColour(edit);
  } else {
    // The tag stays untouched here, so an invalid field turns red again once it is enabled and
    // updated.
    SetBackground(edit, BtnFaceColour());
  }
}

void SetToolButtonValid(QWidget* button, bool valid) { SetTag(button, valid ? 1 : -1); }

void UpdateGridColour(QWidget* grid) {
  if (grid) SetBackground(grid, grid->isEnabled() ? WindowColour() : BtnFaceColour());
}

}  // namespace gw
