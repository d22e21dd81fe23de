#include "setup_L2TP_Form.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "gw_text.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Frame.h"
#include "setup_LinuxConf_IPSec.h"
#include "setup_LinuxConf_L2TP.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_forms.h"
#include "setup_maskedDelegate.h"
#include "setup_namedWidgets.h"
#include "setup_messages.h"
#include "setup_validColour.h"

namespace gw {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

constexpr int kColUser = 2, kColPassword = 3, kColIP = 4, kColRoutes = 5;
constexpr int kMaxUserRows = 20;
constexpr int kLacTag = 2;
constexpr int kDefaultTag = 2;

QLineEdit* MakeEdit(QWidget* parent, const char* name, const char* initial = "") {
  auto* e = new QLineEdit(QString::fromUtf8(initial), parent);
  e->setObjectName(QString::fromUtf8(name));
  return e;
}

void SetGrey(QLineEdit* e, bool grey) {
  QPalette p = e->palette();
  p.setColor(QPalette::Text, grey ? QColor(Qt::gray) : WindowTextColour());
  e->setPalette(p);
}

}  // namespace

// ---------------------------------------------------------------- server page

TFrame_LNS::TFrame_LNS(QWidget* parent) : QWidget(parent) {
  setObjectName("Frame_LNS1");
  auto* top = new QVBoxLayout(this);
  CheckBox_EnableLNS = new QCheckBox("Enable", this);
  CheckBox_EnableLNS->setObjectName("CheckBox_EnableLNS");
  top->addWidget(CheckBox_EnableLNS);
  GroupBox_PPP = new QGroupBox("PPP tunnel", this);
  auto* f = new QFormLayout(GroupBox_PPP);
  Edit_StartIP = MakeEdit(GroupBox_PPP, "Edit_StartIP");
  Edit_StopIP = MakeEdit(GroupBox_PPP, "Edit_StopIP");
  Edit_LocalIP = MakeEdit(GroupBox_PPP, "Edit_LocalIP");
  f->addRow("Remote Start IP:", Edit_StartIP);
  f->addRow("Remote Stop IP:", Edit_StopIP);
  f->addRow("Local IP:", Edit_LocalIP);
  // The key's row lines up with the others; the panel is the row's field.
  Panel_IPSec_PSK = new QWidget(GroupBox_PPP);
  Panel_IPSec_PSK->setObjectName("Panel_IPSec_PSK");
  auto* pf = new QHBoxLayout(Panel_IPSec_PSK);
  pf->setContentsMargins(0, 0, 0, 0);
  Edit_PSK = MakeEdit(Panel_IPSec_PSK, "Edit_PSK");
  Edit_PSK->setEchoMode(QLineEdit::Password);
  pf->addWidget(Edit_PSK);
  f->addRow("IPsec pre-shared key:", Panel_IPSec_PSK);
  f->setRowVisible(Panel_IPSec_PSK, false);
  top->addWidget(GroupBox_PPP);
  GroupBox_Users = new QGroupBox("Users", this);
  auto* ul = new QVBoxLayout(GroupBox_Users);
  AdvStringGrid_Users = new QTableWidget(1, 6, GroupBox_Users);
  AdvStringGrid_Users->setObjectName("AdvStringGrid_Users");
  AdvStringGrid_Users->setHorizontalHeaderLabels({"Nr", "D", "Username", "Password", "IP", "Routes"});
  AdvStringGrid_Users->verticalHeader()->hide();
  AdvStringGrid_Users->setColumnWidth(0, 30);
  AdvStringGrid_Users->setColumnWidth(1, 20);
  AdvStringGrid_Users->horizontalHeader()->setStretchLastSection(true);
  AdvStringGrid_Users->setItemDelegateForColumn(kColPassword, new TMaskedDelegate(AdvStringGrid_Users));
  AdvStringGrid_Users->setEditTriggers(QAbstractItemView::AllEditTriggers);
  ul->addWidget(AdvStringGrid_Users);
  top->addWidget(GroupBox_Users);
  top->addStretch(1);
  FillGrid({});
  connect(CheckBox_EnableLNS, &QCheckBox::clicked, this, GuardSlot([this] { updateVisual(); }));
  for (QLineEdit* e : {Edit_StartIP, Edit_StopIP, Edit_LocalIP})
    connect(e, &QLineEdit::textChanged, this, GuardSlot([this] { updateVisual(); }));
  connect(AdvStringGrid_Users, &QTableWidget::cellClicked, this, GuardSlot([this](int r, int c) { UsersClickCell(r, c); }));
  connect(AdvStringGrid_Users, &QTableWidget::cellChanged, this, GuardSlot([this](int r, int c) {
            if (!FFilling) UsersEditCellDone(r, c);
          }));
  updateVisual();
}

std::string TFrame_LNS::Cell(int row, int col) const {
  const QTableWidgetItem* it = AdvStringGrid_Users->item(row, col);
  return it ? S(it->text()) : std::string();
}

void TFrame_LNS::Renumber() {
  FFilling = true;
  const int n = AdvStringGrid_Users->rowCount();
  for (int r = 0; r < n; ++r) {
    const bool last = r == n - 1;
    for (int c = 0; c < 6; ++c)
      if (!AdvStringGrid_Users->item(r, c)) AdvStringGrid_Users->setItem(r, c, new QTableWidgetItem());
    for (int c = 0; c < 2; ++c) {
      QTableWidgetItem* it = AdvStringGrid_Users->item(r, c);
      it->setFlags(Qt::ItemIsEnabled);
      it->setText(last ? QString() : c == 0 ? QString("%1.").arg(r + 1) : QString("X"));
      if (c == 1) {
        QFont f = it->font();
        f.setBold(true);
        it->setFont(f);
        it->setBackground(BtnFaceColour());
      }
    }
  }
  FFilling = false;
  updateVisual_users();
}

void TFrame_LNS::FillGrid(const std::vector<l2tppage::TUserRow>& rows) {
  FFilling = true;
  AdvStringGrid_Users->clearContents();
  AdvStringGrid_Users->setRowCount(static_cast<int>(rows.size()) + 1);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const l2tppage::TUserRow& u = rows[static_cast<std::size_t>(r)];
    AdvStringGrid_Users->setItem(r, kColUser, new QTableWidgetItem(Q(u.user)));
    AdvStringGrid_Users->setItem(r, kColPassword, new QTableWidgetItem(Q(u.password)));
    AdvStringGrid_Users->setItem(r, kColIP, new QTableWidgetItem(Q(u.ip)));
    AdvStringGrid_Users->setItem(r, kColRoutes, new QTableWidgetItem(Q(u.routes)));
  }
  FFilling = false;
  Renumber();
}

void TFrame_LNS::SetLns(TLinuxConf_L2TP_LNS* lns) {
  Flns_orig = lns;
  if (!lns) return;
  Flns.enabled = lns->enabled;
  Flns.localIP = lns->localIP;
  Flns.remoteIPRange = lns->remoteIPRange;
  Flns.ipsec_psk = lns->ipsec_psk;
  Flns.chap_entries = lns->chap_entries;
  Flns.routes = lns->routes;
  CheckBox_EnableLNS->setChecked(lns->enabled);
  Edit_LocalIP->setText(Q(lns->localIP));
  std::string range = lns->remoteIPRange;
  std::erase(range, ' ');
  const auto dash = range.find('-');
  Edit_StartIP->setText(Q(range.substr(0, dash)));
  Edit_StopIP->setText(dash == std::string::npos ? QString() : Q(range.substr(dash + 1)));
  Edit_PSK->setText(Q(lns->ipsec_psk));
  std::vector<l2tppage::TUserRow> rows;
  FKept.clear();
  for (const std::string& line : lns->chap_entries) {
    l2tppage::TUserRow u;
    if (!l2tppage::ParseChapLine(line, u)) {
      FKept.push_back(line);
      continue;
    }
    if (!Trim(u.user).empty() && !Trim(u.ip).empty()) u.routes = lns->GetRoute(Trim(u.ip));
    rows.push_back(u);
  }
  FillGrid(rows);
  updateVisual();
}

std::vector<l2tppage::TUserRow> TFrame_LNS::Users() const {
  std::vector<l2tppage::TUserRow> out;
  for (int r = 0; r < AdvStringGrid_Users->rowCount(); ++r)
    out.push_back({Cell(r, kColUser), Cell(r, kColPassword), Cell(r, kColIP), Cell(r, kColRoutes)});
  return out;
}

void TFrame_LNS::update_lns() {
  Flns.enabled = CheckBox_EnableLNS->isChecked();
  if (Flns.enabled) {
    Flns.localIP = S(Edit_LocalIP->text());
    Flns.remoteIPRange = S(Edit_StartIP->text()) + "-" + S(Edit_StopIP->text());
    Flns.ipsec_psk = S(Edit_PSK->text());
    Flns.chap_entries = FKept;
    Flns.routes.clear();
    for (const l2tppage::TUserRow& u : Users()) {
      if (Trim(u.user).empty()) continue;
      Flns.chap_entries.push_back(l2tppage::ChapLine(u));
      if (!Trim(u.ip).empty() && !Trim(u.routes).empty()) Flns.routes.push_back(Trim(u.ip) + "=" + Trim(u.routes));
    }
  }
  if (Flns_orig) {
    Flns_orig->enabled = Flns.enabled;
    Flns_orig->localIP = Flns.localIP;
    Flns_orig->remoteIPRange = Flns.remoteIPRange;
    Flns_orig->ipsec_psk = Flns.ipsec_psk;
    Flns_orig->chap_entries = Flns.chap_entries;
    Flns_orig->routes = Flns.routes;
  }
}

std::string TFrame_LNS::InvalidReason() const {
  if (!CheckBox_EnableLNS->isChecked()) return {};
  const std::string local = S(Edit_LocalIP->text());
  if (!local.empty() && !l2tppage::PlainIPv4(local)) return "LNS: \"Local IP:\" is not an address";
  if (!l2tppage::PlainIPv4(S(Edit_StartIP->text()))) return "LNS: \"Remote Start IP:\" is not an address";
  if (!l2tppage::PlainIPv4(S(Edit_StopIP->text()))) return "LNS: \"Remote Stop IP:\" is not an address";
  const std::vector<l2tppage::TUserRow> users = Users();
  for (std::size_t r = 0; r < users.size(); ++r) {
    const l2tppage::TUserRow& u = users[r];
    const bool userBlank = Trim(u.user).empty();
    const bool any = !userBlank || !Trim(u.password).empty() || !Trim(u.ip).empty() || !Trim(u.routes).empty();
    if (!any) continue;
    if (userBlank) return "LNS: user " + std::to_string(r + 1) + " has no user name";
    if (Trim(u.password).empty()) return "LNS: user \"" + u.user + "\" has no password";
  }
  return {};
}

bool TFrame_LNS::isDataValid() const {
  if (!CheckBox_EnableLNS->isChecked()) return true;
  const std::string local = S(Edit_LocalIP->text());
  return (local.empty() || l2tppage::PlainIPv4(local)) && l2tppage::PlainIPv4(S(Edit_StartIP->text())) &&
         l2tppage::PlainIPv4(S(Edit_StopIP->text()));
}

void TFrame_LNS::SetPSKVisible(bool v) {
  static_cast<QFormLayout*>(GroupBox_PPP->layout())->setRowVisible(Panel_IPSec_PSK, v);
}

void TFrame_LNS::updateVisual() {
  const bool on = CheckBox_EnableLNS->isChecked();
  GroupBox_PPP->setVisible(on);
  GroupBox_Users->setVisible(on);
  const std::string local = S(Edit_LocalIP->text());
  SetValidColour(Edit_LocalIP, local.empty() || l2tppage::PlainIPv4(local));
  SetValidColour(Edit_StartIP, l2tppage::PlainIPv4(S(Edit_StartIP->text())));
  SetValidColour(Edit_StopIP, l2tppage::PlainIPv4(S(Edit_StopIP->text())));
  updateVisual_users();
}

void TFrame_LNS::updateVisual_users() {
  FFilling = true;
  const int n = AdvStringGrid_Users->rowCount();
  const std::string start = S(Edit_StartIP->text()), stop = S(Edit_StopIP->text());
  for (int r = 0; r < n; ++r) {
    const bool last = r == n - 1;
    auto colour = [&](int c, bool valid) {
      if (QTableWidgetItem* it = AdvStringGrid_Users->item(r, c)) it->setBackground(valid ? WindowColour() : kInvalidColour);
    };
    colour(kColUser, last || !Trim(Cell(r, kColUser)).empty());
    colour(kColPassword, last || !Trim(Cell(r, kColPassword)).empty());
    colour(kColIP, l2tppage::UserIPValid(Cell(r, kColIP), start, stop));
    colour(kColRoutes, l2tppage::RoutesValid(Cell(r, kColRoutes)));
  }
  FFilling = false;
}

void TFrame_LNS::UsersClickCell(int row, int col) {
  if (col == 1 && row < AdvStringGrid_Users->rowCount() - 1) {
    AdvStringGrid_Users->removeRow(row);
    Renumber();
  }
  updateVisual_users();
}

void TFrame_LNS::UsersEditCellDone(int row, int col) {
  const int n = AdvStringGrid_Users->rowCount();
  if (row == n - 1) {
    if (!Cell(row, col).empty() && n < kMaxUserRows) {
      AdvStringGrid_Users->insertRow(n);
      Renumber();
    }
  } else if (n > 1 && Cell(row, kColUser).empty() && Cell(row, kColPassword).empty() && Cell(row, kColIP).empty() &&
             Cell(row, kColRoutes).empty()) {
    AdvStringGrid_Users->removeRow(row);
    Renumber();
  }
  updateVisual_users();
}

// ---------------------------------------------------------------- client page

TFrame_LAC::TFrame_LAC(QWidget* parent) : QWidget(parent), Flac(std::make_unique<TLinuxConf_L2TP_LAC>()) {
  auto* top = new QFormLayout(this);
  Panel_PSK = new QWidget(this);
  Panel_PSK->setObjectName("Panel_PSK");
  auto* pf = new QHBoxLayout(Panel_PSK);
  pf->setContentsMargins(0, 0, 0, 0);
  Edit_PSK = MakeEdit(Panel_PSK, "Edit_PSK");
  Edit_PSK->setEchoMode(QLineEdit::Password);
  pf->addWidget(Edit_PSK);
  Edit_Route = MakeEdit(this, "Edit_Route");
  Edit_Password = MakeEdit(this, "Edit_Password");
  Edit_Password->setEchoMode(QLineEdit::Password);
  Panel_RemoteHost = new QWidget(this);
  auto* rf = new QFormLayout(Panel_RemoteHost);
  rf->setContentsMargins(0, 0, 0, 0);
  Edit_RemoteHostUserName = MakeEdit(Panel_RemoteHost, "Edit_RemoteHostUserName");
  rf->addRow("Remote Hostname/Username:", Edit_RemoteHostUserName);
  Panel_RemoteHost->hide();
  Edit_LocalHostUserName = MakeEdit(this, "Edit_LocalHostUserName");
  Edit_RemoteIP = MakeEdit(this, "Edit_RemoteIP");
  Panel_Index = new QWidget(this);
  auto* xf = new QFormLayout(Panel_Index);
  xf->setContentsMargins(0, 0, 0, 0);
  Edit_LocalInterfaceIndex = MakeEdit(Panel_Index, "Edit_LocalInterfaceIndex", "1");
  xf->addRow("Local Interface Index:", Edit_LocalInterfaceIndex);
  Panel_Index->hide();
  top->addRow("IPsec pre-shared key:", Panel_PSK);
  top->setRowVisible(Panel_PSK, false);
  top->addRow("Routes via PPP tunnel:", Edit_Route);
  top->addRow("Password:", Edit_Password);
  top->addRow(Panel_RemoteHost);
  top->addRow("Local Hostname/Username:", Edit_LocalHostUserName);
  top->addRow("Remote LNS IP:", Edit_RemoteIP);
  top->addRow(Panel_Index);
  for (QLineEdit* e : {Edit_LocalHostUserName, Edit_RemoteHostUserName}) {
    connect(e, &QLineEdit::textChanged, this, GuardSlot([this, e] { NameChange(e); }));
    e->installEventFilter(this);
  }
  connect(Edit_LocalInterfaceIndex, &QLineEdit::textChanged, this, GuardSlot([this] { IndexChange(); }));
  connect(Edit_Password, &QLineEdit::textChanged, this,
          GuardSlot([this] { SetValidColour(Edit_Password, !Edit_Password->text().isEmpty()); }));
  connect(Edit_RemoteIP, &QLineEdit::textChanged, this,
          GuardSlot([this] { SetValidColour(Edit_RemoteIP, l2tppage::PlainIPv4(S(Edit_RemoteIP->text()))); }));
  connect(Edit_Route, &QLineEdit::textChanged, this,
          GuardSlot([this] { SetValidColour(Edit_Route, l2tppage::RoutesValid(S(Edit_Route->text()))); }));
  RecomputeStates();
}

TFrame_LAC::~TFrame_LAC() = default;

bool TFrame_LAC::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut)
    if (auto* e = qobject_cast<QLineEdit*>(watched)) Guarded([&] { NameExit(e); });
  return QWidget::eventFilter(watched, event);
}

std::int32_t TFrame_LAC::ifIndex() const { return StrToIntDef(S(Edit_LocalInterfaceIndex->text()), -1); }

void TFrame_LAC::SetifIndex(std::int32_t v) { Edit_LocalInterfaceIndex->setText(QString::number(v)); }

std::string TFrame_LAC::DefaultOf(QLineEdit* e) const {
  const std::int32_t i = ifIndex();
  return e == Edit_LocalHostUserName ? l2tppage::DefaultLocalName(i) : l2tppage::DefaultRemoteName(i);
}

void TFrame_LAC::NameChange(QLineEdit* e) {
  const std::string text = S(e->text());
  bool taken = false;
  if (e == Edit_LocalHostUserName && onGetLocalHostList) {
    std::vector<std::string> others;
    onGetLocalHostList(this, others);
    taken = std::find(others.begin(), others.end(), text) != others.end();
  }
  if (text.empty() || taken) {
    SetValidColour(e, false);
    SetGrey(e, false);
  } else if (text == DefaultOf(e)) {
    SetValidColour(e, true);
    SetTag(e, kDefaultTag);
    SetGrey(e, true);
  } else {
    SetValidColour(e, true);
    SetGrey(e, false);
  }
}

void TFrame_LAC::NameExit(QLineEdit* e) {
  if (!e->text().isEmpty()) return;
  e->setText(Q(DefaultOf(e)));
}

void TFrame_LAC::IndexChange() {
  const std::int32_t old = FShownIndex;
  FShownIndex = ifIndex();
  for (QLineEdit* e : {Edit_LocalHostUserName, Edit_RemoteHostUserName}) {
    const std::string oldDefault =
        e == Edit_LocalHostUserName ? l2tppage::DefaultLocalName(old) : l2tppage::DefaultRemoteName(old);
    if (Tag(e) == kDefaultTag || S(e->text()) == oldDefault) e->setText(Q(DefaultOf(e)));
  }
}

void TFrame_LAC::RecomputeStates() {
  SetValidColour(Edit_RemoteIP, l2tppage::PlainIPv4(S(Edit_RemoteIP->text())));
  for (QLineEdit* e : {Edit_LocalHostUserName, Edit_RemoteHostUserName}) {
    NameChange(e);
    NameExit(e);
  }
  SetValidColour(Edit_Password, !Edit_Password->text().isEmpty());
  SetValidColour(Edit_Route, l2tppage::RoutesValid(S(Edit_Route->text())));
}

void TFrame_LAC::SetLac(const TLinuxConf_L2TP_LAC* lac) {
  if (!lac) return;
  Flac->udpPort = lac->udpPort;
  Flac->SetIfIndex(lac->IfIndex());
  Flac->RemoteIP = lac->RemoteIP;
  Flac->SetRemoteHostUserName(lac->RemoteHostUserName());
  Flac->LocalHostUserName = lac->LocalHostUserName;
  Flac->password = lac->password;
  Flac->route = lac->route;
  Flac->ipsec_psk = lac->ipsec_psk;
  SetifIndex(lac->IfIndex());
  Edit_LocalHostUserName->setText(Q(lac->LocalHostUserName));
  Edit_RemoteHostUserName->setText(Q(lac->RemoteHostUserName()));
  Edit_RemoteIP->setText(Q(lac->RemoteIP));
  Edit_Password->setText(Q(lac->password));
  Edit_Route->setText(Q(lac->route));
  Edit_PSK->setText(Q(lac->ipsec_psk));
  RecomputeStates();
}

std::unique_ptr<TLinuxConf_L2TP_LAC> TFrame_LAC::GetLac() {
  Flac->SetIfIndex(ifIndex());
  Flac->LocalHostUserName = S(Edit_LocalHostUserName->text());
  Flac->SetRemoteHostUserName(S(Edit_RemoteHostUserName->text()));
  Flac->RemoteIP = S(Edit_RemoteIP->text());
  Flac->password = S(Edit_Password->text());
  Flac->route = S(Edit_Route->text());
  Flac->ipsec_psk = S(Edit_PSK->text());
  auto out = std::make_unique<TLinuxConf_L2TP_LAC>();
  out->udpPort = Flac->udpPort;
  out->SetIfIndex(Flac->IfIndex());
  out->RemoteIP = Flac->RemoteIP;
  out->SetRemoteHostUserName(Flac->RemoteHostUserName());
  out->LocalHostUserName = Flac->LocalHostUserName;
  out->password = Flac->password;
  out->route = Flac->route;
  out->ipsec_psk = Flac->ipsec_psk;
  return out;
}

std::string TFrame_LAC::InvalidReason() const {
  const std::string name = "LAC " + std::to_string(ifIndex()) + ": ";
  if (!TagValid(Edit_RemoteIP)) return name + "\"Remote LNS IP:\" is not an address";
  if (!TagValid(Edit_LocalHostUserName)) return name + "\"Local Hostname/Username:\" is empty or used by another LAC";
  if (!TagValid(Edit_Password)) return name + "\"Password:\" is empty";
  // The device's up script routes these networks; the model refuses anything else.
  if (!l2tppage::RoutesValid(S(Edit_Route->text())))
    return name + "\"Routes via PPP tunnel:\" needs networks as address/prefix, separated by commas";
  return {};
}

bool TFrame_LAC::isDataValid() const { return InvalidReason().empty(); }

void TFrame_LAC::SetPSKVisible(bool v) { static_cast<QFormLayout*>(layout())->setRowVisible(Panel_PSK, v); }

// ---------------------------------------------------------------- L2TP page

TFrame_L2TP::TFrame_L2TP(QWidget* parent) : QWidget(parent) {
  setObjectName("Frame_L2TP1");
  auto* top = new QVBoxLayout(this);
  auto* common = new QGroupBox("Common", this);
  auto* cf = new QFormLayout(common);
  Edit_UDP_port = MakeEdit(common, "Edit_UDP_port", "1701");
  CheckBox_IPSec = new QCheckBox("Disabled", common);
  CheckBox_IPSec->setObjectName("CheckBox_IPSec");
  cf->addRow("UDP Port:", Edit_UDP_port);
  cf->addRow("IPsec:", CheckBox_IPSec);
  top->addWidget(common);
  PageControl_L2TP = new QTabWidget(this);
  PageControl_L2TP->setObjectName("PageControl_L2TP");
  auto* scroll = new QScrollArea();
  scroll->setObjectName("TabSheet_LNS");
  scroll->setWidgetResizable(true);
  Frame_LNS1 = new TFrame_LNS();
  scroll->setWidget(Frame_LNS1);
  TabSheet_LNS = scroll;
  TabSheet_LAC1 = new QWidget();
  TabSheet_LAC1->setObjectName("TabSheet_LAC1");
  TabSheet_AddLAC = new QWidget();
  TabSheet_AddLAC->setObjectName("TabSheet_AddLAC");
  auto* al = new QVBoxLayout(TabSheet_AddLAC);
  Button_Add = new QPushButton("Add", TabSheet_AddLAC);
  Button_Add->setObjectName("Button_Add");
  al->addWidget(Button_Add, 0, Qt::AlignCenter);
  FBusy = true;
  PageControl_L2TP->addTab(TabSheet_LNS, "LNS");
  PageControl_L2TP->addTab(TabSheet_LAC1, "LAC");
  PageControl_L2TP->addTab(TabSheet_AddLAC, "Add LAC");
  PageControl_L2TP->setTabVisible(1, false);
  PageControl_L2TP->setCurrentWidget(TabSheet_AddLAC);
  FBusy = false;
  top->addWidget(PageControl_L2TP, 1);
  connect(CheckBox_IPSec, &QCheckBox::clicked, this, GuardSlot([this] { updateVisual(); }));
  connect(Button_Add, &QPushButton::clicked, this, GuardSlot([this] { AddLAC(); }));
  connect(PageControl_L2TP, &QTabWidget::currentChanged, this, GuardSlot([this] {
            if (FBusy) return;
            PageControl_L2TPChange();
            if (OnPageChange) OnPageChange();
          }));
}

bool TFrame_L2TP::isLNSActive() const { return PageControl_L2TP->currentWidget() == TabSheet_LNS; }

void TFrame_L2TP::updateVisual() {
  const bool on = CheckBox_IPSec->isChecked();
  CheckBox_IPSec->setText(on ? "Enabled" : "Disabled");
  Frame_LNS1->SetPSKVisible(on);
  for (TFrame_LAC* f : FLACList) f->SetPSKVisible(on);
}

void TFrame_L2TP::PageControl_L2TPChange() {
  if (PageControl_L2TP->currentWidget() == TabSheet_AddLAC) AddLAC(TabSheet_AddLAC);
}

TFrame_LAC* TFrame_L2TP::AddLAC(QWidget* sheet) {
  if (!sheet) sheet = PageControl_L2TP->currentWidget();
  if (sheet != TabSheet_AddLAC) return nullptr;
  const int pages = PageControl_L2TP->count();
  const int addIndex = PageControl_L2TP->indexOf(TabSheet_AddLAC);
  if (pages > 6) {
    PageControl_L2TP->setTabVisible(addIndex, false);
    return nullptr;
  }
  if (pages == 6) PageControl_L2TP->setTabVisible(addIndex, false);
  // Connections without a page keep their units.
  std::vector<std::int32_t> used = FUnpagedUnits;
  for (TFrame_LAC* f : FLACList) used.push_back(f->ifIndex());
  auto* page = new QWidget();
  page->setObjectName(QString("TabSheet_LAC%1").arg(frameID_LAC + 10));
  page->setProperty(kTagProperty, kLacTag);
  auto* pl = new QVBoxLayout(page);
  ++frameID_LAC;
  auto* f = new TFrame_LAC(page);
  f->setObjectName(QString("Frame_LACn%1").arg(frameID_LAC));
  pl->addWidget(f);
  pl->addStretch(1);
  const std::int32_t index = l2tppage::FreeIfIndex(used);
  f->SetifIndex(index);
  f->RecomputeStates();
  f->SetPSKVisible(CheckBox_IPSec->isChecked());
  f->onGetLocalHostList = [this](TFrame_LAC* self, std::vector<std::string>& names) {
    for (TFrame_LAC* o : FLACList)
      if (o != self) names.push_back(S(o->Edit_LocalHostUserName->text()));
  };
  FLACList.push_back(f);
  connect(f->Edit_LocalInterfaceIndex, &QLineEdit::textChanged, this, GuardSlot([this, f] { UpdateCaption(f); }));
  FBusy = true;
  PageControl_L2TP->insertTab(PageControl_L2TP->indexOf(TabSheet_AddLAC), page, QString("LAC %1").arg(index));
  PageControl_L2TP->setCurrentWidget(page);
  FBusy = false;
  return f;
}

TFrame_LAC* TFrame_L2TP::AddLAC(const TLinuxConf_L2TP_LAC* lac) {
  FBusy = true;
  PageControl_L2TP->setCurrentWidget(TabSheet_AddLAC);
  FBusy = false;
  TFrame_LAC* f = AddLAC(TabSheet_AddLAC);
  if (f) {
    f->SetLac(lac);
    UpdateCaption(f);
  }
  if (OnPageChange) OnPageChange();
  return f;
}

void TFrame_L2TP::UpdateCaption(TFrame_LAC* f) {
  const int i = PageControl_L2TP->indexOf(f->parentWidget());
  if (i >= 0) PageControl_L2TP->setTabText(i, QString("LAC %1").arg(f->ifIndex()));
}

void TFrame_L2TP::RemoveLAC(QWidget* sheet) {
  if (!sheet) sheet = PageControl_L2TP->currentWidget();
  int pos = 0;
  FBusy = true;
  if (sheet && sheet->property(kTagProperty).toInt() == kLacTag) {
    pos = PageControl_L2TP->indexOf(sheet);
    PageControl_L2TP->removeTab(pos);
    std::erase_if(FLACList, [sheet](TFrame_LAC* f) { return f->parentWidget() == sheet; });
    delete sheet;
  }
  if (sheet && PageControl_L2TP->count() <= 7)
    PageControl_L2TP->setTabVisible(PageControl_L2TP->indexOf(TabSheet_AddLAC), true);
  // The page after the removed one, never "Add LAC"; the template's hidden tab is passed.
  const int n = PageControl_L2TP->count();
  int i = n > 1 ? pos % (n - 1) : 0;
  int steps = 0;
  while (!PageControl_L2TP->isTabVisible(i) && steps <= n) {
    i = (i + 1) % (n - 1);
    ++steps;
  }
  if (steps > n) i = n - 1;
  PageControl_L2TP->setCurrentIndex(i);
  FBusy = false;
  if (OnPageChange) OnPageChange();
}

void TFrame_L2TP::SetL2tp(TLinuxConf_L2TP* l2tp) {
  for (int i = PageControl_L2TP->count(); i-- > 0;) {
    QWidget* w = PageControl_L2TP->widget(i);
    if (w->property(kTagProperty).toInt() == kLacTag) {
      FBusy = true;
      PageControl_L2TP->removeTab(i);
      FBusy = false;
      delete w;
    }
  }
  FLACList.clear();
  Commit();
  PageControl_L2TP->setTabVisible(PageControl_L2TP->indexOf(TabSheet_AddLAC), true);
  Fl2tp = l2tp;
  FShown = 0;
  FUnpagedUnits.clear();
  if (!l2tp) return;
  FShown = std::min(l2tp->laclnsListd().Count(), 4);
  for (int i = FShown; i < l2tp->laclnsListd().Count(); ++i)
    if (const TLinuxConf_L2TP_LAC* e = l2tp->laclnsListd().GetLACLNSObjects(i)) FUnpagedUnits.push_back(e->IfIndex());
  Edit_UDP_port->setText(QString::number(l2tp->udpPort));
  CheckBox_IPSec->setChecked(l2tp->ipsec_enabled());
  Frame_LNS1->SetLns(&l2tp->lns());
  for (int i = 0; i < FShown; ++i) AddLAC(l2tp->laclnsListd().GetLACLNSObjects(i));
  if (FShown == 0 && PageControl_L2TP->currentWidget() == TabSheet_LAC1) PageControl_L2TP->setCurrentWidget(TabSheet_LNS);
  updateVisual();
}

std::string TFrame_L2TP::InvalidReason() const {
  if (std::string r = Frame_LNS1->InvalidReason(); !r.empty()) return r;
  for (TFrame_LAC* f : FLACList)
    if (std::string r = f->InvalidReason(); !r.empty()) return r;
  return {};
}

TFrame_L2TP::~TFrame_L2TP() { Commit(); }

TLinuxConf_L2TP* TFrame_L2TP::GetL2tp() {
  if (!Fl2tp) return nullptr;
  Commit();
  auto undo = std::make_unique<TUndo>();
  undo->udpPort = Fl2tp->udpPort;
  undo->ipsec = Fl2tp->laclnsListd().ipsec_enabled;
  const TLinuxConf_L2TP_LNS& lns = Fl2tp->lns();
  undo->lnsEnabled = lns.enabled;
  undo->localIP = lns.localIP;
  undo->remoteIPRange = lns.remoteIPRange;
  undo->ipsec_psk = lns.ipsec_psk;
  undo->chap_entries = lns.chap_entries;
  undo->routes = lns.routes;
  Fl2tp->udpPort = StrToIntDef(S(Edit_UDP_port->text()), 1701);
  if (Frame_LNS1->isDataValid()) Frame_LNS1->update_lns();
  // Connections past the pages have no page; they stay as they were (the same entries
  // stand in both lists until Commit or Restore).
  auto fresh = std::make_unique<TLACLNSStringList>();
  for (TFrame_LAC* f : FLACList)
    if (f->isDataValid()) fresh->AddLACLNSObject("", f->GetLac().release());
  undo->paged = fresh->Count();
  const TLACLNSStringList& old = Fl2tp->laclnsListd();
  for (int i = FShown; i < old.Count(); ++i) fresh->AddLACLNSObject(old.Strings(i), old.GetLACLNSObjects(i));
  undo->list = Fl2tp->SetlaclnsListd(std::move(fresh));
  Fl2tp->Setipsec_enabled(CheckBox_IPSec->isChecked());
  FUndo = std::move(undo);
  return Fl2tp;
}

void TFrame_L2TP::Commit() {
  if (!FUndo) return;
  std::unique_ptr<TUndo> undo = std::move(FUndo);
  // The replaced entries that had pages go; those without stand in the new list now.
  for (int i = 0; i < std::min(FShown, undo->list->Count()); ++i) delete undo->list->GetLACLNSObjects(i);
  undo->list->ClearF(false);
  if (Fl2tp) FShown = undo->paged;
  FUnpagedUnits.clear();
  if (Fl2tp)
    for (int i = FShown; i < Fl2tp->laclnsListd().Count(); ++i)
      if (const TLinuxConf_L2TP_LAC* e = Fl2tp->laclnsListd().GetLACLNSObjects(i)) FUnpagedUnits.push_back(e->IfIndex());
}

void TFrame_L2TP::Restore() {
  if (!FUndo || !Fl2tp) return;
  std::unique_ptr<TUndo> undo = std::move(FUndo);
  std::unique_ptr<TLACLNSStringList> mine = Fl2tp->SetlaclnsListd(std::move(undo->list));
  for (int i = 0; i < undo->paged; ++i) delete mine->GetLACLNSObjects(i);
  mine->ClearF(false);
  Fl2tp->udpPort = undo->udpPort;
  Fl2tp->Setipsec_enabled(undo->ipsec);
  TLinuxConf_L2TP_LNS& lns = Fl2tp->lns();
  lns.enabled = undo->lnsEnabled;
  lns.localIP = undo->localIP;
  lns.remoteIPRange = undo->remoteIPRange;
  lns.ipsec_psk = undo->ipsec_psk;
  lns.chap_entries = undo->chap_entries;
  lns.routes = undo->routes;
}

// ---------------------------------------------------------------- dialog

TForm_L2TP::TForm_L2TP(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_L2TP");
  setWindowTitle("L2TP");
  auto* top = new QVBoxLayout(this);
  Frame_L2TP1 = new TFrame_L2TP(this);
  top->addWidget(Frame_L2TP1, 1);
  top->addWidget(RemoveOkCancelBar(this, Button_Delete, Button_OK, Button_Cancel));
  resize(560, 600);
  Frame_L2TP1->OnPageChange = [this] { PageChange(); };
  connect(Button_OK, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  connect(Button_Delete, &QPushButton::clicked, this, GuardSlot([this] { Button_DeleteClick(); }));
  connect(Button_Cancel, &QPushButton::clicked, this, GuardSlot([this] { reject(); }));
  PageChange();
}

void TForm_L2TP::PageChange() { Button_Delete->setEnabled(!Frame_L2TP1->isLNSActive()); }

void TForm_L2TP::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) Guarded([this] { FormShow(); });
}

void TForm_L2TP::FormShow() {
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->toLinuxConf();
  TLinuxConf* lc = MainLinuxConf();
  if (!lc) return;
  lc->l2tp()->toData();
  lc->ipsec()->toData();
  Frame_L2TP1->SetL2tp(lc->l2tp());
  PageChange();
}

void TForm_L2TP::Button_OKClick() {
  TLinuxConf* lc = MainLinuxConf();
  if (!lc) return;
  // A page OK would leave out is refused with the reason instead.
  if (const std::string why = Frame_L2TP1->InvalidReason(); !why.empty()) {
    ShowMessage(why + ".", "L2TP", mtError);
    return;
  }
  Frame_L2TP1->GetL2tp();
  try {
    lc->l2tp()->fromData();
  } catch (const EL2TPValueError& e) {
    // The files stay as they were, and the model is put back as it was: Cancel then
    // changes nothing and other dialogs writing the L2TP files find it sound.
    Frame_L2TP1->Restore();
    ShowMessage(e.what(), "L2TP", mtError);
    return;
  }
  Frame_L2TP1->Commit();
  lc->ipsec()->fromData();
  lc->toIPtablesFile();
  lc->fromNetwork1();
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->fromLinuxConf();
  if (TGWSetupData* d = MainConfigData()) d->confChange(true);
  accept();
}

void TForm_L2TP::Button_DeleteClick() { Frame_L2TP1->RemoveLAC(); }

TForm_L2TP* GetForm_L2TP() { return GetForm<TForm_L2TP>(); }

}  // namespace gw
