/*
 * Edits the network settings of one port: addresses, interface, web server certificate and folder,
 * HTTP client and IEC 104 values. EditPortIPSettings3 sets the port and shows the shared window;
 * FormShow copies the port into the fields and into working members such as FSSL, FDir, hcrt and
 * hkey. The slots change only those copies. Button_OKClick makes its checks before the first write
 * to the port, then ApplyLinux brings the Linux configuration in line, finding its sets under
 * prevPort, the number the port had when the window opened. The functions ahead of the dialog hold
 * rules that need no window.
 */
#include "setup_ipSettings3.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gw_text.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Comtrade.h"
#include "setup_LinuxConf_Frame.h"
#include "setup_LinuxConf_L2TP.h"
#include "setup_LinuxConf_WS.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_fileDialogs.h"
#include "setup_forms.h"
#include "setup_namedWidgets.h"
#include "setup_general.h"
#include "setup_messages.h"
#include "setup_portDialogs.h"
#include "setup_productConfSettings.h"
#include "setup_validColour.h"

namespace gw {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
constexpr auto Edit = NamedEdit;
constexpr auto Check = NamedCheck;
constexpr auto Button = NamedButton;
constexpr auto Group = NamedGroup;
// The pattern also accepts an empty text. The validator has the field as its parent and is deleted
// with it.
void Digits(QLineEdit* e, int maxLength) {
  e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
  e->setMaxLength(maxLength);
}
// Reads the bytes unchanged. An empty name, a folder or a file that cannot be opened gives false
// and leaves text as it was, so callers can keep their earlier content.
bool ReadFile(const std::string& name, std::string& text) {
  std::error_code ec;
  if (name.empty() || !std::filesystem::is_regular_file(name, ec)) return false;
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}
// Any text that is not a number counts as 80.
std::int32_t PortOr80(const std::string& text) {
  std::int32_t v;
  return TryStrToInt(Trim(text), v) ? v : 80;
}
// The static inside the function is created on first use. As long as no picker is set, PickFolder
// opens the Qt folder dialog.
TFolderPicker& Picker() {
  static TFolderPicker p;
  return p;
}
}  // namespace

// ---- Window-free rules ----
std::array<bool, 6> IEC104Marks(const std::array<std::string, 6>& texts) {
  // The texts and the marks share one order: t0, t1, t2, t3, w, k. UpdateIEC104View passes its
  // fields in the same order.
  std::array<std::uint32_t, 4> t{};
  std::array<bool, 6> ok{};
  for (int i = 0; i < 4; ++i) {
    TUINT32s v;
    t[static_cast<std::size_t>(i)] = v.FromText(Trim(texts[static_cast<std::size_t>(i)]));
    // Each timer is first judged by its own limits, 1..255 or, for t3, 1..172800. The values stay
    // in t for the comparisons below.
    ok[static_cast<std::size_t>(i)] = t[static_cast<std::size_t>(i)] >= 1 &&
                                      t[static_cast<std::size_t>(i)] <= (i == 3 ? 172800U : 255U);
  }
  for (int i = 4; i < 6; ++i) {
    std::int32_t v;
    ok[static_cast<std::size_t>(i)] =
        TryStrToInt(Trim(texts[static_cast<std::size_t>(i)]), v) && v >= 1 && v <= 32767;
  }
  // The rule is t2 < t1 < t3, and both timers of a broken pair are marked. With t1 = 15, t2 = 20
  // and t3 = 20, t1 and t2 become invalid while t3 stays valid, since 15 < 20 holds. t0 is not
  // compared with the others.
  ok[1] = ok[1] && t[2] < t[1] && t[1] < t[3];
  ok[2] = ok[2] && t[2] < t[1];
  ok[3] = ok[3] && t[1] < t[3];
  return ok;
}

// Swaps only the two standard ports, 80 to 443 when SSL goes on and back when it goes off. A port
// chosen by hand, such as 8443, stays.
std::string SSLPortText(const std::string& portText, bool sslChecked) {
  if (sslChecked && portText == "80") return "443";
  if (!sslChecked && portText == "443") return "80";
  return portText;
}

bool IPSettings3AddressesValid(const std::string& other, const std::string& httpServer) {
  auto ok = [](const std::string& a) { return IsValidIPv4OrHostName(a.empty() ? "0.0.0.0" : a); };
  return ok(other) && ok(httpServer);
}

// Adds up the regular files of the folder and its subfolders. An empty name or a path that is no
// folder gives 0, which ApplyLinux takes as no custom content.
std::uint64_t FolderSize(const std::string& folder) {
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return 0;
  std::uint64_t n = 0;
  // The error code overloads keep the walk from throwing; a folder that cannot be entered ends the
  // loop with the sum so far.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) n += it->file_size(ec);
  return n;
}

// Reads the ports from the document, so changed port values must be written before the call. The
// L2TP and Comtrade parts may be absent and are tested first.
void RegeneratePortLinuxFiles(TGWSetupData& doc) {
  TLinuxConf& lc = doc.LinuxConf();
  lc.toIPtablesFile();
  if (lc.l2tp()) lc.l2tp()->fromData();
  // Has to run before fromData() below, so that the Comtrade part is generated from the ports as
  // they are now.
  doc.updateComtradeFromPorts();
  if (lc.comtrade()) lc.comtrade()->fromData();
}

// Hands back the previous picker, so that a caller can put it in again afterwards.
TFolderPicker SetFolderPicker(TFolderPicker picker) {
  TFolderPicker prev = std::move(Picker());
  Picker() = std::move(picker);
  return prev;
}

namespace {
std::string PickFolder(QWidget* parent, const std::string& caption, const std::string& start) {
  // A picker that is set replaces the dialog completely. From either way an empty result means
  // that no folder was chosen.
  if (Picker()) return Picker()(caption, start);
  return S(QFileDialog::getExistingDirectory(parent, Q(caption), Q(start)));
}
}  // namespace

// ---- The dialog ----
TForm_IPSettings3::TForm_IPSettings3(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_IPSettings3");
  setWindowTitle("IP settings");
  auto* top = new QVBoxLayout(this);
  // Ties the window to the size its layout asks for, so it shrinks and grows as FormShow and
  // UpdateIEC104View hide or show groups.
  top->setSizeConstraint(QLayout::SetFixedSize);

  GroupBox_IP = Group(this, "GroupBox_IP", "IP settings");
  auto* ip = new QFormLayout(GroupBox_IP);
  Label_Port = new QLabel("Provider port:", GroupBox_IP);
  EditPort = Edit(GroupBox_IP, "EditPort");
  Label_IP = new QLabel("Other's side IP address:", GroupBox_IP);
  MaskEditIPAddress = Edit(GroupBox_IP, "MaskEditIPAddress");
  Label_RFC = new QLabel("RFC 1006 port:", GroupBox_IP);
  Edit1 = Edit(GroupBox_IP, "Edit1");
  Edit1->setText("102");
  // The RFC 1006 port is shown for information only: it is fixed at 102 and OK does not read it.
  Edit1->setEnabled(false);
  ComboBox_interface = new QComboBox(GroupBox_IP);
  ComboBox_interface->setObjectName("ComboBox_interface");
  ComboBox_interface->setEditable(true);
  Label_interface_ip = new QLabel(GroupBox_IP);
  Label_interface_ip->setObjectName("Label_interface_ip");
  // Room for the longest IPv4 address keeps the row from changing its width with each interface.
  Label_interface_ip->setMinimumWidth(Label_interface_ip->fontMetrics().horizontalAdvance("255.255.255.255") + 4);
  auto* ifRow = new QHBoxLayout();
  ifRow->addWidget(ComboBox_interface);
  ifRow->addWidget(Label_interface_ip);
  ip->addRow(Label_Port, EditPort);
  ip->addRow(Label_IP, MaskEditIPAddress);
  ip->addRow(Label_RFC, Edit1);
  ip->addRow("Interface:", ifRow);
  top->addWidget(GroupBox_IP);

  GroupBox_GPRS = Group(this, "GroupBox_GPRS", "GPRS settings");
  auto* gp = new QHBoxLayout(GroupBox_GPRS);
  CheckBox_gprsID = Check(GroupBox_GPRS, "CheckBox_gprsID", "Device ID for TDC:");
  Edit_gprsID = Edit(GroupBox_GPRS, "Edit_gprsID");
  gp->addWidget(CheckBox_gprsID);
  gp->addWidget(Edit_gprsID);
  top->addWidget(GroupBox_GPRS);

  GroupBox_SSL = Group(this, "GroupBox_SSL", "SSL");
  auto* ssl = new QGridLayout(GroupBox_SSL);
  CheckBox_EnableSSL = Check(GroupBox_SSL, "CheckBox_EnableSSL", "Enable SSL");
  CheckBox_DeviceKey = Check(GroupBox_SSL, "CheckBox_DeviceKey", "Use device key and self signed certificate");
  Button_SSL_Cert = Button(GroupBox_SSL, "Button_SSL_Cert", "Cert");
  Edit_SSL_Cert = Edit(GroupBox_SSL, "Edit_SSL_Cert");
  Button_SSL_Key = Button(GroupBox_SSL, "Button_SSL_Key", "Key");
  Edit_SSL_Key = Edit(GroupBox_SSL, "Edit_SSL_Key");
  ssl->addWidget(CheckBox_EnableSSL, 0, 0, 1, 2);
  ssl->addWidget(CheckBox_DeviceKey, 1, 0, 1, 2);
  ssl->addWidget(Button_SSL_Cert, 2, 0);
  ssl->addWidget(Edit_SSL_Cert, 2, 1);
  ssl->addWidget(Button_SSL_Key, 3, 0);
  ssl->addWidget(Edit_SSL_Key, 3, 1);
  top->addWidget(GroupBox_SSL);

  GroupBox_Custom = Group(this, "GroupBox_Custom", "Custom");
  auto* cu = new QGridLayout(GroupBox_Custom);
  Label_Custom_Path = new QLabel("Path:", GroupBox_Custom);
  Label_Custom_Path->setObjectName("Label_Custom_Path");
  Label_Custom_Size = new QLabel("Size: 0", GroupBox_Custom);
  Label_Custom_Size->setObjectName("Label_Custom_Size");
  Button_Custom_Open = Button(GroupBox_Custom, "Button_Custom_Open", "Folder");
  Button_Custom_Save = Button(GroupBox_Custom, "Button_Custom_Save", "Save as");
  Button_Custom_Save->hide();
  Button_Custom_Remove = Button(GroupBox_Custom, "Button_Custom_Remove", "Remove");
  cu->addWidget(Label_Custom_Path, 0, 0, 1, 3);
  cu->addWidget(Label_Custom_Size, 1, 0, 1, 3);
  cu->addWidget(Button_Custom_Open, 2, 0);
  cu->addWidget(Button_Custom_Save, 2, 1);
  cu->addWidget(Button_Custom_Remove, 2, 2);
  top->addWidget(GroupBox_Custom);

  Frame_HTTP_Options1 = new TFrame_HTTP_Options(this);
  Frame_HTTP_Options1->setObjectName("Frame_HTTP_Options1");
  top->addWidget(Frame_HTTP_Options1);

  GroupBoxHTTPClient = Group(this, "GroupBoxHTTPClient", "HTTP Client Config");
  auto* hc = new QFormLayout(GroupBoxHTTPClient);
  edtIP = Edit(GroupBoxHTTPClient, "edtIP");
  edtPort = Edit(GroupBoxHTTPClient, "edtPort");
  cmbInterface = new QComboBox(GroupBoxHTTPClient);
  cmbInterface->setObjectName("cmbInterface");
  cmbInterface->setEditable(true);
  edtPeriod = Edit(GroupBoxHTTPClient, "edtPeriod");
  cb_opc_https = Check(GroupBoxHTTPClient, "cb_opc_https", "");
  H_cert = Button(GroupBoxHTTPClient, "H_cert", "Cert");
  Edit_hcert = Edit(GroupBoxHTTPClient, "Edit_hcert");
  // Read-only because the field shows just a file name, while the content sits in hcrt. The event
  // filter installed at the end adds clearing by key.
  Edit_hcert->setReadOnly(true);
  H_key = Button(GroupBoxHTTPClient, "H_key", "Key");
  Edit_hkey = Edit(GroupBoxHTTPClient, "Edit_hkey");
  Edit_hkey->setReadOnly(true);
  hc->addRow("HTTP Server IP:", edtIP);
  hc->addRow("HTTP Server Port:", edtPort);
  hc->addRow("Interface in response:", cmbInterface);
  hc->addRow("Period:", edtPeriod);
  hc->addRow("HTTPS:", cb_opc_https);
  hc->addRow(H_cert, Edit_hcert);
  hc->addRow(H_key, Edit_hkey);
  top->addWidget(GroupBoxHTTPClient);

  GroupBox_Other = Group(this, "GroupBox_Other", "Other");
  auto* ot = new QFormLayout(GroupBox_Other);
  edtController = Edit(GroupBox_Other, "edtController");
  ot->addRow("Controller ID override:", edtController);
  top->addWidget(GroupBox_Other);

  GroupBox_IEC104 = Group(this, "GroupBox_IEC104", "IEC 104 Parameters");
  auto* ie = new QVBoxLayout(GroupBox_IEC104);
  Panel_CAI = new QWidget(GroupBox_IEC104);
  Panel_CAI->setObjectName("Panel_CAI");
  auto* cai = new QFormLayout(Panel_CAI);
  cai->setContentsMargins(0, 0, 0, 0);
  ComboBox_CAI = new QComboBox(Panel_CAI);
  ComboBox_CAI->setObjectName("ComboBox_CAI");
  // Both order and wording matter: FormShow selects the entry by the numeric value of
  // iec104CyclicAI, while OK passes the entry's text to Setiec104CyclicAI_st.
  ComboBox_CAI->addItems({"Off", "One per sec", "All per sec"});
  cai->addRow("Cyclic mode:", ComboBox_CAI);
  ie->addWidget(Panel_CAI);
  CheckBox_104_legacy = Check(GroupBox_IEC104, "CheckBox_104_legacy", "Legacy autoconfig");
  CheckBox_104_SendTestFrame = Check(GroupBox_IEC104, "CheckBox_104_SendTestFrame", "Send TestFr");
  ie->addWidget(CheckBox_104_legacy);
  ie->addWidget(CheckBox_104_SendTestFrame);
  Panel_IEC104 = new QWidget(GroupBox_IEC104);
  Panel_IEC104->setObjectName("Panel_IEC104");
  auto* pl = new QGridLayout(Panel_IEC104);
  pl->setContentsMargins(0, 0, 0, 0);
  Edit_104_t0 = Edit(Panel_IEC104, "Edit_104_t0");
  Edit_104_t1 = Edit(Panel_IEC104, "Edit_104_t1");
  Edit_104_t2 = Edit(Panel_IEC104, "Edit_104_t2");
  Edit_104_t3 = Edit(Panel_IEC104, "Edit_104_t3");
  Edit_104_w = Edit(Panel_IEC104, "Edit_104_w");
  Edit_104_k = Edit(Panel_IEC104, "Edit_104_k");
  const std::pair<const char*, QLineEdit*> rows[] = {{"t0:", Edit_104_t0}, {"t1:", Edit_104_t1},
                                                     {"t2:", Edit_104_t2}, {"t3:", Edit_104_t3},
                                                     {"w:", Edit_104_w},   {"k:", Edit_104_k}};
  // Fills three rows in two pairs of columns: t0..t2 on the left, t3, w and k on the right. For w,
  // i = 4 gives row 1 with the label in column 2 and the field in column 3.
  for (int i = 0; i < 6; ++i) {
    pl->addWidget(new QLabel(rows[i].first, Panel_IEC104), i % 3, (i / 3) * 2);
    pl->addWidget(rows[i].second, i % 3, (i / 3) * 2 + 1);
    // One changed timer can alter the marks of its neighbours, so each field has all six judged
    // again.
    connect(rows[i].second, &QLineEdit::textChanged, this, GuardSlot([this] { UpdateIEC104View(); }));
  }
  ie->addWidget(Panel_IEC104);
  top->addWidget(GroupBox_IEC104);

  GroupBox_PriSec_sec = Group(this, "GroupBox_PriSec_sec", "IEC 104 PriSec secondary");
  auto* ps = new QFormLayout(GroupBox_PriSec_sec);
  Edit_ps_wsport = Edit(GroupBox_PriSec_sec, "Edit_ps_wsport");
  Digits(Edit_ps_wsport, 5);
  Edit_ps_wsip = Edit(GroupBox_PriSec_sec, "Edit_ps_wsip");
  Edit_ps_wsip->setMaxLength(15);
  Edit_ps_id = Edit(GroupBox_PriSec_sec, "Edit_ps_id");
  Digits(Edit_ps_id, 10);
  ps->addRow("Port:", Edit_ps_wsport);
  ps->addRow("IP address:", Edit_ps_wsip);
  ps->addRow("Pri Sec ID:", Edit_ps_id);
  top->addWidget(GroupBox_PriSec_sec);
  GroupBox_PriSec_pri = Group(this, "GroupBox_PriSec_pri", "IEC 104 PriSec primary");
  auto* pp = new QFormLayout(GroupBox_PriSec_pri);
  Edit_ps_idp = Edit(GroupBox_PriSec_pri, "Edit_ps_idp");
  Digits(Edit_ps_idp, 10);
  pp->addRow("Pri Sec ID:", Edit_ps_idp);
  top->addWidget(GroupBox_PriSec_pri);

  top->addLayout(OkCancelRow(this, Button_OK, Button_Cancel));

  connect(Button_OK, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  // clicked fires for the user only, not for setChecked. With toggled, loading a port in FormShow
  // could already swap 80 and 443 in the port field.
  connect(CheckBox_EnableSSL, &QCheckBox::clicked, this, GuardSlot([this] { EnableSSLClick(); }));
  connect(CheckBox_DeviceKey, &QCheckBox::toggled, this, GuardSlot([this] { UpdateSSLView(); }));
  connect(CheckBox_104_legacy, &QCheckBox::toggled, this, GuardSlot([this] { UpdateIEC104View(); }));
  // The tag tells FileButtonClick the target: 0 and 1 are certificate and key of the web server, 2
  // and 3 those of the HTTP client.
  connect(Button_SSL_Cert, &QPushButton::clicked, this, GuardSlot([this] { FileButtonClick(0); }));
  connect(Button_SSL_Key, &QPushButton::clicked, this, GuardSlot([this] { FileButtonClick(1); }));
  connect(H_cert, &QPushButton::clicked, this, GuardSlot([this] { FileButtonClick(2); }));
  connect(H_key, &QPushButton::clicked, this, GuardSlot([this] { FileButtonClick(3); }));
  connect(Button_Custom_Open, &QPushButton::clicked, this, GuardSlot([this] { CustomOpenClick(); }));
  connect(Button_Custom_Remove, &QPushButton::clicked, this, GuardSlot([this] { CustomRemoveClick(); }));
  // These connections only colour the field while typing; OK checks the addresses again before it
  // writes them.
  for (QLineEdit* e : {MaskEditIPAddress, Edit_ps_wsip, edtIP})
    connect(e, &QLineEdit::textChanged, this,
            GuardSlot([e] { SetValidColour(e, IsValidIPv4OrHostName(S(e->text()))); }));
  for (QLineEdit* e : {EditPort, edtPort})
    connect(e, &QLineEdit::textChanged, this,
            GuardSlot([e] { SetValidColour(e, IsPlainPortNumber(S(e->text()))); }));
  // tmpStl maps interface names to addresses and is filled in FormShow. A typed name it does not
  // hold shows no address.
  connect(ComboBox_interface, &QComboBox::currentTextChanged, this,
          GuardSlot([this](const QString& t) { Label_interface_ip->setText(Q(tmpStl.Values(S(t)))); }));
  // A typed or pasted path of an existing file loads it, as the buttons do.
  for (int tag : {0, 1}) {
    QLineEdit* e = tag == 0 ? Edit_SSL_Cert : Edit_SSL_Key;
    // textEdited leaves out setText, so the bare file name that FileButtonClick puts in is not
    // taken for a path to load. While a path is still incomplete ReadFile fails and the earlier
    // content stays.
    connect(e, &QLineEdit::textEdited, this, GuardSlot([this, e, tag] {
              std::string text;
              if (!FSSL || !ReadFile(S(e->text()), text)) return;
              (tag == 0 ? FSSL->first : FSSL->second) = text;
              UpdateSSLView();
            }));
  }
  Edit_hcert->installEventFilter(this);
  Edit_hkey->installEventFilter(this);
}

// Handles keys in the two read-only client fields: Delete and Backspace clear the entry as a
// whole. Returning true swallows a key; Tab, Backtab, Escape, Return and Enter pass, so that
// moving on and closing the window still work.
bool TForm_IPSettings3::eventFilter(QObject* o, QEvent* e) {
  if ((o == Edit_hcert || o == Edit_hkey) && e->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k == Qt::Key_Delete || k == Qt::Key_Backspace) ClientEditClear(o == Edit_hcert ? 0 : 1);
    return k != Qt::Key_Tab && k != Qt::Key_Backtab && k != Qt::Key_Escape && k != Qt::Key_Return &&
           k != Qt::Key_Enter;
  }
  return QDialog::eventFilter(o, e);
}

void TForm_IPSettings3::ClientEditClear(int tag) {
  if (tag == 0) {
    hcrt.clear();
    Edit_hcert->clear();
  } else {
    hkey.clear();
    Edit_hkey->clear();
  }
}

void TForm_IPSettings3::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

// Decides whether the web server parts are shown and whether ApplyLinux may create a certificate
// or folder set. A missing port, document or product counts as no.
bool TForm_IPSettings3::WebServerPort() const {
  TGWSetupData* d = MainConfigData();
  return Fprt && Fprt->protocol() == 14 && d && d->product() && d->product()->bsetupGroup_WebServer();
}

void TForm_IPSettings3::FormShow() {
  // The window is reused for other ports. Without the reset, the certificate or folder of the
  // previous port could be written to this one on OK.
  FSSL.reset();
  FDir.reset();
  TGWSetupData* doc = MainConfigData();
  if (!Fprt || !doc) return;
  Port& p = *Fprt;
  const std::uint8_t proto = p.protocol();
  MaskEditIPAddress->setText(Q(p.tcp_ip().IPorName()));
  EditPort->setText(QString::number(p.tcp_ip().GetPort()));
  Edit_gprsID->setText(Q(p.GprsDeviceIdentificationStr()));
  // Read back from the field, not from the port, because the field may hold less than the full
  // number. OK writes the number only if the text differs from this one.
  FShownGprsID = S(Edit_gprsID->text());
  CheckBox_gprsID->setChecked(p.useGprsDeviceIdentification);
  const bool opc = proto == 34;
  GroupBox_Other->setVisible(opc);
  GroupBoxHTTPClient->setVisible(opc);
  Edit_hcert->setText(Q(p.httpcrt_fn));
  Edit_hkey->setText(Q(p.httpkey_fn));
  // Working copies: the buttons and keys change these, and the port receives them only on OK.
  hcrt = p.httpcrt;
  hcfn = p.httpcrt_fn;
  hkey = p.httpkey;
  hkfn = p.httpkey_fn;
  // Kept because the user may change the port number, while the Linux sets are still filed under
  // the old one when OK looks them up.
  prevPort = p.tcp_ip().GetPort();
  // The sets are only looked up here: a set is added on OK, when the port needs one.
  TLinuxConf& lc = doc->LinuxConf();
  const bool web = WebServerPort();
  if (web) {
    if (TLinuxConf_WebServerSSL* s = lc.file_WebServer_SSL_list().Find(prevPort)) {
      s->toData();
      // FSSL with a value means there is certificate content to edit, even if empty; without one,
      // ApplyLinux leaves the content of a set alone unless the own certificate is off.
      FSSL = std::make_pair(s->data().cert, s->data().key);
      Edit_SSL_Cert->setText(Q(s->cert()->LinuxPathN()));
      Edit_SSL_Key->setText(Q(s->key()->LinuxPathN()));
    } else {
      Edit_SSL_Cert->clear();
      Edit_SSL_Key->clear();
    }
    if (TLinuxConf_WebServerFiles* w = lc.file_WebServerFiles_list().Find(prevPort)) {
      w->toData();
      FDir = w->data().dir;
    }
  } else {
    Edit_SSL_Cert->clear();
    Edit_SSL_Key->clear();
  }
  TStrings names;
  doc->getIfnameListStl(names);
  // Both lists are refilled at each showing. They are editable, so a stored name that is no longer
  // among the interfaces can still be shown below.
  for (QComboBox* c : {ComboBox_interface, cmbInterface}) {
    c->clear();
    for (const std::string& n : names) c->addItem(Q(n));
  }
  lc.ipListC(tmpStl);
  ComboBox_interface->setCurrentText(Q(p.ifname));
  cmbInterface->setCurrentText(Q(p.httpResponseInterface));
  // Set directly because the signal may not come: the first item added is selected at once, while
  // tmpStl still holds the old addresses, and setting the same text again emits nothing.
  Label_interface_ip->setText(Q(tmpStl.Values(p.ifname)));
  cb_opc_https->setChecked(p.httpS);
  edtIP->setText(Q(p.httpIpAddr));
  edtPort->setText(QString::number(p.httpPortNr));
  edtPeriod->setText(Q(p.httpPeriod));
  edtController->setText(Q(p.httpControllerID));
  const bool iec61850 = proto == 13;
  Label_RFC->setText(iec61850 ? "Port (RFC 1006): " : "");
  Label_RFC->setVisible(iec61850);
  Edit1->setVisible(iec61850);
  Label_IP->setText(iec61850 ? "IED IP Address: " : "Other's side IP Address: ");
  Label_Port->setText(iec61850 ? "Provider Port: " : "Port: ");
  Label_Port->setVisible(proto != 29);
  EditPort->setVisible(proto != 29);
  GroupBox_GPRS->setVisible(proto == 0 || proto == 1 || proto == 18);
  Frame_HTTP_Options1->setVisible(web);
  GroupBox_Custom->setVisible(web);
  GroupBox_SSL->setVisible(web);
  Frame_HTTP_Options1->Init(p);
  // This does not run EnableSSLClick, so the loaded port number stays as it is.
  CheckBox_EnableSSL->setChecked(p.WebServerSSLEnabled);
  CheckBox_DeviceKey->setChecked(p.WebServerDeviceKey);
  // Called explicitly, since toggled is silent when the box already had the loaded state from the
  // previous port.
  UpdateSSLView();
  UpdateCustomView();
  UpdateEditColour(Edit_hcert);
  UpdateEditColour(Edit_hkey);
  const bool iec104 = p.canHaveIEC104Params();
  GroupBox_IEC104->setVisible(iec104);
  if (iec104) {
    Panel_CAI->setVisible(proto == 0);
    ComboBox_CAI->setCurrentIndex(static_cast<int>(p.iec104CyclicAI));
    CheckBox_104_SendTestFrame->setChecked(p.iec104SendTestFrame);
    // The box is the inverse of the stored flag: legacy ticked means the port's own parameters are
    // not enabled.
    CheckBox_104_legacy->setChecked(!p.iec104Params.enabled);
    Edit_104_t0->setText(Q(p.iec104Params.t0.ToText()));
    Edit_104_t1->setText(Q(p.iec104Params.t1.ToText()));
    Edit_104_t2->setText(Q(p.iec104Params.t2.ToText()));
    Edit_104_t3->setText(Q(p.iec104Params.t3.ToText()));
    Edit_104_w->setText(QString::number(p.iec104Params.w));
    Edit_104_k->setText(QString::number(p.iec104Params.k));
    // The text signals stay silent for unchanged texts, so the marks are brought up to date once
    // here.
    UpdateIEC104View();
  }
  // At most one of the two groups is shown, by the mode of the document. Both ID fields get the
  // same value, and OK later reads the one that belongs to the mode.
  const bool ps = proto == 0 && doc->prisec.IsActive();
  GroupBox_PriSec_pri->setVisible(ps && doc->prisec.mode == psm_pri);
  GroupBox_PriSec_sec->setVisible(ps && doc->prisec.mode == psm_sec);
  Edit_ps_wsport->setText(QString::number(p.prisec.wsport));
  Edit_ps_wsip->setText(Q(p.prisec.wsip));
  Edit_ps_id->setText(QString::number(p.prisec.id));
  Edit_ps_idp->setText(QString::number(p.prisec.id));
  adjustSize();
}

void TForm_IPSettings3::EnableSSLClick() {
  // Only the field changes here; the port takes the new number on OK.
  EditPort->setText(Q(SSLPortText(S(EditPort->text()), CheckBox_EnableSSL->isChecked())));
  UpdateSSLView();
}

void TForm_IPSettings3::UpdateSSLView() {
  const bool ssl = CheckBox_EnableSSL->isChecked();
  // Own files count only with SSL on and the device key off. ApplyLinux applies the same
  // condition, and outside of it the certificate and key of the set are cleared.
  const bool own = ssl && !CheckBox_DeviceKey->isChecked();
  CheckBox_DeviceKey->setEnabled(ssl);
  for (QWidget* w : std::initializer_list<QWidget*>{Button_SSL_Cert, Edit_SSL_Cert, Button_SSL_Key, Edit_SSL_Key})
    w->setEnabled(own);
  // The empty pair makes both fields show as missing below and lets a typed path be loaded, which
  // the text handler refuses without FSSL.
  if (!FSSL && own && WebServerPort()) FSSL = std::make_pair(std::string(), std::string());
  if (FSSL) {
    // The colour depends on the content held, not on the name in the field, so a name without
    // loaded content shows as invalid.
    SetValidColour(Edit_SSL_Cert, !FSSL->first.empty());
    SetValidColour(Edit_SSL_Key, !FSSL->second.empty());
  }
  UpdateEditColour(Edit_SSL_Cert);
  UpdateEditColour(Edit_SSL_Key);
}

void TForm_IPSettings3::UpdateCustomView() {
  // FDir has three states: no value means no folder set was found, an empty text means no folder
  // is chosen, and anything else is the path. The flag on the port alone leads to the empty text.
  if (!FDir && WebServerPort() && Fprt->httpCustomContent) FDir = std::string();
  const bool has = FDir && !FDir->empty();
  Label_Custom_Path->setText(Q("Path: " + (FDir ? *FDir : std::string())));
  Label_Custom_Size->setText(Q("Size: " + std::to_string(FDir ? FolderSize(*FDir) : 0) + " Bytes"));
  Button_Custom_Save->setEnabled(has);
  Button_Custom_Remove->setEnabled(has);
}

void TForm_IPSettings3::CustomOpenClick() {
  const std::string dir = PickFolder(this, "pick dir", QDir::homePath().toStdString());
  // A cancelled choice keeps the folder picked before.
  if (dir.empty()) return;
  FDir = dir;
  UpdateCustomView();
}

void TForm_IPSettings3::CustomRemoveClick() {
  // An empty text rather than a reset: ApplyLinux writes an empty folder to the set, while without
  // a value the set would keep its old one.
  if (FDir) FDir = std::string();
  UpdateCustomView();
}

void TForm_IPSettings3::FileButtonClick(int tag) {
  TFileDialogRequest req;
  req.title = tag == 0 ? "Pick SSL Cert" : tag == 1 ? "Pick SSL Key" : tag == 2 ? "Pick Cert" : "Pick Key";
  req.filter = tag < 2    ? "Any filetype(*)|*|pem file(*.pem)|*.pem"
               : tag == 2 ? "Any filetype(*)|*|crt file(*.srt)|*.crt"
                          : "Any filetype(*)|*|key file(*.key)|*.key";
  const std::string name = AskFileName(req, this);
  std::string text;
  // A cancelled dialog or an unreadable file leaves both the content and the shown name unchanged.
  if (!name.empty() && ReadFile(name, text)) {
    // Just the file name is shown. The content has been read already, so the file itself is not
    // needed again on OK.
    const QString shown = Q(std::filesystem::path(name).filename().string());
    switch (tag) {
      case 0:
      case 1:
        // A port without a certificate set may have no pair yet; it is made here so that one half
        // can be filled before the other.
        if (!FSSL) FSSL = std::make_pair(std::string(), std::string());
        (tag == 0 ? FSSL->first : FSSL->second) = text;
        (tag == 0 ? Edit_SSL_Cert : Edit_SSL_Key)->setText(shown);
        break;
      case 2:
        hcrt = text;
        hcfn = S(shown);
        Edit_hcert->setText(shown);
        break;
      default:
        hkey = text;
        hkfn = S(shown);
        Edit_hkey->setText(shown);
        break;
    }
  }
  UpdateSSLView();
}

void TForm_IPSettings3::UpdateIEC104View() {
  const bool legacy = CheckBox_104_legacy->isChecked();
  Panel_IEC104->setVisible(!legacy);
  Panel_IEC104->setEnabled(!legacy);
  // This order must stay that of IEC104Marks, or the marks land on the wrong fields.
  QLineEdit* e[6] = {Edit_104_t0, Edit_104_t1, Edit_104_t2, Edit_104_t3, Edit_104_w, Edit_104_k};
  std::array<std::string, 6> texts;
  for (int i = 0; i < 6; ++i) texts[static_cast<std::size_t>(i)] = S(e[i]->text());
  const auto marks = IEC104Marks(texts);
  for (int i = 0; i < 6; ++i) {
    // Besides the colour this records the result that IEC104Valid and the error text in
    // Button_OKClick read through TagValid.
    SetValidColour(e[i], marks[static_cast<std::size_t>(i)]);
    UpdateEditColour(e[i]);
  }
  GroupBox_IEC104->adjustSize();
}

// Judges by the marks UpdateIEC104View left on the fields and does not parse again. In legacy mode
// the fields are not written, so their texts do not matter.
bool TForm_IPSettings3::IEC104Valid() const {
  if (CheckBox_104_legacy->isChecked()) return true;
  for (QLineEdit* e : {Edit_104_t0, Edit_104_t1, Edit_104_t2, Edit_104_t3, Edit_104_w, Edit_104_k})
    if (!TagValid(e)) return false;
  return true;
}

// The checks come first and each refusal returns before the port is touched, so the window stays
// open for correction with the port unchanged. The writes follow, and the Linux part comes last
// because it reads the port's new values.
void TForm_IPSettings3::Button_OKClick() {
  TGWSetupData* doc = MainConfigData();
  if (!Fprt || !doc) return;
  Port& p = *Fprt;
  // Only the field is changed here, so that the check and the later write see the same text.
  if (MaskEditIPAddress->text().trimmed().isEmpty()) MaskEditIPAddress->setText("0.0.0.0");
  if (edtIP->text().trimmed().isEmpty()) edtIP->setText("0.0.0.0");
  // Both addresses are written: one of them wrong must not pass.
  if (!IPSettings3AddressesValid(S(MaskEditIPAddress->text()), S(edtIP->text()))) {
    ShowMessage("Illegal IP Address!", "Error", mtError);
    return;
  }
  // The partner address is written as well, so it is checked as the other two are.
  if (!GroupBox_PriSec_sec->isHidden() && !Edit_ps_wsip->text().isEmpty() &&
      !IsValidIPv4OrHostName(S(Edit_ps_wsip->text()))) {
    ShowMessage("Illegal IP Address of the redundancy partner!", "Error", mtError);
    return;
  }
  // Timers the gateway would refuse are not dropped behind an OK that looks successful.
  if (p.canHaveIEC104Params() && !IEC104Valid()) {
    // Collects the names of all marked fields, for instance "t1, t2" when t2 is not below t1, so
    // that they can be corrected in one go.
    std::string wrong;
    const std::pair<QLineEdit*, const char*> fields[] = {{Edit_104_t0, "t0"}, {Edit_104_t1, "t1"},
                                                         {Edit_104_t2, "t2"}, {Edit_104_t3, "t3"},
                                                         {Edit_104_w, "w"},   {Edit_104_k, "k"}};
    for (const auto& [e, name] : fields)
      if (!TagValid(e)) wrong += (wrong.empty() ? "" : ", ") + std::string(name);
    ShowMessage("Invalid IEC 104 parameters (" + wrong +
                    "): t0, t1, t2 must be 1..255 s, t3 1..172800 s with t2 < t1 < t3, w and k 1..32767.",
                "Error", mtError);
    return;
  }
  const std::string ifname = S(ComboBox_interface->currentText());
  p.ifname = ifname;
  // An untouched field keeps the number, also one longer than the field shows.
  if (S(Edit_gprsID->text()) != FShownGprsID) p.SetGprsDeviceIdentificationStr(S(Edit_gprsID->text()));
  p.useGprsDeviceIdentification = CheckBox_gprsID->isChecked();
  p.tcp_ipRef().SetIPOrName(S(MaskEditIPAddress->text()));
  const TIPv4_Network net = doc->LinuxConf().getIFnet(ifname);
  const std::int32_t prefix = IPv4MaskToPrefix(net.s_mask());
  p.tcp_ipRef().SetMaskBits(static_cast<std::uint8_t>(prefix < 0 ? 24 : prefix));
  std::int32_t port = 0;
  // A port text that is no number 0..65535 keeps the port's number.
  if (TryStrToInt(Trim(S(EditPort->text())), port) && port >= 0 && port <= 65535)
    p.tcp_ipRef().SetPort(static_cast<std::uint16_t>(port));
  const std::string ifip = tmpStl.Values(ifname);
  p.tcp_ipRef().SetNetworkText(ifip.empty() ? "0.0.0.0" : ifip);
  p.httpS = cb_opc_https->isChecked();
  p.httpIpAddr = S(edtIP->text());
  std::int32_t hp;
  // A text that is no number keeps the stored port.
  if (TryStrToInt(Trim(S(edtPort->text())), hp)) p.httpPortNr = hp;
  p.httpResponseInterface = S(cmbInterface->currentText());
  p.httpPeriod = S(edtPeriod->text());
  p.httpControllerID = S(edtController->text());
  Frame_HTTP_Options1->Apply(p);
  p.WebServerSSLEnabled = CheckBox_EnableSSL->isChecked();
  p.WebServerDeviceKey = CheckBox_DeviceKey->isChecked();
  p.httpcrt = hcrt;
  p.httpcrt_fn = hcfn;
  p.httpkey = hkey;
  p.httpkey_fn = hkfn;
  if (p.canHaveIEC104Params() && IEC104Valid()) {
    // isHidden() asks for the panel's own state as FormShow set it. Where the panel was not
    // offered, the cyclic mode of the port is left alone.
    if (!Panel_CAI->isHidden()) p.Setiec104CyclicAI_st(S(ComboBox_CAI->currentText()));
    p.iec104SendTestFrame = CheckBox_104_SendTestFrame->isChecked();
    p.iec104Params.enabled = !CheckBox_104_legacy->isChecked();
    // In legacy mode the stored timers are kept, so they reappear when the box is cleared again
    // later.
    if (p.iec104Params.enabled) {
      p.iec104Params.t0.FromText(Trim(S(Edit_104_t0->text())));
      p.iec104Params.t1.FromText(Trim(S(Edit_104_t1->text())));
      p.iec104Params.t2.FromText(Trim(S(Edit_104_t2->text())));
      p.iec104Params.t3.FromText(Trim(S(Edit_104_t3->text())));
      p.iec104Params.w = StrToIntDef(Trim(S(Edit_104_w->text())), p.iec104Params.w);
      p.iec104Params.k = StrToIntDef(Trim(S(Edit_104_k->text())), p.iec104Params.k);
    }
  }
  std::int64_t v;
  // An empty, unreadable or out-of-range number becomes 0, so 70000 is stored as 0 and not cut to
  // 16 bits. v is compared only after a successful parse.
  p.prisec.wsport = TryStrToInt64(Trim(S(Edit_ps_wsport->text())), v) && v >= 0 && v <= 65535
                        ? static_cast<std::uint16_t>(v)
                        : 0;
  p.prisec.SetWsip(S(Edit_ps_wsip->text()));
  // These values are written for hidden groups as well; their fields still hold what FormShow
  // loaded, so they go back as they were.
  QLineEdit* idEdit = doc->prisec.mode == psm_pri ? Edit_ps_idp : Edit_ps_id;
  // Parsed as 64 bits because an ID may use the full unsigned 32-bit range, beyond what a signed
  // 32-bit number holds.
  p.prisec.id = TryStrToInt64(Trim(S(idEdit->text())), v) && v >= 0 && v <= 0xFFFFFFFFLL
                    ? static_cast<std::uint32_t>(v)
                    : 0;
  ApplyLinux(*doc, PortOr80(S(EditPort->text())));
  doc->confChange(true);
  accept();
}

// After an accepted OK only: a refused or cancelled dialog leaves the sets and files.
void TForm_IPSettings3::ApplyLinux(TGWSetupData& doc, std::int32_t port) {
  // Runs after the port has been written, since the files are built from the document's ports.
  RegeneratePortLinuxFiles(doc);
  TLinuxConf& lc = doc.LinuxConf();
  const bool ownCert = CheckBox_EnableSSL->isChecked() && !CheckBox_DeviceKey->isChecked();
  // With the port changed from 80 to 443, the set is still found under 80 and receives 443 as its
  // new port below.
  TLinuxConf_WebServerSSL* s = lc.file_WebServer_SSL_list().Find(prevPort);
  // A set is created only for a web server port that uses its own certificate, so that other ports
  // do not leave empty sets behind.
  if (!s && FSSL && ownCert && WebServerPort()) s = lc.Getfile_WebServer_SSL_P(prevPort);
  if (s) {
    // Loads the set's present state first, so that values not changed here survive the fromData()
    // that writes it back.
    s->toData();
    if (FSSL) {
      s->data().cert = FSSL->first;
      s->data().key = FSSL->second;
    }
    s->data().port = port;
    // With SSL off or the device key in use, neither certificate nor key stays in the set,
    // whatever FSSL holds.
    if (!ownCert) {
      s->data().cert.clear();
      s->data().key.clear();
    }
    s->fromData();
  }
  TLinuxConf_WebServerFiles* w = lc.file_WebServerFiles_list().Find(prevPort);
  // An empty choice creates no set; it matters only to a set that exists, whose folder it then
  // clears.
  if (!w && FDir && !FDir->empty() && WebServerPort()) w = lc.Getfile_WebServerFiles_P(prevPort);
  if (w) {
    w->toData();
    if (FDir) w->data().dir = *FDir;
    w->data().port = port;
    w->fromData();
    // Custom content counts only if the folder holds at least one byte; an empty or missing folder
    // turns the flag off.
    Fprt->httpCustomContent = FolderSize(w->data().dir) > 0;
  } else if (FDir) {
    Fprt->httpCustomContent = FolderSize(*FDir) > 0;
  }
  // The frame may not exist. If it does, it reloads to show the sets as just written.
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->fromLinuxConf();
}

TForm_IPSettings3* GetForm_IPSettings3() { return GetForm<TForm_IPSettings3>(); }

bool EditPortIPSettings3(TGWSetupData&, Port& prt) {
  TForm_IPSettings3* f = GetForm_IPSettings3();
  // There is one window for all ports. Setting another port while it is open would let OK write
  // the shown values to the wrong port.
  if (f->isVisible()) return false;
  f->Setprt(&prt);
  return ShowModal(*f) == QDialog::Accepted;
}

}  // namespace gw
