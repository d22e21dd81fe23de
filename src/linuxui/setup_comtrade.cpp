/*
 * Lets the user choose which ports collect Comtrade files and into which folder, where the files
 * are uploaded, and how they are stored locally. On show the dialog loads the model into the
 * frame; OK writes the frame back to the model and marks the configuration as changed. The ports'
 * own flags and folders are saved before the dialog touches them, and every other way of closing
 * puts them back. The frame keeps bare Device pointers between show and OK, so the devices must
 * stay alive and in the same order as the table rows.
 */
#include "setup_comtrade.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <fstream>

#include "gw_text.h"
#include "iec61850_filter.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Frame.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_fileDialogs.h"
#include "setup_forms.h"
#include "setup_messages.h"

namespace gw {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
// Column of the "Local folder" combo boxes. They are cell widgets, not items, so they are reached
// through cellWidget() and not item().
constexpr int kFolderCol = 8;
const QColor kDuplicateColour{255, 255, 0};

// Enabled is the only flag, so the cell can be neither edited nor selected. The caller passes the
// item to setItem, and the table then owns it.
QTableWidgetItem* ReadOnly(const std::string& text) {
  auto* it = new QTableWidgetItem(Q(text));
  it->setFlags(Qt::ItemIsEnabled);
  return it;
}
}  // namespace

// Marks every member of a group of equal names, not just the later ones: {"A", "A", " ", "B"}
// gives {true, true, false, false}. Blank names never count as duplicates, and the comparison uses
// the exact text, including case.
std::vector<bool> DuplicateFolders(const std::vector<std::string>& folders) {
  std::vector<bool> dup(folders.size(), false);
  for (std::size_t i = 0; i < folders.size(); ++i)
    dup[i] = !Trim(folders[i]).empty() && std::count(folders.begin(), folders.end(), folders[i]) > 1;
  return dup;
}

// The suggestions offered in the folder combo: "A" and "B" give "A", "B", "A_B" and "B_A".
std::vector<std::string> LocalFolderChoices(const std::string& ied, const std::string& iedIP) {
  return {ied, iedIP, ied + "_" + iedIP, iedIP + "_" + ied};
}

std::string ComtradePath(bool useSD) { return useSD ? "/mnt/COMTRADE" : "/COMTRADE"; }

// Keeps only devices that have a port and whose port has protocol 13. update() relies on this,
// because it uses the port without testing it for null.
std::vector<Device*> ComtradeDevices(TGWSetupData& doc) {
  std::vector<Device*> out;
  for (std::int32_t i = 0; i < doc.DeviceCount(); ++i) {
    Device* d = doc.GetDevF(i);
    const Port* p = d->OwnerPortQuiet();
    if (p && p->Protocol == 13) out.push_back(d);
  }
  return out;
}

// One pair per port, in port order. The position is the only link back to the port, so ports must
// not be added, removed or moved before RestorePortComtrade runs.
TPortComtrade SavePortComtrade(TGWSetupData& doc) {
  TPortComtrade saved;
  for (std::int32_t i = 0; i < doc.PortCount(); ++i) saved.emplace_back(doc.GetPrt(i)->comtrade, doc.GetPrt(i)->comtradeLF);
  return saved;
}

void RestorePortComtrade(TGWSetupData& doc, const TPortComtrade& saved) {
  // Stops at the shorter of the two lists, so an empty save changes nothing. That is what makes a
  // call after OK harmless.
  for (std::int32_t i = 0; i < doc.PortCount() && std::size_t(i) < saved.size(); ++i) {
    doc.GetPrt(i)->comtrade = saved[std::size_t(i)].first;
    doc.GetPrt(i)->comtradeLF = saved[std::size_t(i)].second;
  }
}

// ---- the frame ----

TFrame_comtrade::TFrame_comtrade(QWidget* parent) : QWidget(parent) {
  auto* top = new QVBoxLayout(this);
  auto* ports = new QGroupBox("Ports", this);
  auto* pl = new QVBoxLayout(ports);
  AdvStringGrid_Provider = new QTableWidget(1, 9, ports);
  AdvStringGrid_Provider->setObjectName("AdvStringGrid_Provider");
  AdvStringGrid_Provider->setHorizontalHeaderLabels(
      {"", "Port", "Device", "IED", "Port Comment", "Device Comment", "Provider IP", "IED IP", "Local folder"});
  AdvStringGrid_Provider->verticalHeader()->hide();
  AdvStringGrid_Provider->setSelectionMode(QAbstractItemView::NoSelection);
  AdvStringGrid_Provider->setEditTriggers(QAbstractItemView::NoEditTriggers);
  pl->addWidget(AdvStringGrid_Provider);
  top->addWidget(ports);

  auto* servers = new QGroupBox("Uploading to Server", this);
  auto* sl = new QVBoxLayout(servers);
  AdvStringGrid_Server = new QTableWidget(1, 5, servers);
  AdvStringGrid_Server->setObjectName("AdvStringGrid_Server");
  AdvStringGrid_Server->setHorizontalHeaderLabels({"Nr.", "", "Account", "Server", "Folder"});
  AdvStringGrid_Server->verticalHeader()->hide();
  AdvStringGrid_Server->horizontalHeader()->setStretchLastSection(true);
  sl->addWidget(AdvStringGrid_Server);
  Panel_ID = new QWidget(servers);
  Panel_ID->setObjectName("Panel_ID");
  auto* il = new QHBoxLayout(Panel_ID);
  il->setContentsMargins(0, 0, 0, 0);
  Button_ID = new QPushButton("Select Identity", Panel_ID);
  Button_ID->setObjectName("Button_ID");
  Button_ID->setToolTip("SSH private key in OpenSSH format");
  Label_ID = new QLabel("None", Panel_ID);
  Label_ID->setObjectName("Label_ID");
  il->addWidget(Button_ID);
  il->addWidget(Label_ID, 1);
  sl->addWidget(Panel_ID);
  top->addWidget(servers);

  auto* storage = new QGroupBox("Local Storage", this);
  auto* stl = new QHBoxLayout(storage);
  CheckBox_UseSD = new QCheckBox("Use SD Card", storage);
  CheckBox_UseSD->setObjectName("CheckBox_UseSD");
  CheckBox_DeleteOld = new QCheckBox("Delete Old", storage);
  CheckBox_DeleteOld->setObjectName("CheckBox_DeleteOld");
  Edit_IEDMaxSize = new QSpinBox(storage);
  Edit_IEDMaxSize->setObjectName("Edit_IEDMaxSize");
  // The spin box clamps what it is given, so a stored size outside 0 to 32000 is shown, and on OK
  // written back, as the nearest limit.
  Edit_IEDMaxSize->setRange(0, 32000);
  Edit_IEDMaxSize->setValue(10);
  stl->addWidget(CheckBox_UseSD);
  stl->addWidget(CheckBox_DeleteOld);
  stl->addWidget(new QLabel("max size for IED (MB):", storage));
  stl->addWidget(Edit_IEDMaxSize);
  stl->addStretch();
  top->addWidget(storage);

  connect(AdvStringGrid_Server, &QTableWidget::cellChanged, this,
          GuardSlot([this](int r, int c) { serverCellChanged(r, c); }));
  connect(AdvStringGrid_Server, &QTableWidget::cellClicked, this,
          GuardSlot([this](int r, int c) { serverClick(r, c); }));
  connect(Button_ID, &QPushButton::clicked, this, GuardSlot([this] { Button_IDClick(); }));
  // Leaves just the blank entry row. It has to come last, because it also sizes both tables and
  // sets Label_ID, which must exist by then.
  SetServers({});
}

// Rebuilds the port table from devicelist, which must be set first. It hides QWidget::update(), so
// calling it through a TFrame_comtrade pointer does not merely schedule a repaint.
void TFrame_comtrade::update() {
  // paintFolders() returns at once while this is set, so duplicates are compared only when all
  // rows have their combo box.
  Fupdating = true;
  QTableWidget* g = AdvStringGrid_Provider;
  g->clearContents();
  // With no devices one blank row remains, without check box or combo; the loops over devicelist
  // never reach it.
  g->setRowCount(std::max<int>(1, static_cast<int>(devicelist.size())));
  for (std::size_t i = 0; i < devicelist.size(); ++i) {
    const int r = static_cast<int>(i);
    Device* d = devicelist[i];
    Port* p = d->OwnerPortQuiet();
    auto* box = new QTableWidgetItem();
    box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    box->setCheckState(p->comtrade ? Qt::Checked : Qt::Unchecked);
    g->setItem(r, 0, box);
    // Ids count from 0 but are shown from 1, so port id 0 appears as "1".
    g->setItem(r, 1, ReadOnly(std::to_string(p->id() + 1)));
    g->setItem(r, 2, ReadOnly(std::to_string(d->id() + 1)));
    const std::string ied = d->iec61850F().iedName;
    const std::string iedIP = p->tcp_ip().GetIPText();
    g->setItem(r, 3, ReadOnly(ied));
    g->setItem(r, 4, ReadOnly(p->Comment()));
    g->setItem(r, 5, ReadOnly(d->Comment()));
    g->setItem(r, 6, ReadOnly(p->GetIfIPAddrDef("127.0.0.1") + ":" + std::to_string(p->tcp_ip().GetPort())));
    g->setItem(r, 7, ReadOnly(iedIP));
    auto* folder = new QComboBox();
    folder->setEditable(true);
    // Typed text stays in the edit field and is not added to the suggestions.
    folder->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& c : LocalFolderChoices(ied, iedIP)) folder->addItem(Q(c));
    folder->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // An enabled port shows its stored folder, even an empty one; a port not yet enabled is
    // offered the IED name.
    folder->setEditText(Q(p->comtrade ? p->comtradeLF : ied));
    // Connected after the text is set, so filling the row does not trigger it.
    connect(folder, &QComboBox::editTextChanged, this, GuardSlot([this] { paintFolders(); }));
    g->setCellWidget(r, kFolderCol, folder);
  }
  Fupdating = false;
  paintFolders();
  g->resizeColumnsToContents();
}

// Rows count from 1 here, so row 1 is table row 0. A row without a combo box gives an empty
// string.
std::string TFrame_comtrade::localFolder(int row) const {
  auto* c = qobject_cast<QComboBox*>(AdvStringGrid_Provider->cellWidget(row - 1, kFolderCol));
  return c ? c->currentText().toStdString() : std::string();
}

void TFrame_comtrade::setLocalFolder(int row, const std::string& text) {
  if (auto* c = qobject_cast<QComboBox*>(AdvStringGrid_Provider->cellWidget(row - 1, kFolderCol)))
    c->setEditText(Q(text));
}

// Runs again on every edit in any folder field, since changing one name can create or resolve a
// clash in another row.
void TFrame_comtrade::paintFolders() {
  if (Fupdating) return;
  std::vector<std::string> folders;
  for (std::size_t i = 0; i < devicelist.size(); ++i) folders.push_back(localFolder(int(i) + 1));
  const std::vector<bool> dup = DuplicateFolders(folders);
  for (std::size_t i = 0; i < devicelist.size(); ++i)
    if (auto* c = qobject_cast<QComboBox*>(AdvStringGrid_Provider->cellWidget(int(i), kFolderCol))) {
      c->setProperty("duplicate", bool(dup[i]));
      QPalette p = c->lineEdit()->palette();
      // The table's own base colour is set again when a name is no longer a duplicate; otherwise
      // the yellow would stay.
      p.setColor(QPalette::Base, dup[i] ? kDuplicateColour : AdvStringGrid_Provider->palette().color(QPalette::Base));
      c->lineEdit()->setPalette(p);
    }
}

// Reads the rows by their index in devicelist, so update() must have run for that same list. The
// folder is stored for unchecked ports too.
void TFrame_comtrade::updatePorts() {
  QTableWidget* g = AdvStringGrid_Provider;
  for (std::size_t i = 0; i < devicelist.size(); ++i) {
    Port* p = devicelist[i]->OwnerPortQuiet();
    if (!p) continue;
    p->comtrade = g->item(int(i), 0)->checkState() == Qt::Checked;
    p->comtradeLF = localFolder(int(i) + 1);
  }
}

// Renumbers the rows and restores the layout after any change. The last row is always the blank
// one for a new entry, so it gets neither a number nor an "X".
void TFrame_comtrade::labelServerRows() {
  QTableWidget* g = AdvStringGrid_Server;
  // setItem() emits cellChanged, which would lead through serverCellChanged straight back into
  // this method.
  const QSignalBlocker block(g);
  const int last = g->rowCount() - 1;
  for (int r = 0; r <= last; ++r) {
    g->setItem(r, 0, ReadOnly(r < last ? std::to_string(r + 1) + "." : std::string()));
    g->setItem(r, 1, ReadOnly(r < last ? "X" : ""));
    for (int c = 2; c < 5; ++c)
      if (!g->item(r, c)) g->setItem(r, c, new QTableWidgetItem());
  }
  g->resizeColumnsToContents();
  int h = g->horizontalHeader()->sizeHint().height() + 2 * g->frameWidth() + 2;
  for (int r = 0; r < g->rowCount(); ++r) h += g->rowHeight(r);
  // The table is made exactly as high as its header and rows, so it grows with each server instead
  // of scrolling by itself.
  g->setFixedHeight(h);
  int ph = AdvStringGrid_Provider->horizontalHeader()->sizeHint().height() + 2 * AdvStringGrid_Provider->frameWidth() + 20;
  for (int r = 0; r < AdvStringGrid_Provider->rowCount(); ++r) ph += AdvStringGrid_Provider->rowHeight(r);
  AdvStringGrid_Provider->setMinimumHeight(std::min(ph, 1500));
  UpdateVisual();
}

// Keeps one blank row at the end. Text typed into the last row turns it into an entry and adds a
// new blank row below; a row whose account, server and folder are all blank is removed. With only
// one entry row left above the blank one, that row stays even when emptied.
void TFrame_comtrade::serverCellChanged(int row, int col) {
  // Columns 0 and 1 hold the number and the "X", which labelServerRows writes itself.
  if (col < 2) return;
  QTableWidget* g = AdvStringGrid_Server;
  auto text = [g](int r, int c) { return g->item(r, c) ? Trim(g->item(r, c)->text().toStdString()) : std::string(); };
  const int last = g->rowCount() - 1;
  if (row == last) {
    if (!text(row, col).empty()) {
      const QSignalBlocker block(g);
      g->insertRow(last + 1);
    }
  } else if (text(row, 2).empty() && text(row, 3).empty() && text(row, 4).empty() && g->rowCount() > 2) {
    g->removeRow(row);
  }
  labelServerRows();
}

void TFrame_comtrade::serverClick(int row, int col) {
  QTableWidget* g = AdvStringGrid_Server;
  // Only the "X" column deletes, and the blank last row cannot be deleted.
  if (col != 1 || row >= g->rowCount() - 1) return;
  g->removeRow(row);
  labelServerRows();
}

void TFrame_comtrade::SetServers(const TLinuxConf_ComtradeSSHList& list) {
  QTableWidget* g = AdvStringGrid_Server;
  // Without this each filled cell would run serverCellChanged. The blocker inside labelServerRows
  // restores the state it found, so signals stay blocked until this method ends.
  const QSignalBlocker block(g);
  g->clearContents();
  g->setRowCount(list.Count() + 1);
  for (int i = 0; i < list.Count(); ++i) {
    const TLinuxConf_ComtradeSSH_data* e = list.Items(i);
    g->setItem(i, 2, new QTableWidgetItem(Q(e->account)));
    g->setItem(i, 3, new QTableWidgetItem(Q(e->server)));
    g->setItem(i, 4, new QTableWidgetItem(Q(e->folder)));
  }
  labelServerRows();
}

// Replaces the whole list. Rows lacking an account or a server are skipped, which also drops the
// blank last row; the folder may be empty and is taken untrimmed.
void TFrame_comtrade::GetServers(TLinuxConf_ComtradeSSHList& list) const {
  list.ClearAndFree();
  const QTableWidget* g = AdvStringGrid_Server;
  auto text = [g](int r, int c) { return g->item(r, c) ? g->item(r, c)->text().toStdString() : std::string(); };
  for (int r = 0; r < g->rowCount(); ++r) {
    const std::string account = Trim(text(r, 2)), server = Trim(text(r, 3));
    if (account.empty() || server.empty()) continue;
    auto* e = list.Add(std::make_unique<TLinuxConf_ComtradeSSH_data>());
    e->account = account;
    e->server = server;
    e->folder = text(r, 4);
  }
}

void TFrame_comtrade::SetSettings(const TLinuxConf_Comtrade_settings& s) {
  CheckBox_UseSD->setChecked(s.mountSD);
  CheckBox_DeleteOld->setChecked(s.deleteOld);
  Edit_IEDMaxSize->setValue(s.IEDCapacity);
}

void TFrame_comtrade::GetSettings(TLinuxConf_Comtrade_settings& s) const {
  s.mountSD = CheckBox_UseSD->isChecked();
  s.deleteOld = CheckBox_DeleteOld->isChecked();
  s.IEDCapacity = Edit_IEDMaxSize->value();
  // The path is not editable but follows from the check box: checked gives "/mnt/COMTRADE",
  // unchecked "/COMTRADE".
  s.path = ComtradePath(s.mountSD);
}

void TFrame_comtrade::SetID(const TStrings& lines) {
  FidStl = lines;
  UpdateVisual();
}

void TFrame_comtrade::GetID(TStrings& lines) const { lines = FidStl; }

// Shows the same fixed path for any loaded identity, not the name of the file it was read from.
void TFrame_comtrade::UpdateVisual() { Label_ID->setText(FidStl.empty() ? "None" : "/etc/comtrade_id"); }

// Loads the key into the frame only; the model gets it on OK. Cancelling the file dialog or
// picking an unreadable file keeps the identity loaded before.
void TFrame_comtrade::Button_IDClick() {
  TFileDialogRequest req;
  req.title = "Select Identity";
  const std::string name = AskFileName(req, this);
  if (name.empty()) return;
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    ShowMessage("\"" + name + "\" cannot be read.", "Error", mtError);
    return;
  }
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  FidStl = SplitLines(text);
  UpdateVisual();
}

// ---- the dialog ----

TForm_Comtrade::TForm_Comtrade(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_Comtrade");
  setWindowTitle("Comtrade");
  auto* top = new QVBoxLayout(this);
  auto* box = new QScrollArea(this);
  box->setWidgetResizable(true);
  Frame_comtrade1 = new TFrame_comtrade(box);
  Frame_comtrade1->setObjectName("Frame_comtrade1");
  box->setWidget(Frame_comtrade1);
  top->addWidget(box, 1);
  PanelX = new QWidget(this);
  PanelX->setObjectName("PanelX");
  auto* bl = new QHBoxLayout(PanelX);
  bl->addStretch();
  Button_OK = new QPushButton("OK", PanelX);
  Button_OK->setObjectName("Button_OK");
  Button_OK->setDefault(true);
  Button_Cancel = new QPushButton("Cancel", PanelX);
  Button_Cancel->setObjectName("Button_Cancel");
  bl->addWidget(Button_OK);
  bl->addWidget(Button_Cancel);
  top->addWidget(PanelX);
  connect(Button_OK, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  // Cancel goes through the overridden reject(), as do Esc and closing the window, so all three
  // restore the ports.
  connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(920, 660);
}

void TForm_Comtrade::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Guarded([this] { FormShow(); });
}

void TForm_Comtrade::FormShow() {
  // The Linux page, if there is one, is applied first, so the dialog starts from what is currently
  // entered there.
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->toLinuxConf();
  TGWSetupData* d = MainConfigData();
  TLinuxConf_Comtrade* c = d->LinuxConf().comtrade();
  c->toData();
  // Must come before updateComtradeToPorts(), so that the saved values are those the ports had
  // before the dialog opened.
  FsavedPorts = SavePortComtrade(*d);
  d->updateComtradeToPorts();
  // The list has to be in place before update(), which builds one row per device from it.
  Frame_comtrade1->devicelist = ComtradeDevices(*d);
  Frame_comtrade1->update();
  Frame_comtrade1->SetServers(c->servers()->list());
  Frame_comtrade1->SetSettings(*c->settings());
  Frame_comtrade1->SetID(c->comtrade_id()->data());
  Frame_comtrade1->UpdateVisual();
}

void TForm_Comtrade::Button_OKClick() {
  TGWSetupData* d = MainConfigData();
  TLinuxConf_Comtrade* c = d->LinuxConf().comtrade();
  Frame_comtrade1->GetServers(c->servers()->list());
  Frame_comtrade1->GetSettings(*c->settings());
  TStrings id;
  Frame_comtrade1->GetID(id);
  c->comtrade_id()->Setdata(id);
  // The rows go into the ports before updateComtradeFromPorts() is called, so that call finds the
  // flags and folders just chosen.
  Frame_comtrade1->updatePorts();
  d->updateComtradeFromPorts();
  c->fromData();
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->fromLinuxConf();
  d->confChange(true);
  // The new port values are now accepted, so nothing may be left for reject() to restore.
  FsavedPorts.clear();
  accept();
}

void TForm_Comtrade::reject() {
  Guarded([this] {
    // Only the ports need restoring, because the servers, settings and identity stay in the frame
    // until OK.
    if (TGWSetupData* d = MainConfigData()) RestorePortComtrade(*d, FsavedPorts);
  });
  FsavedPorts.clear();
  QDialog::reject();
}

TForm_Comtrade* GetForm_Comtrade() { return GetForm<TForm_Comtrade>(); }

}  // namespace gw
