/*
 * Edits the device's time settings in one dialog: GPS source, NTP client and server, time zones
 * and PTP instances. FormShow loads the frames, which work on a copy of the NTP settings, clones
 * of the PTP instances and a list of zone names; Button_OKClick writes them back, NTP first
 * because it may be refused. While a frame changes its own grid it sets Floading, so that
 * cellChanged is not taken for user input. GPS and the NTP client exclude each other except on the
 * ports named by GPSPortKeepsNTPClient, and the dialog's click handlers keep that rule.
 */
#include "setup_TimeSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <sstream>

#include "gw_error.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Frame.h"
#include "setup_LinuxConf_NTP.h"
#include "setup_LinuxConf_PTP.h"
#include "setup_LinuxConf_timezone.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_forms.h"
#include "setup_generalConf.h"
#include "setup_messages.h"
#include "setup_productConfSettings.h"
#include "setup_validColour.h"
#include "setup_TimezoneEditor.h"

namespace gw {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A cell that was never filled has no item; it reads as empty text.
QString Cell(const QTableWidget* g, int r, int c) {
  const QTableWidgetItem* it = g->item(r, c);
  return it ? it->text() : QString();
}

// With ItemIsEnabled alone the cell can be neither edited nor selected. setItem takes ownership
// and deletes the item it replaces; it also fires cellChanged, so a grid that listens must be
// under Floading.
void SetFixed(QTableWidget* g, int r, int c, const QString& text) {
  auto* it = new QTableWidgetItem(text);
  it->setFlags(Qt::ItemIsEnabled);
  g->setItem(r, c, it);
}

// The grids have no vertical scroll bar, so the height must hold all rows. With a hidden header, 4
// rows of 30 pixels give 4 * 30 + 3 = 123. isVisible() is also false until the window is shown, so
// a height fitted in a constructor leaves the header out.
void FitHeight(QTableWidget* g) {
  const int header = g->horizontalHeader()->isVisible() ? g->horizontalHeader()->height() : 0;
  g->setFixedHeight(header + g->rowCount() * g->verticalHeader()->defaultSectionSize() + 3);
}

std::string Lower(std::string s) {
  // The parameter is unsigned char because std::tolower is undefined for negative values, which
  // plain char can yield for non-ASCII bytes.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

// ---- rules ----

std::string NTPServerAddress(const std::string& line) {
  // Returns the word after the first "server": "server ntp1 burst iburst true" gives "ntp1". A
  // line without that word, or ending with it, gives an empty string.
  std::istringstream in(line);
  std::string w;
  while (in >> w)
    if (w == "server") return in >> w ? w : std::string();
  return {};
}

TStrings NTPClientLines(const std::vector<std::string>& rows, bool primary) {
  TStrings out;
  // i counts blank rows too, so the primary mark belongs to the first row, not to the first
  // address. With primary set, {"a", "", "b"} gives "server a burst iburst true" and "server b
  // burst iburst"; {"", "b"} gives one line without the mark. Setntp finds the mark again by the
  // ending "true".
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].empty()) continue;
    out.push_back("server " + rows[i] + (i == 0 && primary ? " burst iburst true" : " burst iburst"));
  }
  return out;
}

int TimeZoneCorrection(const std::string& offset1) {
  // No offset ("UTC") is offset 0, as glibc reads the zone.
  if (offset1.empty()) return 0;
  // Only an optional sign followed by digits is read as a number: "-1" gives -1 and "+3" gives 3.
  // A lone sign or any other character, as in "5:30", gives 2.
  std::size_t i = 0;
  if (i < offset1.size() && (offset1[i] == '+' || offset1[i] == '-')) ++i;
  if (i == offset1.size() || offset1.find_first_not_of("0123456789", i) != std::string::npos) return 2;
  // Six characters are a sign and five digits, or six digits, which an int holds, so std::stoi
  // cannot throw for overflow here.
  return std::stoi(offset1.substr(0, 6));
}

std::uint8_t UseDaylightSavingsFlag(const TPosixTimezoneString& zone) { return zone.dst().empty() ? 1 : 0; }

// On these ports GPS and the NTP client may be on together. On the others the dialog switches one
// off when the other goes on.
bool GPSPortKeepsNTPClient(int port) {
  return port == gw_gpsOptical || port == gw_gpsRS422 || port == gw_gpsC1 || port == gw_gpsHLKOptical;
}

// ---- NTP frame ----

TFrame_NTP_Client_Server::TFrame_NTP_Client_Server(QWidget* parent) : QWidget(parent) {
  setObjectName("Frame_NTP_Client_Server1");
  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(0, 0, 0, 0);
  GroupBox_NTP_Client = new QGroupBox("NTP Client", this);
  GroupBox_NTP_Client->setObjectName("GroupBox_NTP_Client");
  auto* cv = new QVBoxLayout(GroupBox_NTP_Client);
  AdvStringGrid_servers = new QTableWidget(1, 2, GroupBox_NTP_Client);
  AdvStringGrid_servers->setObjectName("AdvStringGrid_servers");
  AdvStringGrid_servers->horizontalHeader()->hide();
  AdvStringGrid_servers->verticalHeader()->hide();
  AdvStringGrid_servers->setColumnWidth(0, 70);
  AdvStringGrid_servers->horizontalHeader()->setStretchLastSection(true);
  AdvStringGrid_servers->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  cv->addWidget(AdvStringGrid_servers);
  auto* cf = new QFormLayout;
  CheckBox_NTPClient_enable = new QCheckBox(GroupBox_NTP_Client);
  CheckBox_NTPClient_enable->setObjectName("CheckBox_NTPClient_enable");
  UpDown_Timeout = new QSpinBox(GroupBox_NTP_Client);
  UpDown_Timeout->setObjectName("UpDown_Timeout");
  UpDown_Timeout->setRange(1, 9999);
  UpDown_Timeout->setValue(1);
  CheckBoxPrimary = new QCheckBox(GroupBox_NTP_Client);
  CheckBoxPrimary->setObjectName("CheckBoxPrimary");
  cf->addRow("Enable:", CheckBox_NTPClient_enable);
  cf->addRow("Timeout:", UpDown_Timeout);
  cf->addRow("Use 1st address as a primary:", CheckBoxPrimary);
  cv->addLayout(cf);
  h->addWidget(GroupBox_NTP_Client, 2);
  GroupBox_NTP_Server = new QGroupBox("NTP Server", this);
  GroupBox_NTP_Server->setObjectName("GroupBox_NTP_Server");
  auto* sf = new QFormLayout(GroupBox_NTP_Server);
  CheckBox_NTPServer_enable = new QCheckBox(GroupBox_NTP_Server);
  CheckBox_NTPServer_enable->setObjectName("CheckBox_NTPServer_enable");
  UpDown_Stratum = new QSpinBox(GroupBox_NTP_Server);
  UpDown_Stratum->setObjectName("UpDown_Stratum");
  UpDown_Stratum->setRange(0, 100);
  UpDown_Stratum->setValue(10);
  sf->addRow("Enable:", CheckBox_NTPServer_enable);
  sf->addRow("Stratum:", UpDown_Stratum);
  h->addWidget(GroupBox_NTP_Server, 1, Qt::AlignTop);
  // The three boxes share one handler, which works out the enabled states anew from the boxes,
  // whichever of them changed.
  for (QCheckBox* b : {CheckBox_NTPClient_enable, CheckBox_NTPServer_enable, CheckBoxPrimary})
    connect(b, &QCheckBox::toggled, this, GuardSlot([this] { CheckBox_NTPClient_enableClick(); }));
  // Column 0 holds the row labels, so only column 1 counts as an edit; the frame's own writes are
  // kept out by Floading.
  connect(AdvStringGrid_servers, &QTableWidget::cellChanged, this, GuardSlot([this](int r, int c) {
            if (!Floading && c == 1) CellEdited(r);
          }));
  renumber();
  CheckBox_NTPClient_enableClick();
}

// Replacing the item fires cellChanged, so callers set Floading first; otherwise CellEdited would
// add or remove rows in the middle of a load.
void TFrame_NTP_Client_Server::setRow(int row, const QString& address) {
  AdvStringGrid_servers->setItem(row, 1, new QTableWidgetItem(address));
}

void TFrame_NTP_Client_Server::renumber() {
  // The former value is put back rather than false, so a call from within a load does not end the
  // load's protection.
  const bool was = Floading;
  Floading = true;
  for (int r = 0; r < AdvStringGrid_servers->rowCount(); ++r)
    SetFixed(AdvStringGrid_servers, r, 0, QString("server %1:").arg(r + 1));
  Floading = was;
  FitHeight(AdvStringGrid_servers);
}

// Keeps the pointer, and ntp() later writes into the same object, so the caller must keep it
// alive. The owner is only compared, never dereferenced.
void TFrame_NTP_Client_Server::Setntp(TLinuxConf_NTP* ntp, const void* owner) {
  Fntp = ntp;
  if (!ntp) return;
  // Addresses of a switched-off client live only in this frame, as ntp() empties the client list
  // then. They survive while the same owner comes back with an empty list; another owner or a list
  // with entries discards them.
  if (owner != FkeptOwner || !ntp->clientlist.empty()) {
    FkeptOwner = owner;
    FkeptAddresses.clear();
  }
  Floading = true;
  // The client counts as enabled when it has server lines; client_enabled is not consulted.
  CheckBox_NTPClient_enable->setChecked(!ntp->clientlist.empty());
  CheckBox_NTPServer_enable->setChecked(ntp->server_enabled);
  CheckBoxPrimary->setChecked(false);
  AdvStringGrid_servers->setRowCount(0);
  for (std::size_t i = 0; i < ntp->clientlist.size(); ++i) {
    const std::string& line = ntp->clientlist[i];
    if (i == 0) CheckBoxPrimary->setChecked(line.ends_with("true"));
    AdvStringGrid_servers->insertRow(static_cast<int>(i));
    setRow(static_cast<int>(i), Q(NTPServerAddress(line)));
  }
  if (ntp->clientlist.empty()) {
    // Shows the remembered addresses while the client is off: switch off a client with two
    // servers, press OK and reopen, and both are there again, greyed out, with their primary mark.
    CheckBoxPrimary->setChecked(FkeptPrimary && !FkeptAddresses.empty());
    for (const std::string& a : FkeptAddresses) {
      AdvStringGrid_servers->insertRow(AdvStringGrid_servers->rowCount());
      setRow(AdvStringGrid_servers->rowCount() - 1, Q(a));
    }
  }
  // The grid ends in a blank row for typing a further address; CellEdited keeps it so.
  AdvStringGrid_servers->insertRow(AdvStringGrid_servers->rowCount());
  setRow(AdvStringGrid_servers->rowCount() - 1, {});
  // The spin boxes clamp to their ranges, 1 to 9999 here and 0 to 100 for the stratum, so a stored
  // value outside them is shown, and later written back, as the nearest limit.
  UpDown_Timeout->setValue(ntp->ntpdate_timeout);
  UpDown_Stratum->setValue(ntp->localStratum);
  Floading = false;
  renumber();
  CheckBox_NTPClient_enableClick();
}

// Blank rows stay in the result, the entry row among them, because NTPClientLines needs to see
// whether the first row is filled.
std::vector<std::string> TFrame_NTP_Client_Server::addresses() const {
  std::vector<std::string> out;
  for (int r = 0; r < AdvStringGrid_servers->rowCount(); ++r) out.push_back(Cell(AdvStringGrid_servers, r, 1).toStdString());
  return out;
}

// Writes the widgets into the object given to Setntp and returns that object, or null before a
// first Setntp.
TLinuxConf_NTP* TFrame_NTP_Client_Server::ntp() {
  if (!Fntp) return nullptr;
  const TStrings lines = CheckBox_NTPClient_enable->isChecked() ? NTPClientLines(addresses(), CheckBoxPrimary->isChecked())
                                                                : TStrings{};
  // The list is about to be emptied, so the addresses and the primary mark are put aside for the
  // next Setntp.
  if (!CheckBox_NTPClient_enable->isChecked()) {
    FkeptAddresses.clear();
    for (const std::string& a : addresses())
      if (!a.empty()) FkeptAddresses.push_back(a);
    FkeptPrimary = CheckBoxPrimary->isChecked();
  }
  Fntp->clientlist = lines;
  // A ticked box without any address still counts as a disabled client.
  Fntp->client_enabled = !lines.empty();
  // Takes over text typed into the spin boxes that they have not turned into a value yet.
  UpDown_Timeout->interpretText();
  UpDown_Stratum->interpretText();
  Fntp->ntpdate_timeout = UpDown_Timeout->value();
  Fntp->localStratum = UpDown_Stratum->value();
  Fntp->server_enabled = CheckBox_NTPServer_enable->isChecked();
  return Fntp;
}

// Keeps exactly one entry row at the end. With rows "a", "b" and a blank one, typing into the
// third adds a fourth, while clearing "a" removes its row and "b" becomes server 1.
void TFrame_NTP_Client_Server::CellEdited(int row) {
  QTableWidget* g = AdvStringGrid_servers;
  const bool empty = Cell(g, row, 1).isEmpty();
  Floading = true;
  if (row == g->rowCount() - 1) {
    if (!empty) {
      g->insertRow(g->rowCount());
      setRow(g->rowCount() - 1, {});
    }
  } else if (g->rowCount() > 1 && empty) {
    g->removeRow(row);
  }
  Floading = false;
  renumber();
  CheckBox_NTPClient_enableClick();
}

void TFrame_NTP_Client_Server::CheckBox_NTPClient_enableClick() {
  const bool client = CheckBox_NTPClient_enable->isChecked();
  // The address grid, timeout and primary mark follow the client box; the stratum follows the
  // server box alone.
  for (QWidget* w : std::initializer_list<QWidget*>{AdvStringGrid_servers, UpDown_Timeout, CheckBoxPrimary})
    w->setEnabled(client);
  UpDown_Stratum->setEnabled(CheckBox_NTPServer_enable->isChecked());
  UpdateGridColour(AdvStringGrid_servers);
  UpdateEditColour(UpDown_Timeout);
  UpdateEditColour(UpDown_Stratum);
}

// ---- time zone list ----

TFrame_TImezoneList::TFrame_TImezoneList(QWidget* parent) : QWidget(parent) {
  setObjectName("Frame_TImezoneList1");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  GroupBox1 = new QGroupBox("Time zone", this);
  GroupBox1->setObjectName("GroupBox1");
  outer->addWidget(GroupBox1);
  auto* v = new QVBoxLayout(GroupBox1);
  auto* f = new QFormLayout;
  ComboBox_TZList = new QComboBox(GroupBox1);
  ComboBox_TZList->setObjectName("ComboBox_TZList");
  // Editable so that the name of a local zone missing from the list can still be shown; Apply
  // ignores text that matches no entry.
  ComboBox_TZList->setEditable(true);
  ComboBox_TZList->setMinimumWidth(220);
  f->addRow("Localtime:", ComboBox_TZList);
  v->addLayout(f);
  AdvStringGrid_TZList = new QTableWidget(0, 3, GroupBox1);
  AdvStringGrid_TZList->setObjectName("AdvStringGrid_TZList");
  AdvStringGrid_TZList->horizontalHeader()->hide();
  AdvStringGrid_TZList->verticalHeader()->hide();
  AdvStringGrid_TZList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  AdvStringGrid_TZList->horizontalHeader()->setStretchLastSection(true);
  AdvStringGrid_TZList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lets eventFilter see the Delete key before the grid does.
  AdvStringGrid_TZList->installEventFilter(this);
  v->addWidget(AdvStringGrid_TZList);
  connect(AdvStringGrid_TZList, &QTableWidget::cellDoubleClicked, this, GuardSlot([this](int r) { EditRow(r); }));
}

void TFrame_TImezoneList::EditRow(int row) {
  TGWSetupData* d = MainConfigData();
  if (!d || row < 0 || row > static_cast<int>(Fnames.size())) return;
  TTimeZoneList& list = d->TimeZoneList();
  // The row just past the known names is the "new" row.
  const bool isNew = row == static_cast<int>(Fnames.size());
  TTimezoneForm* form = GetTimezoneForm();
  if (isNew) {
    // The form takes the name and the zone string as two lines; opening the new row below three
    // zones proposes "TZ3" with "UTC".
    form->SetStrName("TZ" + std::to_string(row) + "\r\nUTC");
  } else {
    const TPosixTimezoneString* z = list.GetbyNameObj(Fnames[static_cast<std::size_t>(row)]);
    form->SetStrName(Fnames[static_cast<std::size_t>(row)] + "\r\n" + (z ? z->str() : std::string()));
  }
  if (ShowModal(*form) == QDialog::Accepted) {
    // Each name is held once: a zone the editor stored under a name already listed fills no new row.
    const std::string name = form->tz().name();
    const bool stored = list.hasName(name) && TimezoneNameStorable(name);
    // Names are compared without regard to case, so "utc" does not get a row beside "UTC".
    const bool listed = std::any_of(Fnames.begin(), Fnames.end(), [&](const std::string& n) { return Lower(n) == Lower(name); });
    if (stored && !listed) {
      if (isNew)
        Fnames.push_back(name);
      else
        Fnames[static_cast<std::size_t>(row)] = name;
    }
  }
  // Runs after a cancelled or refused edit too; a zone changed under its old name shows its new
  // string only through this.
  refresh();
}

// Fnames is this frame's own view of the list. Deleting a row changes only this view, and Apply
// carries it over.
void TFrame_TImezoneList::init() {
  Fnames.clear();
  TGWSetupData* d = MainConfigData();
  if (d)
    for (int i = 0; i < d->TimeZoneList().Count(); ++i) Fnames.push_back(d->TimeZoneList().GetTz(i)->name());
  refresh();
}

void TFrame_TImezoneList::refresh() {
  TGWSetupData* d = MainConfigData();
  if (!d) return;
  TTimeZoneList& list = d->TimeZoneList();
  QTableWidget* g = AdvStringGrid_TZList;
  // One row more than there are names, for the "new" row at the end.
  g->setRowCount(static_cast<int>(Fnames.size()) + 1);
  ComboBox_TZList->clear();
  for (std::size_t i = 0; i < Fnames.size(); ++i) {
    TPosixTimezoneString* z = list.GetbyNameObj(Fnames[i]);
    const int r = static_cast<int>(i);
    SetFixed(g, r, 0, QString("%1.").arg(r + 1));
    SetFixed(g, r, 1, Q(Fnames[i]));
    SetFixed(g, r, 2, z ? Q(z->str()) : QString());
    // A name without a zone behind it is coloured like a zone string that fails the check.
    const bool valid = z && TPosixTimezoneString::validateStr(z->str());
    g->item(r, 2)->setBackground(valid ? WindowColour() : kInvalidColour);
    ComboBox_TZList->addItem(Q(Fnames[i]));
  }
  const int last = static_cast<int>(Fnames.size());
  SetFixed(g, last, 0, "new");
  SetFixed(g, last, 1, {});
  SetFixed(g, last, 2, {});
  const TPosixTimezoneString* local = list.localtimeObj();
  const int at = local ? ComboBox_TZList->findText(Q(local->name())) : -1;
  ComboBox_TZList->setCurrentIndex(at);
  // The text is set after the index because setCurrentIndex(-1) clears the edit field.
  if (at < 0) ComboBox_TZList->setCurrentText(local ? Q(local->name()) : QString());
  g->resizeColumnsToContents();
  g->horizontalHeader()->setStretchLastSection(true);
  FitHeight(g);
}

bool TFrame_TImezoneList::DeleteRow(int row) {
  if (row < 0 || row >= static_cast<int>(Fnames.size())) return false;
  TGWSetupData* d = MainConfigData();
  const TPosixTimezoneString* local = d ? d->TimeZoneList().localtimeObj() : nullptr;
  // The zone in use as local time cannot be deleted, nor can the "new" row, which the range check
  // above turns away.
  if (local && local->name() == Fnames[static_cast<std::size_t>(row)]) return false;
  Fnames.erase(Fnames.begin() + row);
  refresh();
  return true;
}

bool TFrame_TImezoneList::eventFilter(QObject* o, QEvent* e) {
  if (o == AdvStringGrid_TZList && e->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
    Guarded([this] { DeleteRow(AdvStringGrid_TZList->currentRow()); });
    // The key is consumed even when nothing was deleted. Without a current row, currentRow() is -1
    // and DeleteRow refuses it.
    return true;
  }
  return QWidget::eventFilter(o, e);
}

void TFrame_TImezoneList::Apply() {
  TGWSetupData* d = MainConfigData();
  if (!d) return;
  TTimeZoneList& list = d->TimeZoneList();
  // The chosen local zone, by name: deletions below move the list's objects.
  const int sel = ComboBox_TZList->currentIndex();
  // Typed text can differ from the item at the current index. Only a true entry counts as a
  // choice; anything else leaves the local zone alone.
  const bool chosen = sel >= 0 && ComboBox_TZList->currentText() == ComboBox_TZList->itemText(sel);
  const std::string localName = chosen ? ComboBox_TZList->itemText(sel).toStdString() : std::string();
  // A copy of the name, because Clear() below would leave a reference to it dangling.
  const std::string keepLocal = list.localtimeObj() ? list.localtimeObj()->name() : std::string();
  std::vector<std::string> keep;
  for (const std::string& n : Fnames) keep.push_back(Lower(n));
  std::vector<std::string> lines;
  bool removed = false;
  for (int i = 0; i < list.Count(); ++i) {
    const std::string& n = list.GetTz(i)->name();
    // Collects the zones still named in Fnames as text. If A, B and C are stored and B was deleted
    // in the grid, A and C are kept and the list is rebuilt from them.
    if (std::find(keep.begin(), keep.end(), Lower(n)) != keep.end())
      lines.push_back(list.Strings(i));
    else
      removed = true;
  }
  // The rebuild replaces the zone objects, so the local zone is found again by name; without a
  // removal the list stays untouched.
  if (removed) {
    list.Clear();
    for (const std::string& l : lines) list.Add(l);
    if (TPosixTimezoneString* z = list.GetbyNameObj(keepLocal)) list.SetlocaltimeObj(z);
  }
  // Comes last so that the user's choice wins over the former local zone restored above.
  if (!localName.empty())
    if (TPosixTimezoneString* z = list.GetbyNameObj(localName)) list.SetlocaltimeObj(z);
}

// ---- PTP frame ----

TFrame_PTP::TFrame_PTP(QWidget* parent) : QWidget(parent) {
  setObjectName("Frame_PTP1");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  GroupBox_PTP = new QGroupBox("PTP (Precision Time Protocol, IEEE 1588)", this);
  GroupBox_PTP->setObjectName("GroupBox_PTP");
  outer->addWidget(GroupBox_PTP);
  auto* v = new QVBoxLayout(GroupBox_PTP);
  AdvStringGrid_PTP = new QTableWidget(1, 5, GroupBox_PTP);
  AdvStringGrid_PTP->setObjectName("AdvStringGrid_PTP");
  AdvStringGrid_PTP->setHorizontalHeaderLabels({"Eth", "Role", "Mechanism", "DomainNr", "NTP Stratum"});
  AdvStringGrid_PTP->verticalHeader()->hide();
  AdvStringGrid_PTP->setColumnWidth(0, 140);
  AdvStringGrid_PTP->horizontalHeader()->setStretchLastSection(true);
  AdvStringGrid_PTP->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  AdvStringGrid_PTP->installEventFilter(this);
  v->addWidget(AdvStringGrid_PTP);
  connect(AdvStringGrid_PTP, &QTableWidget::cellChanged, this, GuardSlot([this](int r, int c) {
            if (!Floading) SetCell(r, c, Cell(AdvStringGrid_PTP, r, c).toStdString());
          }));
  // Frows and the grid rows run in parallel, index for index. A null pointer is a row without
  // settings so far, such as the entry row.
  Frows.resize(1);
  resizeGrid();
}

TFrame_PTP::~TFrame_PTP() = default;

// A row counts as an instance once it names an interface; settings typed before that do not make
// it one.
bool TFrame_PTP::rowHasInstance(int row) const {
  const auto& p = Frows.at(static_cast<std::size_t>(row));
  return p && !p->ptp4l().eth().empty();
}

// The last row is normally the blank entry row and is not counted: two instances and a blank row
// give 2. With ten filled rows and no entry row the result is 10.
int TFrame_PTP::instanceRows() const {
  const int rows = AdvStringGrid_PTP->rowCount();
  return rows > 0 && rowHasInstance(rows - 1) ? rows : rows - 1;
}

// Settings are created on the first edit of a row, so blank rows that are merely shown stay null.
TLinuxConf_PTP& TFrame_PTP::instance(int row) {
  auto& p = Frows.at(static_cast<std::size_t>(row));
  if (!p) p = std::make_unique<TLinuxConf_PTP>();
  return *p;
}

std::string TFrame_PTP::CellText(int row, int col) const {
  const TLinuxConf_PTP* p = Frows.at(static_cast<std::size_t>(row)).get();
  // What a row without settings displays: no interface, "Auto" for role and mechanism, "0" for the
  // domain and "Off" for the stratum.
  if (!p) return col == 0 ? "" : col == 3 ? "0" : col == 4 ? "Off" : "Auto";
  const TPTP4LConf& c = p->ptp4l();
  switch (col) {
    case 0: return c.eth();
    case 1: return c.role();
    case 2: return c.delayMechanism();
    case 3: return c.domainNr();
    default: return c.NTPStratum();
  }
}

void TFrame_PTP::showRow(int row) {
  const bool was = Floading;
  Floading = true;
  for (int c = 0; c < 5; ++c) AdvStringGrid_PTP->setItem(row, c, new QTableWidgetItem(Q(CellText(row, c))));
  Floading = was;
}

void TFrame_PTP::init() {
  TLinuxConf* lc = MainLinuxConf();
  Floading = true;
  Frows.clear();
  if (lc) {
    lc->PTPList()->toData();
    // The rows are clones, so edits reach the configuration only through Apply.
    for (const auto& p : *lc->PTPList()) Frows.push_back(p->Clone());
  }
  Frows.emplace_back();
  AdvStringGrid_PTP->setRowCount(static_cast<int>(Frows.size()));
  for (int r = 0; r < AdvStringGrid_PTP->rowCount(); ++r) showRow(r);
  Floading = false;
  resizeGrid();
}

void TFrame_PTP::SetCell(int row, int col, const std::string& text) {
  // Must be asked before instance() and the setters, which may turn the row into an instance.
  const bool wasInstance = rowHasInstance(row);
  TLinuxConf_PTP& p = instance(row);
  TPTP4LConf& c = p.ptp4l();
  try {
    switch (col) {
      case 0: c.Seteth(text); break;
      case 1: c.Setrole(text); break;
      case 2: c.SetdelayMechanism(text); break;
      case 3: c.SetdomainNr(text); break;
      default: c.SetNTPStratum(text); break;
    }
  } catch (const Error& e) {
    ShowMessage(e.what(), "Error", mtError);
  }
  // Clearing the interface name of an instance deletes the whole row, its other settings included.
  if (col == 0 && wasInstance && c.eth().empty()) {
    DeleteRow(row);
    return;
  }
  Floading = true;
  // The device runs ten instances at most: no entry row past the tenth.
  if (col == 0 && !wasInstance && !c.eth().empty() && AdvStringGrid_PTP->rowCount() < TLinuxConf_PTP_List::MaxInstances) {
    Frows.emplace_back();
    AdvStringGrid_PTP->insertRow(AdvStringGrid_PTP->rowCount());
    showRow(AdvStringGrid_PTP->rowCount() - 1);
  }
  // The row is read back from the settings, so after a refused value the cell shows what is really
  // held.
  showRow(row);
  Floading = false;
  resizeGrid();
}

bool TFrame_PTP::DeleteRow(int row) {
  // instanceRows() leaves out the blank entry row, which therefore cannot be deleted.
  if (row < 0 || row >= AdvStringGrid_PTP->rowCount() || row >= instanceRows()) return false;
  const bool was = Floading;
  Floading = true;
  Frows.erase(Frows.begin() + row);
  AdvStringGrid_PTP->removeRow(row);
  // Below ten instances the entry row is back.
  if (Frows.empty() || rowHasInstance(static_cast<int>(Frows.size()) - 1)) {
    Frows.emplace_back();
    AdvStringGrid_PTP->insertRow(AdvStringGrid_PTP->rowCount());
    showRow(AdvStringGrid_PTP->rowCount() - 1);
  }
  Floading = was;
  resizeGrid();
  return true;
}

bool TFrame_PTP::eventFilter(QObject* o, QEvent* e) {
  if (o == AdvStringGrid_PTP && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
    Guarded([this] { DeleteRow(AdvStringGrid_PTP->currentRow()); });
    return true;
  }
  return QWidget::eventFilter(o, e);
}

void TFrame_PTP::resizeGrid() { FitHeight(AdvStringGrid_PTP); }

void TFrame_PTP::Apply() {
  TLinuxConf* lc = MainLinuxConf();
  if (!lc) return;
  TLinuxConf_PTP_List& list = *lc->PTPList();
  while (list.Count() > 0) list.Delete(list.Count() - 1);
  for (auto& row : Frows) {
    // Skips the entry row and rows where something was typed but no interface named.
    if (!row || row->ptp4l().eth().empty()) continue;
    // The name is the count before adding, so instances are numbered "0", "1", "2" without gaps,
    // whatever rows were deleted.
    TLinuxConf_PTP* p = list.AddPTP(std::to_string(list.Count()));
    p->format().CopyConf(row->format());
    p->ptp4l().CopySettings(row->ptp4l());
  }
  // Called once, after the list is complete.
  list.fromData();
}

// ---- the dialog ----

TForm_Time_Settings::TForm_Time_Settings(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_Time_Settings");
  setWindowTitle("Time Settings");
  auto* v = new QVBoxLayout(this);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  auto* inner = new QWidget;
  auto* iv = new QVBoxLayout(inner);
  GroupBox_GPS = new QGroupBox("GPS", inner);
  GroupBox_GPS->setObjectName("GroupBox_GPS");
  auto* gf = new QFormLayout(GroupBox_GPS);
  CheckBox_GPS_enabled = new QCheckBox(GroupBox_GPS);
  CheckBox_GPS_enabled->setObjectName("CheckBox_GPS_enabled");
  ComboBox_GPS_Port = new QComboBox(GroupBox_GPS);
  ComboBox_GPS_Port->setObjectName("ComboBox_GPS_Port");
  Label_GPS_Port = new QLabel("Port:", GroupBox_GPS);
  Label_GPS_Port->setObjectName("Label_GPS_Port");
  gf->addRow("Enable:", CheckBox_GPS_enabled);
  gf->addRow(Label_GPS_Port, ComboBox_GPS_Port);
  iv->addWidget(GroupBox_GPS);
  Frame_NTP_Client_Server1 = new TFrame_NTP_Client_Server(inner);
  iv->addWidget(Frame_NTP_Client_Server1);
  Frame_TImezoneList1 = new TFrame_TImezoneList(inner);
  iv->addWidget(Frame_TImezoneList1);
  Frame_PTP1 = new TFrame_PTP(inner);
  iv->addWidget(Frame_PTP1);
  iv->addStretch();
  scroll->setWidget(inner);
  v->addWidget(scroll);
  auto* b = new QHBoxLayout;
  b->addStretch();
  Button_OK = new QPushButton("OK", this);
  Button_OK->setObjectName("Button_OK");
  Button_OK->setDefault(true);
  Button_Cancel = new QPushButton("Cancel", this);
  Button_Cancel->setObjectName("Button_Cancel");
  b->addWidget(Button_OK);
  b->addWidget(Button_Cancel);
  v->addLayout(b);
  resize(720, 780);
  connect(Button_OK, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  // clicked and activated fire only for user actions, unlike toggled. The setChecked and
  // setCurrentIndex calls in this dialog therefore do not set off these rules again.
  connect(CheckBox_GPS_enabled, &QCheckBox::clicked, this, GuardSlot([this] { CheckBox_GPS_enabledMouseUp(); }));
  connect(ComboBox_GPS_Port, QOverload<int>::of(&QComboBox::activated), this,
          GuardSlot([this] { ComboBox_GPS_PortCloseUp(); }));
  for (QCheckBox* c : {Frame_NTP_Client_Server1->CheckBox_NTPClient_enable, Frame_NTP_Client_Server1->CheckBox_NTPServer_enable})
    connect(c, &QCheckBox::clicked, this, GuardSlot([this] { refresh(); }));
}

TForm_Time_Settings::~TForm_Time_Settings() = default;

void TForm_Time_Settings::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

int TForm_Time_Settings::selectedGPSPort() const {
  // The box lists only the ports the product has, so its index is not the port number; that is
  // kept as item data. If ports 1 and 4 are offered, index 1 means port 4. An empty box gives 0.
  const int i = ComboBox_GPS_Port->currentIndex();
  return i < 0 ? 0 : ComboBox_GPS_Port->itemData(i).toInt();
}

void TForm_Time_Settings::FormShow() {
  TGWSetupData* d = MainConfigData();
  TLinuxConf* lc = MainLinuxConf();
  if (!d || !lc) return;
  const TProductConfSettings* p = d->product();
  ComboBox_GPS_Port->clear();
  for (int port = 0; port < static_cast<int>(TGWGeneralGPSPortCount); ++port)
    if (p->GPSSet().Contains(static_cast<TGWGeneralGPSPort>(port)))
      ComboBox_GPS_Port->addItem(Q(d->getGPSPortName(static_cast<TGWGeneralGPSPort>(port))), port);
  Frame_TImezoneList1->init();
  // The main frame must hand over its values before toNTP() runs and the copy is taken.
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->toLinuxConf();
  CheckBox_GPS_enabled->setChecked(d->GeneralConf->GPSEnabled == 1);
  const int at = ComboBox_GPS_Port->findData(static_cast<int>(d->GeneralConf->GPSPortStored()));
  // A stored port the product does not offer falls back to the first entry, or to none when the
  // box is empty.
  ComboBox_GPS_Port->setCurrentIndex(at >= 0 ? at : (ComboBox_GPS_Port->count() ? 0 : -1));
  lc->toNTP();
  // This frees the copy of the previous showing, to which the NTP frame still points until Setntp
  // below gives it the new one.
  FntpCopy = std::make_unique<TLinuxConf_NTP>(*lc->ntp());
  // With GPS time on a v3/v4 device the client goes off; stored only on OK.
  if (p->bsetupGroup_v3v4Switch() && d->GeneralConf->GPSEnabled == 1) {
    FntpCopy->client_enabled = false;
    FntpCopy->clientlist.clear();
  }
  // lc serves as owner because the copy is a new object at each showing and could not identify the
  // configuration.
  Frame_NTP_Client_Server1->Setntp(FntpCopy.get(), lc);
  Frame_PTP1->init();
  refresh();
}

void TForm_Time_Settings::refresh() {
  TGWSetupData* d = MainConfigData();
  if (!d) return;
  const int count = d->product()->GPSPortCount();
  if (count > 0) {
    GroupBox_GPS->setVisible(true);
    // On ports that do not allow both, a ticked NTP client wins here and GPS goes off. A click on
    // the GPS box decides the other way, in CheckBox_GPS_enabledMouseUp.
    if (!GPSPortKeepsNTPClient(selectedGPSPort()) && Frame_NTP_Client_Server1->CheckBox_NTPClient_enable->isChecked())
      CheckBox_GPS_enabled->setChecked(false);
    ComboBox_GPS_Port->setVisible(count > 1);
    Label_GPS_Port->setVisible(count > 1);
    // With a single port the selection box is hidden and the check box carries the port's name.
    CheckBox_GPS_enabled->setText(count == 1 && ComboBox_GPS_Port->count() ? ComboBox_GPS_Port->itemText(0) : QString());
    ComboBox_GPS_Port->setEnabled(CheckBox_GPS_enabled->isChecked());
  } else {
    GroupBox_GPS->setVisible(false);
    CheckBox_GPS_enabled->setChecked(false);
  }
  Frame_TImezoneList1->refresh();
}

// GPS on port gw_gpsC1 requires the NTP server, so it is switched on; leaving the port does not
// switch it off.
void TForm_Time_Settings::c1Rule() {
  if (selectedGPSPort() == gw_gpsC1 && CheckBox_GPS_enabled->isChecked())
    Frame_NTP_Client_Server1->CheckBox_NTPServer_enable->setChecked(true);
}

void TForm_Time_Settings::CheckBox_GPS_enabledMouseUp() {
  const bool gps = CheckBox_GPS_enabled->isChecked();
  if (GPSPortKeepsNTPClient(selectedGPSPort())) {
    if (gps) Frame_NTP_Client_Server1->CheckBox_NTPServer_enable->setChecked(true);
  } else {
    // On the remaining ports the client is the exact opposite of GPS, so switching GPS off turns
    // the client on.
    Frame_NTP_Client_Server1->CheckBox_NTPClient_enable->setChecked(!gps);
  }
  ComboBox_GPS_Port->setEnabled(gps);
  if (!ComboBox_GPS_Port->isVisible() && ComboBox_GPS_Port->count()) ComboBox_GPS_Port->setCurrentIndex(0);
  c1Rule();
}

void TForm_Time_Settings::ComboBox_GPS_PortCloseUp() { c1Rule(); }

void TForm_Time_Settings::Button_OKClick() {
  TGWSetupData* d = MainConfigData();
  TLinuxConf* lc = MainLinuxConf();
  if (!d || !lc) return reject();
  TTimeZoneList& zones = d->TimeZoneList();
  // The servers are what the files may refuse: tried first, so that a refused OK stores
  // nothing of the other frames either.
  const TLinuxConf_NTP before = *lc->ntp();
  *lc->ntp() = *Frame_NTP_Client_Server1->ntp();
  try {
    lc->fromNTP();
  } catch (const Error& e) {
    *lc->ntp() = before;
    ShowMessage(e.what(), "Error", mtError);
    return;
  }
  // Before localtimeObj() is read, so that the correction and daylight flag below come from the
  // newly chosen zone.
  Frame_TImezoneList1->Apply();
  if (const TPosixTimezoneString* z = zones.localtimeObj()) {
    d->GeneralConf->timeZoneCorrection = static_cast<std::int8_t>(TimeZoneCorrection(z->offset1()));
    d->GeneralConf->useDaylightSavings = UseDaylightSavingsFlag(*z);
  }
  if (ComboBox_GPS_Port->currentIndex() >= d->product()->GPSPortCount() && ComboBox_GPS_Port->count())
    ComboBox_GPS_Port->setCurrentIndex(0);
  d->setGPSPort(CheckBox_GPS_enabled->isChecked(), static_cast<TGWGeneralGPSPort>(selectedGPSPort()));
  Frame_PTP1->Apply();
  lc->fromNTP();  // again: the GPS and PTP settings take part in the files
  // The zone is fetched from the list again and written in the form the TZ file takes.
  if (const TPosixTimezoneString* z = zones.localtimeObj()) lc->file_TZ->Setcontent(z->TZFileFormat());
  lc->toIPtablesFile();
  lc->toGPSConf();
  // Last of the updates, so that the main frame reloads from the finished configuration.
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->fromLinuxConf();
  d->confChange(true);
  accept();
}

TForm_Time_Settings* GetForm_Time_Settings() { return GetForm<TForm_Time_Settings>(); }

}  // namespace gw
