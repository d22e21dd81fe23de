/*
 * Shows the modal windows that edit one data object from a grid cell, and the window that puts a
 * prefix on the comments of a whole device. Window-free rules turn stored bytes and texts into
 * field values and back. An Edit function loads the object's values into its form, shows it and
 * reports whether something counts as changed. The sub-type and number windows store when the user
 * confirms or closes them, while the property and price-server windows write into the object
 * during editing. The comment prefix marks the configuration itself; the other launchers leave
 * that to their caller.
 */
#include "setup_objDialogs.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gw_text.h"
#include "setup_CSVFileFormat_objects.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_dataToGridObj.h"
#include "setup_forms.h"
#include "setup_messages.h"

namespace gw {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Qt clamps setValue to the range given here, so a form cannot hand back a number outside lo..hi.
QSpinBox* Spin(QWidget* parent, const char* name, int lo, int hi) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(lo, hi);
  return s;
}

// A read number: digits with an optional sign, else none.
std::optional<std::int64_t> WholeNumber(const std::string& text) {
  // v is read only after a successful parse, so it needs no start value.
  std::int64_t v;
  if (!TryStrToInt64(Trim(text), v)) return std::nullopt;
  return v;
}
}  // namespace

// ---- Window-free rules ----
TSubTypeUpView SubTypeUpView(std::uint8_t ioType, std::uint8_t protocol) {
  // Output types have a free sub-type number only on protocols other than 0 and 1; on those two
  // the dialog does not open at all.
  if (ioType == otDO || ioType == otAO || ioType == otDO_P139)
    return protocol == 0 || protocol == 1 ? TSubTypeUpView::None : TSubTypeUpView::Number;
  if (ioType == otDI || ioType == otAI) return TSubTypeUpView::Input;
  return TSubTypeUpView::None;
}

std::vector<std::string> SubTypeUpTypeItems(std::uint8_t ioType) {
  if (ioType == otDI) return {"Single", "Double"};
  if (ioType == otAI) return {"Normalized", "Floating Point", "Step Position"};
  return {};
}

// The result may lie past the end of the type list: an AI sub-type of 5 gives index 5 although
// there are three items. The list then shows blank, which btnOKClick has to handle.
std::int32_t SubTypeUpTypeIndex(std::uint8_t ioType, std::uint8_t subType) {
  return ioType == otDI ? (subType & 1) : (subType & 7);
}

// The top three bits give 0..7, but the time list has five items, so 5..7 also show as blank.
std::int32_t SubTypeUpTimeIndex(std::uint8_t subType) { return subType >> 5; }

// Reverses the two index functions: type 2 with time 3 gives 2 + 32 * 3 = 98, and 98 splits again
// into 98 & 7 = 2 and 98 >> 5 = 3. Masking keeps each index inside its own three bits.
std::uint8_t SubTypeUpFromChoice(std::int32_t typeIndex, std::int32_t timeIndex) {
  return static_cast<std::uint8_t>((typeIndex & 7) + 32 * (timeIndex & 7));
}

// The range is tested on the 64-bit value before the cast, because 256 cast to a byte would
// silently become 0.
std::optional<std::uint8_t> SubTypeNumber(const std::string& text) {
  const auto v = WholeNumber(text);
  if (!v || *v < 0 || *v > 255) return std::nullopt;
  return static_cast<std::uint8_t>(*v);
}

// Splits a text such as "10/20/30" into on, off and exec; with "10/20" exec keeps its 0. A text
// without a slash is one address, which fills all three fields.
TCommandAddrInit CommandAddrInit(const Objekt& obj) {
  TCommandAddrInit r;
  const std::string text = obj.objectAddrDownStr();
  if (text.find('/') != std::string::npos) {
    const auto parts = SplitString(text, "/");
    // The targets in the order of the text's parts; a fourth or later part is ignored.
    std::uint32_t* v[3] = {&r.on, &r.off, &r.exec};
    for (std::size_t i = 0; i < 3 && i < parts.size(); ++i)
      *v[i] = static_cast<std::uint32_t>(std::max(0, StrToIntDef(Trim(parts[i]), 0)));
    return r;
  }
  // The lower bound matters as well: a negative address cast to unsigned would turn into a huge
  // number. It is reported as not shown instead.
  if (obj.ModbusAddrDown() >= 0 && obj.ModbusAddrDown() < static_cast<std::int64_t>(obj.DownAddressLimit())) {
    r.on = r.off = r.exec = static_cast<std::uint32_t>(obj.ModbusAddrDown());
  } else {
    r.shown = false;
  }
  return r;
}

// Writes the slash form that CommandAddrInit and EditSpabusDataNumbers split again, so separator
// and order must stay the same on both sides.
std::string JoinAddr(std::uint32_t a, std::uint32_t b) { return std::to_string(a) + "/" + std::to_string(b); }
std::string JoinAddr(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  return JoinAddr(a, b) + "/" + std::to_string(c);
}

// Channel 3 with number 12 gives "3-12"; channel -1 with number 7 gives "7".
std::string EventNumberText(std::int32_t channel, std::int32_t number) {
  return channel < 0 ? std::to_string(number) : std::to_string(channel) + "-" + std::to_string(number);
}

namespace {
// The default case serves gw_ofErrorEvNr. Other fields do not get here, because both callers first
// pass the IsEventField test in EventNumberInit.
std::string EventText(const Objekt& o, TGWObjectFields f) {
  switch (f) {
    case gw_ofCritMinFsOnEvNr: return o.onEvNrStr();
    case gw_ofCritMaxFsOffEvNr: return o.offEvNrStr();
    case gw_ofIntermediateEvNr: return o.medEvNrStr();
    default: return o.errEvNrStr();
  }
}
// The number as the object stores it in a byte, used when the event text names no channel. It
// relies on the same field test as EventText.
std::uint8_t PlainEventNumber(const Objekt& o, TGWObjectFields f) {
  switch (f) {
    case gw_ofCritMinFsOnEvNr: return o.critMin;
    case gw_ofCritMaxFsOffEvNr: return o.critMax;
    case gw_ofIntermediateEvNr: return o.intermediateEvNr;
    default: return o.errorEvNr;
  }
}
// Gate for the two functions above, whose default case would otherwise answer for an unrelated
// field. A new event field has to be added here, in both of them and in SetEventNumberText.
bool IsEventField(TGWObjectFields f) {
  return f == gw_ofCritMinFsOnEvNr || f == gw_ofCritMaxFsOffEvNr || f == gw_ofIntermediateEvNr ||
         f == gw_ofErrorEvNr;
}
}  // namespace

// "3-12" opens as channel 3, number 12; an unreadable channel becomes -1 and an unreadable number
// 0. For other fields the two outputs are left untouched, so callers must test the result before
// reading them.
bool EventNumberInit(const Objekt& obj, TGWObjectFields field, std::int32_t& channel, std::int32_t& number) {
  if (!IsEventField(field)) return false;
  const std::string text = EventText(obj, field);
  if (text.find('-') != std::string::npos) {
    const auto parts = SplitString(text, "-");
    channel = StrToIntDef(Trim(parts[0]), -1);
    number = parts.size() > 1 ? StrToIntDef(Trim(parts[1]), 0) : 0;
  } else {
    channel = -1;
    // Taken from the stored byte and not parsed from the text.
    number = PlainEventNumber(obj, field);
  }
  return true;
}

// Unlike EventText, a field that is no event number is refused here, so nothing lands in the error
// event by default.
bool SetEventNumberText(Objekt& obj, TGWObjectFields field, const std::string& text) {
  switch (field) {
    case gw_ofCritMinFsOnEvNr: obj.SetonEvNrStr(text); return true;
    case gw_ofCritMaxFsOffEvNr: obj.SetoffEvNrStr(text); return true;
    case gw_ofIntermediateEvNr: obj.SetmedEvNrStr(text); return true;
    case gw_ofErrorEvNr: obj.SeterrEvNrStr(text); return true;
    default: return false;
  }
}

// An empty comment still gets the separator: prefix "F1" gives "F1_". CommentsTooLongWith measures
// this same result, so the length check and the stored text agree.
std::string WithCommentPrefix(const std::string& prefix, const std::string& comment) {
  return prefix.empty() ? comment : prefix + "_" + comment;
}

// Only the separator "Add" wrote counts: F1XBreaker is no F1 prefix.
bool RemoveCommentPrefix(const std::string& prefix, std::string& comment) {
  if (prefix.empty() || !comment.starts_with(prefix + "_")) return false;
  // One more than the prefix length takes the separator too. Only one level goes per call:
  // "F1_F1_Line" becomes "F1_Line".
  comment.erase(0, prefix.size() + 1);
  return true;
}

// ---- Up sub-type ----
TobjectSybTypeUpForm::TobjectSybTypeUpForm(QWidget* parent) : QDialog(parent) {
  setObjectName("objectSybTypeUpForm");
  setWindowTitle("Object Sub Type Up");
  auto* top = new QVBoxLayout(this);
  // The window follows its layout's size, so it shrinks to the one group that Prepare leaves
  // visible.
  top->setSizeConstraint(QLayout::SetFixedSize);
  GroupBox1 = new QGroupBox("Other Output Object SubTypes for other Protocols", this);
  GroupBox1->setObjectName("GroupBox1");
  auto* g1 = new QHBoxLayout(GroupBox1);
  Edit1 = new QLineEdit("Input Number Here", GroupBox1);
  Edit1->setObjectName("Edit1");
  btnDone = new QPushButton("OK", GroupBox1);
  btnDone->setObjectName("btnDone");
  g1->addWidget(Edit1);
  g1->addWidget(btnDone);
  GroupBox2 = new QGroupBox("Input Object SubType", this);
  GroupBox2->setObjectName("GroupBox2");
  auto* g2 = new QHBoxLayout(GroupBox2);
  cmbType = new QComboBox(GroupBox2);
  cmbType->setObjectName("cmbType");
  cmbTime = new QComboBox(GroupBox2);
  cmbTime->setObjectName("cmbTime");
  // The position of an item is the value stored in bits 5..7, so reordering the items would change
  // the meaning of existing sub-types.
  cmbTime->addItems({"Without Time", "With Short Time", "With Long Time", "With Short Time if got with time tag",
                     "With Long Time if got with time tag"});
  btnOK = new QPushButton("OK", GroupBox2);
  btnOK->setObjectName("btnOK");
  g2->addWidget(cmbType);
  g2->addWidget(cmbTime);
  g2->addWidget(btnOK);
  top->addWidget(GroupBox1);
  top->addWidget(GroupBox2);
  GroupBox2->hide();
  connect(btnOK, &QPushButton::clicked, this, GuardSlot([this] { btnOKClick(); }));
  connect(btnDone, &QPushButton::clicked, this, GuardSlot([this] { btnDoneClick(); }));
}

// Has to succeed before the form is shown: it picks the group, fills it and binds the object. On
// None it returns before touching a widget or objektLocal.
bool TobjectSybTypeUpForm::Prepare(Objekt& obj) {
  const std::uint8_t t = obj.objectType();
  const TSubTypeUpView view = SubTypeUpView(t, obj.GetPortProtocol());
  if (view == TSubTypeUpView::None) return false;
  GroupBox1->setVisible(view == TSubTypeUpView::Number);
  GroupBox2->setVisible(view == TSubTypeUpView::Input);
  // The Enter key must press the button of the visible group, so the default moves along with the
  // view.
  btnDone->setDefault(view == TSubTypeUpView::Number);
  btnOK->setDefault(view == TSubTypeUpView::Input);
  if (view == TSubTypeUpView::Number) {
    Edit1->setText(QString::number(obj.objectSubTypeUp()));
  } else {
    // The form can still hold the items of the object edited before.
    cmbType->clear();
    for (const std::string& s : SubTypeUpTypeItems(t)) cmbType->addItem(Q(s));
    // An index without an item leaves the combo box at -1, which is recorded below so that OK can
    // tell a blank list from a chosen first item.
    cmbType->setCurrentIndex(SubTypeUpTypeIndex(t, obj.objectSubTypeUp()));
    cmbTime->setCurrentIndex(SubTypeUpTimeIndex(obj.objectSubTypeUp()));
  }
  FShownSubType = obj.objectSubTypeUp();
  FShownTypeIndex = cmbType->currentIndex();
  FShownTimeIndex = cmbTime->currentIndex();
  // Not owned; EditObjectSubTypeUp clears it once the window has closed.
  objektLocal = &obj;
  adjustSize();
  return true;
}

// A list that had no item for its part of the sub-type and still shows none keeps that part:
// storing 0 for a blank would lose a value the lists cannot show.
void TobjectSybTypeUpForm::btnOKClick() {
  // Example: an AI sub-type of 101 has time 3 and type 5, which the list cannot show. With both
  // lists left alone the choice gives 0 + 96 = 96, and the first mask puts the 5 back, so 101 is
  // stored again.
  if (objektLocal) {
    std::uint8_t v =
        SubTypeUpFromChoice(std::max(0, cmbType->currentIndex()), std::max(0, cmbTime->currentIndex()));
    if (FShownTypeIndex < 0 && cmbType->currentIndex() < 0)
      v = static_cast<std::uint8_t>((v & 0xE0) | (FShownSubType & 0x1F));
    if (FShownTimeIndex < 0 && cmbTime->currentIndex() < 0)
      v = static_cast<std::uint8_t>((v & 0x1F) | (FShownSubType & 0xE0));
    objektLocal->SetobjectSubTypeUp(v);
  }
  accept();
}

// The sub-type is one byte: a larger number is refused, not cut.
void TobjectSybTypeUpForm::btnDoneClick() {
  const auto v = SubTypeNumber(S(Edit1->text()));
  if (!v) {
    ShowMessage("'" + S(Edit1->text()) + "' is not a sub-type: a whole number from 0 to 255 is needed.", "Error",
                mtError);
    // Without accept the window stays open and the typed text can be corrected.
    return;
  }
  if (objektLocal) objektLocal->SetobjectSubTypeUp(*v);
  accept();
}

TobjectSybTypeUpForm* GetObjectSybTypeUpForm() { return GetForm<TobjectSybTypeUpForm>(); }

// True needs both an accepted window and a different byte, so pressing OK on the same value
// reports no change.
bool EditObjectSubTypeUp(Objekt& obj) {
  TobjectSybTypeUpForm* f = GetObjectSybTypeUpForm();
  if (!f->Prepare(obj)) return false;
  const std::uint8_t before = obj.objectSubTypeUp();
  const bool ok = ShowModal(*f) == QDialog::Accepted;
  // The form does not keep a pointer to an object that may be gone by the next opening.
  f->objektLocal = nullptr;
  return ok && obj.objectSubTypeUp() != before;
}

// ---- Command address, SPA-Bus numbers ----
TModbusCommandAddr::TModbusCommandAddr(QWidget* parent) : QDialog(parent) {
  setObjectName("ModbusCommandAddr");
  setWindowTitle("Modbus");
  auto* l = new QFormLayout(this);
  l->setSizeConstraint(QLayout::SetFixedSize);
  selectOnSpn = Spin(this, "selectOnSpn", 0, 999999);
  selectOffSpn = Spin(this, "selectOffSpn", 0, 999999);
  execSpn = Spin(this, "execSpn", 0, 999999);
  l->addRow("Select ON", selectOnSpn);
  l->addRow("Select OFF", selectOffSpn);
  l->addRow("Execute", execSpn);
}

TSpabusDataNumbers::TSpabusDataNumbers(QWidget* parent) : QDialog(parent) {
  setObjectName("SpabusDataNumbers");
  setWindowTitle("Spabus");
  auto* l = new QFormLayout(this);
  l->setSizeConstraint(QLayout::SetFixedSize);
  // The same upper limit as the clamps in EditSpabusDataNumbers; change them together.
  DataOnSpn = Spin(this, "DataOnSpn", 0, 32767);
  DataOffSpn = Spin(this, "DataOffSpn", 0, 32767);
  l->addRow("Data Number ON", DataOnSpn);
  l->addRow("Data Number OFF", DataOffSpn);
}

TSpabusEvChNumbers::TSpabusEvChNumbers(QWidget* parent) : QDialog(parent) {
  setObjectName("SpabusEvChNumbers");
  setWindowTitle("SpabusEvCh");
  auto* l = new QFormLayout(this);
  l->setSizeConstraint(QLayout::SetFixedSize);
  // The minimum of -1 stands for "no channel", which EventNumberText writes as the number alone.
  ChNrSpn = Spin(this, "ChNrSpn", -1, 999);
  // A new spin box starts at 0, which would already name channel 0.
  ChNrSpn->setValue(-1);
  EvNrSpn = Spin(this, "EvNrSpn", 0, 99);
  l->addRow("Channel number:", ChNrSpn);
  l->addRow("Event number:", EvNrSpn);
}

TModbusCommandAddr* GetModbusCommandAddr() { return GetForm<TModbusCommandAddr>(); }
TSpabusDataNumbers* GetSpabusDataNumbers() { return GetForm<TSpabusDataNumbers>(); }
TSpabusEvChNumbers* GetSpabusEvChNumbers() { return GetForm<TSpabusEvChNumbers>(); }

namespace {
// These windows have no buttons: closing them is the answer. An address the window could
// not show (it showed 0) is written back only when the user set one.
bool StoreDownText(Objekt& obj, const std::string& text, bool shown, const std::string& shownText) {
  // For example, an address over its limit opens as "0/0/0"; closing the window with that text
  // leaves the real address alone.
  if (!shown && text == shownText) return false;
  const std::string before = obj.objectAddrDownStr();
  // A refused text is explained to the user and counts as no change.
  if (!obj.SetobjectAddrDownStr(text)) {
    ShowMessage(obj.DownAddrPartsWarning(text), "Warning", mtWarning);
    return false;
  }
  // Judged by what the object reports before and after, not by the text passed in.
  return obj.objectAddrDownStr() != before;
}
}  // namespace

bool EditCommandAddress(Objekt& obj) {
  TModbusCommandAddr* f = GetModbusCommandAddr();
  TObjOwnerDevice* dev = obj.OwnerDeviceBase();
  // The owner device may be null; the sub-version decides only the title here, not the fields or
  // their ranges.
  f->setWindowTitle(dev && dev->GetProtocolSubVersionNr() == 21 ? "Spabus" : "Modbus");
  const TCommandAddrInit init = CommandAddrInit(obj);
  f->selectOnSpn->setValue(static_cast<int>(init.on));
  f->selectOffSpn->setValue(static_cast<int>(init.off));
  f->execSpn->setValue(static_cast<int>(init.exec));
  // The dialog result is ignored on purpose of the design without buttons: leaving by Escape
  // stores the numbers just like closing the window.
  ShowModal(*f);
  const auto v = [](QSpinBox* s) { return static_cast<std::uint32_t>(s->value()); };
  return StoreDownText(obj, JoinAddr(v(f->selectOnSpn), v(f->selectOffSpn), v(f->execSpn)), init.shown,
                       JoinAddr(init.on, init.off, init.exec));
}

bool EditSpabusDataNumbers(Objekt& obj) {
  TSpabusDataNumbers* f = GetSpabusDataNumbers();
  std::uint32_t on = 0, off = 0;
  bool shown = true;
  const std::string text = obj.objectAddrDownStr();
  if (text.find('/') != std::string::npos) {
    const auto parts = SplitString(text, "/");
    // Clamped before the cast, so a negative part becomes 0 and not a huge unsigned number:
    // "40000/-5" opens as 32767 and 0.
    on = static_cast<std::uint32_t>(std::clamp(StrToIntDef(Trim(parts[0]), 0), 0, 32767));
    if (parts.size() > 1) off = static_cast<std::uint32_t>(std::clamp(StrToIntDef(Trim(parts[1]), 0), 0, 32767));
  } else if (obj.objectAddrDown() < obj.DownAddressLimit()) {
    // A single address stands for both numbers: 7 opens as 7 and 7.
    on = off = std::min<std::uint32_t>(obj.objectAddrDown(), 32767);
  } else {
    shown = false;
  }
  f->DataOnSpn->setValue(static_cast<int>(on));
  f->DataOffSpn->setValue(static_cast<int>(off));
  ShowModal(*f);
  return StoreDownText(obj,
                       JoinAddr(static_cast<std::uint32_t>(f->DataOnSpn->value()),
                                static_cast<std::uint32_t>(f->DataOffSpn->value())),
                       shown, JoinAddr(on, off));
}

bool EditSpabusEventNumbers(Objekt& obj, TGWObjectFields field) {
  // Both are set whenever EventNumberInit returns true, and the function leaves at once when it
  // does not.
  std::int32_t ch, nr;
  if (!EventNumberInit(obj, field, ch, nr)) return false;
  TSpabusEvChNumbers* f = GetSpabusEvChNumbers();
  f->ChNrSpn->setValue(ch);
  f->EvNrSpn->setValue(nr);
  const std::string before = EventText(obj, field);
  ShowModal(*f);
  const std::string text = EventNumberText(f->ChNrSpn->value(), f->EvNrSpn->value());
  // Unchanged values keep the text, so that the fallback's 65 is not overwritten.
  if (f->ChNrSpn->value() == ch && f->EvNrSpn->value() == nr) return false;
  // The result needs no test, since EventNumberInit has already accepted the field.
  SetEventNumberText(obj, field, text);
  return EventText(obj, field) != before;
}

// ---- Properties ----
namespace {
struct TPropRow {
  TGWObjectFields field;
  const char* caption;
};
// The fields the property grid can edit. A new row also needs its case in PropValue and
// SetPropValue: without one, reading falls through to FilterChange and writing does nothing.
constexpr TPropRow kPropRows[] = {{gw_ofNoFlags, "NoFlags"},
                                  {gw_ofNoCsvLog, "NoCsvLog"},
                                  {gw_ofNoMainLog, "NoMainLog"},
                                  {gw_ofFilterChange, "FilterChange"}};
const TPropRow* PropRow(TGWObjectFields f) {
  for (const TPropRow& r : kPropRows)
    if (r.field == f) return &r;
  return nullptr;
}
// noFlags is a number, so any value other than 0 reads as "Yes"; SetPropValue writes back plain 1
// or 0.
bool PropValue(const Objekt& o, TGWObjectFields f) {
  switch (f) {
    case gw_ofNoFlags: return o.noFlags != 0;
    case gw_ofNoCsvLog: return o.noCsvLog;
    case gw_ofNoMainLog: return o.noMainLog;
    default: return o.FilterChange;
  }
}
void SetPropValue(Objekt& o, TGWObjectFields f, bool yes) {
  switch (f) {
    case gw_ofNoFlags: o.noFlags = yes ? 1 : 0; break;
    case gw_ofNoCsvLog: o.noCsvLog = yes; break;
    case gw_ofNoMainLog: o.noMainLog = yes; break;
    case gw_ofFilterChange: o.FilterChange = yes; break;
    default: break;
  }
}
}  // namespace

TFormObjProperties::TFormObjProperties(QWidget* parent) : QDialog(parent) {
  setObjectName("FormObjProperties");
  setWindowTitle("Properties");
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  gridProps = new QTableWidget(0, 2, this);
  gridProps->setObjectName("gridProps");
  gridProps->horizontalHeader()->hide();
  gridProps->verticalHeader()->hide();
  gridProps->setEditTriggers(QAbstractItemView::NoEditTriggers);
  l->addWidget(gridProps);
}

// Builds one row per requested field, sizes the window to the rows and blocks until it closes.
// Choices reach the object through Choose while the window is open, so there is nothing to collect
// afterwards and nothing to cancel.
void TFormObjProperties::ShowForObj(Objekt& obj, const std::vector<TGWObjectFields>& fields) {
  FValueChanged = false;
  FObj = &obj;
  gridProps->clearContents();
  gridProps->setRowCount(static_cast<int>(fields.size()));
  for (int r = 0; r < static_cast<int>(fields.size()); ++r) {
    const TGWObjectFields f = fields[static_cast<std::size_t>(r)];
    const TPropRow* pr = PropRow(f);
    auto* cap = new QTableWidgetItem(pr ? pr->caption : "");
    // The caption cell carries the field, so that Choose can find it from the row number alone.
    cap->setData(Qt::UserRole, static_cast<int>(f));
    cap->setFlags(Qt::ItemIsEnabled);
    cap->setBackground(palette().button());
    gridProps->setItem(r, 0, cap);
    // A field outside the table keeps its row with an empty caption and gets no drop-down.
    if (!pr) continue;
    auto* cmb = new QComboBox(gridProps);
    cmb->setObjectName(QString("cmb") + pr->caption);
    cmb->addItems({"No", "Yes"});
    cmb->setCurrentIndex(PropValue(obj, f) ? 1 : 0);
    // activated fires for the user's choice and not for the setCurrentIndex call above, so filling
    // the grid does not count as a change.
    connect(cmb, &QComboBox::activated, this, [this, r](int i) { Guarded([&] { Choose(r, i); }); });
    gridProps->setCellWidget(r, 1, cmb);
  }
  gridProps->resizeColumnsToContents();
  gridProps->resizeRowsToContents();
  // A drop-down needs room for its arrow next to "Yes".
  for (int r = 0; r < gridProps->rowCount(); ++r)
    if (QWidget* w = gridProps->cellWidget(r, 1))
      gridProps->setColumnWidth(1, std::max(gridProps->columnWidth(1), w->sizeHint().width()));
  // The window fits the columns and rows exactly, with no space to resize; 160 by 40 is the least,
  // even for an empty field list.
  int w = 4, h = 4;
  for (int c = 0; c < 2; ++c) w += gridProps->columnWidth(c);
  for (int r = 0; r < gridProps->rowCount(); ++r) h += gridProps->rowHeight(r);
  setFixedSize(std::max(w, 160), std::max(h, 40));
  ShowModal(*this);
  // From here on Choose finds no object and writes nothing.
  FObj = nullptr;
}

void TFormObjProperties::Choose(std::int32_t row, std::int32_t item) {
  // Set for any choice, also when the user picks the value already shown; ValueChanged reports
  // that a choice was made.
  FValueChanged = true;
  QTableWidgetItem* cap = gridProps->item(row, 0);
  if (!FObj || !cap) return;
  const auto f = static_cast<TGWObjectFields>(cap->data(Qt::UserRole).toInt());
  if (PropRow(f)) SetPropValue(*FObj, f, item == 1);
}

void TFormObjProperties::FormDeactivate() {
  // Closing the window also deactivates it; the test keeps a window already hidden from being
  // accepted again.
  if (isVisible()) accept();
}

void TFormObjProperties::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  // The event arrives on gaining as well as losing activation, and only the loss closes the
  // window.
  if (e->type() == QEvent::ActivationChange && !isActiveWindow()) FormDeactivate();
}

TFormObjProperties* GetFormObjProperties() { return GetForm<TFormObjProperties>(); }

bool EditObjectProperties(Objekt& obj, const std::vector<TGWObjectFields>& fields) {
  TFormObjProperties* f = GetFormObjProperties();
  f->ShowForObj(obj, fields);
  return f->ValueChanged();
}

// ---- Price server ----
TFormCPS::TFormCPS(QWidget* parent) : QDialog(parent) {
  setObjectName("FormCPS");
  setWindowTitle("Central Price Server API Settings");
  auto* l = new QFormLayout(this);
  l->setSizeConstraint(QLayout::SetFixedSize);
  Edit_URL = new QLineEdit(this);
  Edit_URL->setObjectName("Edit_URL");
  Edit_URL->setMinimumWidth(320);
  Edit_Period = new QLineEdit(this);
  Edit_Period->setObjectName("Edit_Period");
  Edit_Key = new QLineEdit(this);
  Edit_Key->setObjectName("Edit_Key");
  Edit_Key->setEchoMode(QLineEdit::Password);
  l->addRow("URL:", Edit_URL);
  l->addRow("Period:", Edit_Period);
  l->addRow("API Key:", Edit_Key);
  // Each keystroke goes straight into the object through EditChange; the window has no OK button.
  for (QLineEdit* e : {Edit_URL, Edit_Period, Edit_Key})
    connect(e, &QLineEdit::textChanged, this, GuardSlot([this] { EditChange(); }));
}

void TFormCPS::EditChange() {
  // Ignores signals before an object is bound and while ShowForObj fills the fields.
  if (!FObj || FFilling) return;
  TCPSAPIAI& c = FObj->CPS_API_AI;
  c.URL = Trim(S(Edit_URL->text()));
  const auto p = WholeNumber(S(Edit_Period->text()));
  // Text that is no whole number, or one outside 32 bits, gives 60. An emptied field therefore
  // means 60 until a number is typed.
  c.Period = p && *p >= INT32_MIN && *p <= INT32_MAX ? static_cast<std::int32_t>(*p) : 60;
  c.APIKey = Trim(S(Edit_Key->text()));
}

void TFormCPS::ShowForObj(Objekt& obj) {
  FObj = &obj;
  // The starting values for ValueChanged must be copied before EditChange can write to the object.
  FURL = obj.CPS_API_AI.URL;
  FKey = obj.CPS_API_AI.APIKey;
  FPeriod = obj.CPS_API_AI.Period;
  // setText emits textChanged at once. Without the flag, setting the URL would store the period
  // and key still left in the fields from the object shown before.
  FFilling = true;
  Edit_URL->setText(Q(FURL));
  Edit_Period->setText(QString::number(FPeriod));
  Edit_Key->setText(Q(FKey));
  FFilling = false;
  // Stores the fields once in their trimmed form, so a URL or key with outer blanks already counts
  // as changed without typing.
  EditChange();
  ShowModal(*this);
}

// Compares the live object with the copied values, so it must be called while that object still
// exists; typing a value and restoring it yields false.
bool TFormCPS::ValueChanged() const {
  if (!FObj) return false;
  const TCPSAPIAI& c = FObj->CPS_API_AI;
  return c.URL != FURL || c.Period != FPeriod || c.APIKey != FKey;
}

TFormCPS* GetFormCPS() { return GetForm<TFormCPS>(); }

bool EditCPSSettings(Objekt& obj) {
  TFormCPS* f = GetFormCPS();
  f->ShowForObj(obj);
  return f->ValueChanged();
}

// ---- Comment prefix ----
TForm_CommentPrefix::TForm_CommentPrefix(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_CommentPrefix");
  setWindowTitle("Prefix");
  auto* top = new QVBoxLayout(this);
  top->setSizeConstraint(QLayout::SetFixedSize);
  auto* pnl = new QWidget(this);
  pnl->setObjectName("CommentPrefixPnl");
  auto* l = new QFormLayout(pnl);
  PrefixEdt = new QLineEdit(pnl);
  PrefixEdt->setObjectName("PrefixEdt");
  PrefixEdt->setToolTip("'_' will be added to your prefix");
  DevIdCmb = new QComboBox(pnl);
  DevIdCmb->setObjectName("DevIdCmb");
  l->addRow("Prefix:", PrefixEdt);
  l->addRow("Device:", DevIdCmb);
  auto* b = new QHBoxLayout();
  AddPrefixBtn = new QPushButton("Add", pnl);
  AddPrefixBtn->setObjectName("AddPrefixBtn");
  RemovePrefixBtn = new QPushButton("Remove", pnl);
  RemovePrefixBtn->setObjectName("RemovePrefixBtn");
  b->addWidget(AddPrefixBtn);
  b->addWidget(RemovePrefixBtn);
  l->addRow(b);
  top->addWidget(pnl);
  connect(AddPrefixBtn, &QPushButton::clicked, this, GuardSlot([this] { AddPrefixBtnClick(); }));
  connect(RemovePrefixBtn, &QPushButton::clicked, this, GuardSlot([this] { RemovePrefixBtnClick(); }));
}

// The device list is rebuilt on showing, so it matches the configuration of that moment.
void TForm_CommentPrefix::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

void TForm_CommentPrefix::FormShow() {
  DevIdCmb->clear();
  TGWSetupData* d = MainConfigData();
  const int n = d ? d->DeviceCount() : 0;
  for (int i = 1; i <= n; ++i) DevIdCmb->addItem(QString("Device %1").arg(i));
  // devID counts from 1 and the list from 0: device 3 of 5 selects index 2. A number past the
  // count leaves the list blank, and the buttons then change no comment.
  DevIdCmb->setCurrentIndex(devID - 1 < n ? devID - 1 : -1);
}

namespace {
// Applies the edit to every object of the chosen device; the document is marked when a
// comment changed.
template <class F>
void EachComment(QComboBox* cmb, F&& edit) {
  TGWSetupData* d = MainConfigData();
  const int dev = cmb->currentIndex();
  // With no configuration or no device chosen there is nothing to edit.
  if (!d || dev < 0 || dev >= d->DeviceCount()) return;
  bool changed = false;
  for (int j = 0; j < d->GetDevF(dev)->objectCount(); ++j) {
    Objekt* o = d->GetObjF(dev, j);
    // The edit works on a copy, and the object is written only when the edit applied and the text
    // really differs.
    std::string c = o->Comment();
    if (edit(c) && c != o->Comment()) {
      o->SetComment(c);
      changed = true;
    }
  }
  // One mark after the loop, however many comments changed.
  if (changed) d->confChange(true);
}

// The objects of the chosen device whose comment the prefix would push past what the
// files hold, as the grid numbers them ("Obj. No. 2, 5"); empty when all fit.
std::string CommentsTooLongWith(QComboBox* cmb, const std::string& prefix) {
  TGWSetupData* d = MainConfigData();
  const int dev = cmb->currentIndex();
  // An empty answer also covers a missing device; EachComment then does nothing for the same
  // reason.
  if (!d || dev < 0 || dev >= d->DeviceCount()) return {};
  std::string out;
  int n = 0;
  for (int j = 0; j < d->GetDevF(dev)->objectCount(); ++j) {
    const Objekt* o = d->GetObjF(dev, j);
    // Counted in UTF-16 units of the finished text, prefix and separator included.
    if (Utf16Length(WithCommentPrefix(prefix, o->Comment())) <= kCSVObjectCommentChars) continue;
    // Every long comment is counted but only ten are listed: with 12 the text ends in " and 2
    // more".
    if (++n <= 10) out += (out.empty() ? "Obj. No. " : ", ") + std::to_string(o->id() + 1);
  }
  if (n > 10) out += " and " + std::to_string(n - 10) + " more";
  return out;
}
}  // namespace

void TForm_CommentPrefix::AddPrefixBtnClick() {
  const std::string p = S(PrefixEdt->text());
  // An empty prefix only closes the window.
  if (!p.empty()) {
    // Nothing is cut: the save would cut a longer comment, so none gets the prefix and the
    // window stays open for a shorter one.
    const std::string over = CommentsTooLongWith(DevIdCmb, p);
    if (!over.empty()) {
      ShowMessage("The prefix was not added: these comments would be longer than the " +
                      std::to_string(kCSVObjectCommentChars) + " characters a configuration file holds: " + over,
                  {}, mtWarning);
      return;
    }
    // The length check has covered all objects before the first one is written, so a device never
    // ends up with the prefix on just some of its comments because of their length.
    EachComment(DevIdCmb, [&](std::string& c) {
      c = WithCommentPrefix(p, c);
      return true;
    });
  }
  accept();
}

void TForm_CommentPrefix::RemovePrefixBtnClick() {
  const std::string p = S(PrefixEdt->text());
  // Comments that do not start with the prefix stay as they are, and no length check is needed
  // because removing only shortens.
  EachComment(DevIdCmb, [&](std::string& c) { return RemoveCommentPrefix(p, c); });
  accept();
}

TForm_CommentPrefix* GetForm_CommentPrefix() { return GetForm<TForm_CommentPrefix>(); }

void OpenCommentPrefix(std::int32_t devID) {
  TForm_CommentPrefix* f = GetForm_CommentPrefix();
  // Set before showing, because FormShow reads it during the show event; zero or a negative number
  // falls back to the first device.
  f->devID = devID > 0 ? devID : 1;
  ShowModal(*f);
}

// Must run before the grid can open these dialogs through the hooks. The cell editors pass their
// changed result back, while CommentPrefix returns nothing because EachComment has already marked
// the configuration.
void RegisterObjectCellDialogs(TObjectCellDialogs& hooks) {
  hooks.EditSpabusDataNumbers = [](Objekt& o) { return EditSpabusDataNumbers(o); };
  hooks.EditCommandAddress = [](Objekt& o) { return EditCommandAddress(o); };
  hooks.EditCPSSettings = [](Objekt& o) { return EditCPSSettings(o); };
  hooks.EditObjectSubTypeUp = [](Objekt& o) { return EditObjectSubTypeUp(o); };
  hooks.EditSpabusEventNumbers = [](Objekt& o, TGWObjectFields f) { return EditSpabusEventNumbers(o, f); };
  hooks.EditObjectProperties = [](Objekt& o, const std::vector<TGWObjectFields>& f) {
    return EditObjectProperties(o, f);
  };
  hooks.CommentPrefix = [](std::int32_t devID) { OpenCommentPrefix(devID); };
}

}  // namespace gw
