/*
 * Fills three dialogs and takes their input back on OK: feature switches with a key/value grid,
 * the primary/secondary settings, and the order code. For the first two, FormShow() loads the
 * controls from the configuration, and OK hands plain values to ApplySetupFeatures(), KVStore() or
 * ApplyPriSec(), which store them and report whether anything differs; only then is confChange()
 * called. Cancel stores nothing. The order code dialog does not touch the configuration: its text
 * goes in and out through Fcode and AskOrderCode().
 */
#include "setup_setupFeatures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <charconv>

#include "gw_text.h"
#include "setup_MainAccess.h"
#include "setup_TSSDictionary.h"
#include "setup_data.h"
#include "setup_forms.h"
#include "setup_general.h"
#include "setup_orderCodeHelp.h"
#include "setup_prisec.h"
#include "setup_validColour.h"

namespace gw {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

struct TKnownKey {
  const char* key;
  std::vector<std::string> values;
};

// Suggestions for the drop-downs only; KVStore() takes other keys and values as well.
const std::vector<TKnownKey>& KnownKeys() {
  static const std::vector<TKnownKey> keys = {{"db.buffer.policy", {"sqlite", "memory"}},
                                              {"db.sync.output.presync", {"true", "false"}}};
  return keys;
}

// Both columns edit through an editable drop-down of the offered texts.
class TKVDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    auto* c = new QComboBox(parent);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    // Values are offered for the key in column 0 of the same row; an unknown or empty key gives an
    // empty list and leaves free typing.
    std::vector<std::string> items;
    if (index.column() == 0)
      items = KVOfferedKeys();
    else
      items = KVOfferedValues(index.sibling(index.row(), 0).data().toString().toStdString());
    for (const std::string& s : items) c->addItem(Q(s));
    return c;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    // Sets the text instead of selecting an item, so a cell value that is not on offer survives
    // being opened.
    static_cast<QComboBox*>(editor)->setEditText(index.data().toString());
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText());
  }
};

// Cancel is connected here; the caller must connect the returned OK button.
QPushButton* AddButtons(QDialog* d, QVBoxLayout* top, const char* okName, const char* cancelName) {
  auto* panel = new QWidget(d);
  panel->setObjectName("PanelButtons");
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  auto* ok = new QPushButton("OK", panel);
  ok->setObjectName(okName);
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", panel);
  cancel->setObjectName(cancelName);
  QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  top->addWidget(panel);
  return ok;
}

}  // namespace

// ---- Setup features ----

const char* SetupFeatureCaption(TGWSetupFeature f) {
  switch (f) {
    case sf_AOScalingFilters104S_R4637:
      return "New AO Filters (R4637)";
    case sf_ForbidSpecialEvgenCounterTypes_R4912:
      return "Forbid all Event generator counters (R4912)";
    case sf_AllowSpecialEvgenCounterTypesInWebServer_R4912:
      return "Allow Event generator counters only on WebServer (R4912)";
    case sf_FormulaIFNoZeroDB_R5112:
      return "Remove zero deadband filter in AI formula with if-function (R5112)";
    case sf_AINoZeroDB_R5416:
      return "Remove zero deadband filter from all AI (R5416)";
    default:
      return nullptr;
  }
}

// Features without an entry in boxes keep their state. sf_None is taken out last, so it is not in
// the set afterwards even if a box named it.
bool ApplySetupFeatures(TGWSetupFeatureSet& features, const std::vector<std::pair<TGWSetupFeature, bool>>& boxes) {
  const TGWSetupFeatureSet before = features;
  for (const auto& [f, checked] : boxes) {
    if (checked)
      features.Include(f);
    else
      features.Exclude(f);
  }
  features.Exclude(sf_None);
  return features != before;
}

const std::vector<std::string>& KVOfferedKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    for (const TKnownKey& e : KnownKeys()) k.emplace_back(e.key);
    return k;
  }();
  return keys;
}

// The key is trimmed but matched with its case: " db.buffer.policy " finds its two values,
// "DB.buffer.policy" finds none.
std::vector<std::string> KVOfferedValues(const std::string& key) {
  const std::string k = Trim(key);
  for (const TKnownKey& e : KnownKeys())
    if (k == e.key) return e.values;
  return {};
}

// Keeps a blank row at the end for a new entry. Clearing the key of row 0 in {a, b, blank} leaves
// {b, blank}. A value typed beside an empty key is dropped with its row, so the key has to be
// entered first; only a lone row is not erased.
void KVEditDone(TKVRows& rows, std::size_t row) {
  if (rows.size() > 1 && row < rows.size() && Trim(rows[row].first).empty()) rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(row));
  if (rows.empty() || !Trim(rows.back().first).empty()) rows.emplace_back();
}

// Rebuilds the dictionary from the rows, so an entry missing from them is gone afterwards. Rows
// with a blank key are skipped, the blank last one among them. The sorted pairs are compared, so
// the order of the rows alone makes no change.
bool KVStore(const TKVRows& rows, TSSDictionary& dict) {
  const TSSDictionary::TPairList before = dict.sorted();
  dict.Clear();
  for (const auto& [k, v] : rows) {
    const std::string key = Trim(k);
    if (!key.empty()) dict.AddOrSetValue(key, Trim(v));
  }
  return dict.sorted() != before;
}

TKVRows KVRowsOf(const TSSDictionary& dict) {
  TKVRows rows(dict.sorted().begin(), dict.sorted().end());
  // The blank row in which the user types a new entry; KVEditDone() keeps one there after each
  // edit.
  rows.emplace_back();
  return rows;
}

TSetupFeaturesForm::TSetupFeaturesForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TSetupFeaturesForm");
  setWindowTitle("Setup Features");
  auto* top = new QVBoxLayout(this);
  ScrollBoxFeatures = new QScrollArea(this);
  ScrollBoxFeatures->setObjectName("ScrollBoxFeatures");
  ScrollBoxFeatures->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBoxFeatures->setWidgetResizable(true);
  auto* inner = new QWidget(ScrollBoxFeatures);
  FBoxes = new QVBoxLayout(inner);
  // The stretch has to stay last, as FormShow() inserts the boxes in front of it and they stay
  // packed at the top.
  FBoxes->addStretch();
  ScrollBoxFeatures->setWidget(inner);
  top->addWidget(ScrollBoxFeatures, 1);
  gridKV = new QTableWidget(this);
  gridKV->setObjectName("gridKV");
  gridKV->setColumnCount(2);
  gridKV->setHorizontalHeaderLabels({"Key", "Value"});
  gridKV->verticalHeader()->hide();
  gridKV->setColumnWidth(0, 130);
  gridKV->setColumnWidth(1, 254);
  gridKV->horizontalHeader()->setStretchLastSection(true);
  // A view does not own its delegate; the parent gridKV frees it.
  gridKV->setItemDelegate(new TKVDelegate(gridKV));
  top->addWidget(gridKV);
  connect(gridKV, &QTableWidget::cellChanged, this, GuardSlot([this](int r, int c) {
            if (!FFilling) gridKVEditCellDone(r, c);
          }));
  QPushButton* ok = AddButtons(this, top, "Button_OK", "Button_Cancel");
  connect(ok, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  resize(420, 360);
}

TSetupFeaturesForm::~TSetupFeaturesForm() = default;

void TSetupFeaturesForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

void TSetupFeaturesForm::FormShow() {
  TGWSetupData* d = MainConfigData();
  // Boxes of an earlier show go first. A deleted widget also leaves its layout, so the insert
  // positions below start at 0 again.
  for (QCheckBox* c : FCheckList) delete c;
  FCheckList.clear();
  // Ordinal 0 gets no box, and feature o goes to position o - 1. The tag carries the ordinal back
  // to Button_OKClick().
  for (std::size_t o = 1; o < TGWSetupFeatureCount; ++o) {
    const auto f = static_cast<TGWSetupFeature>(o);
    const char* caption = SetupFeatureCaption(f);
    auto* c = new QCheckBox(caption ? caption : "", ScrollBoxFeatures->widget());
    c->setObjectName(QString("CheckFeature%1").arg(o));
    c->setProperty(kTagProperty, static_cast<int>(o));
    c->setChecked(d->features.Contains(f));
    // The box of a forced feature is hidden but stays in FCheckList, so OK writes back the state
    // loaded here.
    c->setVisible(!d->featuresForced.Contains(f));
    FBoxes->insertWidget(static_cast<int>(o - 1), c);
    FCheckList.push_back(c);
  }
  // Boxes made while the form shows: place them now, not at the next layout pass.
  FBoxes->activate();
  ScrollBoxFeatures->widget()->adjustSize();
  FillGrid(KVRowsOf(*d->appConfig));
}

TKVRows TSetupFeaturesForm::Rows() const {
  TKVRows rows;
  for (int r = 0; r < gridKV->rowCount(); ++r) {
    // A cell that has no item reads as empty text.
    auto text = [&](int c) { return gridKV->item(r, c) ? gridKV->item(r, c)->text().toStdString() : std::string(); };
    rows.emplace_back(text(0), text(1));
  }
  return rows;
}

// FFilling is raised because each setItem() signals cellChanged, which would otherwise start
// gridKVEditCellDone() on a half-filled grid.
void TSetupFeaturesForm::FillGrid(const TKVRows& rows) {
  FFilling = true;
  gridKV->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    gridKV->setItem(r, 0, new QTableWidgetItem(Q(rows[static_cast<std::size_t>(r)].first)));
    gridKV->setItem(r, 1, new QTableWidgetItem(Q(rows[static_cast<std::size_t>(r)].second)));
  }
  FFilling = false;
  // As tall as its rows: the header and each row, and a little air.
  const int h = gridKV->horizontalHeader()->sizeHint().height() +
                gridKV->verticalHeader()->defaultSectionSize() * gridKV->rowCount() + 10;
  gridKV->setFixedHeight(h);
}

void TSetupFeaturesForm::gridKVEditCellDone(int row, int /*col*/) {
  TKVRows rows = Rows();
  KVEditDone(rows, static_cast<std::size_t>(row));
  // Refills only if KVEditDone() removed or added a row; an ordinary edit leaves the cells alone.
  if (rows != Rows()) FillGrid(rows);
}

void TSetupFeaturesForm::Button_OKClick() {
  TGWSetupData* d = MainConfigData();
  std::vector<std::pair<TGWSetupFeature, bool>> boxes;
  for (QCheckBox* c : FCheckList)
    boxes.emplace_back(static_cast<TGWSetupFeature>(c->property(kTagProperty).toInt()), c->isChecked());
  // Both results are taken before they are joined: with the calls inside the ||, a changed feature
  // would skip KVStore() and the edited entries would be lost.
  const bool featuresChanged = ApplySetupFeatures(d->features, boxes);
  const bool entriesChanged = KVStore(Rows(), *d->appConfig);
  // The entries travel with the file as the features do: either change is unsaved work.
  if (featuresChanged || entriesChanged) d->confChange(true);
  accept();
}

// ---- Primary/secondary redundancy ----

const char* const TFormPriSec::kModeItems[3] = {"Off", "Primary", "Secondary"};

// Port examples: "8080" and "0" are taken; "70000", "80x" and empty text give kDefaultPort. The
// address is trimmed and cut to kMaxIPLength, with no check of its form. The result compares
// stored values, so a bad port text is no change if the port was the default already.
bool ApplyPriSec(const TPriSecEntry& e, TPriSec& prisec) {
  TPriSec before = prisec;
  // An index outside 0..2 is passed on as empty text instead of reading outside kModeItems.
  prisec.ModeFromText(e.modeIndex >= 0 && e.modeIndex < 3 ? TFormPriSec::kModeItems[e.modeIndex] : "");
  unsigned long port = 0;
  const char* b = e.port.data();
  const char* end = b + e.port.size();
  // from_chars stops at the first character that is no digit, so r.ptr must have reached the end
  // for the whole text to count.
  const auto r = std::from_chars(b, end, port);
  // The field holds 16 bits: what does not fit is no port, as text that is no number.
  prisec.wsport = r.ec == std::errc() && r.ptr == end && !e.port.empty() && port <= 65535
                      ? static_cast<std::uint16_t>(port)
                      : TPriSec::kDefaultPort;
  prisec.SetWsip(Trim(e.ip).substr(0, TPriSec::kMaxIPLength));
  return prisec.mode != before.mode || prisec.wsport != before.wsport || prisec.wsip != before.wsip;
}

TFormPriSec::TFormPriSec(QWidget* parent) : QDialog(parent) {
  setObjectName("TFormPriSec");
  setWindowTitle("PriSec");
  auto* top = new QVBoxLayout(this);
  auto* scroll = new QWidget(this);
  scroll->setObjectName("ScrollBoxPriSec");
  auto* form = new QVBoxLayout(scroll);
  form->setContentsMargins(0, 0, 0, 0);
  RadioGroupMode = new QGroupBox("Mode", scroll);
  RadioGroupMode->setObjectName("RadioGroupMode");
  auto* modes = new QVBoxLayout(RadioGroupMode);
  // Radio buttons under one parent exclude each other. Index i is at once the position in
  // kModeItems and the mode number that FormShow() selects by.
  for (int i = 0; i < 3; ++i) {
    FModes[i] = new QRadioButton(kModeItems[i], RadioGroupMode);
    FModes[i]->setObjectName(QString("RadioGroupMode_%1").arg(i));
    modes->addWidget(FModes[i]);
  }
  form->addWidget(RadioGroupMode);
  auto* fields = new QFormLayout;
  LabeledEditWSPort = new QLineEdit(scroll);
  LabeledEditWSPort->setObjectName("LabeledEditWSPort");
  LabeledEditWSPort->setMaxLength(5);
  // Five digits still allow 99999, so ApplyPriSec() has to test the upper limit itself.
  LabeledEditWSPort->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), LabeledEditWSPort));
  LabeledEditWSIP = new QLineEdit(scroll);
  LabeledEditWSIP->setObjectName("LabeledEditWSIP");
  LabeledEditWSIP->setMaxLength(15);
  fields->addRow("Port:", LabeledEditWSPort);
  fields->addRow("IP:", LabeledEditWSIP);
  form->addLayout(fields);
  top->addWidget(scroll);
  QPushButton* ok = AddButtons(this, top, "Button_OK", "Button_Cancel");
  connect(ok, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  resize(280, 220);
}

void TFormPriSec::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

void TFormPriSec::FormShow() {
  const TPriSec& p = MainConfigData()->prisec;
  // A stored mode of 3 or more would index past FModes; it is shown as Off, and OK then passes on
  // Off.
  const int m = p.mode < 3 ? p.mode : 0;
  FModes[m]->setChecked(true);
  LabeledEditWSPort->setText(QString::number(p.wsport));
  LabeledEditWSIP->setText(Q(p.wsip));
}

void TFormPriSec::Button_OKClick() {
  TGWSetupData* d = MainConfigData();
  TPriSecEntry e;
  // Stays -1 if no button is checked, which ApplyPriSec() accepts.
  e.modeIndex = -1;
  for (int i = 0; i < 3; ++i)
    if (FModes[i]->isChecked()) e.modeIndex = i;
  e.port = LabeledEditWSPort->text().toStdString();
  e.ip = LabeledEditWSIP->text().toStdString();
  if (ApplyPriSec(e, d->prisec)) d->confChange(true);
  accept();
}

// ---- Order code ----

std::string OrderCodeInfo(const std::string& typed) {
  // The examples come first; the field help follows after a line feed, if there is any. Both are
  // brought to LF line ends.
  std::string info = StringReplaceAll(OrderCodeExamples(typed), "\r\n", "\n");
  const std::string help = StringReplaceAll(OrderCodeFieldHelp(typed), "\r\n", "\n");
  if (!help.empty()) info += "\n" + help;
  return info;
}

TForm_Code::TForm_Code(QWidget* parent) : QDialog(parent) {
  setObjectName("TForm_Code");
  setWindowTitle("Order Code");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* top = new QVBoxLayout(this);
  Edit_PC = new QLineEdit(this);
  Edit_PC->setObjectName("Edit_PC");
  top->addWidget(Edit_PC);
  Memo_Info = new QPlainTextEdit(this);
  Memo_Info->setObjectName("Memo_Info");
  Memo_Info->setReadOnly(true);
  Memo_Info->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo_Info->setPlainText("For example:\nQBM-C, QBM-C1-D, VU6e, \nVU6-e0112-L1XX-C0, ..");
  top->addWidget(Memo_Info, 1);
  auto* panel = new QWidget(this);
  panel->setObjectName("PanelX");
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  auto* ok = new QPushButton("OK", panel);
  ok->setObjectName("Button_OK");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", panel);
  cancel->setObjectName("Button_Cancel");
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  top->addWidget(panel);
  connect(ok, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Edit_PC, &QLineEdit::textChanged, this, GuardSlot([this](const QString&) { Edit_PCChange(); }));
  resize(520, 300);
}

void TForm_Code::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

// textChanged fires only if the text differs, so an empty Fcode on a new form leaves the
// constructor's examples in place.
void TForm_Code::FormShow() { Edit_PC->setText(Q(Fcode)); }

// Rewrites the field only for a valid code that has another normal form; other text is just
// coloured, so half-typed codes are not disturbed. The info text is built from the field as it
// stands after the rewrite.
void TForm_Code::Edit_PCChange() {
  if (FChanging) return;
  const std::string typed = Edit_PC->text().toStdString();
  std::string normalized;
  const bool valid = NormalizeOrderCode(typed, normalized);
  SetValidColour(Edit_PC, valid);
  if (valid && normalized != typed) {
    // setText() moves the caret to the end, so it is put back, limited to the new length: caret 7
    // in a text that is now 5 long lands at 5. FChanging stops the nested textChanged from running
    // this method again.
    const int caret = Edit_PC->cursorPosition();
    FChanging = true;
    Edit_PC->setText(Q(normalized));
    FChanging = false;
    Edit_PC->setCursorPosition(std::min(caret, static_cast<int>(Edit_PC->text().size())));
  }
  Memo_Info->setPlainText(Q(OrderCodeInfo(Edit_PC->text().toStdString())));
}

// The text is handed over even if it was coloured as not valid; the caller has to judge it.
void TForm_Code::Button_OKClick() {
  Fcode = Edit_PC->text().toStdString();
  accept();
}

TSetupFeaturesForm* GetSetupFeaturesForm() { return GetForm<TSetupFeaturesForm>(); }
TFormPriSec* GetFormPriSec() { return GetForm<TFormPriSec>(); }
TForm_Code* GetForm_Code() { return GetForm<TForm_Code>(); }

// True means that OK was pressed, not that a setting changed.
bool OpenSetupFeatures() { return ShowModal(*GetSetupFeaturesForm()) == QDialog::Accepted; }
bool OpenPriSec() { return ShowModal(*GetFormPriSec()) == QDialog::Accepted; }

// Fcode must be set before the form shows, as FormShow() reads it. Cancel returns an empty string,
// the same as OK on an empty field.
std::string AskOrderCode(const std::string& current) {
  TForm_Code* f = GetForm_Code();
  f->Fcode = current;
  return ShowModal(*f) == QDialog::Accepted ? f->Fcode : std::string();
}

}  // namespace gw
