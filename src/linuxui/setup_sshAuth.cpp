/*
 * Shows the lines of the key file in a grid and writes each change straight back to it. The window
 * keeps no copy of the keys: an action takes the lines from the file, changes them, hands them
 * back with Setdata and calls stored(), which updates the rest of the program and redraws the
 * grid. Rows match file lines by position, so the grid has to be rebuilt after each change.
 * Showing the window first has the main frame pass on its own state, so the lines read are
 * current.
 */
#include "setup_sshAuth.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include "gw_text.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Frame.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_forms.h"
#include "setup_validColour.h"

namespace gw {

// ---- the window ----

TSSHAuthForm::TSSHAuthForm(QWidget* parent) : QDialog(parent) {
  setObjectName("SSHAuthForm");
  setWindowTitle("SSH");
  auto* top = new QVBoxLayout(this);
  GrdAuthKeys = new QTableWidget(1, 5, this);
  GrdAuthKeys->setObjectName("GrdAuthKeys");
  GrdAuthKeys->setHorizontalHeaderLabels({"", "Type", "Comment", "", ""});
  GrdAuthKeys->verticalHeader()->hide();
  // With editing and selection off, the check boxes and the delete buttons are all that reacts in
  // the grid.
  GrdAuthKeys->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GrdAuthKeys->setSelectionMode(QAbstractItemView::NoSelection);
  GrdAuthKeys->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  GrdAuthKeys->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  top->addWidget(GrdAuthKeys);
  Label_HiddenKeys = new QLabel(this);
  Label_HiddenKeys->setObjectName("Label_HiddenKeys");
  top->addWidget(Label_HiddenKeys);
  auto* group = new QGroupBox("New SSH Public Key", this);
  auto* gl = new QVBoxLayout(group);
  auto* row = new QHBoxLayout();
  EdtAddKey = new QLineEdit(group);
  EdtAddKey->setObjectName("EdtAddKey");
  EdtAddKey->setMinimumWidth(360);
  btnAddKey = new QPushButton("Add key", group);
  btnAddKey->setObjectName("btnAddKey");
  row->addWidget(EdtAddKey, 1);
  row->addWidget(btnAddKey);
  gl->addLayout(row);
  Label_Check = new QLabel(group);
  Label_Check->setObjectName("Label_Check");
  gl->addWidget(Label_Check);
  top->addWidget(group);
  connect(btnAddKey, &QPushButton::clicked, this, GuardSlot([this] { btnAddKeyClick(); }));
  connect(GrdAuthKeys, &QTableWidget::itemChanged, this, GuardSlot([this](QTableWidgetItem* it) {
            // itemChanged also fires when rebuild() fills the cells; without the flag, filling the
            // grid would write to the file. Column 3 holds the check boxes.
            if (Frebuilding || it->column() != 3) return;
            GrdAuthKeysCheckBoxClick(it->row() + 1, it->checkState() == Qt::Checked);
          }));
  rebuild();
}

// Looked up anew on each call, as the configuration may be absent or replaced; callers must handle
// null.
TLinuxConfFile* TSSHAuthForm::file() const {
  TLinuxConf* lc = MainLinuxConf();
  return lc ? lc->file_ssh_auth_keys : nullptr;
}

void TSSHAuthForm::rebuild() {
  Frebuilding = true;
  const TLinuxConfFile* f = file();
  // Gives lines something to refer to when there is no file, so the code below needs no second
  // path.
  const std::vector<std::string> none;
  const std::vector<std::string>& lines = f ? f->data() : none;
  // An empty file still shows one blank row, and 12 lines show 9 rows with 3 reported as hidden.
  // The click handlers must therefore cope with a row that has no line behind it.
  const int rows = std::max(1, std::min<int>(kMaxRows, static_cast<int>(lines.size())));
  GrdAuthKeys->clearContents();
  GrdAuthKeys->setRowCount(rows);
  for (int r = 0; r < rows; ++r) {
    const TSSHKeyRow k = r < static_cast<int>(lines.size()) ? SSHKeyRowOf(lines[std::size_t(r)]) : TSSHKeyRow{};
    auto text = [](const std::string& s) {
      auto* it = new QTableWidgetItem(QString::fromStdString(s));
      it->setFlags(Qt::ItemIsEnabled);
      return it;
    };
    GrdAuthKeys->setItem(r, 0, text("Key " + std::to_string(r + 1)));
    GrdAuthKeys->setItem(r, 1, text(k.type));
    GrdAuthKeys->setItem(r, 2, text(k.comment));
    auto* box = new QTableWidgetItem();
    box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    box->setCheckState(k.active ? Qt::Checked : Qt::Unchecked);
    GrdAuthKeys->setItem(r, 3, box);
    auto* x = new QPushButton("X");
    x->setObjectName(QString("btnDelete%1").arg(r + 1));
    x->setFixedSize(20, 20);
    // r is captured by value, so each button keeps the row it was made for; this holds because
    // rebuild() makes new buttons after each deletion.
    connect(x, &QPushButton::clicked, this, GuardSlot([this, r] { GrdAuthKeysButtonClick(r + 1); }));
    GrdAuthKeys->setCellWidget(r, 4, x);
  }
  GrdAuthKeys->resizeColumnsToContents();
  GrdAuthKeys->setColumnWidth(3, 22);
  GrdAuthKeys->setColumnWidth(4, 22);
  // Row heights must be settled before they are added up for the fixed height below.
  GrdAuthKeys->resizeRowsToContents();
  // As tall as its rows: the grid never scrolls.
  int h = GrdAuthKeys->horizontalHeader()->sizeHint().height() + 2 * GrdAuthKeys->frameWidth() + 2;
  for (int r = 0; r < rows; ++r) h += GrdAuthKeys->rowHeight(r);
  GrdAuthKeys->setFixedHeight(h);
  GrdAuthKeys->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Zero or negative when all lines fit, which hides the label.
  const int hidden = static_cast<int>(lines.size()) - kMaxRows;
  Label_HiddenKeys->setVisible(hidden > 0);
  if (hidden > 0)
    Label_HiddenKeys->setText(QString("%1 more key line(s) in the file are not shown here.").arg(hidden));
  // From here on a change of a check box comes from the user and must reach the file.
  Frebuilding = false;
}

// To be called after each Setdata. The frame reloads first, so that it does not go on showing the
// old lines, and the grid comes last because row numbers may have shifted.
void TSSHAuthForm::stored() {
  if (TLinuxConfFrame* fr = MainLinuxConfFrame()) fr->fromLinuxConf();
  if (TGWSetupData* d = MainConfigData()) d->confChange(true);
  rebuild();
}

void TSSHAuthForm::FormShow() {
  // Must come before rebuild(), or the grid could show lines older than what the frame holds.
  if (TLinuxConfFrame* fr = MainLinuxConfFrame()) fr->toLinuxConf();
  Label_Check->clear();
  rebuild();
}

void TSSHAuthForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Guarded([this] { FormShow(); });
}

void TSSHAuthForm::btnAddKeyClick() {
  const std::string text = EdtAddKey->text().toStdString();
  const std::string why = CheckSSHKeyLine(text);
  // The colour and the message are set before the early return, so a refusal is seen and an
  // accepted key clears the last message.
  SetValidColour(EdtAddKey, why.empty());
  Label_Check->setText(QString::fromStdString(why));
  TLinuxConfFile* f = file();
  if (!why.empty() || !f) return;
  // Works on a copy; the file changes only through Setdata.
  TStrings lines = f->data();
  lines.push_back(text);
  f->Setdata(lines);
  stored();
}

void TSSHAuthForm::GrdAuthKeysButtonClick(int r) {
  TLinuxConfFile* f = file();
  // The upper bound also covers the blank row of an empty file, where the button has no line to
  // delete.
  if (!f || r < 1 || r > static_cast<int>(f->data().size())) return;
  TStrings lines = f->data();
  lines.erase(lines.begin() + (r - 1));
  f->Setdata(lines);
  stored();
}

void TSSHAuthForm::GrdAuthKeysCheckBoxClick(int r, bool checked) {
  TLinuxConfFile* f = file();
  // Without this test, r of 0 would wrap to a huge index in the cast below. A row past the last
  // line is refused by SSHKeySetActive.
  if (!f || r < 1) return;
  TStrings lines = f->data();
  if (!SSHKeySetActive(lines, std::size_t(r - 1), checked)) return;
  f->Setdata(lines);
  stored();
}

TSSHAuthForm* GetSSHAuthForm() { return GetForm<TSSHAuthForm>(); }

}  // namespace gw
