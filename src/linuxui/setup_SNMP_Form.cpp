#include "setup_SNMP_Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>
#include <algorithm>
#include <cctype>

#include "gw_error.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Frame.h"
#include "setup_LinuxConf_NetValues.h"
#include "setup_LinuxConf_SNMP.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_forms.h"
#include "setup_general.h"
#include "setup_maskedDelegate.h"
#include "setup_messages.h"
#include "setup_validColour.h"

namespace gw {
namespace {

constexpr int kColIP = 2, kColCommunity = 3;

std::string Trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Words at blanks; double quotes group words and are not kept.
TStrings SplitQuoted(const std::string& line) {
  TStrings out;
  std::string cur;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any || !cur.empty()) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any || !cur.empty()) out.push_back(cur);
  return out;
}

// The interface list is refilled each time it opens: interfaces may have come or gone.
class TRefillCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> onOpen;
  void showPopup() override {
    Guarded([this] {
      if (onOpen) onOpen();
    });
    QComboBox::showPopup();
  }
};

QString CellText(const QTableWidget* g, int r, int c) {
  const QTableWidgetItem* it = g->item(r, c);
  return it ? it->text() : QString();
}

}  // namespace

bool SplitTrapSink(const std::string& line, std::string& ip, std::string& community) {
  const TStrings parts = SplitQuoted(line);
  if (parts.size() != 2) return false;
  ip = parts[0];
  community = parts[1];
  return true;
}

std::string TrapSinkLine(const std::string& ip, const std::string& community) {
  return "\"" + ip + "\" \"" + community + "\"";
}

bool TrapSinkCellValid(bool ipColumn, const std::string& ip, const std::string& community) {
  if (Trimmed(ip).empty() && Trimmed(community).empty()) return true;
  return ipColumn ? IsValidIPv4(ip) : !Trimmed(community).empty();
}

namespace {
bool IsWriteCommunityLine(const std::string& line) {
  std::string w;
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      if (w.empty()) continue;
      break;
    }
    w += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return w == "rwcommunity" || w == "rwcommunity6";
}
}  // namespace

bool SNMPConfHasWriteCommunity(const TStrings& lines) {
  return std::any_of(lines.begin(), lines.end(), IsWriteCommunityLine);
}

void RemoveWriteCommunity(TStrings& lines) { std::erase_if(lines, IsWriteCommunityLine); }

bool SNMPManagersValid(const std::string& text) { return IsValidIPv4List(text, 7); }

// ---- frame ----

TFrame_SNMP::TFrame_SNMP(QWidget* parent) : QWidget(parent) {
  setObjectName("Frame_SNMP1");
  auto* v = new QVBoxLayout(this);
  CheckBoxEnable = new QCheckBox("Enable SNMP", this);
  CheckBoxEnable->setObjectName("CheckBoxEnable");
  v->addWidget(CheckBoxEnable);
  PanelMain = new QWidget(this);
  PanelMain->setObjectName("PanelMain");
  v->addWidget(PanelMain);
  auto* pv = new QVBoxLayout(PanelMain);
  pv->setContentsMargins(0, 0, 0, 0);
  auto* form = new QFormLayout;
  pv->addLayout(form);
  auto* combo = new TRefillCombo(PanelMain);
  combo->onOpen = [this] { init(); };
  ComboBox_Interface1 = combo;
  ComboBox_Interface1->setObjectName("ComboBox_Interface1");
  ComboBox_Interface1->setEditable(true);
  ComboBox_Interface1->addItems({"any", "eth0"});
  ComboBox_Interface1->setCurrentText("eth0");
  Edit_ManagementIP1 = new QLineEdit(PanelMain);
  Edit_ManagementIP1->setObjectName("Edit_ManagementIP1");
  Edit_ManagementIP1->setToolTip("Comma separated list of ip(s) and/or network(s)");
  Edit_SystemContact = new QLineEdit(PanelMain);
  Edit_SystemContact->setObjectName("Edit_SystemContact");
  Edit_SystemLocation = new QLineEdit(PanelMain);
  Edit_SystemLocation->setObjectName("Edit_SystemLocation");
  Edit_Community = new QLineEdit(PanelMain);
  Edit_Community->setObjectName("Edit_Community");
  Edit_Community->setEchoMode(QLineEdit::Password);  // the community is the agent's password
  form->addRow("Interface: ", ComboBox_Interface1);
  form->addRow("Manager IPs/subnets: ", Edit_ManagementIP1);
  form->addRow("System Contact:", Edit_SystemContact);
  form->addRow("System Location:", Edit_SystemLocation);
  form->addRow("Community:", Edit_Community);
  GroupBox_TrapSinks = new QGroupBox("Trap Sinks", PanelMain);
  GroupBox_TrapSinks->setObjectName("GroupBox_TrapSinks");
  pv->addWidget(GroupBox_TrapSinks);
  auto* gl = new QVBoxLayout(GroupBox_TrapSinks);
  AdvStringGrid_TrapSinks = new QTableWidget(1, 4, GroupBox_TrapSinks);
  AdvStringGrid_TrapSinks->setObjectName("AdvStringGrid_TrapSinks");
  AdvStringGrid_TrapSinks->setHorizontalHeaderLabels({"Nr.", "", "IP", "community"});
  AdvStringGrid_TrapSinks->verticalHeader()->hide();
  AdvStringGrid_TrapSinks->setColumnWidth(0, 40);
  AdvStringGrid_TrapSinks->setColumnWidth(1, 24);
  AdvStringGrid_TrapSinks->setColumnWidth(kColIP, 140);
  // A community is the trap sink's password, masked as the agent's is.
  AdvStringGrid_TrapSinks->setItemDelegateForColumn(kColCommunity, new TMaskedDelegate(AdvStringGrid_TrapSinks));
  AdvStringGrid_TrapSinks->horizontalHeader()->setStretchLastSection(true);
  AdvStringGrid_TrapSinks->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  gl->addWidget(AdvStringGrid_TrapSinks);
  pv->addStretch();
  setMinimumWidth(420);

  connect(CheckBoxEnable, &QCheckBox::clicked, this, GuardSlot([this] { CheckBoxEnableClick(); }));
  connect(Edit_ManagementIP1, &QLineEdit::textChanged, this, GuardSlot([this] { Edit_ManagementIP1Change(); }));
  connect(AdvStringGrid_TrapSinks, &QTableWidget::cellChanged, this, GuardSlot([this](int r, int c) {
            if (!Floading && c >= kColIP) SinkEdited(r);
          }));
  connect(AdvStringGrid_TrapSinks, &QTableWidget::cellClicked, this, GuardSlot([this](int r, int c) {
            if (c == 1 && r < AdvStringGrid_TrapSinks->rowCount() - 1) RemoveSink(r);
          }));
  setTrapSinks({});
}

void TFrame_SNMP::init() {
  if (TGWSetupData* d = MainConfigData()) {
    const QString text = ComboBox_Interface1->currentText();
    TStrings names;
    d->getIfnameListStl(names);
    ComboBox_Interface1->clear();
    for (const std::string& n : names) ComboBox_Interface1->addItem(QString::fromStdString(n));
    ComboBox_Interface1->setCurrentText(text);
  }
  CheckBoxEnableClick();
  resizeGrid();
}

void TFrame_SNMP::CheckBoxEnableClick() {
  const bool on = CheckBoxEnable->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{PanelMain, ComboBox_Interface1, Edit_ManagementIP1,
                                                    Edit_SystemContact, Edit_SystemLocation, Edit_Community,
                                                    AdvStringGrid_TrapSinks})
    w->setEnabled(on);
  for (QWidget* w : {Edit_ManagementIP1, Edit_SystemContact, Edit_SystemLocation, Edit_Community}) UpdateEditColour(w);
  UpdateSinkColours();
}

void TFrame_SNMP::Edit_ManagementIP1Change() {
  SetValidColour(Edit_ManagementIP1, SNMPManagersValid(Edit_ManagementIP1->text().toStdString()));
}

int TFrame_SNMP::sinkRows() const { return AdvStringGrid_TrapSinks->rowCount(); }

void TFrame_SNMP::setTrapSinks(const TStrings& lines) {
  Floading = true;
  FkeptSinks.clear();
  QTableWidget* g = AdvStringGrid_TrapSinks;
  g->setRowCount(0);
  for (const std::string& line : lines) {
    std::string ip, community;
    if (!SplitTrapSink(line, ip, community) || g->rowCount() >= MaxSinks) {
      FkeptSinks.push_back(line);
      continue;
    }
    const int r = g->rowCount();
    g->insertRow(r);
    g->setItem(r, kColIP, new QTableWidgetItem(QString::fromStdString(ip)));
    g->setItem(r, kColCommunity, new QTableWidgetItem(QString::fromStdString(community)));
  }
  if (g->rowCount() < MaxSinks) g->insertRow(g->rowCount());
  Floading = false;
  renumber();
  resizeGrid();
  UpdateSinkColours();
}

void TFrame_SNMP::getTrapSinks(TStrings& lines) const {
  lines.clear();
  const QTableWidget* g = AdvStringGrid_TrapSinks;
  for (int r = 0; r < g->rowCount(); ++r) {
    const std::string ip = CellText(g, r, kColIP).toStdString(), community = CellText(g, r, kColCommunity).toStdString();
    if (!ip.empty() && !community.empty()) lines.push_back(TrapSinkLine(ip, community));
  }
  lines.insert(lines.end(), FkeptSinks.begin(), FkeptSinks.end());
}

void TFrame_SNMP::SinkEdited(int row) {
  QTableWidget* g = AdvStringGrid_TrapSinks;
  const bool ipEmpty = CellText(g, row, kColIP).isEmpty(), comEmpty = CellText(g, row, kColCommunity).isEmpty();
  const bool lastRow = row == g->rowCount() - 1;
  Floading = true;
  if (lastRow && (!ipEmpty || !comEmpty) && g->rowCount() < MaxSinks)
    g->insertRow(g->rowCount());
  else if (!lastRow && ipEmpty && comEmpty && g->rowCount() > 1)
    g->removeRow(row);
  Floading = false;
  renumber();
  resizeGrid();
  UpdateSinkColours();
}

void TFrame_SNMP::RemoveSink(int row) {
  Floading = true;
  AdvStringGrid_TrapSinks->removeRow(row);
  if (AdvStringGrid_TrapSinks->rowCount() == 0) AdvStringGrid_TrapSinks->insertRow(0);
  Floading = false;
  renumber();
  resizeGrid();
  UpdateSinkColours();
}

void TFrame_SNMP::renumber() {
  QTableWidget* g = AdvStringGrid_TrapSinks;
  const bool was = Floading;
  Floading = true;
  // The last row is the entry row; with five sinks it is the fifth, without number and "X".
  for (int r = 0; r < g->rowCount(); ++r) {
    const bool sink = r < g->rowCount() - 1;
    for (int c = 0; c < 2; ++c) {
      auto* it = new QTableWidgetItem(sink ? (c == 0 ? QString("%1.").arg(r + 1) : QString("X")) : QString());
      it->setFlags(Qt::ItemIsEnabled);
      g->setItem(r, c, it);
    }
  }
  Floading = was;
}

void TFrame_SNMP::resizeGrid() {
  QTableWidget* g = AdvStringGrid_TrapSinks;
  const int rh = g->verticalHeader()->defaultSectionSize();
  g->setFixedHeight(g->horizontalHeader()->height() + g->rowCount() * rh + 3);
}

void TFrame_SNMP::UpdateSinkColours() {
  QTableWidget* g = AdvStringGrid_TrapSinks;
  const bool was = Floading;
  Floading = true;
  for (int r = 0; r < g->rowCount(); ++r) {
    const std::string ip = CellText(g, r, kColIP).toStdString(), com = CellText(g, r, kColCommunity).toStdString();
    for (int c : {kColIP, kColCommunity}) {
      QTableWidgetItem* it = g->item(r, c);
      if (!it) {
        it = new QTableWidgetItem;
        g->setItem(r, c, it);
      }
      const bool valid = !g->isEnabled() || TrapSinkCellValid(c == kColIP, ip, com);
      it->setBackground(valid ? WindowColour() : kInvalidColour);
      it->setData(Qt::UserRole, valid ? 1 : -1);
    }
  }
  Floading = was;
}

// ---- form ----

TFormSNMP::TFormSNMP(QWidget* parent) : QDialog(parent) {
  setObjectName("FormSNMP");
  setWindowTitle("SNMP");
  auto* v = new QVBoxLayout(this);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  Frame_SNMP1 = new TFrame_SNMP;
  scroll->setWidget(Frame_SNMP1);
  v->addWidget(scroll);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  Button_OK = new QPushButton("OK", this);
  Button_OK->setObjectName("Button_OK");
  Button_OK->setDefault(true);
  Button_Cancel = new QPushButton("Cancel", this);
  Button_Cancel->setObjectName("Button_Cancel");
  buttons->addWidget(Button_OK);
  buttons->addWidget(Button_Cancel);
  v->addLayout(buttons);
  resize(560, 580);
  connect(Button_OK, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormSNMP::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

void TFormSNMP::FormShow() {
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->toLinuxConf();
  TLinuxConf* lc = MainLinuxConf();
  if (!lc) return;
  TLinuxConf_SNMP& s = *lc->snmp();
  FwriteInFile = SNMPConfHasWriteCommunity(SNMPLinesSwitchedOn(s.file_snmpd_conf->data()));
  s.toData();
  TFrame_SNMP& fr = *Frame_SNMP1;
  fr.CheckBoxEnable->setChecked(s.enabled);
  fr.ComboBox_Interface1->setCurrentText(QString::fromStdString(s.AgentInterface));
  fr.Edit_ManagementIP1->setText(QString::fromStdString(s.ManagerNetblocksSt()));
  fr.Edit_SystemLocation->setText(QString::fromStdString(s.SystemLocation));
  fr.Edit_SystemContact->setText(QString::fromStdString(s.SystemContact));
  fr.Edit_Community->setText(QString::fromStdString(s.Community));
  fr.Edit_ManagementIP1Change();
  fr.setTrapSinks(s.TrapSinks);
  fr.init();
}

void TFormSNMP::Button_OKClick() {
  TLinuxConf* lc = MainLinuxConf();
  if (!lc) return reject();
  TLinuxConf_SNMP& s = *lc->snmp();
  TFrame_SNMP& fr = *Frame_SNMP1;
  // What the files cannot hold is refused before anything changes.
  const bool oldEnabled = s.enabled;
  const std::string oldIf = s.AgentInterface, oldLoc = s.SystemLocation, oldCon = s.SystemContact,
                    oldCom = s.Community;
  const TStrings oldMgr = s.ManagerNetblocks, oldSinks = s.TrapSinks;
  s.enabled = fr.CheckBoxEnable->isChecked();
  if (s.enabled) {
    s.AgentInterface = fr.ComboBox_Interface1->currentText().toStdString();
    s.SetManagerNetblocksSt(fr.Edit_ManagementIP1->text().toStdString());
    s.SystemLocation = fr.Edit_SystemLocation->text().toStdString();
    s.SystemContact = fr.Edit_SystemContact->text().toStdString();
    s.Community = fr.Edit_Community->text().toStdString();
    fr.getTrapSinks(s.TrapSinks);
  }
  try {
    s.toFile();
  } catch (const Error& e) {
    s.enabled = oldEnabled;
    s.AgentInterface = oldIf;
    s.SystemLocation = oldLoc;
    s.SystemContact = oldCon;
    s.Community = oldCom;
    s.ManagerNetblocks = oldMgr;
    s.TrapSinks = oldSinks;
    ShowMessage(e.what(), "Error", mtError);
    return;
  }
  // The one community reads; write access stays only where the file already gave it.
  if (s.enabled && !FwriteInFile) RemoveWriteCommunity(s.file_snmpd_conf->data());
  lc->toIPtablesFile();
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->fromLinuxConf();
  if (TGWSetupData* d = MainConfigData()) d->confChange(true);
  // No manager admitted: the firewall keeps every manager away from the agent, also
  // when none of the entries is an address or network it can use.
  const bool usable = std::any_of(s.ManagerNetblocks.begin(), s.ManagerNetblocks.end(),
                                  [](const std::string& m) { return IsValidIPv4AddressOrNetwork(Trimmed(m)); });
  if (s.enabled && s.ManagerNetblocks.empty())
    ShowMessage("SNMP is enabled but \"Manager IPs/subnets: \" is empty: the firewall admits no manager.", "SNMP",
                mtWarning);
  else if (s.enabled && !usable)
    ShowMessage("SNMP is enabled but \"Manager IPs/subnets: \" holds no IPv4 address or network: the firewall "
                "admits no manager.",
                "SNMP", mtWarning);
  accept();
}

TFormSNMP* GetFormSNMP() { return GetForm<TFormSNMP>(); }

}  // namespace gw
