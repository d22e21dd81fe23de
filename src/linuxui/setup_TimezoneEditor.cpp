/*
 * Edits one named POSIX time zone through two linked views, a control for each part of the rule
 * and a line holding the whole rule, and stores it in the document's zone list on OK. The window
 * owns a zone object and lends it to its frame, which reads and writes it directly. SetStrName has
 * to load the zone first, because it also records the name under which Apply later replaces the
 * list entry. An accepted edit in one view goes into the zone and is then shown in the other.
 * Ffilling is raised while the code itself fills controls, so that their change signals are
 * ignored.
 */
#include "setup_TimezoneEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "setup_LinuxConf_timezone.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_forms.h"
#include "setup_messages.h"

namespace gw {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
// The check result is kept as a dynamic property on the control, so FontValid reads the verdict
// itself and does not have to compare colours.
const char* kValidProperty = "fontValid";
const QString kTimeHint = "[+-]hh[:mm[:ss]] {h=0-23, m/s=0-59}";
const QString kDateRules =
    "Mm.w.d {month=1-12, week=1-5 (5 is always last), day=0-6}\nJn {n=1-365 Feb29 is never counted}\n"
    "n {n=0-365 Feb29 is counted in leap years}";

// Line edits and combo boxes have no common text accessor, so PartChange goes through this helper
// to treat both alike. Any other widget gives an empty string.
std::string Text(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text().toStdString();
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText().toStdString();
  return {};
}

}  // namespace

// The comparison is made on a lower-case copy, so "Custom.." and "CUSTOM.." are refused as well.
// The cast to unsigned char matters for names with non-ASCII bytes: tolower is undefined for
// negative values.
bool TimezoneNameStorable(const std::string& name) {
  std::string l = name;
  std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return std::tolower(c); });
  return !name.empty() && l != "custom..";
}

// Builds the controls and their connections but fills in no values. The handlers return early or
// skip the zone while FTimeZone is null, so the frame can exist before SetTimeZone is called.
TTimeZone_Frame::TTimeZone_Frame(QWidget* parent) : QWidget(parent) {
  setObjectName("TimeZone_Frame1");
  auto* v = new QVBoxLayout(this);
  auto* f = new QFormLayout;
  v->addLayout(f);
  Edit_name = new QLineEdit(this);
  Edit_name->setObjectName("Edit_name");
  ComboBox_std = new QComboBox(this);
  ComboBox_std->setObjectName("ComboBox_std");
  ComboBox_std->setEditable(true);
  ComboBox_std->addItems({"CET", "EET", "UTC", "WET"});
  ComboBox_std->setToolTip("Specifies the abbreviation of the time zone");
  Edit_offset1 = new QLineEdit(this);
  Edit_offset1->setObjectName("Edit_offset1");
  Edit_offset1->setToolTip("Offset from UTC;\n" + kTimeHint);
  f->addRow("Name:", Edit_name);
  f->addRow("STD abbreviation:", ComboBox_std);
  f->addRow("Offset from UTC:", Edit_offset1);
  DST_CheckBox = new QCheckBox("Daylight saving time (DST)", this);
  DST_CheckBox->setObjectName("DST_CheckBox");
  v->addWidget(DST_CheckBox);
  DST_Panel = new QWidget(this);
  DST_Panel->setObjectName("DST_Panel");
  auto* df = new QFormLayout(DST_Panel);
  df->setContentsMargins(0, 0, 0, 0);
  ComboBox_dst = new QComboBox(DST_Panel);
  ComboBox_dst->setObjectName("ComboBox_dst");
  ComboBox_dst->setEditable(true);
  ComboBox_dst->addItems({"EEST", "CEST", "UTC", "WEST"});
  ComboBox_dst->setToolTip("Specifies the abbreviation of the time zone during daylight savings time");
  Edit_offset2 = new QLineEdit(DST_Panel);
  Edit_offset2->setObjectName("Edit_offset2");
  Edit_offset2->setToolTip("How many hours changed during DST;\n" + kTimeHint);
  Edit_start = new QLineEdit(DST_Panel);
  Edit_start->setObjectName("Edit_start");
  Edit_start->setToolTip("Date when DST goes into effect;\n" + kDateRules);
  Edit_time1 = new QLineEdit(DST_Panel);
  Edit_time1->setObjectName("Edit_time1");
  Edit_time1->setToolTip("Time when DST goes into effect;\n" + kTimeHint);
  Edit_end = new QLineEdit(DST_Panel);
  Edit_end->setObjectName("Edit_end");
  Edit_end->setToolTip("Date when DST goes out of effect;\n" + kDateRules);
  Edit_time2 = new QLineEdit(DST_Panel);
  Edit_time2->setObjectName("Edit_time2");
  Edit_time2->setToolTip("Time when DST goes out of effect;\n" + kTimeHint);
  df->addRow("DST abbreviation:", ComboBox_dst);
  df->addRow("Offset from STD:", Edit_offset2);
  auto* startRow = new QHBoxLayout;
  startRow->addWidget(Edit_start);
  startRow->addWidget(new QLabel("time:", DST_Panel));
  startRow->addWidget(Edit_time1);
  df->addRow("Start:", startRow);
  auto* endRow = new QHBoxLayout;
  endRow->addWidget(Edit_end);
  endRow->addWidget(new QLabel("time:", DST_Panel));
  endRow->addWidget(Edit_time2);
  df->addRow("End:", endRow);
  v->addWidget(DST_Panel);
  Edit_str = new QLineEdit(this);
  Edit_str->setObjectName("Edit_str");
  Edit_str->setToolTip("\"std offset dst [offset],start[/time],end[/time]\" (w/no spaces)");
  Edit_str->setMinimumWidth(380);
  v->addWidget(Edit_str);

  // textEdited fires for typing but not for setText, so filling these line edits from the zone
  // does not call the handlers back.
  connect(Edit_str, &QLineEdit::textEdited, this, GuardSlot([this] { Edit_strChange(); }));
  connect(Edit_name, &QLineEdit::textEdited, this, GuardSlot([this] { Edit_nameChange(); }));
  connect(DST_CheckBox, &QCheckBox::clicked, this, GuardSlot([this] { DST_CheckBoxClick(); }));
  // Unlike textEdited, currentTextChanged also fires when the code sets the text. For the two
  // combo boxes the Ffilling flag is therefore what stops a refill from being written back as an
  // edit.
  for (QComboBox* c : {ComboBox_std, ComboBox_dst})
    connect(c, &QComboBox::currentTextChanged, this, GuardSlot([this, c] { PartChange(c); }));
  for (QLineEdit* e : {Edit_offset1, Edit_offset2, Edit_start, Edit_time1, Edit_end, Edit_time2})
    connect(e, &QLineEdit::textEdited, this, GuardSlot([this, e] { PartChange(e); }));
}

// A control that setFont has not yet marked has no such property and counts as not valid.
bool TTimeZone_Frame::FontValid(const QWidget* control) { return control->property(kValidProperty).toBool(); }

void TTimeZone_Frame::setFont(QWidget* control, bool valid) {
  control->setProperty(kValidProperty, valid);
  QPalette p = control->palette();
  p.setColor(QPalette::Text, valid ? Qt::black : Qt::red);
  control->setPalette(p);
}

// Gives the form that SetStrName takes apart again, for example "Berlin", CR LF, "CET-1". Without
// a zone the result is empty.
std::string TTimeZone_Frame::StrName() const {
  return FTimeZone ? FTimeZone->name() + "\r\n" + FTimeZone->str() : std::string();
}

// Loads a zone from its name and rule. Text without a line break is taken as a name with an empty
// rule. In "Berlin\r\nCET-1" the break is at 6, so the name is "Berlin" and the remainder
// "\r\nCET-1" loses its leading breaks to become "CET-1". Several breaks in a row are skipped the
// same way.
void TTimeZone_Frame::SetStrName(const std::string& text) {
  if (!FTimeZone) return;
  const auto br = text.find_first_of("\r\n");
  const std::string name = text.substr(0, br);
  std::string rule = br == std::string::npos ? std::string() : text.substr(br);
  rule.erase(0, rule.find_first_not_of("\r\n"));
  FTimeZone->Setname(name);
  FTimeZone->Setstr(rule);
  // Later typing changes the zone's name, so the name at loading time is remembered here for
  // Apply.
  initName = FTimeZone->name();
  Ffilling = true;
  // The rule is shown as it was given, not as the zone reads it back, so a rule that fails the
  // check stays visible in red and can be corrected.
  Edit_str->setText(Q(rule));
  setFont(Edit_str, TPosixTimezoneString::validateStr(rule));
  Ffilling = false;
  fillParts();
}

// Refreshes the part controls from the zone and marks them all as passed, since the values are the
// zone's own. Edit_str is left alone: when the user is typing in it, rewriting it would move the
// cursor.
void TTimeZone_Frame::fillParts() {
  // The controls show the zone's own values; their change signals must not write back.
  Ffilling = true;
  const TPosixTimezoneString& z = *FTimeZone;
  Edit_name->setText(Q(z.name()));
  ComboBox_std->setCurrentText(Q(z.std()));
  Edit_offset1->setText(Q(z.offset1()));
  ComboBox_dst->setCurrentText(Q(z.dst()));
  Edit_offset2->setText(Q(z.offset2()));
  Edit_start->setText(Q(z.startDate()));
  Edit_end->setText(Q(z.endDate()));
  Edit_time1->setText(Q(z.time1()));
  Edit_time2->setText(Q(z.time2()));
  for (QWidget* w : std::initializer_list<QWidget*>{ComboBox_std, Edit_offset1, ComboBox_dst, Edit_offset2, Edit_start,
                                                    Edit_time1, Edit_end, Edit_time2})
    setFont(w, true);
  // Whether the zone has daylight saving is derived from its DST abbreviation:
  // "CET-1CEST,M3.5.0,M10.5.0/3" ticks the box, "UTC0" clears it and hides the panel. setChecked
  // does not emit clicked, so DST_CheckBoxClick is not triggered from here.
  DST_CheckBox->setChecked(!z.dst().empty());
  DST_Panel->setVisible(!z.dst().empty());
  Ffilling = false;
}

// Setstr runs only on text that passed validateStr. While a rule is half typed, the line is red
// and the zone and the part controls stay at the last accepted rule.
void TTimeZone_Frame::Edit_strChange() {
  if (Ffilling || !FTimeZone) return;
  const std::string text = Edit_str->text().toStdString();
  const bool valid = TPosixTimezoneString::validateStr(text) && FTimeZone->Setstr(text);
  setFont(Edit_str, valid);
  if (valid) fillParts();
}

// Finds the matching check and setter by comparing the control's pointer. The && keeps a setter
// from running on text that failed its check, and either refusal marks the control red.
void TTimeZone_Frame::PartChange(QWidget* c) {
  if (Ffilling || !FTimeZone) return;
  TPosixTimezoneString& z = *FTimeZone;
  const std::string t = Text(c);
  bool ok = false;
  if (c == ComboBox_std)
    ok = TPosixTimezoneString::validateStdPart(t, true) && z.Setstd(t);
  else if (c == Edit_offset1)
    ok = TPosixTimezoneString::validateOffset(t, false) && z.Setoffset1(t);
  else if (c == ComboBox_dst)
    ok = TPosixTimezoneString::validateStdPart(t, true) && z.Setdst(t);
  else if (c == Edit_offset2)
    ok = TPosixTimezoneString::validateOffset(t, true) && z.Setoffset2(t);
  else if (c == Edit_start)
    ok = TPosixTimezoneString::validateDate(t) && z.SetstartDate(t);
  else if (c == Edit_end)
    ok = TPosixTimezoneString::validateDate(t) && z.SetendDate(t);
  else if (c == Edit_time1)
    ok = TPosixTimezoneString::validateTime(t) && z.Settime1(t);
  else if (c == Edit_time2)
    ok = TPosixTimezoneString::validateTime(t) && z.Settime2(t);
  // A part the zone refuses stays red and out of the rule: the device could not read it.
  setFont(c, ok);
  // The whole rule is rebuilt from the zone even after a refused part, and then checked as a
  // whole, because parts that are valid singly need not form a valid rule.
  Ffilling = true;
  Edit_str->setText(Q(z.str()));
  setFont(Edit_str, TPosixTimezoneString::validateStr(z.str()));
  Ffilling = false;
}

// Ticking only reveals the panel; the zone gains DST parts as they are entered through PartChange.
// Unticking removes them from the zone at once and rebuilds the rule line.
void TTimeZone_Frame::DST_CheckBoxClick() {
  DST_Panel->setVisible(DST_CheckBox->isChecked());
  if (!DST_CheckBox->isChecked() && FTimeZone) {
    FTimeZone->removeDST();
    Ffilling = true;
    Edit_str->setText(Q(FTimeZone->str()));
    setFont(Edit_str, TPosixTimezoneString::validateStr(FTimeZone->str()));
    Ffilling = false;
  }
}

// An emptied field is not passed on, so the zone and the window title keep the last non-empty name
// while the user retypes. Apply reads the field again and refuses it if it is still empty.
void TTimeZone_Frame::Edit_nameChange() {
  if (Ffilling || !FTimeZone) return;
  if (!Edit_name->text().isEmpty()) {
    FTimeZone->Setname(Edit_name->text().toStdString());
    emit nameChanged(Edit_name->text());
  }
}

// Works on the name in the control, which may differ from the zone's if the field was emptied. On
// false nothing has been changed, neither the zone nor the list.
bool TTimeZone_Frame::Apply() {
  TGWSetupData* d = MainConfigData();
  const std::string name = Edit_name->text().toStdString();
  if (!d || !FTimeZone || !TimezoneNameStorable(name)) return false;
  FTimeZone->Setname(name);
  // Passing the old name along with the zone lets a renamed zone take the place of its former
  // entry: a zone opened as "Berlin" and now called "Home" is looked up as "Berlin".
  d->TimeZoneList().ReplaceOrAdd(initName, *FTimeZone);
  return true;
}

// The zone is created in the initialiser list, before the frame that receives the pointer.
TTimezoneForm::TTimezoneForm(QWidget* parent) : QDialog(parent), FTImezone(new TPosixTimezoneString) {
  setObjectName("TimezoneForm");
  setWindowTitle("Time Zone");
  auto* v = new QVBoxLayout(this);
  TimeZone_Frame1 = new TTimeZone_Frame(this);
  TimeZone_Frame1->SetTimeZone(FTImezone);
  v->addWidget(TimeZone_Frame1);
  auto* b = new QHBoxLayout;
  b->addStretch();
  Button_OK = new QPushButton("OK", this);
  Button_OK->setObjectName("Button_OK");
  Button_OK->setDefault(true);
  Button_Cancel = new QPushButton("Cancel", this);
  Button_Cancel->setObjectName("Button_Cancel");
  b->addWidget(Button_OK);
  b->addWidget(Button_Cancel);
  v->addLayout(b);
  connect(Button_OK, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(TimeZone_Frame1, &TTimeZone_Frame::nameChanged, this, [this](const QString& n) { setWindowTitle(n); });
}

// The frame is a child widget and is destroyed after this body, still holding the pointer. That is
// harmless as long as the frame does not use the zone while it is being destroyed.
TTimezoneForm::~TTimezoneForm() { delete FTImezone; }

std::string TTimezoneForm::StrName() const { return TimeZone_Frame1->StrName(); }

// The title is set here because loading a zone does not emit nameChanged; only typing does.
void TTimezoneForm::SetStrName(const std::string& v) {
  TimeZone_Frame1->SetStrName(v);
  setWindowTitle(Q(FTImezone->name()));
}

// A refused name is explained and the window stays open with the input intact. The reason comes
// without a full stop, which is added for the message.
void TTimezoneForm::Button_OKClick() {
  if (const std::string why = TimeZoneNameRefusal(TimeZone_Frame1->Edit_name->text().toStdString()); !why.empty()) {
    ShowMessage(why + ".", "Error", mtError);
    return;
  }
  // The document is marked as changed only when Apply has stored the zone.
  if (TimeZone_Frame1->Apply())
    if (TGWSetupData* d = MainConfigData()) d->confChange(true);
  accept();
}

TTimezoneForm* GetTimezoneForm() { return GetForm<TTimezoneForm>(); }

}  // namespace gw
