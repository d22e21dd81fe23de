/*
 * Shows two linked tables, interface to gateway and gateway to subnet, and stores them in the
 * network part of the Linux configuration on OK. The frame holds the grids but does not reach for
 * the configuration itself: the dialog gives it two lookup functions, and the data passes in and
 * out as name/value lists. On show the dialog calls toLinuxConf and toNetwork1, then fills the
 * grids; OK checks the rows, reads them back and goes the other way through fromNetwork1 and
 * fromLinuxConf. The same Verdict function serves the grids' cell marks and the refusal of OK.
 */
#include "setup_StaticRouting_Form.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include "gw_error.h"
#include "gw_text.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Frame.h"
#include "setup_LinuxConf_Net.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_forms.h"
#include "setup_messages.h"
#include "setup_netSettingsRules.h"

namespace gw {

namespace {
// Grid columns of the two cells of an entry. A TRow is indexed from the first of them, so column
// kName is cells[0] and column kValue is cells[1].
constexpr int kName = 2;
constexpr int kValue = 3;
}  // namespace

TFrame_StaticRouting::TFrame_StaticRouting(QWidget* parent) : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  GroupBox_Gateways = new QGroupBox("Gateways", this);
  GroupBox_Gateways->setObjectName("GroupBox_Gateways");
  AdvStringGrid_Gateways = new TEntryGrid({"Nr.", "", "Interface", "Gateway"}, kName, true, kMaxRouteRows,
                                          TEntryGrid::rrRowEmpty, GroupBox_Gateways);
  AdvStringGrid_Gateways->setObjectName("AdvStringGrid_Gateways");
  (new QVBoxLayout(GroupBox_Gateways))->addWidget(AdvStringGrid_Gateways);
  GroupBox_StaticRoutes = new QGroupBox("Static Routes", this);
  GroupBox_StaticRoutes->setObjectName("GroupBox_StaticRoutes");
  AdvStringGrid_StaticRoutes = new TEntryGrid({"Nr.", "", "Gateway", "Subnet"}, kName, true, kMaxRouteRows,
                                              TEntryGrid::rrRowEmpty, GroupBox_StaticRoutes);
  AdvStringGrid_StaticRoutes->setObjectName("AdvStringGrid_StaticRoutes");
  (new QVBoxLayout(GroupBox_StaticRoutes))->addWidget(AdvStringGrid_StaticRoutes);
  for (TEntryGrid* g : {AdvStringGrid_Gateways, AdvStringGrid_StaticRoutes}) {
    g->setColumnWidth(kName, 120);
    g->setMinimumWidth(30 + 20 + 120 + 200);
    // g is captured by value: the loop variable is gone when the grid calls back, and Verdict
    // compares the pointer to tell which table asks.
    g->Verdict = [this, g](int r, int c, const TEntryGrid::TRow& cells) { return Verdict(g, r, c, cells); };
    l->addWidget(g->parentWidget());
  }
  // InterfaceNames is set only after this constructor has run, and calling an empty std::function
  // throws, hence the test. Other columns offer no choices.
  AdvStringGrid_Gateways->Choices = [this](int col) -> std::vector<std::string> {
    if (col != kName || !InterfaceNames) return {};
    return InterfaceNames();
  };
  // The list is built at the moment of asking, so a gateway just typed in the upper grid can be
  // offered here.
  AdvStringGrid_StaticRoutes->Choices = [this](int col) -> std::vector<std::string> {
    if (col != kName) return {};
    return GatewayList();
  };
  // A changed gateway changes the colours of the routes through it.
  AdvStringGrid_Gateways->OnChanged = [this] { AdvStringGrid_StaticRoutes->Recolour(); };
  l->addStretch(1);
}

// Returns 1 for valid, -1 for invalid and 0 for no verdict. Only a blank last row gets 0; a blank
// row further up is marked invalid.
int TFrame_StaticRouting::Verdict(const TEntryGrid* grid, int row, int col, const TEntryGrid::TRow& cells) const {
  const bool entryRow = row == grid->rowCount() - 1 && Trim(cells[0]).empty() && Trim(cells[1]).empty();
  if (entryRow) return 0;
  if (col == kName) return Trim(cells[0]).empty() ? -1 : 1;
  if (grid == AdvStringGrid_Gateways) {
    // A gateway is judged together with the address and prefix of the interface in the same row,
    // so the verdict on column kValue also depends on cells[0].
    const std::string ipm = InterfaceIPAndMask ? InterfaceIPAndMask(Trim(cells[0])) : std::string();
    return RouteGatewaysValid(cells[1], ipm) ? 1 : -1;
  }
  return RouteSubnetsValid(cells[1]) ? 1 : -1;
}

void TFrame_StaticRouting::Fill(TEntryGrid* grid, const TNameValueStrings& list) {
  std::vector<TEntryGrid::TRow> rows;
  for (const auto& [n, v] : list) rows.push_back({n, v});
  grid->SetEntries(rows);
}

// Half-filled rows are dropped without a message. Trim serves the test only: the cells are stored
// as typed, outer blanks included.
void TFrame_StaticRouting::Read(const TEntryGrid* grid, TNameValueStrings& list) {
  list.Clear();
  for (const TEntryGrid::TRow& r : grid->Rows())
    if (!Trim(r[0]).empty() && !Trim(r[1]).empty()) list.Add(r[0], r[1]);
}

std::vector<std::string> TFrame_StaticRouting::GatewayList() const {
  std::vector<std::string> cells;
  for (const TEntryGrid::TRow& r : AdvStringGrid_Gateways->Rows()) cells.push_back(r[1]);
  return GatewayChoices(cells);
}

std::string TFrame_StaticRouting::FirstInvalidRow() const {
  for (const TEntryGrid* g : {AdvStringGrid_Gateways, AdvStringGrid_StaticRoutes}) {
    const std::vector<TEntryGrid::TRow> rows = g->Rows();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      const TEntryGrid::TRow& cells = rows[static_cast<std::size_t>(r)];
      // The same test as in Read, so the rows checked here are the ones that would be stored. A
      // bad gateway in the second row gives "Gateways row 2: Gateway".
      if (Trim(cells[0]).empty() || Trim(cells[1]).empty()) continue;
      for (int c : {kName, kValue})
        if (Verdict(g, r, c, cells) < 0) {
          const bool gw = g == AdvStringGrid_Gateways;
          const char* field = c == kName ? (gw ? "Interface" : "Gateway") : (gw ? "Gateway" : "Subnet");
          return std::string(gw ? "Gateways" : "Static Routes") + " row " + std::to_string(r + 1) + ": " + field;
        }
    }
  }
  return {};
}

TForm_StaticRouting::TForm_StaticRouting(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_StaticRouting");
  setWindowTitle("Static Routing");
  auto* l = new QVBoxLayout(this);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("ScrollBox1");
  scroll->setWidgetResizable(true);
  // Created without a parent because setWidget below hands ownership to the scroll area.
  Frame_StaticRouting1 = new TFrame_StaticRouting();
  Frame_StaticRouting1->setObjectName("Frame_StaticRouting1");
  scroll->setWidget(Frame_StaticRouting1);
  l->addWidget(scroll, 1);
  auto* panel = new QWidget(this);
  panel->setObjectName("PanelX");
  auto* b = new QHBoxLayout(panel);
  b->setContentsMargins(0, 0, 0, 0);
  Button_OK = new QPushButton("OK", panel);
  Button_OK->setObjectName("Button_OK");
  Button_OK->setDefault(true);
  Button_Cancel = new QPushButton("Cancel", panel);
  Button_Cancel->setObjectName("Button_Cancel");
  b->addStretch(1);
  b->addWidget(Button_OK);
  b->addWidget(Button_Cancel);
  l->addWidget(panel);
  resize(540, 520);
  connect(Button_OK, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  connect(Button_Cancel, &QPushButton::clicked, this, GuardSlot([this] { reject(); }));
  // Both lookups fetch the configuration on each call instead of keeping a pointer, and answer
  // with an empty result when there is none.
  Frame_StaticRouting1->InterfaceNames = [] {
    TStrings names;
    if (TLinuxConf* lc = MainLinuxConf()) lc->getIfnameListC(names);
    return names;
  };
  Frame_StaticRouting1->InterfaceIPAndMask = [](const std::string& ifname) {
    TLinuxConf* lc = MainLinuxConf();
    return lc ? lc->getEthIPAndMask(ifname) : std::string();
  };
}

void TForm_StaticRouting::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Reloading then would overwrite rows the user has not yet confirmed.
  if (!event->spontaneous()) Guarded([this] { FormShow(); });
}

void TForm_StaticRouting::FormShow() {
  // The main frame goes first, so that the lists read below are built from what it has handed
  // over.
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->toLinuxConf();
  TLinuxConf* lc = MainLinuxConf();
  if (!lc) return;
  lc->toNetwork1();
  Frame_StaticRouting1->Setroutes(lc->network1()->routes());
  Frame_StaticRouting1->Setgateways(lc->network1()->gateways());
}

void TForm_StaticRouting::Button_OKClick() {
  TLinuxConf* lc = MainLinuxConf();
  if (!lc) return;
  // The routes become "ip route add" lines of the start scripts: invalid rows are refused.
  if (const std::string bad = Frame_StaticRouting1->FirstInvalidRow(); !bad.empty()) {
    ShowMessage(bad + " is not valid.", "Error", mtError);
    return;
  }
  TLinuxConf_Network1* net = lc->network1();
  TNameValueStrings routes, gateways;
  Frame_StaticRouting1->Getroutes(routes);
  Frame_StaticRouting1->Getgateways(gateways);
  // Copies, not references: the setters below replace the lists these would refer to.
  const TNameValueStrings oldRoutes = net->routes(), oldGateways = net->gateways();
  try {
    net->Setgateways(gateways);
    net->Setroutes(routes);
    lc->fromNetwork1();
  } catch (const Error& e) {
    // Whichever of the three calls threw, both old lists go back. The dialog stays open with the
    // user's rows, so they can be corrected.
    net->Setgateways(oldGateways);
    net->Setroutes(oldRoutes);
    ShowMessage(e.what(), "Error", mtError);
    return;
  }
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->fromLinuxConf();
  if (TGWSetupData* d = MainConfigData()) d->confChange(true);
  accept();
}

TForm_StaticRouting* GetForm_StaticRouting() { return GetForm<TForm_StaticRouting>(); }

}  // namespace gw
