/*
 * Edits the IPsec connections of the Linux configuration in a dialog with one tab page per tunnel,
 * in a strongSwan or a racoon layout. When the dialog is shown, the model is read and the list
 * gives its first four connections a page; a page edits its own working copy, so the model's
 * connections stay as they were until OK. OK first asks the pages for a reason to refuse, then
 * rebuilds the model from them and writes it out, putting the former content back if the values
 * are rejected. The setup type is the exception: it goes into the model as soon as it changes,
 * because it decides the layout of the pages. Filling controls from code fires the same signals as
 * typing, so FFilling and FBusy mark those stretches and the slots stay quiet.
 */
#include "setup_IPsec_Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <vector>

#include "gw_text.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Frame.h"
#include "setup_MainAccess.h"
#include "setup_comboTextDelegate.h"
#include "setup_data.h"
#include "setup_forms.h"
#include "setup_general.h"
#include "setup_ipsecPage.h"
#include "setup_messages.h"
#include "setup_validColour.h"

namespace gw {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Stored as a property on the scroll area of a tunnel page. It tells the pages that may be deleted
// and numbered from the two fixed sheets, which do not carry it.
constexpr int kTunnelTag = 2;
// Typing appends entry rows up to ten pairs; a connection read with more shows them all.
constexpr int kMaxTypedRows = 10;

// The defaults of a new connection: what a drop-down without a selection reads.
constexpr int kDefEncryption = ipse_AES256;
constexpr int kDefIntegrity1 = ipsa_SHA2_256;
constexpr int kDefIntegrity2 = ipsa_SHA2_384;
constexpr int kDefDH = 14;

QComboBox* MakeCombo(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromUtf8(name));
  c->setMaxVisibleItems(20);
  return c;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const char* initial = "") {
  auto* e = new QLineEdit(QString::fromUtf8(initial), parent);
  e->setObjectName(QString::fromUtf8(name));
  return e;
}

// Replaces the choices and leaves the box without a selection, with its signals blocked meanwhile.
// The caller has to select a value afterwards; until then Read answers with its default.
void Fill(QComboBox* c, const std::vector<ipsecpage::TChoice>& choices) {
  const QSignalBlocker block(c);
  c->clear();
  for (const auto& ch : choices) c->addItem(QString::fromUtf8(ch.caption), ch.value);
  c->setCurrentIndex(-1);
}

// Finds the entry by its stored value, not by its caption. A value the list lacks leaves the
// selection as it is and returns false, so the caller can try the next candidate.
bool Select(QComboBox* c, int value) {
  const int i = c->findData(value);
  if (i < 0) return false;
  c->setCurrentIndex(i);
  return true;
}

int Read(const QComboBox* c, int def) { return c->currentIndex() < 0 ? def : c->currentData().toInt(); }

// "Local" is edited in a drop-down of the interfaces, "Remote" in a plain edit; both
// editors take the cell's colour with every keystroke. The frame detaches it when it goes:
// an editor still open then closes without calling into it.
class TNetGridDelegate : public TComboTextDelegate {
 public:
  TNetGridDelegate(TFrame_IPsecSS* frame, QTableWidget* grid) : TComboTextDelegate(grid), FFrame(frame), FGrid(grid) {}
  void Detach() { FFrame = nullptr; }

  // Column 2 gets an editable drop-down, the other columns the standard editor. For the drop-down,
  // line is the edit inside it and editor the box around it, which is why both are coloured; for a
  // plain edit the two are the same widget.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int row = index.row(), col = index.column();
    QLineEdit* line = nullptr;
    QWidget* editor = nullptr;
    if (col == 2) {
      auto* box = new QComboBox(parent);
      box->setEditable(true);
      // Without this, pressing Return would add the typed text to the drop-down's own list.
      box->setInsertPolicy(QComboBox::NoInsert);
      if (FFrame)
        for (const std::string& n : FFrame->LocalChoices(FGrid, row)) box->addItem(Q(n));
      line = box->lineEdit();
      editor = box;
    } else {
      editor = QStyledItemDelegate::createEditor(parent, option, index);
      line = qobject_cast<QLineEdit*>(editor);
    }
    if (line && col >= 2) {
      const TNetGridDelegate* self = this;
      // The editor is the context object, so the connection ends with it. FFrame is tested at each
      // keystroke, not once when connecting, because the frame may detach while the editor is
      // open.
      QObject::connect(line, &QLineEdit::textChanged, editor, [self, editor, line, row, col](const QString& t) {
        if (!self->FFrame) return;
        const bool valid = self->FFrame->GridCellValid(self->FGrid, row, col, S(t));
        SetValidColour(line, valid);
        if (editor != line) SetValidColour(editor, valid);
      });
    }
    return editor;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    const QString text = index.data(Qt::EditRole).toString();
    QLineEdit* line = qobject_cast<QLineEdit*>(editor);
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      // The order matters: changing the index replaces the text in the edit, and a name that is
      // not in the list gives index -1, which empties it. Setting the edit text last brings the
      // cell's own text back.
      box->setCurrentIndex(box->findText(text));
      box->setEditText(text);
      line = box->lineEdit();
    } else if (line) {
      line->setText(text);
    } else {
      QStyledItemDelegate::setEditorData(editor, index);
    }
    // The colour from the moment the editor opens, not from the first keystroke.
    if (line && index.column() >= 2 && FFrame) {
      // textChanged does not fire when the text stays the same, as when an empty cell opens in an
      // empty edit, so the verdict is worked out here as well.
      const bool valid = FFrame->GridCellValid(FGrid, index.row(), index.column(), S(text));
      SetValidColour(line, valid);
      if (editor != line) SetValidColour(editor, valid);
    }
  }

 private:
  // Null once the frame has detached; test it before use.
  TFrame_IPsecSS* FFrame;
  QTableWidget* FGrid;
};

// Starts with a single row. Column 0 shows the row number, column 1 the "X" that removes the row,
// columns 2 and 3 hold the interface name and its networks. GridColours fills the first two.
QTableWidget* MakeGrid(QWidget* parent, const char* name) {
  auto* g = new QTableWidget(1, 4, parent);
  g->setObjectName(QString::fromUtf8(name));
  g->setHorizontalHeaderLabels({"", "", "Local", "Remote"});
  g->verticalHeader()->hide();
  g->setColumnWidth(0, 30);
  g->setColumnWidth(1, 20);
  g->horizontalHeader()->setStretchLastSection(true);
  g->setEditTriggers(QAbstractItemView::AllEditTriggers);
  g->setMinimumHeight(110);
  return g;
}

// A cell that was never set has no item in a QTableWidget; it reads as empty text.
std::string CellText(const QTableWidget* g, int r, int c) {
  const QTableWidgetItem* it = g->item(r, c);
  return it ? S(it->text()) : std::string();
}

}  // namespace

// ---------------------------------------------------------------- DPD block

TFrame_IPSecDPD::TFrame_IPSecDPD(QWidget* parent) : QWidget(parent) {
  setObjectName("Frame_IPSecDPD1");
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  CheckBox_DPDEnable = new QCheckBox("Enable DPD (Dead Peer Detection)", this);
  CheckBox_DPDEnable->setObjectName("CheckBox_DPDEnable");
  top->addWidget(CheckBox_DPDEnable);
  Panel_dpd = new QWidget(this);
  Panel_dpd->setObjectName("Panel_dpd");
  auto* g = new QGridLayout(Panel_dpd);
  g->setContentsMargins(20, 0, 0, 0);
  // Builds one grid row of caption, edit and unit, and hands the edit back through the reference.
  // The retry line has to stay in row 1, because TFrame_IPsecSS::updateVisual hides that row by
  // its position.
  auto row = [&](int r, const char* caption, const char* name, QLineEdit*& edit, const char* unit) {
    edit = MakeEdit(Panel_dpd, name, "0");
    // The validator limits typing only: setText is not checked against it, so a stored 40000 is
    // still shown. An edit left empty is possible too; update_ipsec then keeps the former number.
    edit->setValidator(new QIntValidator(0, 32000, edit));
    g->addWidget(new QLabel(QString::fromUtf8(caption), Panel_dpd), r, 0);
    g->addWidget(edit, r, 1);
    g->addWidget(new QLabel(QString::fromUtf8(unit), Panel_dpd), r, 2);
  };
  row(0, "delay:", "Edit_dpd_delay", Edit_dpd_delay, "seconds");
  row(1, "retry:", "Edit_dpd_retry", Edit_dpd_retry, "");
  row(2, "maxfail:", "Edit_dpd_maxfail", Edit_dpd_maxfail, "");
  Panel_dpd_retry = Edit_dpd_retry;
  top->addWidget(Panel_dpd);
  // clicked comes from the user, not from setChecked. Code that sets the box itself must call
  // UpdateVisual afterwards, as ShowWorkingCopy does.
  connect(CheckBox_DPDEnable, &QCheckBox::clicked, this, GuardSlot([this] {
            UpdateVisual();
            if (OnDPDEnable) OnDPDEnable();
          }));
  UpdateVisual();
}

void TFrame_IPSecDPD::UpdateVisual() { Panel_dpd->setVisible(CheckBox_DPDEnable->isChecked()); }

// ---------------------------------------------------------------- tunnel editor

TFrame_IPsecSS::TFrame_IPsecSS(QWidget* parent) : QWidget(parent), Fipsec(std::make_unique<TLinuxConf_IPsecSS_Item>()) {
  auto* top = new QVBoxLayout(this);
  auto* g1 = new QGroupBox("Phase 1", this);
  auto* f1 = new QFormLayout(g1);
  ComboBox_Encryption1 = MakeCombo(g1, "ComboBox_Encryption1");
  ComboBox_Integrity1 = MakeCombo(g1, "ComboBox_Integrity1");
  ComboBox_DHGroup1 = MakeCombo(g1, "ComboBox_DHGroup1");
  Edit_Extra1 = MakeEdit(g1, "Edit_Extra1");
  Edit_Keylife1 = MakeEdit(g1, "Edit_Keylife1");
  Edit_PreSharedKey = MakeEdit(g1, "Edit_PreSharedKey");
  Edit_PreSharedKey->setEchoMode(QLineEdit::Password);
  Label_KeyNote = new QLabel("  !  ", g1);
  Label_KeyNote->setObjectName("Label_KeyNote");
  Label_KeyNote->setStyleSheet("font-weight: bold; color: maroon;");
  Label_KeyNote->hide();
  Edit_RemotePeer = MakeEdit(g1, "Edit_RemotePeer");
  ComboBox_IKEv = MakeCombo(g1, "ComboBox_IKEv");
  Label_Encryption1 = new QLabel("Encryption/AEAD:", g1);
  Label_Integrity1 = new QLabel("Integrity/PRF:", g1);
  f1->addRow(Label_Encryption1, ComboBox_Encryption1);
  f1->addRow(Label_Integrity1, ComboBox_Integrity1);
  f1->addRow("DH Group:", ComboBox_DHGroup1);
  // The field widget serves as the handle of its form row: setRowVisible finds the row by it and
  // hides the caption along with the edit.
  FRowExtra1 = Edit_Extra1;
  f1->addRow("Additional proposals:", Edit_Extra1);
  f1->addRow("Keylife[sec]:", Edit_Keylife1);
  auto* keyRow = new QHBoxLayout();
  keyRow->addWidget(Edit_PreSharedKey, 1);
  keyRow->addWidget(Label_KeyNote);
  f1->addRow("Pre-shared Key:", keyRow);
  f1->addRow("Remote Peer IP:", Edit_RemotePeer);
  FRowIKE = ComboBox_IKEv;
  f1->addRow("Key Exchange version:", ComboBox_IKEv);
  top->addWidget(g1);

  auto* g2 = new QGroupBox("Phase 2", this);
  auto* f2 = new QFormLayout(g2);
  ComboBox_Encryption2 = MakeCombo(g2, "ComboBox_Encryption2");
  ComboBox_Integrity2 = MakeCombo(g2, "ComboBox_Integrity2");
  ComboBox_DHGroup2 = MakeCombo(g2, "ComboBox_DHGroup2");
  Edit_Extra2 = MakeEdit(g2, "Edit_Extra2");
  Edit_Keylife2 = MakeEdit(g2, "Edit_Keylife2");
  Label_Encryption2 = new QLabel("Encryption/AEAD:", g2);
  f2->addRow(Label_Encryption2, ComboBox_Encryption2);
  f2->addRow("Integrity:", ComboBox_Integrity2);
  f2->addRow("DH Group:", ComboBox_DHGroup2);
  FRowExtra2 = Edit_Extra2;
  f2->addRow("Additional proposals:", Edit_Extra2);
  f2->addRow("Keylife[sec]:", Edit_Keylife2);
  AdvStringGrid_SA = MakeGrid(g2, "AdvStringGrid_SA");
  f2->addRow(new QLabel("Security Associations:", g2));
  f2->addRow(AdvStringGrid_SA);
  top->addWidget(g2);

  GroupBox_SP = new QGroupBox("Security Policies", this);
  auto* sl = new QVBoxLayout(GroupBox_SP);
  AdvStringGrid_SP = MakeGrid(GroupBox_SP, "AdvStringGrid_SP");
  sl->addWidget(AdvStringGrid_SP);
  GroupBox_SP->hide();
  top->addWidget(GroupBox_SP);

  auto* g3 = new QGroupBox("Additional Settings", this);
  auto* l3 = new QVBoxLayout(g3);
  CheckBox_AddRouteForSelf = new QCheckBox("Add route for self", g3);
  CheckBox_AddRouteForSelf->setObjectName("CheckBox_AddRouteForSelf");
  Frame_IPSecDPD1 = new TFrame_IPSecDPD(g3);
  l3->addWidget(CheckBox_AddRouteForSelf);
  l3->addWidget(Frame_IPSecDPD1);
  top->addWidget(g3);
  top->addStretch(1);

  const QString hint =
      "Enter multiple proposals separated by comma, as described\r\nin strongSwan manual. Use \"default\" to allow "
      "default proposals.\r\nFor example: aes256-sha384-ecp224,aes256-sha256-ecp192,default";
  Edit_Extra1->setToolTip(hint);
  Edit_Extra2->setToolTip(hint);

  Frame_IPSecDPD1->OnDPDEnable = [this] { updateVisual(); };
  connect(Edit_Keylife1, &QLineEdit::textChanged, this,
          GuardSlot([this] { SetValidColour(Edit_Keylife1, ipsecpage::IsTimeValue(S(Edit_Keylife1->text()))); }));
  connect(Edit_Keylife2, &QLineEdit::textChanged, this,
          GuardSlot([this] { SetValidColour(Edit_Keylife2, ipsecpage::IsTimeValue(S(Edit_Keylife2->text()))); }));
  connect(Edit_PreSharedKey, &QLineEdit::textChanged, this, GuardSlot([this] { KeyChange(); }));
  connect(Edit_RemotePeer, &QLineEdit::textChanged, this,
          GuardSlot([this] { SetValidColour(Edit_RemotePeer, ipsecpage::PeerValid(S(Edit_RemotePeer->text()))); }));
  // Without a Linux configuration the list is empty and "Local" offers no interfaces from here.
  // Being a plain function member, it can be replaced after construction; LocalChoices calls it
  // anew for each editor.
  InterfaceNames = [] {
    TStrings names;
    if (TLinuxConf* lc = MainLinuxConf()) lc->getIfnameListC(names);
    return names;
  };
  for (QTableWidget* g : {AdvStringGrid_SA, AdvStringGrid_SP}) {
    g->setItemDelegate(new TNetGridDelegate(this, g));
    // cellChanged also fires for items set by code. Without the FFilling test, filling a grid
    // would run GridEditDone and insert or remove rows in the middle of it.
    connect(g, &QTableWidget::cellChanged, this, GuardSlot([this, g](int r, int c) {
              if (!FFilling) GridEditDone(g, r, c);
            }));
    connect(g, &QTableWidget::cellClicked, this, GuardSlot([this, g](int r, int c) { GridClick(g, r, c); }));
  }
  // The lists come first: SetIpsec selects by value, and in empty boxes it would find nothing to
  // select.
  FillLists();
  const TLinuxConf_IPsecSS_Item defaults;
  SetIpsec(defaults);
}

TFrame_IPsecSS::~TFrame_IPsecSS() {
  // The grids outlive this destructor (QWidget deletes its children later): cut them off now.
  for (QTableWidget* g : {AdvStringGrid_SA, AdvStringGrid_SP}) {
    QObject::disconnect(g, nullptr, this, nullptr);
    if (auto* d = dynamic_cast<TNetGridDelegate*>(g->itemDelegate())) d->Detach();
  }
}

// Loads the choices and captions of the current layout. All seven drop-downs lose their selection
// here, so a call has to be followed by showing the working copy again.
void TFrame_IPsecSS::FillLists() {
  Fill(ComboBox_IKEv, ipsecpage::IKEChoices());
  Fill(ComboBox_Encryption1, ipsecpage::EncryptionChoices(FisRacoon));
  Fill(ComboBox_Encryption2, ipsecpage::EncryptionChoices(FisRacoon));
  Fill(ComboBox_Integrity1, ipsecpage::Integrity1Choices(FisRacoon));
  Fill(ComboBox_Integrity2, ipsecpage::Integrity2Choices(FisRacoon));
  Fill(ComboBox_DHGroup1, ipsecpage::DHChoices(FisRacoon));
  Fill(ComboBox_DHGroup2, ipsecpage::DHChoices(FisRacoon));
  const char* enc = FisRacoon ? "Encryption:" : "Encryption/AEAD:";
  Label_Encryption1->setText(enc);
  Label_Encryption2->setText(enc);
  Label_Integrity1->setText(FisRacoon ? "Integrity:" : "Integrity/PRF:");
}

// The selected value as text, "2" when nothing is selected.
std::string TFrame_IPsecSS::IKEv() const { return std::to_string(Read(ComboBox_IKEv, 2)); }

void TFrame_IPsecSS::SetIKEv(const std::string& v) {
  // Out of range numbers go to the nearest end and text that is no number counts as 2: "7" becomes
  // 2, "-1" becomes 0.
  Select(ComboBox_IKEv, std::clamp(StrToIntDef(v, 2), 0, 2));
}

// Keeps the whole list in Fph1P or Fph2P and shows the parts that have a control. ReadPList later
// starts from that kept list.
void TFrame_IPsecSS::SetPList(const TIPSecSSProposalList& p, bool phase1) {
  (phase1 ? Fph1P : Fph2P) = p;
  QComboBox* enc = phase1 ? ComboBox_Encryption1 : ComboBox_Encryption2;
  QComboBox* integ = phase1 ? ComboBox_Integrity1 : ComboBox_Integrity2;
  QComboBox* dh = phase1 ? ComboBox_DHGroup1 : ComboBox_DHGroup2;
  const int e = p.GetEncryption();
  if (!Select(enc, e)) {
    // Second attempt: a replacement that EncryptionFallback names for this layout, where a
    // negative answer means there is none. The default is the third and last attempt.
    const int fb = ipsecpage::EncryptionFallback(e, FisRacoon);
    // What the layout lacks takes the new connection's choice, not the list's first.
    if (!(fb >= 0 && Select(enc, fb))) Select(enc, kDefEncryption);
  }
  // The defaults differ by phase: an integrity the layout does not offer turns into SHA2_256 in
  // phase 1 and SHA2_384 in phase 2.
  if (!Select(integ, p.GetAuthentication())) Select(integ, phase1 ? kDefIntegrity1 : kDefIntegrity2);
  if (!Select(dh, p.GetDHGroup())) Select(dh, kDefDH);
  (phase1 ? Edit_Extra1 : Edit_Extra2)->setText(Q(p.GetAdditionalText()));
}

// Copies the list kept by SetPList and overwrites only what the controls show, so anything else
// the list carries survives an edit. A drop-down without a selection counts as the default of a
// new connection.
TIPSecSSProposalList TFrame_IPsecSS::ReadPList(bool phase1) const {
  TIPSecSSProposalList p = phase1 ? Fph1P : Fph2P;
  p.SetEncryption(static_cast<TIPsecEncryption>(Read(phase1 ? ComboBox_Encryption1 : ComboBox_Encryption2, kDefEncryption)));
  p.SetAuthentication(static_cast<TIPsecAuthentication>(
      Read(phase1 ? ComboBox_Integrity1 : ComboBox_Integrity2, phase1 ? kDefIntegrity1 : kDefIntegrity2)));
  p.SetDHGroup(static_cast<std::uint8_t>(Read(phase1 ? ComboBox_DHGroup1 : ComboBox_DHGroup2, kDefDH)));
  p.SetAdditionalText(S((phase1 ? Edit_Extra1 : Edit_Extra2)->text()));
  return p;
}

TIPSecSSProposalList TFrame_IPsecSS::ph1P() const { return ReadPList(true); }
TIPSecSSProposalList TFrame_IPsecSS::ph2P() const { return ReadPList(false); }

// Sets the colour of the key edit and the "!" mark, whose tooltip carries the note. It runs on
// typing and is also called directly, since a change of layout alters the note without changing
// the text: racoon has none.
void TFrame_IPsecSS::KeyChange() {
  const std::string key = S(Edit_PreSharedKey->text());
  SetValidColour(Edit_PreSharedKey, ipsecpage::PskValid(key));
  const std::string note = FisRacoon ? std::string() : ipsecpage::PskNote(key);
  Label_KeyNote->setVisible(!note.empty());
  Edit_PreSharedKey->setToolTip(Q(note));
  Label_KeyNote->setToolTip(Q(note));
}

// Fills one row for each line with a value and leaves an empty row at the end for the next entry.
// Two lines such as eth0 and eth1 give three rows. The limit for typed rows is not applied here,
// so a long connection is shown in full.
void TFrame_IPsecSS::LinesToGrid(QTableWidget* g, const TNameValueList& lines) {
  FFilling = true;
  g->clearContents();
  g->setRowCount(1);
  for (const auto& [name, value] : lines.Items()) {
    if (value.empty()) continue;
    const int r = g->rowCount() - 1;
    g->setItem(r, 2, new QTableWidgetItem(Q(name)));
    g->setItem(r, 3, new QTableWidgetItem(Q(value)));
    g->insertRow(g->rowCount());
  }
  // Released before GridColours, which sets and clears the flag itself. The flag does not nest:
  // calling GridColours inside a guarded stretch would end the guard early.
  FFilling = false;
  GridColours(g);
}

void TFrame_IPsecSS::GridToLines(QTableWidget* g, TNameValueList& lines) const {
  lines.Clear();
  // The last row is read too. It is normally the empty entry row, but once typing has reached ten
  // rows no further one is appended and the last row can hold data.
  for (int r = 0; r < g->rowCount(); ++r) {
    // "Local" is an interface name: blanks around it are no part of it. A name given twice
    // keeps both rows' networks, joined as the file readers join them.
    const std::string l = Trim(CellText(g, r, 2)), rem = CellText(g, r, 3);
    if (l.empty() || Trim(rem).empty()) continue;
    const std::string had = lines.Value(l);
    lines.SetValue(l, had.empty() ? rem : had + "," + rem);
  }
}

// Brings numbers, "X" marks and colours in line with the present rows, so it has to run after rows
// were added or removed. With three rows the first two show "1." and "2." with an "X", and the
// entry row shows neither.
void TFrame_IPsecSS::GridColours(QTableWidget* g) {
  FFilling = true;
  const int n = g->rowCount();
  for (int r = 0; r < n; ++r) {
    const bool last = r == n - 1;
    // Rows just inserted have no items yet; creating them here lets the code below use item()
    // without a null test.
    for (int c = 0; c < 4; ++c)
      if (!g->item(r, c)) g->setItem(r, c, new QTableWidgetItem());
    for (int c = 0; c < 2; ++c) {
      // Enabled but not editable: the cell still reports clicks, which the "X" needs, but opens no
      // editor.
      g->item(r, c)->setFlags(Qt::ItemIsEnabled);
      g->item(r, c)->setText(last ? QString() : c == 0 ? QString("%1.").arg(r + 1) : QString("X"));
    }
    for (int c = 2; c < 4; ++c)
      g->item(r, c)->setBackground(GridCellValid(g, r, c, CellText(g, r, c)) ? WindowColour() : kInvalidColour);
  }
  FFilling = false;
}

// The text is passed in and not read from the cell, so an open editor can have its uncommitted
// text judged. A name is judged differently in the last row, which may be the unused entry row.
bool TFrame_IPsecSS::GridCellValid(const QTableWidget* g, int row, int col, const std::string& text) const {
  if (col == 2) return ipsecpage::LocalCellValid(text, row == g->rowCount() - 1);
  if (col == 3) return ipsecpage::RemoteCellValid(text);
  return true;
}

// Passes on the names already entered in the whole grid together with the name in this row.
std::vector<std::string> TFrame_IPsecSS::LocalChoices(const QTableWidget* g, int row) const {
  std::vector<std::string> entered;
  for (int r = 0; r < g->rowCount(); ++r) entered.push_back(CellText(g, r, 2));
  return ipsecpage::LocalChoices(InterfaceNames ? InterfaceNames() : TStrings{}, entered, CellText(g, row, 2));
}

// Called after a cell was changed by the user. Text in the last row appends a new entry row while
// there are fewer than ten: at 9 rows it grows to 10, at 10 it stays. Any other row goes away once
// both its cells are empty. The last row is not removed here or in GridClick, so a grid keeps at
// least one row.
void TFrame_IPsecSS::GridEditDone(QTableWidget* g, int row, int col) {
  const int n = g->rowCount();
  if (row == n - 1) {
    if (!CellText(g, row, col).empty() && n < kMaxTypedRows) g->insertRow(n);
  } else if (n > 1 && CellText(g, row, 2).empty() && CellText(g, row, 3).empty()) {
    g->removeRow(row);
  }
  GridColours(g);
}

void TFrame_IPsecSS::GridClick(QTableWidget* g, int row, int col) {
  // The last row shows no "X", and a click there removes nothing.
  if (col == 1 && row < g->rowCount() - 1) g->removeRow(row);
  GridColours(g);
}

// Writes Fipsec into the controls, replacing what they showed. The lists have to be filled for the
// current layout beforehand, or the selections find no entry.
void TFrame_IPsecSS::ShowWorkingCopy() {
  const TLinuxConf_IPsecSS_Item& w = *Fipsec;
  SetIKEv(w.IKEv);
  SetPList(w.ph1P, true);
  Edit_Keylife1->setText(Q(ipsecpage::KeylifeShown(w.ph1Keylife)));
  Edit_PreSharedKey->setText(Q(w.ph1PreSharedKey));
  Edit_RemotePeer->setText(Q(w.ph1RemotePeer));
  // Needed although the edit has a slot for this: setText with an unchanged text emits no signal.
  KeyChange();
  SetPList(w.ph2P, false);
  Edit_Keylife2->setText(Q(ipsecpage::KeylifeShown(w.ph2Keylife)));
  LinesToGrid(AdvStringGrid_SA, w.ph2SA_net());
  LinesToGrid(AdvStringGrid_SP, w.ph2SP_net());
  CheckBox_AddRouteForSelf->setChecked(w.addRouteToSelf);
  Frame_IPSecDPD1->CheckBox_DPDEnable->setChecked(w.DPD_enable);
  Frame_IPSecDPD1->Edit_dpd_delay->setText(QString::number(w.dpd_delay));
  Frame_IPSecDPD1->Edit_dpd_retry->setText(QString::number(w.dpd_retry));
  Frame_IPSecDPD1->Edit_dpd_maxfail->setText(QString::number(w.dpd_maxfail));
  Frame_IPSecDPD1->UpdateVisual();
}

void TFrame_IPsecSS::SetIpsec(const TLinuxConf_IPsecSS_Item& item) {
  // Values are copied, so the caller keeps its item. The test covers being handed the frame's own
  // working copy, as ipsec() returns it; there is nothing to copy then and it is only shown.
  if (&item != Fipsec.get()) Fipsec->CopyValues(item);
  ShowWorkingCopy();
  updateVisual();
}

// The flag is cleared first and update_ipsec sets it only after writing everything. If the input
// fails its check, the result is the former copy with ipsec_enabled false. The pointer lasts as
// long as the frame, so a caller that keeps the item must clone it.
TLinuxConf_IPsecSS_Item* TFrame_IPsecSS::ipsec() {
  Fipsec->ipsec_enabled = false;
  update_ipsec();
  return Fipsec.get();
}

void TFrame_IPsecSS::SetisRacoon(bool v) {
  // More than a shortcut: the list calls this from each updateVisual, and going on without a
  // change of layout would fill the controls from the working copy over what the user has typed.
  if (v == FisRacoon) return;
  FisRacoon = v;
  FillLists();
  ShowWorkingCopy();
  updateVisual();
}

// Returns the first failure in the order of the form, or an empty string when there is none. It
// relies on the verdicts set with SetValidColour, so code that changes one of these edits with
// signals blocked must run its check again.
std::string TFrame_IPsecSS::InvalidReason() const {
  if (!TagValid(Edit_Keylife1)) return "Phase 1 \"Keylife[sec]:\" is no time such as 3600s, 60m, 12h or 1d";
  if (!TagValid(Edit_Keylife2)) return "Phase 2 \"Keylife[sec]:\" is no time such as 3600s, 60m, 12h or 1d";
  if (!TagValid(Edit_PreSharedKey)) return "\"Pre-shared Key:\" needs 1 to 256 characters";
  if (!TagValid(Edit_RemotePeer)) return "\"Remote Peer IP:\" is no IPv4 address";
  return {};
}

bool TFrame_IPsecSS::isDataValid() const { return InvalidReason().empty(); }

// All or nothing: if a check fails, the working copy is not touched. Otherwise the controls are
// written into it and the enabled flag is set last.
void TFrame_IPsecSS::update_ipsec() {
  if (!isDataValid()) return;
  TLinuxConf_IPsecSS_Item& w = *Fipsec;
  w.IKEv = IKEv();
  w.ph1P = ph1P();
  w.ph1Keylife = ipsecpage::KeylifeShown(Trim(S(Edit_Keylife1->text())));
  w.ph1PreSharedKey = S(Edit_PreSharedKey->text());
  w.ph1RemotePeer = S(Edit_RemotePeer->text());
  w.ph2P = ph2P();
  w.ph2Keylife = ipsecpage::KeylifeShown(Trim(S(Edit_Keylife2->text())));
  GridToLines(AdvStringGrid_SA, w.ph2SA_net());
  // Only the racoon layout has a policy grid of its own. For strongSwan that grid is hidden, and
  // the policies take the same networks as the associations.
  GridToLines(FisRacoon ? AdvStringGrid_SP : AdvStringGrid_SA, w.ph2SP_net());
  w.addRouteToSelf = CheckBox_AddRouteForSelf->isChecked();
  w.DPD_enable = Frame_IPSecDPD1->CheckBox_DPDEnable->isChecked();
  // Text that is empty, no number or outside 0 to 65535 leaves the stored value alone, which also
  // keeps the cast to 16 bits from cutting anything off.
  auto num = [](QLineEdit* e, std::uint16_t& v) {
    std::int32_t n = 0;
    if (TryStrToInt(S(e->text()), n) && n >= 0 && n <= 65535) v = static_cast<std::uint16_t>(n);
  };
  num(Frame_IPSecDPD1->Edit_dpd_delay, w.dpd_delay);
  num(Frame_IPSecDPD1->Edit_dpd_retry, w.dpd_retry);
  num(Frame_IPSecDPD1->Edit_dpd_maxfail, w.dpd_maxfail);
  w.ipsec_enabled = true;
}

// Applies the layout: key exchange version and additional proposals belong to strongSwan, the
// policy grid and the retry line to racoon. It then repeats the checks, so the verdicts are
// current even where no textChanged was emitted.
void TFrame_IPsecSS::updateVisual() {
  FRowIKE->setVisible(!FisRacoon);
  if (auto* f = qobject_cast<QFormLayout*>(FRowIKE->parentWidget()->layout())) {
    f->setRowVisible(FRowIKE, !FisRacoon);
    f->setRowVisible(FRowExtra1, !FisRacoon);
  }
  if (auto* f = qobject_cast<QFormLayout*>(FRowExtra2->parentWidget()->layout())) f->setRowVisible(FRowExtra2, !FisRacoon);
  GroupBox_SP->setVisible(FisRacoon);
  Frame_IPSecDPD1->Edit_dpd_retry->setVisible(FisRacoon);
  // A grid layout has no call to hide a row, so the three widgets of row 1 (caption, edit, unit)
  // are hidden one by one.
  if (auto* g = qobject_cast<QGridLayout*>(Frame_IPSecDPD1->Panel_dpd->layout()))
    for (int c = 0; c < 3; ++c)
      if (QLayoutItem* it = g->itemAtPosition(1, c); it && it->widget()) it->widget()->setVisible(FisRacoon);
  SetValidColour(Edit_RemotePeer, ipsecpage::PeerValid(S(Edit_RemotePeer->text())));
  SetValidColour(Edit_Keylife1, ipsecpage::IsTimeValue(S(Edit_Keylife1->text())));
  SetValidColour(Edit_Keylife2, ipsecpage::IsTimeValue(S(Edit_Keylife2->text())));
  KeyChange();
}

// ---------------------------------------------------------------- tunnel list

TFrame_IPsecSS_List::TFrame_IPsecSS_List(QWidget* parent) : QWidget(parent) {
  setObjectName("Frame_IPsecSS_List1");
  auto* top = new QVBoxLayout(this);
  auto* common = new QGroupBox("Common", this);
  auto* cf = new QFormLayout(common);
  ComboBox_Type = MakeCombo(common, "ComboBox_Type");
  ComboBox_Type->setEditable(true);
  ComboBox_Type->addItems({"Racoon", "Stroke", "VICI"});
  ComboBox_Type->setEditText("VICI");
  Label_TypeInfo = new QLabel(common);
  Label_TypeInfo->setObjectName("Label_TypeInfo");
  auto* typeRow = new QHBoxLayout();
  typeRow->addWidget(ComboBox_Type);
  typeRow->addWidget(Label_TypeInfo, 1);
  cf->addRow("Type:", typeRow);
  Panel_Log = new QWidget(common);
  Panel_Log->setObjectName("Panel_Log");
  auto* lf = new QFormLayout(Panel_Log);
  lf->setContentsMargins(0, 0, 0, 0);
  ComboBox_Log = MakeCombo(Panel_Log, "ComboBox_Log");
  ComboBox_Log->setEditable(true);
  ComboBox_Log->addItems({"error", "warning", "notify", "info", "debug", "debug2"});
  ComboBox_Log->setEditText("info");
  lf->addRow("Log:", ComboBox_Log);
  cf->addRow(Panel_Log);
  Panel_Log->hide();
  top->addWidget(common);
  PageControl_IPSec = new QTabWidget(this);
  PageControl_IPSec->setObjectName("PageControl_IPSec");
  TabSheet_IPSec = new QWidget();
  TabSheet_IPSec->setObjectName("TabSheet_IPSec");
  TabSheet_Add = new QWidget();
  TabSheet_Add->setObjectName("TabSheet_Add");
  auto* al = new QVBoxLayout(TabSheet_Add);
  Button_Add = new QPushButton("Add", TabSheet_Add);
  Button_Add->setObjectName("Button_Add");
  al->addWidget(Button_Add, 0, Qt::AlignCenter);
  FBusy = true;
  PageControl_IPSec->addTab(TabSheet_IPSec, "IPsec");
  PageControl_IPSec->addTab(TabSheet_Add, "Add");
  // This empty sheet stays at index 0 and is never shown, but it still counts in count(). The page
  // limits and the index arithmetic below include it.
  PageControl_IPSec->setTabVisible(0, false);
  PageControl_IPSec->setCurrentWidget(TabSheet_Add);
  FBusy = false;
  top->addWidget(PageControl_IPSec, 1);
  connect(Button_Add, &QPushButton::clicked, this, GuardSlot([this] { AddIPsec(); }));
  // Selecting the "Add" tab is itself the command to add a tunnel. For other tabs AddIPsec returns
  // without doing anything.
  connect(PageControl_IPSec, &QTabWidget::currentChanged, this, GuardSlot([this] {
            if (!FBusy) AddIPsec();
          }));
  connect(ComboBox_Type, &QComboBox::currentTextChanged, this, GuardSlot([this] {
            if (!FBusy) ComboBox_TypeChange();
          }));
  updateVisual();
}

// Adds a tunnel page if the given page, or the current one when null, is the "Add" sheet;
// otherwise it returns null. At most four tunnels fit: count() is the tunnels plus the two fixed
// sheets, so 5 means three tunnels, and this call adds the fourth and hides "Add". At 6 the call
// is refused.
TFrame_IPsecSS* TFrame_IPsecSS_List::AddIPsec(QWidget* page) {
  if (!page) page = PageControl_IPSec->currentWidget();
  if (page != TabSheet_Add) return nullptr;
  const int pages = PageControl_IPSec->count();
  const int addIndex = PageControl_IPSec->indexOf(TabSheet_Add);
  if (pages > 5) {
    PageControl_IPSec->setTabVisible(addIndex, false);
    return nullptr;
  }
  if (pages == 5) PageControl_IPSec->setTabVisible(addIndex, false);
  auto* scroll = new QScrollArea();
  scroll->setObjectName(QString("TabSheet_IPsecSS%1").arg(frameID_IPsec + 10));
  scroll->setProperty(kTagProperty, kTunnelTag);
  scroll->setWidgetResizable(true);
  ++frameID_IPsec;
  auto* f = new TFrame_IPsecSS();
  f->setObjectName(QString("Frame_IPsecSSn%1").arg(frameID_IPsec));
  scroll->setWidget(f);
  // The layout is set before the page is shown, so a new tunnel opens with the lists of the
  // current type. Without a model it is strongSwan.
  f->SetisRacoon(FIPsec && FIPsec->racoon());
  FIPsecList.push_back(f);
  // Inserting and switching can emit currentChanged; the flag keeps its slot from starting another
  // AddIPsec.
  FBusy = true;
  // Inserting in front of "Add" keeps that sheet last, which RemoveIPsec relies on. FIPsecList
  // grows in the same order as the tabs.
  PageControl_IPSec->insertTab(PageControl_IPSec->indexOf(TabSheet_Add), scroll, "IPsec");
  PageControl_IPSec->setCurrentWidget(scroll);
  FBusy = false;
  updateVisual();
  return f;
}

// Adds a page filled with the item's values, or returns null when the four pages are taken. The
// switch to "Add" is guarded, since its slot would otherwise add a page of its own.
TFrame_IPsecSS* TFrame_IPsecSS_List::AddIPSec(const TLinuxConf_IPsecSS_Item& item) {
  FBusy = true;
  PageControl_IPSec->setCurrentWidget(TabSheet_Add);
  FBusy = false;
  TFrame_IPsecSS* f = AddIPsec(TabSheet_Add);
  if (f) f->SetIpsec(item);
  return f;
}

// Removes the given page, or the current one when null, and selects a neighbour. A page without
// the tunnel tag is left in place.
void TFrame_IPsecSS_List::RemoveIPsec(QWidget* page) {
  if (!page) page = PageControl_IPSec->currentWidget();
  int pos = 0;
  FBusy = true;
  if (page && page->property(kTagProperty).toInt() == kTunnelTag) {
    pos = PageControl_IPSec->indexOf(page);
    PageControl_IPSec->removeTab(pos);
    // Has to come before the delete, because the page is asked for its frame. removeTab only takes
    // the page out of the tabs; deleting it also deletes the frame inside.
    std::erase_if(FIPsecList, [page](TFrame_IPsecSS* f) {
      return static_cast<QScrollArea*>(page)->widget() == f;
    });
    delete page;
  }
  if (PageControl_IPSec->count() <= 6) PageControl_IPSec->setTabVisible(PageControl_IPSec->indexOf(TabSheet_Add), true);
  const int n = PageControl_IPSec->count();
  // Takes the page that moved into the gap; n - 1 leaves out "Add" at the end. With tunnels A and
  // B, removing A (pos 1, n = 3) gives 1 % 2 = 1, which is B. Removing B gives 2 % 2 = 0, the
  // hidden sheet, and the loop steps on to 1, which is A.
  int i = n > 1 ? pos % (n - 1) : 0;
  int steps = 0;
  while (!PageControl_IPSec->isTabVisible(i) && steps <= n) {
    i = n > 1 ? (i + 1) % (n - 1) : 0;
    ++steps;
  }
  // No visible tunnel is left, so "Add" is selected. With the only tunnel removed, n is 2 and i
  // stays 0 until steps reaches 3. FBusy is still set, so landing on "Add" does not create a
  // tunnel.
  if (steps > n) i = n - 1;
  PageControl_IPSec->setCurrentIndex(i);
  FBusy = false;
  updateVisual();
}

// Drops the old pages and shows the given model; null leaves the list empty. The model is not
// owned and has to outlive its use here.
void TFrame_IPsecSS_List::SetIpsec(TLinuxConf_IPsec_strongSwan* model) {
  FBusy = true;
  // Runs backwards so that removing a page does not shift those still to be visited. FBusy matters
  // here: "Add" can become current as pages go, and its slot would add a tunnel.
  for (int i = PageControl_IPSec->count(); i-- > 0;) {
    QWidget* w = PageControl_IPSec->widget(i);
    if (w->property(kTagProperty).toInt() == kTunnelTag) {
      PageControl_IPSec->removeTab(i);
      delete w;
    }
  }
  // The frames were deleted with their pages, so these pointers must not be used any more.
  FIPsecList.clear();
  FBeyond.clear();
  PageControl_IPSec->setTabVisible(PageControl_IPSec->indexOf(TabSheet_Add), true);
  FIPsec = model;
  if (model) {
    // Still under FBusy: the slot of the type box would otherwise write the text straight back
    // into the model.
    ComboBox_Type->setEditText(Q(ipsecpage::TypeDisplayName(model->setupFormat())));
    ComboBox_Log->setEditText(Q(model->log()));
  }
  // Released before the loop, because AddIPSec sets and clears the flag itself.
  FBusy = false;
  if (model)
    for (int i = 0; i < model->IPsecList.Count(); ++i) {
      // With six connections, 0 to 3 get pages and 4 and 5 are cloned into FBeyond.
      if (i < 4)
        AddIPSec(*model->IPsecList.GetItems(i));
      else
        FBeyond.push_back(model->IPsecList.GetItems(i)->Clone());
    }
  updateVisual();
}

// Goes into the model at once, because updateVisual asks the model which layout the type calls
// for.
void TFrame_IPsecSS_List::ComboBox_TypeChange() {
  if (FIPsec) FIPsec->SetsetupFormat(S(ComboBox_Type->currentText()));
  updateVisual();
}

// Brings pages, type text and tab captions in line with the model; without a model it does
// nothing. It clears FBusy on its way, so call it after a guarded stretch, not inside one.
void TFrame_IPsecSS_List::updateVisual() {
  if (FIPsec) {
    Panel_Log->setVisible(FIPsec->racoon());
    for (TFrame_IPsecSS* f : FIPsecList) f->SetisRacoon(FIPsec->racoon());
    Label_TypeInfo->setText(Q(ipsecpage::TypeInfo(FIPsec->setupFormat())));
    FBusy = true;
    const QString shown = Q(ipsecpage::TypeDisplayName(FIPsec->setupFormat()));
    // The box shows the model's name for the type, which may differ from the text entered. FBusy
    // keeps this correction from coming back as another type change.
    if (ComboBox_Type->currentText() != shown) ComboBox_Type->setEditText(shown);
    FBusy = false;
    int k = 0;
    for (int i = 0; i < PageControl_IPSec->count(); ++i)
      if (PageControl_IPSec->widget(i)->property(kTagProperty).toInt() == kTunnelTag)
        PageControl_IPSec->setTabText(i, QString("IPsec %1").arg(k++));
  }
}

std::string TFrame_IPsecSS_List::InvalidReason() const {
  int k = 0;
  for (TFrame_IPsecSS* f : FIPsecList) {
    if (std::string r = f->InvalidReason(); !r.empty()) return "IPsec " + std::to_string(k) + ": " + r;
    ++k;
  }
  return {};
}

// Rebuilds the model's connections from the pages. A page that fails its check adds nothing, so
// InvalidReason has to be asked first, as Button_OKClick does.
void TFrame_IPsecSS_List::update_ipsec() {
  if (!FIPsec) return;
  FIPsec->SetsetupFormat(S(ComboBox_Type->currentText()));
  FIPsec->Setlog(S(ComboBox_Log->currentText()));
  FIPsec->IPsecList.Clear();
  for (TFrame_IPsecSS* f : FIPsecList)
    if (f->isDataValid()) FIPsec->IPsecList.Add(f->ipsec()->Clone());
  // Cloned, not moved: when the model refuses the values the dialog stays open, and the next OK
  // needs these connections again.
  for (const auto& b : FBeyond) FIPsec->IPsecList.Add(b->Clone());
}

// ---------------------------------------------------------------- dialog

TForm_IPsecSS::TForm_IPsecSS(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_IPsecSS");
  setWindowTitle("IPsec");
  auto* top = new QVBoxLayout(this);
  Frame_IPsecSS_List1 = new TFrame_IPsecSS_List(this);
  top->addWidget(Frame_IPsecSS_List1, 1);
  auto* panel = new QWidget(this);
  panel->setObjectName("PanelX");
  auto* bar = new QHBoxLayout(panel);
  bar->setContentsMargins(0, 0, 0, 0);
  Button1 = new QPushButton("Remove", panel);
  Button1->setObjectName("Button1");
  Button_OK = new QPushButton("OK", panel);
  Button_OK->setObjectName("Button_OK");
  Button_OK->setDefault(true);
  Button_Cancel = new QPushButton("Cancel", panel);
  Button_Cancel->setObjectName("Button_Cancel");
  bar->addWidget(Button1);
  bar->addStretch(1);
  bar->addWidget(Button_OK);
  bar->addWidget(Button_Cancel);
  top->addWidget(panel);
  resize(620, 720);
  connect(Button_OK, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  connect(Button_Cancel, &QPushButton::clicked, this, GuardSlot([this] { Button_CancelClick(); }));
  connect(Button1, &QPushButton::clicked, this, GuardSlot([this] { Frame_IPsecSS_List1->RemoveIPsec(); }));
}

void TForm_IPsecSS::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Loading again then would overwrite the user's edits.
  if (!event->spontaneous()) Guarded([this] { FormShow(); });
}

// Loads the dialog. The main window's frame is written into the configuration first, so that the
// model is read from its current state.
void TForm_IPsecSS::FormShow() {
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->toLinuxConf();
  TLinuxConf* lc = MainLinuxConf();
  if (!lc) return;
  lc->ipsec()->toData();
  // Taken before the type box can change the model; Button_CancelClick puts it back.
  FShownFormat = lc->ipsec()->setupFormat();
  Frame_IPsecSS_List1->SetIpsec(lc->ipsec());
}

// Checks, writes and closes. On a refusal it returns before accept(), so the dialog stays open
// with the user's input still in the pages.
void TForm_IPsecSS::Button_OKClick() {
  TLinuxConf* lc = MainLinuxConf();
  if (!lc) return;
  // A tunnel that fails its check is refused with the reason, not dropped.
  if (const std::string why = Frame_IPsecSS_List1->InvalidReason(); !why.empty()) {
    ShowMessage(why + ".", "IPsec", mtError);
    return;
  }
  // What the model held, put back when the files refuse the edit: Cancel then changes
  // nothing and the next dialog writing the IPsec files finds the model sound.
  TLinuxConf_IPsec_strongSwan& model = *lc->ipsec();
  std::vector<std::unique_ptr<TLinuxConf_IPsecSS_Item>> held;
  // Clones are needed because update_ipsec clears the model's list.
  for (int i = 0; i < model.IPsecList.Count(); ++i) held.push_back(model.IPsecList.GetItems(i)->Clone());
  // This is the type as now chosen in the dialog, which can already differ from FShownFormat. A
  // refused OK returns to this one, Cancel to the one first shown.
  const std::string format = model.setupFormat();
  const std::string log = model.log();
  Frame_IPsecSS_List1->update_ipsec();
  try {
    model.fromData();
  } catch (const EIPsecValueError& e) {
    // No file changed.
    model.IPsecList.Clear();
    for (auto& item : held) model.IPsecList.Add(std::move(item));
    model.SetsetupFormat(format);
    model.Setlog(log);
    ShowMessage(e.what(), "IPsec", mtError);
    return;
  }
  // Reached only when the model took the values, so the steps that depend on it do not run on a
  // refused edit.
  lc->toIPtablesFile();
  lc->fromNetwork1();
  lc->genFileZXT();
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->fromLinuxConf();
  if (TGWSetupData* d = MainConfigData()) d->confChange(true);
  accept();
}

// Tunnels and log level need no undoing: they reach the model only through update_ipsec on OK, and
// a refused OK has put them back already.
void TForm_IPsecSS::Button_CancelClick() {
  // The type drop-down writes the format at once; Cancel takes that back too.
  if (TLinuxConf* lc = MainLinuxConf()) lc->ipsec()->SetsetupFormat(FShownFormat);
  reject();
}

TForm_IPsecSS* GetForm_IPsecSS() { return GetForm<TForm_IPsecSS>(); }

}  // namespace gw
