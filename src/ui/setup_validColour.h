#pragma once
// Validity marks of typed inputs: the verdict lives in the control's property "tag"
// (1 valid, -1 invalid, anything else counts as valid) and shows as its background.
#include <QColor>

class QWidget;

namespace gw {

inline constexpr const char* kTagProperty = "tag";
// A light red: red FF, green 6E, blue 4A.
inline const QColor kInvalidColour{255, 110, 74};

int Tag(const QWidget* w);
void SetTag(QWidget* w, int tag);
// Whether the control's verdict is not "invalid".
bool TagValid(const QWidget* w);

void SetValidColour(QWidget* control, bool valid);
void ApplyTagColour(QWidget* edit);
void UpdateEditColour(QWidget* edit);
void SetToolButtonValid(QWidget* button, bool valid);
void UpdateGridColour(QWidget* grid);

// The colours the marks use, from the application's palette.
QColor WindowColour();
QColor WindowTextColour();
QColor BtnFaceColour();

}  // namespace gw
