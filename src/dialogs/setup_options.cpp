/*
 * Turns the two CSV separator groups and the reset switch into settings and back. Showing the
 * dialog copies the stored separators into the CSV format and fills the edits from there; OK
 * checks both entries, saves them to the options and then updates the CSV format. Clicking a radio
 * button converts a group's value between character and decimal code and refuses one the other
 * group already uses. CheckSeparators and the small helpers work on plain texts without widgets,
 * so the rules can be followed apart from the dialog.
 */
#include "setup_options.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>
#include <charconv>
#include <optional>

#include "AppParamsConfig.h"
#include "setup_CSVFileFormat.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_MainAccess.h"
#include "setup_forms.h"
#include "setup_messages.h"

namespace gw {

namespace {

constexpr const char* kListInvalid = "Invalid coloumn separator character code entered!";
constexpr const char* kListRange = "Coloumn separator ASCII code must be in range 1 - 255.";
constexpr const char* kDecInvalid = "Invalid decimal separator character code entered!";
constexpr const char* kDecRange = "Decimal separator ASCII code must be in range 1 - 255.";
constexpr const char* kBothInvalid = "Invalid separator character code entered!";
constexpr const char* kBothRange = "Separator ASCII code must be in range 1 - 255.";

// A whole decimal number, blanks before it allowed; none for anything else.
std::optional<long> IntOf(const std::string& s) {
  // Leading blanks and one plus sign are skipped by hand because from_chars accepts neither. The
  // number must then use up the whole rest: " +59" gives 59, while "59 " and "5x" give none
  // because parsing stops before the end. A number too large for long gives none through r.ec.
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i < s.size() && s[i] == '+') ++i;
  long v = 0;
  const char* b = s.data() + i;
  const char* e = s.data() + s.size();
  if (b == e) return std::nullopt;
  const auto r = std::from_chars(b, e, v);
  if (r.ec != std::errc() || r.ptr != e) return std::nullopt;
  return v;
}

// Zero is excluded, and 255 is the largest code one separator byte can hold, which makes the
// narrowing casts in CheckSeparators lossless.
bool InRange(long v) { return v >= 1 && v <= 255; }

// The code of the first character; none without one.
std::optional<long> CharCode(const std::u16string& t) {
  // The value is a UTF-16 unit and can exceed a byte: the euro sign gives 8364, which InRange then
  // refuses.
  if (t.empty()) return std::nullopt;
  return static_cast<long>(t[0]);
}

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::u16string U(const QString& s) { return s.toStdU16String(); }

// The separator byte as the edits show it (a code-page byte read as Latin-1).
QString CharOf(char c) { return QString(QChar(static_cast<char16_t>(static_cast<unsigned char>(c)))); }

}  // namespace

// No character gives an empty text rather than "0", so a missing separator is not shown as a code;
// ";" gives "59".
std::string SeparatorCodeText(const std::u16string& charText) {
  const auto c = CharCode(charText);
  return c ? std::to_string(*c) : std::string();
}

// Reads each separator according to its mode into l and d, then compares them as numbers, so a
// typed ";" and a typed code 59 clash although their texts differ. listSep and decSep are written
// after the last check, so a failure leaves the caller's variables as they were.
std::string CheckSeparators(const TSeparatorEntry& list, const TSeparatorEntry& dec, char& listSep, char& decSep) {
  long l = 0, d = 0;
  // A character mode separator must be there and fit one byte: an empty one or one above
  // 255 would make a file the reader cannot split.
  auto charValue = [](const TSeparatorEntry& e, const char* range, long& out) -> std::string {
    const auto c = CharCode(e.charText);
    if (!c) return range;
    if (!InRange(*c)) return range;
    out = *c;
    return {};
  };
  if (!list.codeMode && !dec.codeMode) {
    if (auto m = charValue(list, kListRange, l); !m.empty()) return m;
    if (auto m = charValue(dec, kDecRange, d); !m.empty()) return m;
    if (l == d) return kColumnClash;
  } else if (!list.codeMode) {
    // With one side typed as a code, that side is checked first, so its message comes before one
    // about the other side's character.
    const auto dc = IntOf(dec.codeText);
    if (!dc) return kDecInvalid;
    if (!InRange(*dc)) return kDecRange;
    d = *dc;
    if (auto m = charValue(list, kListRange, l); !m.empty()) return m;
    if (l == d) return kColumnClash;
  } else if (!dec.codeMode) {
    const auto lc = IntOf(list.codeText);
    if (!lc) return kBothInvalid;
    if (!InRange(*lc)) return kListRange;
    l = *lc;
    if (auto m = charValue(dec, kDecRange, d); !m.empty()) return m;
    if (l == d) return kColumnClash;
  } else {
    const auto lc = IntOf(list.codeText);
    const auto dc = IntOf(dec.codeText);
    // An unreadable code on either side is reported before a range error on the other: "abc" with
    // "300" gives the invalid message.
    if (!lc || !dc) return kBothInvalid;
    if (!InRange(*lc) || !InRange(*dc)) return kBothRange;
    l = *lc;
    d = *dc;
    if (l == d) return kColumnClash;
  }
  // The step through unsigned char keeps the byte: code 200 becomes the char with the bits 0xC8,
  // and FillEdits reads it back as 200.
  listSep = static_cast<char>(static_cast<unsigned char>(l));
  decSep = static_cast<char>(static_cast<unsigned char>(d));
  return {};
}

TOptionsForm::TOptionsForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TOptionsForm");
  setWindowTitle("Options");
  auto* top = new QVBoxLayout(this);

  auto* sep = new QGroupBox("Separator Characters", this);
  sep->setObjectName("GroupBox1");
  auto* sepL = new QVBoxLayout(sep);
  auto* linkRow = new QHBoxLayout;
  auto* label1 = new QLabel("ASCII's @", sep);
  label1->setObjectName("Label1");
  Label2 = new QLabel(sep);
  Label2->setObjectName("Label2");
  Label2->setText("<a href=\"" + QString(kAsciiTableUrl) + "\">www.asciitable.com</a>");
  Label2->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  Label2->setCursor(Qt::PointingHandCursor);
  connect(Label2, &QLabel::linkActivated, this, GuardSlot([this](const QString&) { Label2Click(); }));
  linkRow->addWidget(label1);
  linkRow->addWidget(Label2);
  linkRow->addStretch();
  sepL->addLayout(linkRow);

  // Builds one separator group and returns its defaults button, which is connected further down;
  // the other widgets stay in g. Radio buttons exclude each other among the children of one
  // parent, so a box per group keeps the two modes independent.
  auto group = [&](const char* title, const char* name, TGroup& g, const char* charRadio, const char* charEdit,
                   const char* codeRadio, const char* codeEdit, const char* button, int codeMax) {
    auto* box = new QGroupBox(title, sep);
    box->setObjectName(name);
    auto* grid = new QGridLayout(box);
    g.charRadio = new QRadioButton("Character used", box);
    g.charRadio->setObjectName(charRadio);
    g.charRadio->setChecked(true);
    g.charEdit = new QLineEdit(box);
    g.charEdit->setObjectName(charEdit);
    g.codeRadio = new QRadioButton("ASCII code of the character used", box);
    g.codeRadio->setObjectName(codeRadio);
    g.codeEdit = new QLineEdit(box);
    g.codeEdit->setObjectName(codeEdit);
    g.codeEdit->setMaxLength(codeMax);
    // Matches the character radio checked above; SetMode keeps this pairing afterwards.
    g.codeEdit->setEnabled(false);
    for (QLineEdit* e : {g.charEdit, g.codeEdit}) e->setFixedWidth(e->fontMetrics().horizontalAdvance("0000") + 16);
    auto* b = new QPushButton("Regional's Defaults", box);
    b->setObjectName(button);
    grid->addWidget(g.charRadio, 0, 0);
    grid->addWidget(g.charEdit, 0, 1);
    grid->addWidget(g.codeRadio, 1, 0);
    grid->addWidget(g.codeEdit, 1, 1);
    grid->addWidget(b, 2, 0, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    sepL->addWidget(box);
    return b;
  };
  QPushButton* regional = group("List Separator", "GroupBoxList", FList, "charB", "deLimiterE", "charCode",
                                "deLimiterCodeE", "RegionalDef", 3);
  FList.charEdit->setMaxLength(1);
  // Starting texts, replaced by the stored separators when FormShow runs.
  FList.charEdit->setText(";");
  FList.codeEdit->setText("59");
  FList.clash = kColumnClash;
  FList.invalidCode = kListInvalid;
  FList.range = kListRange;
  QPushButton* decRegional = group("Decimal Separator", "GroupBoxDecimal", FDec, "dCharB", "decDeLimiterE",
                                   "dCharCode", "decDeLimiterCodeE", "decRegionDef", 3);
  FDec.charEdit->setText(",");
  FDec.codeEdit->setText("44");
  FDec.clash = kDecimalClash;
  FDec.invalidCode = kDecInvalid;
  FDec.range = kDecRange;
  top->addWidget(sep);

  auto* reset = new QGroupBox("GW Automatic restart (RS232)", this);
  reset->setObjectName("GroupBoxReset");
  auto* resetL = new QVBoxLayout(reset);
  chkResetQb5 = new QCheckBox("Reset GW after every Write procedure (recommended)", reset);
  chkResetQb5->setObjectName("chkResetQb5");
  chkResetQb5->setChecked(true);
  resetL->addWidget(chkResetQb5);
  top->addWidget(reset);

  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OK");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("Cancel");
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  top->addLayout(buttons);

  connect(ok, &QPushButton::clicked, this, GuardSlot([this] { OKClick(); }));
  connect(cancel, &QPushButton::clicked, this, GuardSlot([this] { CancelClick(); }));
  // clicked comes from the user and not from setChecked, so SetMode can switch the radios inside
  // these handlers without starting them again.
  connect(FList.charRadio, &QRadioButton::clicked, this, GuardSlot([this] { charBClick(); }));
  connect(FList.codeRadio, &QRadioButton::clicked, this, GuardSlot([this] { charCodeClick(); }));
  connect(FDec.charRadio, &QRadioButton::clicked, this, GuardSlot([this] { dCharBClick(); }));
  connect(FDec.codeRadio, &QRadioButton::clicked, this, GuardSlot([this] { dCharCodeClick(); }));
  connect(regional, &QPushButton::clicked, this, GuardSlot([this] { RegionalDefClick(); }));
  connect(decRegional, &QPushButton::clicked, this, GuardSlot([this] { decRegionDefClick(); }));
}

void TOptionsForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

// QDialog would answer Escape with a plain reject(); going through CancelClick also puts the edits
// and the reset box back.
void TOptionsForm::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    Guarded([this] { CancelClick(); });
    return;
  }
  QDialog::keyPressEvent(e);
}

// Fills both edits of each group whatever its mode, and leaves the radios alone. Without the
// unsigned char cast a byte above 127 would show as a negative number where char is signed, such
// as -56 for 200.
void TOptionsForm::FillEdits() {
  TCSVFormat& csv = MainConfigLoaderSaver()->csv();
  FList.charEdit->setText(CharOf(csv.deLimiter()));
  FList.codeEdit->setText(QString::number(static_cast<unsigned char>(csv.deLimiter())));
  FDec.charEdit->setText(CharOf(csv.decSeparator()));
  FDec.codeEdit->setText(QString::number(static_cast<unsigned char>(csv.decSeparator())));
}

// The stored options must reach the CSV format before FillEdits, which reads from there. The state
// of the reset box is remembered for CancelClick.
void TOptionsForm::FormShow() {
  TZXTOptionsIni& o = TSettings::Instance().Options();
  TCSVFormat& csv = MainConfigLoaderSaver()->csv();
  csv.SetdeLimiter(o.ListSeparator());
  csv.SetdecSeparator(o.DecimalSeparator());
  FillEdits();
  resetQB5 = chkResetQb5->isChecked();
}

TSeparatorEntry TOptionsForm::Entry(const TGroup& g) const {
  return {g.codeRadio->isChecked(), U(g.charEdit->text()), g.codeEdit->text().toStdString()};
}

// Checking one radio unchecks its partner. The edit of the mode not in use is disabled, since
// CheckSeparators ignores its text.
void TOptionsForm::SetMode(TGroup& g, bool codeMode) {
  (codeMode ? g.codeRadio : g.charRadio)->setChecked(true);
  g.codeEdit->setEnabled(codeMode);
  g.charEdit->setEnabled(!codeMode);
}

// Runs after the click has already switched the radio. The own character is compared with the
// other group's active value, as code text or as character; a clash goes back to character mode.
// Otherwise ";" puts "59" into the code edit, and an empty character empties it.
void TOptionsForm::ToCodeMode(TGroup& own, const TGroup& other) {
  const std::u16string c = U(own.charEdit->text()).substr(0, own.charEdit->text().isEmpty() ? 0 : 1);
  const bool equal = other.codeRadio->isChecked() ? SeparatorCodeText(c) == other.codeEdit->text().toStdString()
                                                  : c == U(other.charEdit->text());
  if (equal) {
    ShowMessage(own.clash, "Error", mtError);
    SetMode(own, false);
    own.charRadio->setFocus();
    return;
  }
  own.codeEdit->setText(Q(SeparatorCodeText(c)));
  SetMode(own, true);
}

// The way from code to character: the code must be readable, within 1..255 and different from the
// other separator before it replaces the character.
void TOptionsForm::ToCharMode(TGroup& own, const TGroup& other) {
  const auto code = IntOf(own.codeEdit->text().toStdString());
  if (!code) {
    ShowMessage(own.invalidCode, "Error", mtError);
    SetMode(own, true);  // the group stays as it was
    return;
  }
  if (!InRange(*code)) {
    ShowMessage(own.range, "Error", mtError);
    // The refused number is dropped: ToCodeMode refills the code edit from the character edit, so
    // 300 typed beside ";" turns back into 59. If that character clashes with the other group,
    // ToCodeMode ends in character mode instead.
    own.codeRadio->setChecked(true);
    ToCodeMode(own, other);
    return;
  }
  // Both sides are optionals, so an unreadable or empty value in the other group is unequal to a
  // readable code and does not block the change.
  const bool equal = other.codeRadio->isChecked() ? IntOf(other.codeEdit->text().toStdString()) == code
                                                  : CharCode(U(other.charEdit->text())) == code;
  if (equal) {
    ShowMessage(own.clash, "Error", mtError);
    SetMode(own, true);
    own.codeRadio->setFocus();
    return;
  }
  own.charEdit->setText(QString(QChar(static_cast<char16_t>(*code))));
  SetMode(own, false);
}

// The first group is the one being switched and supplies the messages; the second is just
// compared.
void TOptionsForm::charCodeClick() { ToCodeMode(FList, FDec); }
void TOptionsForm::charBClick() { ToCharMode(FList, FDec); }
void TOptionsForm::dCharCodeClick() { ToCodeMode(FDec, FList); }
void TOptionsForm::dCharBClick() { ToCharMode(FDec, FList); }

// Fills both edits so the group shows the same separator in either mode. Nothing is compared or
// stored until OK.
void TOptionsForm::RegionalDefClick() {
  const char c = TSettings::Instance().Options().sysListSeparator();
  FList.charEdit->setText(CharOf(c));
  FList.codeEdit->setText(QString::number(static_cast<unsigned char>(c)));
}

void TOptionsForm::decRegionDefClick() {
  const char c = TSettings::Instance().Options().sysDecimalSeparator();
  FDec.charEdit->setText(CharOf(c));
  FDec.codeEdit->setText(QString::number(static_cast<unsigned char>(c)));
}

void TOptionsForm::Label2Click() { QDesktopServices::openUrl(QUrl(kAsciiTableUrl)); }

// Reads the box itself, not resetQB5, which holds the value CancelClick restores.
bool TOptionsForm::ResetAfterWrite() const { return chkResetQb5->isChecked(); }

void TOptionsForm::OKClick() {
  resetQB5 = chkResetQb5->isChecked();
  char l = 0, d = 0;
  if (const std::string m = CheckSeparators(Entry(FList), Entry(FDec), l, d); !m.empty()) {
    ShowMessage(m, "Error", mtError);
    return;
  }
  TCSVFormat& csv = MainConfigLoaderSaver()->csv();
  TZXTOptionsIni& o = TSettings::Instance().Options();
  const char oldL = o.ListSeparator(), oldD = o.DecimalSeparator();
  o.SetListSeparator(l);
  o.SetDecimalSeparator(d);
  try {
    // Saving comes before the CSV format is touched, so an exception leaves that format with the
    // separators it had.
    o.Save();
  } catch (...) {
    // Not stored: the program goes on with the separators the file holds.
    o.SetListSeparator(oldL);
    o.SetDecimalSeparator(oldD);
    // Passing the exception on skips accept(), so the dialog stays open after a failed save.
    throw;
  }
  csv.SetdeLimiter(l);
  csv.SetdecSeparator(d);
  accept();
}

// Typing changes the edits alone, so the CSV format still has the separators of the last show or
// save for FillEdits to bring back.
void TOptionsForm::CancelClick() {
  FillEdits();
  chkResetQb5->setChecked(resetQB5);
  reject();
}

TOptionsForm* GetOptionsForm() { return GetForm<TOptionsForm>(); }

}  // namespace gw
