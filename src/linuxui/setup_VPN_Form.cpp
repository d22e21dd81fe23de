/*
 * Edits the OpenVPN client tunnels in a dialog with one page and a row of tabs, one tab for each
 * tunnel and an "Add" tab while there is room. The dialog fills a working list from the document,
 * and the tabs carry raw pointers into it. The page shows one tunnel at a time: SetVPNData fills
 * the controls and Apply writes them back, so Apply has to run before another tunnel is shown. OK
 * checks the tabs' tunnels, copies the working list to the document and marks it changed. FBusy
 * silences the tab signal while the code rearranges tabs, and FShowing does the same for the file
 * fields.
 */
#include "setup_VPN_Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QShowEvent>
#include <QVBoxLayout>
#include <filesystem>

#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Frame.h"
#include "setup_LinuxConf_VPN.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_fileDialogs.h"
#include "setup_forms.h"
#include "setup_messages.h"
#include "setup_validColour.h"
#include "setup_vpnPage.h"

namespace gw {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Limit on the tabs, counting the "Add" tab: with three tunnels the fourth tab is "Add", and with
// four tunnels there is none.
constexpr int kMaxTabs = 4;
constexpr int kNumMax = 32000;

QLineEdit* MakeEdit(QWidget* parent, const char* name, const char* hint, const char* initial = "") {
  auto* e = new QLineEdit(QString::fromUtf8(initial), parent);
  e->setObjectName(QString::fromUtf8(name));
  if (*hint) e->setToolTip(QString::fromUtf8(hint));
  return e;
}

// The error_code overload reports trouble such as an unreadable directory as false instead of
// throwing, which matters because Edit_CAChange calls this on every keystroke. A directory is not
// a regular file and gives false too.
bool LocalFileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

void SetNumberField(QLineEdit* e, std::int32_t v, std::int32_t hi) { e->setText(Q(vpnpage::NumberShown(v, 0, hi))); }

}  // namespace

// ---------------------------------------------------------------- page

TVPNFrame::TVPNFrame(QWidget* parent) : QWidget(parent) {
  setObjectName("VPNFrame1");
  const char* numHint = "Enable internal UDP datagram fragmentation";
  Edit_ServerIP = MakeEdit(this, "Edit_ServerIP", "VPN server address");
  Edit_ServerPort = MakeEdit(this, "Edit_ServerPort", "VPN Server port", "1197");
  CheckBox_VPNServerRoutes = new QCheckBox("Accept options pushed by the server (--pull)", this);
  CheckBox_VPNServerRoutes->setObjectName("CheckBox_VPNServerRoutes");
  CheckBox_LZO = new QCheckBox("Use fast LZO compression", this);
  CheckBox_LZO->setObjectName("CheckBox_LZO");
  Edit_Ping = MakeEdit(this, "Edit_Ping", numHint, "0");
  Edit_TLSKey = MakeEdit(this, "Edit_TLSKey", "tls-auth key");
  Edit_CA = MakeEdit(this, "Edit_CA", "SSL/TLS root certificate. Same for all clients");
  Edit_Cert = MakeEdit(this, "Edit_Cert", "Client certificate");
  Edit_Key = MakeEdit(this, "Edit_Key", "Client public key");
  Edit_LocalIP = MakeEdit(this, "Edit_LocalIP", "Desired IP for Virtual network adapter");
  Edit_RemoteIP = MakeEdit(this, "Edit_RemoteIP", "Desired IP for Virtual network adapter");
  Edit_Fragment = MakeEdit(this, "Edit_Fragment", numHint, "0");
  Edit_PingExit = MakeEdit(this, "Edit_PingExit", numHint, "0");
  Edit_ReplayN = MakeEdit(this, "Edit_ReplayN", numHint, "0");
  Edit_ReplayT = MakeEdit(this, "Edit_ReplayT", numHint, "0");
  Edit_TLSTimeout = MakeEdit(this, "Edit_TLSTimeout", numHint, "0");
  Edit_Inactive = MakeEdit(this, "Edit_Inactive", numHint, "0");
  ComboBox_Cipher = new QComboBox(this);
  ComboBox_Cipher->setObjectName("ComboBox_Cipher");
  ComboBox_Cipher->setEditable(true);
  ComboBox_Auth = new QComboBox(this);
  ComboBox_Auth->setObjectName("ComboBox_Auth");
  ComboBox_Auth->setEditable(true);
  for (const std::string& a : vpnpage::AuthList()) ComboBox_Auth->addItem(Q(a));
  for (const std::string& c : vpnpage::CipherList()) ComboBox_Cipher->addItem(Q(c));
  ComboBox_Auth->setCurrentIndex(0);
  ComboBox_Cipher->setCurrentIndex(0);
  CheckBox_RouteNoPull = new QCheckBox("Deny routes from server (--route-nopull)", this);
  CheckBox_RouteNoPull->setObjectName("CheckBox_RouteNoPull");
  auto button = [this](const char* name, const char* caption, const char* hint = "") {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromUtf8(name));
    if (*hint) b->setToolTip(QString::fromUtf8(hint));
    return b;
  };
  Button_TLSKey = button("Button_TLSKey", "TLS key:");
  Button_CACert = button("Button_CACert", "CA cert:");
  Button_Cert = button("Button_Cert", "Cert:");
  Button_Key = button("Button_Key", "Key:");
  Button_Import = button("Button_Import", "Import Settings", "Load from OVPN file");

  auto* top = new QVBoxLayout(this);
  auto* heading = new QLabel("SSL/TLS Mode VPN", this);
  QFont f = heading->font();
  f.setBold(true);
  heading->setFont(f);
  top->addWidget(heading);

  auto* server = new QGroupBox("Server", this);
  auto* sl = new QFormLayout(server);
  sl->addRow("Server address:", Edit_ServerIP);
  sl->addRow("Server port:", Edit_ServerPort);
  top->addWidget(server);

  auto* client = new QGroupBox("Client", this);
  auto* g = new QGridLayout(client);
  // Row counter of the grid: the last widget placed in a row advances it with r++, so rows can be
  // inserted without renumbering the others.
  int r = 0;
  g->addWidget(CheckBox_VPNServerRoutes, r++, 0, 1, 4);
  g->addWidget(CheckBox_RouteNoPull, r++, 0, 1, 4);
  g->addWidget(CheckBox_LZO, r++, 0, 1, 4);
  for (auto [b, e] : {std::pair{Button_TLSKey, Edit_TLSKey}, {Button_CACert, Edit_CA}, {Button_Cert, Edit_Cert},
                      {Button_Key, Edit_Key}}) {
    g->addWidget(b, r, 0);
    g->addWidget(e, r++, 1, 1, 3);
  }
  auto label = [client](const char* t) { return new QLabel(QString::fromUtf8(t), client); };
  g->addWidget(label("Local IP:"), r, 0);
  g->addWidget(Edit_LocalIP, r, 1);
  g->addWidget(label("Remote IP:"), r, 2);
  g->addWidget(Edit_RemoteIP, r++, 3);
  g->addWidget(label("Ping:"), r, 0);
  g->addWidget(Edit_Ping, r, 1);
  g->addWidget(label("Ping exit"), r, 2);
  g->addWidget(Edit_PingExit, r++, 3);
  g->addWidget(label("Fragment:"), r, 0);
  g->addWidget(Edit_Fragment, r, 1);
  g->addWidget(label("Inactive"), r, 2);
  g->addWidget(Edit_Inactive, r++, 3);
  g->addWidget(label("TLS timeout"), r, 0);
  g->addWidget(Edit_TLSTimeout, r++, 1);
  g->addWidget(label("Replay window"), r, 0);
  auto* rw = new QHBoxLayout();
  rw->addWidget(label("size"));
  rw->addWidget(Edit_ReplayN);
  rw->addWidget(label("time"));
  rw->addWidget(Edit_ReplayT);
  g->addLayout(rw, r++, 1, 1, 3);
  g->addWidget(label("Cipher"), r, 0);
  g->addWidget(ComboBox_Cipher, r, 1);
  g->addWidget(label("Auth"), r, 2);
  g->addWidget(ComboBox_Auth, r++, 3);
  g->addWidget(Button_Import, r++, 0, 1, 2);
  top->addWidget(client);
  top->addStretch(1);

  for (QLineEdit* e : {Edit_ServerIP, Edit_LocalIP, Edit_RemoteIP})
    connect(e, &QLineEdit::textChanged, this, GuardSlot([this] { Edit_ServerIPChange(); }));
  connect(Edit_ServerPort, &QLineEdit::textChanged, this, GuardSlot([this] { Edit_ServerPortChange(); }));
  // The four file fields share one handler and pass themselves along, so that it can tell which
  // item of the tunnel to change.
  for (QLineEdit* e : {Edit_CA, Edit_Cert, Edit_Key, Edit_TLSKey})
    connect(e, &QLineEdit::textChanged, this, GuardSlot([this, e] { Edit_CAChange(e); }));
  for (QPushButton* b : {Button_TLSKey, Button_CACert, Button_Cert, Button_Key, Button_Import})
    connect(b, &QPushButton::clicked, this, GuardSlot([this, b] { Button_CACertClick(b); }));
  // clicked is emitted for the user's clicks but not for setChecked, so filling the page does not
  // run this handler. SetVPNData calls UpdateEnabling itself for that reason.
  for (QCheckBox* c : {CheckBox_VPNServerRoutes, CheckBox_RouteNoPull})
    connect(c, &QCheckBox::clicked, this, GuardSlot([this] { CheckBox_VPNServerRoutesClick(); }));
  // The initial texts were set before the signals were connected, so the first colours and enabled
  // states have to be worked out by hand.
  Edit_ServerIPChange();
  Edit_ServerPortChange();
  UpdateFileValidity();
  UpdateEnabling();
}

// Shows a value even if the list does not offer it, by appending it as a new entry. Without this,
// a cipher known only from an imported file would be lost when Apply reads the combo box back.
// findText matches case by default, so a different spelling becomes an entry of its own.
void TVPNFrame::ShowCombo(QComboBox* combo, const std::string& value) {
  // An empty value means that the tunnel names none. The selection and the edit text are both
  // cleared, so that Apply stores an empty string again instead of the previous tunnel's choice.
  if (value.empty()) {
    combo->setCurrentIndex(-1);
    combo->setEditText({});
    return;
  }
  int i = combo->findText(Q(value));
  if (i < 0) {
    combo->addItem(Q(value));
    i = combo->count() - 1;
  }
  combo->setCurrentIndex(i);
}

// Fills the page from a tunnel without saving the one shown before; callers that need its edits
// call Apply first. With null, the values and the current tunnel stay as they are, and only the
// enabled states and colours are refreshed.
void TVPNFrame::SetVPNData(TLinuxConf_VPN* vpn) {
  if (vpn) {
    // Setting the file fields emits textChanged. With the flag up, Edit_CAChange ignores it;
    // otherwise showing a tunnel would load its files again or clear items.
    FShowing = true;
    FVPN = vpn;
    const TLinuxConf_VPN_Data& d = vpn->data();
    Edit_ServerIP->clear();
    Edit_ServerPort->clear();
    FRemote3rd.clear();
    const vpnpage::TRemote rem = vpnpage::SplitRemote(d.remote);
    const bool hasRemote = d.remote.starts_with("remote");
    Edit_ServerIP->setText(Q(rem.server));
    Edit_ServerPort->setText(Q(vpnpage::PortShown(rem, hasRemote)));
    // The page has no control for this remaining part of the remote line. It is kept here so that
    // Apply can put it back when it joins the line.
    FRemote3rd = rem.third;
    const auto [local, remote] = vpnpage::SplitIfconfig(d.ifconfig);
    Edit_LocalIP->setText(Q(local));
    Edit_RemoteIP->setText(Q(remote));
    // In OpenVPN "client" implies "pull", so either one ticks the box. Apply takes the two apart
    // again.
    CheckBox_VPNServerRoutes->setChecked(d.pull || d.client);
    CheckBox_RouteNoPull->setChecked(d.route_nopull);
    CheckBox_LZO->setChecked(d.LZOcompression);
    SetNumberField(Edit_Fragment, d.fragment, 1500);
    SetNumberField(Edit_Inactive, d.inactive, kNumMax);
    SetNumberField(Edit_Ping, d.ping, kNumMax);
    SetNumberField(Edit_PingExit, d.ping_exit, kNumMax);
    SetNumberField(Edit_TLSTimeout, d.tls_timeout, kNumMax);
    // A negative replay value is raised to 0 before it is shown, so -1 is treated like 0.
    Edit_ReplayN->setText(Q(vpnpage::NumberShown(std::max(d.replay_window_n, 0), 0, kNumMax)));
    Edit_ReplayT->setText(Q(vpnpage::NumberShown(std::max(d.replay_window_t, 0), 0, kNumMax)));
    Edit_CA->setText(Q(vpn->displayPath("ca")));
    Edit_Cert->setText(Q(vpn->displayPath("cert")));
    Edit_Key->setText(Q(vpn->displayPath("key")));
    Edit_TLSKey->setText(Q(vpn->displayPath("tls-auth")));
    ShowCombo(ComboBox_Cipher, d.cipher);
    ShowCombo(ComboBox_Auth, d.auth);
    FShowing = false;
    // Validity is worked out once more after filling, because a field whose text did not change
    // emits no signal, and the file fields depend on the tunnel, not on their text.
    Edit_ServerIPChange();
    Edit_ServerPortChange();
    UpdateFileValidity();
  }
  UpdateEnabling();
  for (QLineEdit* e : {Edit_ServerIP, Edit_ServerPort, Edit_CA, Edit_Cert, Edit_Key}) UpdateEditColour(e);
}

// Writes the controls into the tunnel before handing it out, so the caller sees the current edits.
// Null when no tunnel is shown.
TLinuxConf_VPN* TVPNFrame::VPNData() {
  Apply();
  return FVPN;
}

// With pull on, the addresses come from the server, so the local and remote fields are disabled,
// and refusing pushed routes becomes a meaningful choice. The address fields are recoloured
// afterwards because their enabled state may have changed.
void TVPNFrame::UpdateEnabling() {
  const bool pull = CheckBox_VPNServerRoutes->isChecked();
  CheckBox_RouteNoPull->setEnabled(pull);
  Edit_LocalIP->setEnabled(!pull);
  Edit_RemoteIP->setEnabled(!pull);
  UpdateEditColour(Edit_LocalIP);
  UpdateEditColour(Edit_RemoteIP);
}

// Checks all three address fields whichever one changed. Local and remote get a verdict even while
// disabled, but InvalidReason disregards them when pull is on.
void TVPNFrame::Edit_ServerIPChange() {
  for (QLineEdit* e : {Edit_ServerIP, Edit_LocalIP, Edit_RemoteIP}) {
    SetValidColour(e, vpnpage::HostValid(S(e->text())));
    UpdateEditColour(e);
  }
}

void TVPNFrame::Edit_ServerPortChange() { SetValidColour(Edit_ServerPort, vpnpage::PortValid(S(Edit_ServerPort->text()))); }

// The verdict depends on whether the tunnel holds a file, not on the text in the field. A mistyped
// path therefore leaves the colour of the file loaded earlier. The TLS key is not judged, as a
// tunnel may do without one.
void TVPNFrame::UpdateFileValidity() {
  SetValidColour(Edit_CA, FVPN && !FVPN->displayPath("ca").empty());
  SetValidColour(Edit_Cert, FVPN && !FVPN->displayPath("cert").empty());
  SetValidColour(Edit_Key, FVPN && !FVPN->displayPath("key").empty());
}

// Follows the user's typing in a file field. Empty text removes the item, and the path of an
// existing file loads it. Anything else, such as a half-typed path, changes nothing, so the
// earlier file stays in the tunnel until the path is complete.
void TVPNFrame::Edit_CAChange(QLineEdit* field) {
  if (FShowing || !FVPN) return;
  const std::string text = S(field->text());
  const char* id = field == Edit_CA ? "ca" : field == Edit_Cert ? "cert" : field == Edit_Key ? "key" : "tls-auth";
  TLinuxConf_VPN_Data& d = FVPN->data();
  std::string& item = field == Edit_CA ? d.ca : field == Edit_Cert ? d.cert : field == Edit_Key ? d.key : d.TLSkey;
  if (text.empty())
    item.clear();
  else if (LocalFileExists(text))
    FVPN->LoadFile(text, id, false);
  if (field != Edit_TLSKey) UpdateFileValidity();
}

// One handler for the five buttons. The four file buttons set a target field and item name; Import
// leaves the field null, and that null selects the import branch below.
void TVPNFrame::Button_CACertClick(QPushButton* button) {
  if (!FVPN) return;
  TFileDialogRequest req;
  const char* crt = "Any filetype(*)|*|crt file(*.crt)|*.crt";
  const char* key = "Any filetype(*)|*|key file(*.key)|*.key";
  QLineEdit* field = nullptr;
  const char* id = "";
  if (button == Button_Import) {
    req.title = "Pick .ovpn/.conf/archive file";
    req.filter =
        ".ovpn file(*.ovpn)|*.ovpn|.conf file(*.conf)|*.conf|Archive file(*.7z,*.gz,*.tgz,*.xz)|*.7z;*.gz;*.tgz;*.xz|"
        "Any filetype(*)|*";
  } else if (button == Button_CACert) {
    req = {false, "Pick CA Cert", crt, {}, 1};
    field = Edit_CA;
    id = "ca";
  } else if (button == Button_Cert) {
    req = {false, "Pick Cert", crt, {}, 1};
    field = Edit_Cert;
    id = "cert";
  } else if (button == Button_Key) {
    req = {false, "Pick Key", key, {}, 1};
    field = Edit_Key;
    id = "key";
  } else {
    req = {false, "Pick TLS Key", key, {}, 1};
    field = Edit_TLSKey;
    id = "tls-auth";
  }
  const std::string name = AskFileName(req, this);
  // An empty name means that the dialog was cancelled. Both this and a name that is no regular
  // file leave the tunnel as it was.
  if (name.empty() || !LocalFileExists(name)) return;
  if (!field) {
    // The old configuration is emptied first, so that settings missing from the imported file do
    // not survive from the previous one. toData has to follow ImportConf and come before
    // SetVPNData, which fills the page from the data.
    FVPN->conf()->Setdata({});
    FVPN->ImportConf(name, false);
    FVPN->toData();
    FVPN->AddLogStatus();
    SetVPNData(FVPN);
    // What the import could not take is told, not lost without a word.
    std::string warn;
    for (const std::string& w : FVPN->importWarnings()) warn += w + "\n";
    if (!warn.empty()) ShowMessage(warn, "Import Settings", mtWarning);
    return;
  }
  // The file is loaded here and not left to the field's signal: if the same path is picked again,
  // setText changes nothing and emits nothing, and new contents of the file would be missed.
  FVPN->LoadFile(name, id, false);
  field->setText(Q(name));
  UpdateFileValidity();
}

void TVPNFrame::CheckBox_VPNServerRoutesClick() { UpdateEnabling(); }

bool TVPNFrame::isDataValid() const { return InvalidReason().empty(); }

// Returns the caption of the first bad field in page order, ready for the message in
// Button_OKClick, or an empty string when the page passes. The address pair counts only without
// pull. A missing tunnel is reported as "CA cert:", and that test also keeps the lines after it
// from using a null pointer.
std::string TVPNFrame::InvalidReason() const {
  if (!vpnpage::HostValid(S(Edit_ServerIP->text()))) return "Server address:";
  if (!vpnpage::PortValid(S(Edit_ServerPort->text()))) return "Server port:";
  if (!CheckBox_VPNServerRoutes->isChecked()) {
    if (!vpnpage::HostValid(S(Edit_LocalIP->text()))) return "Local IP:";
    if (!vpnpage::HostValid(S(Edit_RemoteIP->text()))) return "Remote IP:";
  }
  if (!FVPN || FVPN->displayPath("ca").empty()) return "CA cert:";
  if (FVPN->displayPath("cert").empty()) return "Cert:";
  if (FVPN->displayPath("key").empty()) return "Key:";
  return {};
}

// Writes the page into the current tunnel, including input that fails the checks; such a tunnel is
// marked invalid instead of being held back. Nothing happens when no tunnel is shown.
void TVPNFrame::Apply() {
  if (!FVPN) return;
  TLinuxConf_VPN_Data& d = FVPN->data();
  d.remote = vpnpage::JoinRemote(S(Edit_ServerIP->text()), S(Edit_ServerPort->text()), FRemote3rd);
  // Two empty fields keep no line: "ifconfig" without its addresses stops OpenVPN.
  const std::string local = S(Edit_LocalIP->text()), remote = S(Edit_RemoteIP->text());
  d.ifconfig = local.empty() && remote.empty() ? std::string() : "ifconfig " + local + " " + remote;
  // The checks read the controls, which show one tunnel at a time. The reason is therefore stored
  // for each tunnel, so that OK can still explain a tunnel whose tab was left earlier.
  FReasons[FVPN] = InvalidReason();
  d.Setvalid(FReasons[FVPN].empty());
  // If the box is ticked, an existing "client" already covers pull and is left alone. If it is
  // cleared, "client" cannot stay, because it would bring pull back; it is replaced by its other
  // half. For example, client on and pull off becomes tls_client on, client off, pull off.
  if (CheckBox_VPNServerRoutes->isChecked()) {
    if (!d.client) d.pull = true;
  } else {
    d.pull = false;
    if (d.client) {
      d.tls_client = true;
      d.client = false;
    }
  }
  d.route_nopull = CheckBox_RouteNoPull->isChecked();
  // The fallback passed for these numbers is -1, while the two replay values below use 0, the
  // lowest value SetVPNData shows for them.
  d.fragment = vpnpage::NumberRead(S(Edit_Fragment->text()), -1);
  d.LZOcompression = CheckBox_LZO->isChecked();
  d.inactive = vpnpage::NumberRead(S(Edit_Inactive->text()), -1);
  d.ping = vpnpage::NumberRead(S(Edit_Ping->text()), -1);
  d.ping_exit = vpnpage::NumberRead(S(Edit_PingExit->text()), -1);
  d.tls_timeout = vpnpage::NumberRead(S(Edit_TLSTimeout->text()), -1);
  d.replay_window_n = vpnpage::NumberRead(S(Edit_ReplayN->text()), 0);
  d.replay_window_t = vpnpage::NumberRead(S(Edit_ReplayT->text()), 0);
  d.cipher = S(ComboBox_Cipher->currentText());
  d.auth = S(ComboBox_Auth->currentText());
}

// ---------------------------------------------------------------- dialog

TForm_VPN::TForm_VPN(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_VPN");
  setWindowTitle("VPN Client Config");
  auto* top = new QVBoxLayout(this);
  TabControl_VPN = new QTabBar(this);
  TabControl_VPN->setObjectName("TabControl_VPN");
  TabControl_VPN->setExpanding(false);
  top->addWidget(TabControl_VPN);
  VPNFrame1 = new TVPNFrame(this);
  top->addWidget(VPNFrame1, 1);
  GridPanel1 = new QWidget(this);
  GridPanel1->setObjectName("GridPanel1");
  auto* gl = new QHBoxLayout(GridPanel1);
  Button1 = new QPushButton("Add", GridPanel1);
  Button1->setObjectName("Button1");
  gl->addStretch(1);
  gl->addWidget(Button1);
  gl->addStretch(1);
  top->addWidget(GridPanel1);
  GridPanel1->hide();
  auto* bar = new QHBoxLayout();
  Button_Delete = new QPushButton("Remove", this);
  Button_Delete->setObjectName("Button_Delete");
  Button_OK = new QPushButton("OK", this);
  Button_OK->setObjectName("Button_OK");
  Button_OK->setDefault(true);
  Button_Cancel = new QPushButton("Cancel", this);
  Button_Cancel->setObjectName("Button_Cancel");
  bar->addWidget(Button_Delete);
  bar->addStretch(1);
  bar->addWidget(Button_OK);
  bar->addWidget(Button_Cancel);
  top->addLayout(bar);
  // The flag is tested when the signal arrives, so adding, removing or selecting tabs in code does
  // not start a tab change halfway through.
  connect(TabControl_VPN, &QTabBar::currentChanged, this, GuardSlot([this](int i) {
            if (!FBusy) TabControl_VPNChange(i);
          }));
  connect(Button1, &QPushButton::clicked, this, GuardSlot([this] { Button1Click(); }));
  connect(Button_Delete, &QPushButton::clicked, this, GuardSlot([this] { Button_DeleteClick(); }));
  connect(Button_OK, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  connect(Button_Cancel, &QPushButton::clicked, this, GuardSlot([this] { Button_CancelClick(); }));
}

TForm_VPN::~TForm_VPN() = default;

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. Rebuilding the tabs then would throw away the edits made so far.
void TForm_VPN::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) Guarded([this] { FormShow(); });
}

// Gives the tunnel behind a tab, or null for the "Add" tab. An index without a tab has no data and
// gives null too, so callers may ask for tab 0 of an empty bar.
TLinuxConf_VPN* TForm_VPN::TabVPN(int index) const {
  return reinterpret_cast<TLinuxConf_VPN*>(TabControl_VPN->tabData(index).value<quintptr>());
}

// The tab stores a plain address and owns nothing. The tab must be removed or given new data
// before the tunnel it points to goes away.
void TForm_VPN::SetTabVPN(int index, TLinuxConf_VPN* vpn) {
  TabControl_VPN->setTabData(index, QVariant::fromValue(reinterpret_cast<quintptr>(vpn)));
}

int TForm_VPN::AddTab(const QString& caption, TLinuxConf_VPN* vpn) {
  const int i = TabControl_VPN->addTab(caption);
  SetTabVPN(i, vpn);
  return i;
}

bool TForm_VPN::LastIsAdd() const {
  const int n = TabControl_VPN->count();
  return n > 0 && !TabVPN(n - 1);
}

// With two tunnels and no "Add" tab, n is 2 and one is appended; with four tunnels n equals the
// limit and the bar stays as it is.
void TForm_VPN::AppendAddTabIfRoom() {
  const int n = TabControl_VPN->count();
  if (n == 0 || (n < kMaxTabs && !LastIsAdd())) AddTab("Add", nullptr);
}

// Creates a tunnel in the working list and may return null. It starts as not ok, and only
// Button_OKClick sets that flag, for tunnels that still have a tab.
TLinuxConf_VPN* TForm_VPN::NewTunnel() {
  TLinuxConf_VPN* v = FVPNList->AddVPN(-1, MainConfigData());
  if (v) v->data().Setok(false);
  return v;
}

// Rebuilds the dialog from the document at each opening. The main frame's pending edits are
// written to the model first, so that the tunnels are copied from its current state.
void TForm_VPN::FormShow() {
  FBusy = true;
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->toLinuxConf();
  // The page and the tabs refer to tunnels of the previous working list, so both are emptied
  // before that list is refilled.
  VPNFrame1->Clear();
  while (TabControl_VPN->count() > 0) TabControl_VPN->removeTab(0);
  TLinuxConf* lc = MainLinuxConf();
  if (!FVPNList) FVPNList = std::make_unique<TLinuxConf_VPNList>();
  if (lc) {
    lc->VPNList().fromFiles();
    FVPNList->CopyFrom(lc->VPNList(), MainConfigData());
  } else {
    FVPNList->Clear();
  }
  FVPNList->fromFiles();
  // Only tunnels marked ok get a tab; the others stay in the list unseen.
  for (const auto& v : *FVPNList)
    if (v->data().ok()) AddTab(Q(v->devName()), v.get());
  if (TabControl_VPN->count() > 0) {
    // The tab signal is silenced here, so selecting the first tab does not fill the page and
    // SetVPNData has to be called directly.
    TabControl_VPN->setCurrentIndex(0);
    VPNFrame1->SetVPNData(TabVPN(0));
  }
  AppendAddTabIfRoom();
  FBusy = false;
  GridPanel1->hide();
  showEmptyForm();
}

// Without a tunnel, which means at most the "Add" tab is left, the page is cleared and disabled
// and the panel with the Add button appears. The other branch does not hide the panel; the callers
// do that.
void TForm_VPN::showEmptyForm() {
  if (TabControl_VPN->count() <= 1 && !TabVPN(0)) {
    GridPanel1->show();
    VPNFrame1->Clear();
    VPNFrame1->setEnabled(false);
  } else {
    VPNFrame1->setEnabled(true);
  }
}

// Handles a newly selected tab. Selecting the last one turns "Add" into a tunnel and appends the
// next "Add". With tabs A, B, Add, choosing index 2 creates a tunnel there and puts "Add" at 3;
// choosing 3 then creates the fourth tunnel and appends nothing.
void TForm_VPN::TabControl_VPNChange(int i) {
  if (i < 0) return;
  FBusy = true;
  GridPanel1->hide();
  const int n = TabControl_VPN->count();
  if (i == n - 1 && i < kMaxTabs) {
    if (!TabVPN(i))
      if (TLinuxConf_VPN* v = NewTunnel()) SetTabVPN(i, v);
    if (i < kMaxTabs - 1) AddTab("Add", nullptr);
  }
  if (TabVPN(i)) {
    // The page still holds the tunnel shown before, so its edits are saved here, before SetVPNData
    // replaces it. The caption is set too, as a fresh tab still reads "Add".
    VPNFrame1->Apply();
    TabControl_VPN->setTabText(i, Q(TabVPN(i)->devName()));
    VPNFrame1->SetVPNData(TabVPN(i));
  }
  FBusy = false;
  showEmptyForm();
}

// Creates the first tunnel from the empty form, reusing the "Add" tab at index 0.
void TForm_VPN::Button1Click() {
  if (TabControl_VPN->count() == 0) return;
  if (TLinuxConf_VPN* v = NewTunnel()) {
    SetTabVPN(0, v);
    VPNFrame1->SetVPNData(v);
  }
  // Tab 0 is usually current already, and selecting it again would emit nothing. The signal is
  // therefore silenced and the handler called directly, so it runs exactly once and appends the
  // next "Add" tab.
  FBusy = true;
  TabControl_VPN->setCurrentIndex(0);
  FBusy = false;
  TabControl_VPNChange(0);
}

// The "Add" tab itself cannot be removed. The page has to let go of the tunnel before another tab
// is shown, or the Apply in TabControl_VPNChange would write to the removed one.
void TForm_VPN::Button_DeleteClick() {
  const int cur = TabControl_VPN->currentIndex();
  if (TabControl_VPN->count() < 2 || cur < 0 || !TabVPN(cur)) return;
  FBusy = true;
  // The tunnel stays in the working list without a tab; OK drops it.
  if (VPNFrame1->shown() == TabVPN(cur)) VPNFrame1->Clear();
  TabControl_VPN->removeTab(cur);
  TabControl_VPN->setCurrentIndex(0);
  const int n = TabControl_VPN->count();
  // Going from four tunnels to three frees a place, and the missing "Add" tab returns. With fewer
  // tunnels it is already there.
  if (n >= 1 && n <= kMaxTabs - 1 && !LastIsAdd()) AddTab("Add", nullptr);
  FBusy = false;
  // If the first tab still has a tunnel, it is shown. After the last tunnel is removed only "Add"
  // is left; handling that as a tab change would create a new tunnel at once, so it is skipped and
  // the empty form is shown.
  if (TabControl_VPN->count() > 1 || TabVPN(0)) {
    TabControl_VPN->setCurrentIndex(0);
    TabControl_VPNChange(0);
  }
  showEmptyForm();
}

// Apply comes first so that the tunnel on display is judged by its current input. Until the checks
// have passed, nothing is written to the document.
void TForm_VPN::Button_OKClick() {
  VPNFrame1->Apply();
  // A tunnel that fails its check is not dropped in silence: OK refuses and shows it.
  for (int i = 0; i < TabControl_VPN->count(); ++i) {
    TLinuxConf_VPN* v = TabVPN(i);
    if (!v || v->data().valid()) continue;
    const std::string reason = VPNFrame1->LastReason(v);
    // This selection is not silenced: changing the tab loads the faulty tunnel into the page
    // behind the message.
    TabControl_VPN->setCurrentIndex(i);
    ShowMessage(v->devName() + ": \"" + reason +
                    "\" is not valid. Correct it or remove the tunnel.",
                "VPN Client Config", mtError);
    return;
  }
  // Clears the flag on the whole list, then sets it for tunnels that have a tab. With A and B
  // loaded and B's tab removed, A ends up ok and B does not.
  for (const auto& v : *FVPNList) v->data().Setok(false);
  for (int i = 0; i < TabControl_VPN->count(); ++i)
    if (TLinuxConf_VPN* v = TabVPN(i)) v->data().Setok(true);
  // The page and the stored reasons refer to tunnels by address, and the next opening refills the
  // list, so both are emptied now.
  VPNFrame1->Clear();
  VPNFrame1->ForgetReasons();
  // The working list writes its files before it is copied, so that the document receives the
  // edited state. The main frame is refreshed last, from the finished model.
  FVPNList->toFiles();
  if (TLinuxConf* lc = MainLinuxConf()) {
    lc->VPNList().CopyFrom(*FVPNList, MainConfigData());
    lc->toIPtablesFile();
    lc->l2tp()->fromData();
  }
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->fromLinuxConf();
  if (TGWSetupData* d = MainConfigData()) d->confChange(true);
  // The tabs point into the working list; the next show rebuilds both.
  FBusy = true;
  while (TabControl_VPN->count() > 0) TabControl_VPN->removeTab(0);
  FBusy = false;
  accept();
}

// The edits stay in the working list, which is not copied to the document and is filled afresh at
// the next opening.
void TForm_VPN::Button_CancelClick() {
  VPNFrame1->Clear();
  reject();
}

TForm_VPN* GetForm_VPN() { return GetForm<TForm_VPN>(); }

}  // namespace gw
