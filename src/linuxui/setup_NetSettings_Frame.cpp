/*
 * Edits the network part of a Linux configuration on a Global page and on tabs for ethernet,
 * bridge, virtual and serial interfaces. SetlinuxConfNet loads the model and rebuilds the tabs;
 * linuxConfNet writes the widgets back. In between, default management networks and NAT candidates
 * are gathered from the frames on the tabs. What the Global page cannot show, such as host lines
 * with aliases or a fourth management interface, is remembered at load and put back at store, so a
 * load must come first. Signal blockers and the flags AllowUpdateVisual and FWANBusy keep handlers
 * quiet while code fills the widgets.
 */
#include "setup_NetSettings_Frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>

#include "gw_text.h"
#include "setup_Form_ReplaceIF.h"
#include "setup_Frame_VirtualInterfaces.h"
#include "setup_Frame_routing.h"
#include "setup_Frame_serialif_list.h"
#include "setup_IPV4Net.h"
#include "setup_IntegerRange.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_L2TP.h"
#include "setup_LinuxConf_Net.h"
#include "setup_LinuxConf_WG.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_data_port.h"
#include "setup_forms.h"
#include "setup_general.h"
#include "setup_generalConf.h"
#include "setup_namedWidgets.h"
#include "setup_netSettingsRules.h"
#include "setup_productConfSettings.h"
#include "setup_upDownEdit.h"
#include "setup_validColour.h"

namespace gw {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Null while there is no configuration data or it has no product, so callers test the result
// before they ask for a feature.
const TProductConfSettings* Product() {
  TGWSetupData* d = MainConfigData();
  return d ? d->product() : nullptr;
}

// Words split at blanks, a quoted part kept whole.
TStrings HostWords(const std::string& line) {
  TStrings words;
  std::string cur;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) words.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) words.push_back(cur);
  return words;
}

constexpr auto Edit = NamedEdit;
constexpr auto Check = NamedCheck;

}  // namespace

TNetSettingsFrame::TNetSettingsFrame(QWidget* parent) : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  l->addWidget(PageControl1);
  ScrollBox_Global = new QScrollArea(PageControl1);
  ScrollBox_Global->setObjectName("ScrollBox_Global");
  ScrollBox_Global->setWidgetResizable(true);
  ScrollBox_Global->setWidget(BuildGlobal());
  PageControl1->addTab(ScrollBox_Global, "Global");
  // Connected after the Global tab is in place, because adding the first tab already changes the
  // current index and would call the handler.
  connect(PageControl1, &QTabWidget::currentChanged, this, GuardSlot([this](int i) { PageControl1Change(i); }));
}

TNetSettingsFrame::~TNetSettingsFrame() {
  // Freeing a page moves the current tab: nothing may look at the pages meanwhile.
  PageControl1->disconnect(this);
  const QSignalBlocker block(PageControl1);
  // Deleting the sheets frees the frames on them. The two lists below then just drop pointers and
  // must not be walked in between.
  tabs.ClearAndFree();
  ethXX.Clear();
  brXX.ClearAndFreeItems();
}

// Returns the page without a parent; the scroll area takes ownership in setWidget. The signals of
// most fields are connected at the end, when the widgets their handlers touch exist.
QWidget* TNetSettingsFrame::BuildGlobal() {
  auto* page = new QWidget();
  page->setObjectName("TabSheet_Global");
  auto* v = new QVBoxLayout(page);

  auto* host = new QGroupBox("Hostname", page);
  host->setObjectName("GroupBox_Hostname");
  auto* hf = new QFormLayout(host);
  HostnameEdit = Edit(host, "HostnameEdit");
  HostnameEdit->setToolTip("Allowed characters: a...z 0...9 -(hyphen)");
  hf->addRow("Hostname:", HostnameEdit);
  v->addWidget(host);

  auto* dns = new QGroupBox("DNS", page);
  dns->setObjectName("GroupBox_DNS");
  auto* df = new QFormLayout(dns);
  DomainEdit = Edit(dns, "DomainEdit");
  df->addRow("Domain:", DomainEdit);
  UseISPNameserversCheckBox = Check(dns, "UseISPNameserversCheckBox", "From WAN via DHCP");
  NameServersGrid = new TEntryGrid({"", "Name server"}, 1, false, kMaxGridEntries, TEntryGrid::rrCellEmpty, dns);
  NameServersGrid->setObjectName("NameServersGrid");
  NameServersGrid->horizontalHeader()->hide();
  df->addRow("Name server(s):", UseISPNameserversCheckBox);
  df->addRow("", NameServersGrid);
  v->addWidget(dns);

  auto* hosts = new QGroupBox("Static host(s):", page);
  hosts->setObjectName("GroupBox_StaticHosts");
  auto* hl = new QVBoxLayout(hosts);
  StaticHostsGrid = new TEntryGrid({"", "IP", "Name"}, 1, false, kMaxGridEntries, TEntryGrid::rrCellEmpty, hosts);
  StaticHostsGrid->setObjectName("StaticHostsGrid");
  StaticHostsGrid->setColumnWidth(1, 120);
  hl->addWidget(StaticHostsGrid);
  v->addWidget(hosts);

  auto* gw = new QGroupBox("Default gateway", page);
  gw->setObjectName("GroupBox_Gateway");
  auto* gf = new QFormLayout(gw);
  Edit_GWIP = Edit(gw, "Edit_GWIP");
  CheckBox_UseGPRSModem = Check(gw, "CheckBox_UseGPRSModem", "From WAN via DHCP");
  gf->addRow("Default gateway:", Edit_GWIP);
  gf->addRow("", CheckBox_UseGPRSModem);
  v->addWidget(gw);

  auto* dhcp = new QGroupBox("DHCP Server", page);
  dhcp->setObjectName("GroupBox_DHCP");
  auto* lf = new QFormLayout(dhcp);
  Edit_MaxLeaseCount0 = new TUpDownEdit(dhcp);
  Edit_MaxLeaseCount0->setObjectName("Edit_MaxLeaseCount0");
  // A typed number may go up to 999999999, while the arrows are given the narrower range up to
  // 32000.
  Edit_MaxLeaseCount0->setRange(0, 999999999);
  Edit_MaxLeaseCount0->SetArrowRange(0, 32000);
  lf->addRow("Max lease count:", Edit_MaxLeaseCount0);
  v->addWidget(dhcp);

  auto* fw = new QGroupBox("Firewall", page);
  fw->setObjectName("GroupBox_Firewall");
  auto* fl = new QVBoxLayout(fw);
  auto* modeRow = new QHBoxLayout();
  modeRow->addWidget(new QLabel("Mode:", fw), 0, Qt::AlignTop);
  auto* modes = new QVBoxLayout();
  RadioButton_FW_Automatic = new QRadioButton("Automatic (S39iptables content will be overwritten)", fw);
  RadioButton_FW_Automatic->setObjectName("RadioButton_FW_Automatic");
  RadioButton_FW_Manual = new QRadioButton("Manual", fw);
  RadioButton_FW_Manual->setObjectName("RadioButton_FW_Manual");
  RadioButton_FW_OFF = new QRadioButton("Off (S39iptables content will be overwritten)", fw);
  RadioButton_FW_OFF->setObjectName("RadioButton_FW_OFF");
  for (QRadioButton* r : {RadioButton_FW_Automatic, RadioButton_FW_Manual, RadioButton_FW_OFF}) {
    modes->addWidget(r);
    // The signal toggled also fires when code sets a button, and a switch from one mode to another
    // fires it twice, once for each button that changes. The handler reads the resulting state, so
    // the extra call does no harm.
    connect(r, &QRadioButton::toggled, this, GuardSlot([this] { RadioButton_FW_AutomaticClick(); }));
  }
  modeRow->addLayout(modes, 1);
  fl->addLayout(modeRow);
  Panel_FWAuto = new QWidget(fw);
  Panel_FWAuto->setObjectName("Panel_FWAuto");
  auto* al = new QVBoxLayout(Panel_FWAuto);
  al->setContentsMargins(0, 0, 0, 0);
  CheckBox_BlockLeakToWAN = Check(Panel_FWAuto, "CheckBox_BlockLeakToWAN",
                                  "Block private,reserved and multicast addresses from leaking to WAN");
  CheckBox_enableNAT =
      Check(Panel_FWAuto, "CheckBox_enableNAT", "Enable NAT (Network Address Translation. For instance LAN to WAN)");
  CheckBox_enableNAT->setToolTip("Network Address Translation. For instance eth0 to ppp0");
  GroupBox_nat11 = new QGroupBox("1:1 NAT", Panel_FWAuto);
  GroupBox_nat11->setObjectName("GroupBox_nat11");
  auto* nl = new QVBoxLayout(GroupBox_nat11);
  Frame_routing1 = new TFrame_routing(GroupBox_nat11);
  Frame_routing1->setObjectName("Frame_routing1");
  nl->addWidget(Frame_routing1);
  CheckBox_FWLogging = Check(Panel_FWAuto, "CheckBox_FWLogging", "Enable logging");
  al->addWidget(CheckBox_BlockLeakToWAN);
  al->addWidget(CheckBox_enableNAT);
  al->addWidget(GroupBox_nat11);
  al->addWidget(CheckBox_FWLogging);
  al->addWidget(new QLabel("ZXT management interface:", Panel_FWAuto));
  auto* mg = new QGridLayout();
  for (int i = 0; i < 3; ++i) {
    auto* box = new QComboBox(Panel_FWAuto);
    box->setObjectName(QString("ComboBox_Interface%1").arg(i + 1));
    box->setEditable(true);
    box->setMinimumWidth(110);
    box->addItems({"any", "eth0"});
    // The start value is set before the signals are connected, so no handler runs on a row whose
    // address edit does not exist yet.
    box->setCurrentText("eth0");
    ComboBox_Interface[static_cast<std::size_t>(i)] = box;
    QLineEdit* e = Edit(Panel_FWAuto, "");
    e->setObjectName(QString("Edit_ManagementIP%1").arg(i + 1));
    e->setToolTip("Comma separated list of ip(s) and/or network(s)");
    Edit_ManagementIP[static_cast<std::size_t>(i)] = e;
    mg->addWidget(box, i, 0);
    mg->addWidget(new QLabel(", IP:", Panel_FWAuto), i, 1);
    mg->addWidget(e, i, 2);
    // The row number is captured by value, so each handler keeps its own row after the loop has
    // moved on.
    connect(box, &QComboBox::currentTextChanged, this, GuardSlot([this, i] { ComboBox_InterfaceChange(i); }));
    connect(e, &QLineEdit::textChanged, this, GuardSlot([this, i] { Edit_ManagementIP1Change(i); }));
    connect(e, &QLineEdit::editingFinished, this, GuardSlot([this, i] { Edit_ManagementIP1Exit(i); }));
  }
  mg->setColumnStretch(2, 1);
  al->addLayout(mg);
  fl->addWidget(Panel_FWAuto);
  v->addWidget(fw);

  auto* wan = new QGroupBox("WAN Interface Selecion", page);
  wan->setObjectName("GroupBox_WAN");
  auto* wl = new QVBoxLayout(wan);
  auto* wr = new QHBoxLayout();
  wr->addWidget(new QLabel("WAN Interface(s):", wan));
  ComboBox_WANInterface = Edit(wan, "ComboBox_WANInterface");
  ComboBox_WANInterface->setMaximumWidth(200);
  Button_WANDropDown = new QToolButton(wan);
  Button_WANDropDown->setObjectName("Button_WANDropDown");
  Button_WANDropDown->setArrowType(Qt::DownArrow);
  Button_WANDropDown->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(Button_WANDropDown);
  CheckListBox_WANif = new QListWidget(menu);
  CheckListBox_WANif->setObjectName("CheckListBox_WANif");
  CheckListBox_WANif->setSortingEnabled(true);
  auto* wa = new QWidgetAction(menu);
  wa->setDefaultWidget(CheckListBox_WANif);
  menu->addAction(wa);
  Button_WANDropDown->setMenu(menu);
  // The list is filled each time the menu opens, so it reflects the interface tabs as they are
  // then.
  connect(menu, &QMenu::aboutToShow, this, GuardSlot([this] { ComboBox_WANInterfaceDropDown(); }));
  // The signal itemChanged is also sent when code sets a check state, which is why the handler
  // looks at FWANBusy.
  connect(CheckListBox_WANif, &QListWidget::itemChanged, this, GuardSlot([this] { CheckListBox_WANifClickCheck(); }));
  wr->addWidget(ComboBox_WANInterface, 1);
  wr->addWidget(Button_WANDropDown);
  wr->addStretch(1);
  wl->addLayout(wr);
  auto* note = new QLabel("Used by/for:\n- DHCP client;\n- NAT(Network Address Translation);\n- VPN servers.", wan);
  note->setObjectName("Label_WANNote");
  wl->addWidget(note);
  CheckBox_SplitAccess = Check(wan, "CheckBox_SplitAccess", "Split Access");
  wl->addWidget(CheckBox_SplitAccess);
  v->addWidget(wan);
  v->addStretch(1);

  // An empty host name or domain counts as valid here, as it does in FirstInvalidField.
  connect(HostnameEdit, &QLineEdit::textChanged, this,
          GuardSlot([this](const QString& t) { SetValidColour(HostnameEdit, t.isEmpty() || IsValidHostName(S(t))); }));
  connect(DomainEdit, &QLineEdit::textChanged, this,
          GuardSlot([this](const QString& t) { SetValidColour(DomainEdit, t.isEmpty() || IsValidHostName(S(t))); }));
  connect(Edit_GWIP, &QLineEdit::textChanged, this, GuardSlot([this] { UpdateVisual(); }));
  connect(Edit_MaxLeaseCount0, &QSpinBox::textChanged, this, GuardSlot([this] { UpdateVisual(); }));
  for (QCheckBox* c : {CheckBox_UseGPRSModem, UseISPNameserversCheckBox, CheckBox_enableNAT})
    connect(c, &QCheckBox::toggled, this, GuardSlot([this] { UpdateVisual(); }));
  // The unnamed first grid column has no cell in the row, so column 1 is cells[0]. The result is 1
  // for valid, -1 for invalid and 0 for a cell that is not judged, such as a blank one.
  const auto addressVerdict = [](int, int col, const TEntryGrid::TRow& cells) {
    const std::string& ip = cells[0];
    if (col != 1 || Trim(ip).empty()) return 0;
    return IsValidIPv4(ip) ? 1 : -1;
  };
  NameServersGrid->Verdict = addressVerdict;
  StaticHostsGrid->Verdict = [](int, int col, const TEntryGrid::TRow& cells) {
    if (Trim(cells[0]).empty() && Trim(cells[1]).empty()) return 0;
    if (col == 1) return IsValidIPv4(cells[0]) ? 1 : -1;
    // The name goes into the hosts file: one word.
    return (!cells[1].empty() && IsSingleLineText(cells[1]) && HostWords(cells[1]).size() == 1) ? 1 : -1;
  };
  NameServersGrid->OnChanged = [this] { UpdateVisual(); };
  StaticHostsGrid->OnChanged = [this] { UpdateVisual(); };
  return page;
}

// ---------------------------------------------------------------- load and store

void TNetSettingsFrame::initFrame() {
  // UpdateVisual returns at once while this flag is false, so it has to be set before the call at
  // the end.
  AllowUpdateVisual = true;
  PageControl1->setCurrentIndex(0);
  StaticHostsGrid->SetEntries({});
  NameServersGrid->SetEntries({});
  ScrollBox_Global->verticalScrollBar()->setValue(0);
  UpdateVisual();
}

// Fills the widgets from the model and remembers what they cannot show. With null the pointer is
// stored and the widgets stay as they are; linuxConfNet then returns null. The tabs are rebuilt
// midway because the NAT list and the management rows below ask the interface frames for
// addresses.
void TNetSettingsFrame::SetlinuxConfNet(TLinuxConf_Network1* net) {
  FLinuxConf = net;
  if (!net) return;
  ComboBox_WANInterface->setText(Q(JoinCommaList(net->wanInterfaces())));
  CheckBox_SplitAccess->setChecked(net->splitAccess);
  HostnameEdit->setText(Q(net->hostname()));
  Edit_GWIP->setText(Q(net->gwip()));
  CheckBox_UseGPRSModem->setChecked(GatewayFromDhcp(net->gwip()));
  DomainEdit->setText(Q(net->domain()));
  // The text as read is kept beside the number shown, because the two can differ: text that is no
  // number, or a negative one, is shown as 1000. If the user leaves that 1000 alone, linuxConfNet
  // gives the original text back.
  FleaseRead = net->eth0_dhcp_count();
  std::int32_t lease = 0;
  Edit_MaxLeaseCount0->setValue(TryStrToInt(FleaseRead, lease) && lease >= 0 ? lease : 1000);
  // Taken from the widget and not from lease, since the spin box limits the value to its range.
  FleaseShown = Edit_MaxLeaseCount0->value();
  RebuildPages();

  std::vector<TEntryGrid::TRow> hostRows;
  std::vector<int> hostOrigins;
  FhostsRead = net->statichosts();
  // One flag for each line read: true means the line has a row in the grid. HostsToStore uses it
  // to tell a row the user deleted from a line that was not shown.
  FhostShown.assign(FhostsRead.size(), false);
  for (std::size_t i = 0; i < FhostsRead.size(); ++i) {
    const TStrings w = HostWords(FhostsRead[i]);
    if (w.size() == 2 && static_cast<int>(hostRows.size()) < kMaxGridEntries) {
      hostRows.push_back({w[0], w[1]});
      hostOrigins.push_back(static_cast<int>(i));
      FhostShown[i] = true;
    }
  }
  StaticHostsGrid->SetEntries(hostRows);
  for (std::size_t r = 0; r < hostOrigins.size(); ++r) StaticHostsGrid->SetRowOrigin(static_cast<int>(r), hostOrigins[r]);
  std::vector<TEntryGrid::TRow> nsRows;
  for (const std::string& n : net->nameservers())
    if (static_cast<int>(nsRows.size()) < kMaxGridEntries) nsRows.push_back({n});
  // A configuration without name servers is shown as taking them from DHCP. It is the counterpart
  // of the store, which writes an empty list when the box is ticked.
  UseISPNameserversCheckBox->setChecked(nsRows.empty());
  NameServersGrid->SetEntries(nsRows);
  UpdateVisual();
  // The frames were first drawn while the tabs were being built, before the grids above were
  // filled, so they are refreshed once more.
  for (TFrame_InterfaceConfig* f : ethXX.items()) f->UpdateVisual();
  for (TBridgeTabControlItem* it : brXX.items()) {
    it->br->updateVisual();
    it->eth->UpdateVisual();
  }
  if (VIFFrame) VIFFrame->UpdateVisual();
  if (SXFrame) SXFrame->UpdateVisual();
  // Needs the rebuilt tabs: the default text of a row is the network of its interface, which
  // NetworkAndMask takes from the frames.
  LoadManagement();
  Frame_routing1->SetnetworkCheckList(ifNATCheckList_valid());
  Frame_routing1->Setroutes(net->nat1to1());
  CheckBox_BlockLeakToWAN->setChecked(net->blockWANLeak);
  CheckBox_FWLogging->setChecked(net->FWLogging);
}

// Writes the widgets into the model and returns it, or null when no model is set. The fields are
// stored as they stand; FirstInvalidField is the separate check that names a field with bad input.
TLinuxConf_Network1* TNetSettingsFrame::linuxConfNet() {
  TLinuxConf_Network1* net = FLinuxConf;
  if (!net) return nullptr;
  TStrings wan;
  // Blanks around a name and empty entries are dropped, so "eth0, ,eth1" is stored as eth0 and
  // eth1.
  for (const std::string& w : SplitString(S(ComboBox_WANInterface->text()), ","))
    if (!Trim(w).empty()) wan.push_back(Trim(w));
  net->SetwanInterfaces(wan);
  net->splitAccess = CheckBox_SplitAccess->isChecked();
  net->Sethostname(S(HostnameEdit->text()));
  // With the DHCP box ticked an empty gateway is stored, whatever text is still in the disabled
  // edit.
  net->Setgwip(CheckBox_UseGPRSModem->isChecked() ? std::string() : Trim(S(Edit_GWIP->text())));
  net->Setdomain(S(DomainEdit->text()));

  net->Setstatichosts(HostsToStore());

  TStrings ns;
  // With the box ticked ns stays empty and the stored list is cleared, which makes the next load
  // tick the box again.
  if (!UseISPNameserversCheckBox->isChecked()) {
    // A full grid has no entry row: every row counts.
    const std::vector<TEntryGrid::TRow> nsRows = NameServersGrid->Rows();
    for (const TEntryGrid::TRow& r : nsRows)
      if (!Trim(r[0]).empty()) ns.push_back(Trim(r[0]));
    // Beyond the grid's size: kept.
    for (std::size_t i = kMaxGridEntries; i < net->nameservers().size(); ++i) ns.push_back(net->nameservers()[i]);
  }
  net->Setnameservers(ns);
  const std::string leaseText = S(Edit_MaxLeaseCount0->text());
  // The text as read goes back when neither the number nor its spelling has changed since the
  // load. The text is compared too, because the spin box can hold the same value behind a
  // different text. Any other input goes through LeaseCountToStore.
  net->Seteth0_dhcp_count(Edit_MaxLeaseCount0->value() == FleaseShown && leaseText == std::to_string(FleaseShown)
                              ? FleaseRead
                              : LeaseCountToStore(leaseText));

  // The tabs store their own part. This comes before the management rows are stored, which ask the
  // same frames for their networks.
  ethXX.Apply();
  brXX.Apply();
  if (VIFFrame) VIFFrame->Apply();
  if (SXFrame) SXFrame->Apply();
  StoreManagement();
  TNameValueStrings nat;
  Frame_routing1->Getroutes(nat);
  net->Setnat1to1(nat);
  net->blockWANLeak = CheckBox_BlockLeakToWAN->isChecked();
  net->FWLogging = CheckBox_FWLogging->isChecked();
  return net;
}

// Each line in its place: the resolver answers a name with its first line and comments sit
// above the line they describe. Lines the grid cannot show (aliases, comments, beyond its
// size) stay as read; a row left as loaded keeps its line's spelling; new rows follow the
// last line the grid showed.
TStrings TNetSettingsFrame::HostsToStore() const {
  // Both vectors run parallel to FhostsRead: kept marks the lines that still have a row, and
  // edited holds the text to write for them. Rows without such a line are collected in added.
  std::vector<std::string> edited(FhostsRead.size());
  std::vector<bool> kept(FhostsRead.size(), false);
  TStrings added;
  const std::vector<TEntryGrid::TRow> rows = StaticHostsGrid->Rows();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::string ip = Trim(rows[r][0]), name = Trim(rows[r][1]);
    if (ip.empty() && name.empty()) continue;
    const std::string line = ip + " " + name;
    const int origin = StaticHostsGrid->RowOrigin(static_cast<int>(r));
    // A row counts as new when it has no origin, when its origin is not a line the grid showed, or
    // when an earlier row has already claimed that line. The last test keeps two rows from writing
    // to one line, where one of them would be lost.
    if (origin < 0 || origin >= static_cast<int>(FhostsRead.size()) || !FhostShown[static_cast<std::size_t>(origin)] ||
        kept[static_cast<std::size_t>(origin)]) {
      added.push_back(line);
      continue;
    }
    const std::size_t o = static_cast<std::size_t>(origin);
    kept[o] = true;
    // The cells are compared with the words of the original line, not with its text. A line with a
    // tab between address and name therefore keeps its tab while the row is untouched, and is
    // rewritten with one blank once a cell changes.
    edited[o] = HostWords(FhostsRead[o]) == TStrings{rows[r][0], rows[r][1]} ? FhostsRead[o] : line;
  }
  // The size of the list stands for "no line was shown", since no valid index can equal it.
  std::size_t last = FhostsRead.size();
  for (std::size_t i = 0; i < FhostsRead.size(); ++i)
    if (FhostShown[i]) last = i;
  TStrings out;
  for (std::size_t i = 0; i < FhostsRead.size(); ++i) {
    // Three cases: a line that was not shown is copied, a shown line with a row is written from
    // edited, and a shown line without a row was deleted by the user and is left out.
    if (!FhostShown[i]) out.push_back(FhostsRead[i]);
    else if (kept[i]) out.push_back(edited[i]);
    if (i == last) out.insert(out.end(), added.begin(), added.end());
  }
  // Nothing was shown, perhaps because the list was empty, so the loop had no place for the new
  // rows and they go to the end.
  if (last == FhostsRead.size()) out.insert(out.end(), added.begin(), added.end());
  return out;
}

// Returns the caption of the first field with bad input, in the order of the page, or an empty
// text when the checks pass. Row numbers in the message count from 1.
std::string TNetSettingsFrame::FirstInvalidField() {
  if (!HostnameEdit->text().isEmpty() && !IsValidHostName(S(HostnameEdit->text()))) return "Hostname";
  if (!DomainEdit->text().isEmpty() && !IsValidHostName(S(DomainEdit->text()))) return "Domain";
  int col = 0;
  // Name servers are checked just when they will be stored; with the DHCP box ticked the grid is
  // ignored.
  if (!UseISPNameserversCheckBox->isChecked()) {
    const int r = NameServersGrid->FirstInvalid(col);
    if (r >= 0) return "Name server(s) row " + std::to_string(r + 1);
  }
  if (const int r = StaticHostsGrid->FirstInvalid(col); r >= 0)
    return "Static host(s) row " + std::to_string(r + 1) + (col == 1 ? ": IP" : ": Name");
  if (!CheckBox_UseGPRSModem->isChecked()) {
    const std::string g = Trim(S(Edit_GWIP->text()));
    // Unlike host name and domain, the gateway may not be empty here: leaving it out is expressed
    // by the DHCP box.
    if (g.empty() || !IsValidGatewayText(g)) return "Default gateway";
  }
  if (std::string nat = Frame_routing1->FirstInvalidPair(); !nat.empty()) return nat;
  for (int i = 0; i < 3; ++i) {
    QLineEdit* e = Edit_ManagementIP[static_cast<std::size_t>(i)];
    // Disabled rows are skipped, as StoreManagement leaves them out too. With "any" in the first
    // row, the second and third are not checked.
    if (e->isEnabled() && !ManagerListValid(S(e->text()))) return "ZXT management interface " + std::to_string(i + 1) + ": IP";
  }
  return {};
}

// ---------------------------------------------------------------- Global page

void TNetSettingsFrame::UpdateVisual() {
  if (!AllowUpdateVisual) return;
  // The calls below can change widgets whose signals lead back here. The flag turns such a nested
  // call into a no-op, and the local struct sets it again on every way out, an exception included.
  AllowUpdateVisual = false;
  struct Again {
    bool& f;
    ~Again() { f = true; }
  } again{AllowUpdateVisual};
  Edit_GWIP->setEnabled(!CheckBox_UseGPRSModem->isChecked());
  NameServersGrid->setEnabled(!UseISPNameserversCheckBox->isChecked());
  SetValidColour(Edit_GWIP, !Edit_GWIP->text().trimmed().isEmpty());
  UpdateEditColour(Edit_GWIP);
  UpdateGridColour(NameServersGrid);
  SetValidColour(Edit_MaxLeaseCount0, LeaseCountValid(S(Edit_MaxLeaseCount0->text())));
  // The candidates depend on the addresses in the interface frames, so they are gathered again on
  // each refresh.
  Frame_routing1->SetnetworkCheckList(ifNATCheckList_valid());
  GroupBox_nat11->setVisible(CheckBox_enableNAT->isChecked());
}

void TNetSettingsFrame::RadioButton_FW_AutomaticClick() {
  // All three mode buttons lead here, and the state of the automatic one decides: its options are
  // hidden in both other modes.
  Panel_FWAuto->setVisible(RadioButton_FW_Automatic->isChecked());
}

void TNetSettingsFrame::PageControl1Change(int index) {
  // Addresses may have been edited on another tab, so returning to the Global page gathers the NAT
  // candidates again, provided their group can be seen.
  if (index == 0 && GroupBox_nat11->isVisible()) Frame_routing1->SetnetworkCheckList(ifNATCheckList_valid());
  // Tag 2 marks a row that still holds the default of its interface. Such rows follow a changed
  // address, while text the user entered, tag 1, is left alone.
  for (int i = 0; i < 3; ++i)
    if (Tag(Edit_ManagementIP[static_cast<std::size_t>(i)]) == 2) RefreshManagementEdit(i);
  // Index 0 is the Global page, which needs no preparation. With no current tab the index is -1
  // and widget returns null.
  if (QWidget* sheet = PageControl1->widget(index); sheet && index > 0) TabSheetOnShow(sheet);
}

// ---------------------------------------------------------------- management access

void TNetSettingsFrame::RefreshManagementEdit(int row) {
  QLineEdit* e = Edit_ManagementIP[static_cast<std::size_t>(row)];
  e->setText(Q(NetworkAndMask(S(ComboBox_Interface[static_cast<std::size_t>(row)]->currentText()))));
  // setText sends no signal when the text stays the same, so tag and colour are brought up to date
  // by a direct call.
  Edit_ManagementIP1Change(row);
}

void TNetSettingsFrame::Edit_ManagementIP1Change(int row) {
  QLineEdit* e = Edit_ManagementIP[static_cast<std::size_t>(row)];
  SetValidColour(e, ManagerListValid(S(e->text())));
  // The row counts as default when its text equals the network of its interface, even if the user
  // typed it. An interface without a known network has an empty default, so there an empty edit
  // gets tag 2 as well.
  const bool isDefault =
      S(e->text()) == NetworkAndMask(S(ComboBox_Interface[static_cast<std::size_t>(row)]->currentText()));
  // The tag is what the other methods read to decide whether they may replace the text; grey shows
  // the same state to the user.
  e->setProperty(kTagProperty, isDefault ? 2 : 1);
  QPalette p = e->palette();
  p.setColor(QPalette::Text, isDefault ? QColor(Qt::gray) : WindowTextColour());
  e->setPalette(p);
}

void TNetSettingsFrame::Edit_ManagementIP1Exit(int row) {
  QLineEdit* e = Edit_ManagementIP[static_cast<std::size_t>(row)];
  // An empty row that admits every address stays so.
  if (e->text().isEmpty() && e->placeholderText().isEmpty()) RefreshManagementEdit(row);
}

void TNetSettingsFrame::ComboBox_InterfaceChange(int row) {
  // A default belongs to the interface it came from, so it is replaced when the interface changes.
  // Text of the user's own stays.
  if (Tag(Edit_ManagementIP[static_cast<std::size_t>(row)]) == 2) RefreshManagementEdit(row);
  if (row == 0) {
    // "any" in the first row covers the interfaces the other rows could name, so these are
    // switched off, and StoreManagement then leaves them out.
    const bool any = ComboBox_Interface[0]->currentText() == "any";
    for (int i = 1; i < 3; ++i) {
      ComboBox_Interface[static_cast<std::size_t>(i)]->setEnabled(!any);
      Edit_ManagementIP[static_cast<std::size_t>(i)]->setEnabled(!any);
    }
  }
}

// Refills the three boxes so that a name chosen in one row is not offered in the others. With eth0
// in the first row and eth1 in the second, the second list lacks eth0 and the first lacks eth1.
void TNetSettingsFrame::ComboBox_Interface1DropDown() {
  std::array<QString, 3> texts;
  // The texts are saved first, because clearing a box loses its text and the later rows are still
  // compared with it.
  for (int i = 0; i < 3; ++i) texts[static_cast<std::size_t>(i)] = ComboBox_Interface[static_cast<std::size_t>(i)]->currentText();
  const bool any = texts[0] == "any";
  const TStrings names = ifList_valid();
  for (int i = 0; i < 3; ++i) {
    QComboBox* box = ComboBox_Interface[static_cast<std::size_t>(i)];
    const QSignalBlocker block(box);
    box->clear();
    for (std::size_t k = 0; k < names.size(); ++k) {
      // Entry 0 of the list is "any", which is offered in the first row alone.
      if (i > 0 && k == 0) continue;
      bool taken = false;
      for (int j = 0; j < 3; ++j)
        if (j != i && texts[static_cast<std::size_t>(j)] == Q(names[k])) taken = true;
      if (!taken) box->addItem(Q(names[k]));
    }
    // The boxes are editable, so the saved text comes back even when it is not among the new
    // entries.
    box->setCurrentText(texts[static_cast<std::size_t>(i)]);
    if (i > 0) {
      // Signals are blocked, so ComboBox_InterfaceChange does not run and the enabled state must
      // be set here as well.
      box->setEnabled(!any);
      Edit_ManagementIP[static_cast<std::size_t>(i)]->setEnabled(!any);
    }
  }
}

// Needs a model, since FLinuxConf is used without a test. It works in passes: first the interface
// names, then the lists of allowed addresses, and last the defaults, tags and placeholders, which
// depend on both.
void TNetSettingsFrame::LoadManagement() {
  const TStrings& ifs = FLinuxConf->sshInterface();
  const TNameValueStrings& nv = FLinuxConf->sshManagerNetIP_NVPL();
  for (int i = 0; i < 3; ++i) {
    QComboBox* box = ComboBox_Interface[static_cast<std::size_t>(i)];
    // With signals on, a change of interface could already fill in a default network before the
    // stored list is read.
    const QSignalBlocker block(box);
    box->setCurrentText(i < static_cast<int>(ifs.size()) ? Q(ifs[static_cast<std::size_t>(i)]) : QString());
  }
  ComboBox_Interface1DropDown();
  FmgmtExtra.clear();
  // The page has three rows. Further interfaces are kept with their address lists, so
  // StoreManagement can write them back.
  for (std::size_t i = 3; i < ifs.size(); ++i) FmgmtExtra.emplace_back(ifs[i], nv.Values(ifs[i]));
  for (int i = 0; i < 3; ++i) {
    QLineEdit* e = Edit_ManagementIP[static_cast<std::size_t>(i)];
    const QSignalBlocker block(e);
    // Each row's list by its own interface, wherever it stands in the list.
    const std::string name = S(ComboBox_Interface[static_cast<std::size_t>(i)]->currentText());
    e->setText(name.empty() ? QString() : Q(nv.Values(name)));
    FmgmtLoaded[static_cast<std::size_t>(i)] = {S(ComboBox_Interface[static_cast<std::size_t>(i)]->currentText()),
                                                !e->text().isEmpty()};
  }
  for (int i = 0; i < 3; ++i) {
    QLineEdit* e = Edit_ManagementIP[static_cast<std::size_t>(i)];
    Edit_ManagementIP1Change(i);
    // An interface read without a manager list admits every address: shown as such, not
    // as its network, which the device would not apply.
    const bool open = !FmgmtLoaded[static_cast<std::size_t>(i)].first.empty() && e->text().isEmpty();
    e->setPlaceholderText(open ? "every address" : QString());
    // Gives an empty row the default network of its interface. A row that admits every address is
    // skipped, because a default would narrow its access at the next store.
    if (!open) Edit_ManagementIP1Exit(i);
  }
}

void TNetSettingsFrame::StoreManagement() {
  TStrings ifs;
  TNameValueStrings nv;
  for (int i = 0; i < 3; ++i) {
    QComboBox* box = ComboBox_Interface[static_cast<std::size_t>(i)];
    const std::string name = Trim(S(box->currentText()));
    // The first row is let through even when empty, and its empty name is removed at the end. The
    // other rows count just when they are enabled and name an interface.
    if (i > 0 && (name.empty() || !box->isEnabled())) continue;
    ifs.push_back(name);
    QLineEdit* e = Edit_ManagementIP[static_cast<std::size_t>(i)];
    // A default is worked out again instead of being read from the edit, so it matches an address
    // changed on a tab since the row was last refreshed.
    const std::string value = Tag(e) == 2 ? NetworkAndMask(name) : S(e->text());
    // An interface without a value gets no entry. LoadManagement finds no list for it next time
    // and shows it as open to every address.
    if (!value.empty() && !name.empty()) nv.SetValues(name, value);
  }
  // Interfaces beyond the rows go back as read, as the rows after the first do.
  if (ComboBox_Interface[1]->isEnabled())
    for (const auto& [name, value] : FmgmtExtra) {
      // An interface from beyond the rows may since have been chosen in one of them. The row wins,
      // and the name is not listed twice.
      if (std::find(ifs.begin(), ifs.end(), name) != ifs.end()) continue;
      ifs.push_back(name);
      if (!value.empty() && !name.empty()) nv.SetValues(name, value);
    }
  // A first box left empty names no interface.
  if (!ifs.empty() && ifs.front().empty()) ifs.erase(ifs.begin());
  FLinuxConf->SetsshInterface(ifs);
  FLinuxConf->SetsshManagerNetIP_NVPL(nv);
}

// ---------------------------------------------------------------- WAN selection

std::vector<std::string> TNetSettingsFrame::WANCandidates() {
  // Names can occur twice in the result; the caller that fills the list skips those it already
  // has.
  std::vector<std::string> out;
  for (TFrame_InterfaceConfig* f : ethXX.items()) out.push_back(f->ethBaseName());
  for (TBridgeTabControlItem* it : brXX.items()) out.push_back(it->eth->ethBaseName());
  if (const TProductConfSettings* p = Product(); p && p->bsetupGroup_GPRSModem()) out.push_back("ppp0");
  if (SXFrame) {
    TStrings sx;
    SXFrame->tmpIFListA(sx, false);
    out.insert(out.end(), sx.begin(), sx.end());
  }
  return out;
}

void TNetSettingsFrame::ComboBox_WANInterfaceDropDown() {
  // Adding and checking items sends itemChanged. Without the flag the first of these would rewrite
  // the WAN text from a half filled list, and the selection would be lost before it is read below.
  FWANBusy = true;
  CheckListBox_WANif->clear();
  for (const std::string& n : WANCandidates())
    if (CheckListBox_WANif->findItems(Q(n), Qt::MatchExactly).isEmpty()) {
      auto* it = new QListWidgetItem(Q(n), CheckListBox_WANif);
      it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
      it->setCheckState(Qt::Unchecked);
    }
  for (const std::string& item : WanItems(S(ComboBox_WANInterface->text()))) {
    if (item == "-") continue;
    QList<QListWidgetItem*> found = CheckListBox_WANif->findItems(Q(item), Qt::MatchExactly);
    // A name in the text that is no candidate gets its own checked item. Without it, merely
    // opening the menu would remove the name from the text.
    QListWidgetItem* it = found.isEmpty() ? new QListWidgetItem(Q(item), CheckListBox_WANif) : found.front();
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Checked);
  }
  FWANBusy = false;
  // The one rebuild for the whole fill. The list is sorted, so the names are gathered in the
  // list's order and not in the order they were typed.
  RebuildWANText();
}

void TNetSettingsFrame::CheckListBox_WANifClickCheck() {
  // Only changes made while the list is not being filled reach the text.
  if (!FWANBusy) RebuildWANText();
}

void TNetSettingsFrame::RebuildWANText() {
  std::vector<std::string> checked;
  for (int i = 0; i < CheckListBox_WANif->count(); ++i)
    if (CheckListBox_WANif->item(i)->checkState() == Qt::Checked) checked.push_back(S(CheckListBox_WANif->item(i)->text()));
  ComboBox_WANInterface->setText(Q(WanText(checked)));
}

bool TNetSettingsFrame::isWANInterface(const std::string& name) const {
  const std::vector<std::string> items = SplitString(S(ComboBox_WANInterface->text()), ",");
  return std::find(items.begin(), items.end(), name) != items.end();
}

// ---------------------------------------------------------------- pages

void TNetSettingsFrame::RebuildPages() {
  {
    // Freeing a page moves the current tab while the lists still hold the freed frames.
    const QSignalBlocker block(PageControl1);
    // The Global page is no interface sheet and survives the deletion, so the current tab stays
    // valid.
    PageControl1->setCurrentIndex(0);
    tabs.ClearAndFree();
    ethXX.Clear();
    brXX.ClearAndFreeItems();
  }
  // The two frames were freed with their sheets. The pointers must be null before the new pages
  // are built, because the interface lists use them whenever they are set.
  VIFFrame = nullptr;
  SXFrame = nullptr;
  VIFsheet = SXsheet = nullptr;
  // The order of these calls is the order of the tabs, as each sheet is appended at the end.
  for (int i = 0; i < FLinuxConf->eth().Count(); ++i) AddEthPage(FLinuxConf->eth().Items(i));
  for (int i = 0; i < FLinuxConf->br().Count(); ++i) AddBrPage(FLinuxConf->br().Items(i));
  const TProductConfSettings* p = Product();
  // Without product settings both optional tabs are left out, and VIFFrame and SXFrame stay null.
  if (p && p->virtualInterfaces()) AddVIFPage();
  if (p && p->serialInterfaces()) AddSXPage();
}

TFrame_InterfaceConfig* TNetSettingsFrame::AddEthPage(TLinuxConf_Network_ethX* ethX) {
  QWidget* sheet = tabs.Add(PageControl1);
  TFrame_InterfaceConfig* f = ethXX.Add(sheet, ethX);
  f->onGetIfUseList = [this](QObject* s, TNameValueStrings& l) { return onGetIfUseList(s, l); };
  f->onBeforeDeleteAIP = [this](QObject* s, QWidget* fr, const std::string& n, bool& a) { onBeforeDelete(s, fr, n, a); };
  f->onBeforeDeleteVLAN = f->onBeforeDeleteAIP;
  // Add has already refreshed the frame, but before the callbacks were set; this second refresh
  // runs with them in place.
  f->UpdateVisual();
  // The tab is looked up by its sheet. It was created hidden under a temporary caption and appears
  // once it has its real name.
  const int i = PageControl1->indexOf(sheet);
  PageControl1->setTabText(i, Q(ethX->ifname()));
  PageControl1->setTabVisible(i, true);
  return f;
}

TBridgeTabControlItem* TNetSettingsFrame::AddBrPage(TLinuxConf_Network_ethBrX* brX) {
  QWidget* sheet = tabs.Add(PageControl1);
  // The sheet carries two frames, the bridge settings above and the interface page below. The
  // callbacks are set on the interface page, where addresses and VLANs are deleted.
  TBridgeTabControlItem* it = brXX.Add(sheet, brX);
  it->br->updateVisual();
  it->eth->onGetIfUseList = [this](QObject* s, TNameValueStrings& l) { return onGetIfUseList(s, l); };
  it->eth->onBeforeDeleteAIP = [this](QObject* s, QWidget* fr, const std::string& n, bool& a) {
    onBeforeDelete(s, fr, n, a);
  };
  it->eth->onBeforeDeleteVLAN = it->eth->onBeforeDeleteAIP;
  it->eth->UpdateVisual();
  const int i = PageControl1->indexOf(sheet);
  PageControl1->setTabText(i, Q(brX->ifname()));
  PageControl1->setTabVisible(i, true);
  return it;
}

TFrame_VirtualInterfaces* TNetSettingsFrame::AddVIFPage() {
  VIFsheet = tabs.Add(PageControl1);
  auto* l = new QVBoxLayout(VIFsheet);
  l->setContentsMargins(0, 0, 0, 0);
  VIFFrame = new TFrame_VirtualInterfaces(VIFsheet);
  VIFFrame->setObjectName("Frame_VIF");
  VIFFrame->hide();
  l->addWidget(VIFFrame);
  VIFFrame->SetvifList(&FLinuxConf->vif());
  VIFFrame->UpdateVisual();
  VIFFrame->show();
  // The callbacks let the frame ask which interfaces are in use and have a deletion confirmed.
  // They come after the first refresh, so another one follows.
  VIFFrame->onGetIfUseList = [this](QObject* s, TNameValueStrings& li) { return onGetIfUseList(s, li); };
  VIFFrame->onBeforeDeleteVIF = [this](QObject* s, QWidget* fr, const std::string& n, bool& a) {
    onBeforeDelete(s, fr, n, a);
  };
  VIFFrame->UpdateVisual();
  const int i = PageControl1->indexOf(VIFsheet);
  PageControl1->setTabText(i, "virtual");
  PageControl1->setTabVisible(i, true);
  return VIFFrame;
}

TFrame_serialif_list* TNetSettingsFrame::AddSXPage() {
  SXsheet = tabs.Add(PageControl1);
  auto* l = new QVBoxLayout(SXsheet);
  l->setContentsMargins(0, 0, 0, 0);
  SXFrame = new TFrame_serialif_list(SXsheet);
  SXFrame->setObjectName("Frame_SX");
  SXFrame->hide();
  l->addWidget(SXFrame);
  SXFrame->SetsxList(&FLinuxConf->sx());
  SXFrame->UpdateVisual();
  SXFrame->show();
  SXFrame->onGetIfUseList = [this](QObject* s, TNameValueStrings& li) { return onGetIfUseList(s, li); };
  SXFrame->onBeforeDeleteSX = [this](QObject* s, QWidget* fr, const std::string& n, bool& a) {
    onBeforeDelete(s, fr, n, a);
  };
  // The serial page also asks which ports it may offer; the answer depends on the product and on
  // the protocols set for the ports.
  SXFrame->onGetAllowedPorts = [this](QObject* s, TStrings& li) { AllowedSerialPorts(s, li); };
  SXFrame->UpdateVisual();
  const int i = PageControl1->indexOf(SXsheet);
  PageControl1->setTabText(i, "serial");
  PageControl1->setTabVisible(i, true);
  return SXFrame;
}

TFrame_InterfaceConfig* TNetSettingsFrame::getEthFrame(QWidget* sheet) const {
  // The empty name matches any object name. The search stops at direct children, so a frame nested
  // deeper in the sheet is not taken for the sheet's own.
  return sheet ? sheet->findChild<TFrame_InterfaceConfig*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TFrame_Bridge* TNetSettingsFrame::getBrFrame(QWidget* sheet) const {
  return sheet ? sheet->findChild<TFrame_Bridge*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Brings a page up to date when its tab is opened, since bridge members and the WAN selection may
// have changed on other tabs meanwhile.
void TNetSettingsFrame::TabSheetOnShow(QWidget* sheet) {
  if (sheet == VIFsheet && VIFFrame) {
    VIFFrame->UpdateVisual();
    return;
  }
  if (sheet == SXsheet && SXFrame) {
    SXFrame->UpdateVisual();
    return;
  }
  // A bridge sheet holds an interface frame too, so it has to be sorted out first; otherwise it
  // would be treated below as a plain ethernet page.
  if (getBrFrame(sheet)) return;
  TFrame_InterfaceConfig* f = getEthFrame(sheet);
  if (!f) return;
  TBridgeTabControlItem* br = brXX.isInBridge(f);
  // An interface that belongs to a bridge is configured through it, so its own page is disabled
  // and told the bridge's name. An empty name tells it that it is free again.
  sheet->setEnabled(!br);
  f->bridged(br ? br->eth->ethBaseName() : std::string());
  // Split access applies to an interface when the box is ticked and the WAN text names it.
  f->Setsplit(CheckBox_SplitAccess->isChecked() && isWANInterface(f->ethBaseName()));
  f->UpdateVisual();
}

// ---------------------------------------------------------------- interface lists

const TStrings& TNetSettingsFrame::ifList() {
  // ifList and ifList_valid fill the same member and return a reference to it. The next call of
  // either rewrites the result, so a caller that needs it longer must copy it.
  FIFList.clear();
  FIFList.push_back("any");
  TGWSetupData* d = MainConfigData();
  if (d && d->GeneralConf && d->GeneralConf->GPRSModem_enabled) FIFList.push_back("ppp0");
  // Members of a bridge are left out; the bridge itself is added in their place by the loop after
  // this one.
  for (TFrame_InterfaceConfig* f : ethXX.items())
    if (!brXX.isInBridge(f)) f->tmpIFListA(FIFList, true);
  for (TBridgeTabControlItem* it : brXX.items()) it->eth->tmpIFListA(FIFList, true);
  if (VIFFrame) VIFFrame->tmpIFListA(FIFList, true);
  if (SXFrame) SXFrame->tmpIFListA(FIFList, true);
  if (FLinuxConf && FLinuxConf->parent()) {
    TLinuxConf* lc = FLinuxConf->parent();
    lc->VPNList().GetIfListA(FIFList);
    lc->l2tp()->GetIfListA(FIFList);
  }
  return FIFList;
}

// The stricter list, used for the management rows. A bridge takes part just when it is enabled and
// its list of member interfaces is marked valid, and the frames are asked with false instead of
// true.
const TStrings& TNetSettingsFrame::ifList_valid() {
  FIFList.clear();
  FIFList.push_back("any");
  TGWSetupData* d = MainConfigData();
  if (d && d->GeneralConf && d->GeneralConf->GPRSModem_enabled) FIFList.push_back("ppp0");
  for (TFrame_InterfaceConfig* f : ethXX.items())
    if (!brXX.isInBridge(f)) f->tmpIFListA(FIFList, false);
  for (TBridgeTabControlItem* it : brXX.items())
    if (it->br->CheckBox_EnableBridge->isChecked() && TagValid(it->br->Edit_BridgeInterfaces))
      it->eth->tmpIFListA(FIFList, false);
  if (VIFFrame) VIFFrame->tmpIFListA(FIFList, false);
  if (SXFrame) SXFrame->tmpIFListA(FIFList, false);
  if (FLinuxConf && FLinuxConf->parent()) {
    TLinuxConf* lc = FLinuxConf->parent();
    lc->VPNList().GetIfListA(FIFList);
    lc->l2tp()->GetIfListA(FIFList);
    lc->wg()->GetIfListA(FIFList);
  }
  return FIFList;
}

const TStrings& TNetSettingsFrame::ifNATCheckList_valid() {
  // Has its own buffer, so filling it leaves a list obtained from ifList or ifList_valid intact.
  FIFNATCheckList.clear();
  for (TFrame_InterfaceConfig* f : ethXX.items()) f->tmpIFIPMaskListA(FIFNATCheckList, false);
  for (TBridgeTabControlItem* it : brXX.items()) it->eth->tmpIFIPMaskListA(FIFNATCheckList, false);
  return FIFNATCheckList;
}

std::string TNetSettingsFrame::NetworkAndMask(const std::string& ifname) {
  std::string ipm;
  // The first frame with an answer wins, and the ethernet pages are asked before the bridges. The
  // later frames are skipped once ipm is filled.
  for (TFrame_InterfaceConfig* f : ethXX.items())
    if (ipm.empty()) ipm = f->IpAndMask(ifname);
  for (TBridgeTabControlItem* it : brXX.items())
    if (ipm.empty()) ipm = it->eth->IpAndMask(ifname);
  if (ipm.empty()) return {};
  TIPv4_Network net;
  // The address comes from a page that may be half edited. Text that cannot be parsed gives an
  // empty result instead of an exception in the middle of a refresh.
  try {
    net.SetFromText(ipm);
  } catch (...) {
    return {};
  }
  // An address equal to the default TIPv4 value counts as not set, so the management row gets no
  // default from it.
  return net.ip() == TIPv4{} ? std::string() : net.s_NetworkAndMask();
}

std::string TNetSettingsFrame::ifUseList() const { return UseListToText(FIFUseList); }

void TNetSettingsFrame::SetifUseList(const std::string& text) { FIFUseList = UseListFromText(text); }

bool TNetSettingsFrame::onGetIfUseList(QObject*, TNameValueStrings& list) {
  // The caller receives a copy, so changes to it do not reach FIFUseList.
  list = FIFUseList;
  return true;
}

void TNetSettingsFrame::onBeforeDelete(QObject*, QWidget*, const std::string& ifname, bool& allow) {
  // An interface without recorded uses can go at once: allow is left as the caller set it, and no
  // dialog appears.
  if (TIntegerRange(FIFUseList.Values(ifname)).isEmpty()) return;
  TForm_ReplaceIF* f = GetForm_ReplaceIF();
  // Copied on purpose: ifList returns the shared buffer, which another call could rewrite while
  // the dialog is open.
  const TStrings all = ifList();
  f->SetallInterfaces(&all);
  // The dialog receives the address of the frame's own use list, not a copy. The deletion goes
  // ahead just when the user accepts.
  f->SetIFPortList(&FIFUseList);
  f->Setifname(ifname);
  allow = ShowModal(*f) == QDialog::Accepted;
  // The list is a local variable, so the form must not keep its address after this method returns.
  f->SetallInterfaces(nullptr);
}

void TNetSettingsFrame::AllowedSerialPorts(QObject*, TStrings& list) {
  TGWSetupData* d = MainConfigData();
  const TProductConfSettings* p = Product();
  if (!d || !p) return;
  // One flag for each of the 256 values a port number of one byte can have, which turns the
  // product's set into the plain form the rule function takes.
  std::vector<bool> inSet(256);
  for (int i = 0; i < 256; ++i) inSet[static_cast<std::size_t>(i)] = p->serialifPorts().Contains(static_cast<std::uint8_t>(i));
  std::vector<int> protocols;
  for (int i = 0; i < d->PortCount(); ++i) protocols.push_back(d->GetPrt(i)->protocol());
  // The prefix is needed because this method hides the free function of the same name. Names are
  // appended, so whatever the list already holds stays in it.
  for (const std::string& n : gw::AllowedSerialPorts(inSet, d->PortCount(), protocols)) list.push_back(n);
}

}  // namespace gw
