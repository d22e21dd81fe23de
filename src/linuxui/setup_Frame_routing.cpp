#include "setup_Frame_routing.h"

#include <QVBoxLayout>

#include "gw_text.h"
#include "setup_netSettingsRules.h"

namespace gw {

namespace {
constexpr int kLan = 2;
constexpr int kWan = 3;
}  // namespace

TFrame_routing::TFrame_routing(QWidget* parent) : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  AdvStringGrid_Routes = new TEntryGrid({"Nr.", "", "LAN IP", "WAN IP"}, kLan, true, kMaxNatPairs,
                                        TEntryGrid::rrRowEmpty, this);
  AdvStringGrid_Routes->setObjectName("AdvStringGrid_Routes");
  AdvStringGrid_Routes->setColumnWidth(kLan, 180);
  AdvStringGrid_Routes->setMinimumWidth(30 + 20 + 180 + 160);
  AdvStringGrid_Routes->Verdict = [this](int, int col, const TEntryGrid::TRow& cells) { return Verdict(col, cells); };
  AdvStringGrid_Routes->Display = [this](int, int col, const std::string& text) {
    return col == kLan ? NatLanDisplay(text, FNetCheckList) : text;
  };
  l->addWidget(AdvStringGrid_Routes);
  AdvStringGrid_Routes->SetEntries({});
}

int TFrame_routing::Verdict(int col, const TEntryGrid::TRow& cells) const {
  const std::string lan = cells[0], wan = cells[1];
  if (Trim(lan).empty() && Trim(wan).empty()) return 0;
  const bool ok = col == kLan ? NatLanValid(lan, FNetCheckList) : NatWanValid(wan);
  return ok ? 1 : -1;
}

void TFrame_routing::Setroutes(const TNameValueStrings& list) {
  std::vector<TEntryGrid::TRow> rows;
  // Every pair read is shown and kept: the limit only stops typing new ones.
  for (const auto& [lan, wan] : list) rows.push_back({lan, wan});
  AdvStringGrid_Routes->SetEntries(rows);
}

void TFrame_routing::Getroutes(TNameValueStrings& list) const {
  list.Clear();
  for (const TEntryGrid::TRow& r : AdvStringGrid_Routes->Rows())
    if (!Trim(r[0]).empty() && !Trim(r[1]).empty()) list.Add(r[0], r[1]);
}

void TFrame_routing::SetnetworkCheckList(const TStrings& list) {
  FNetCheckList = list;
  // Labels and colours follow the new networks.
  AdvStringGrid_Routes->SetEntries([this] {
    std::vector<TEntryGrid::TRow> rows = AdvStringGrid_Routes->Rows();
    if (!rows.empty() && Trim(rows.back()[0]).empty() && Trim(rows.back()[1]).empty()) rows.pop_back();
    return rows;
  }());
}

std::string TFrame_routing::FirstInvalidPair() const {
  int n = 0;
  for (const TEntryGrid::TRow& r : AdvStringGrid_Routes->Rows()) {
    ++n;
    if (Trim(r[0]).empty() || Trim(r[1]).empty()) continue;
    if (!NatLanValid(r[0], FNetCheckList)) return "1:1 NAT row " + std::to_string(n) + ": LAN IP \"" + r[0] + "\"";
    if (!NatWanValid(r[1])) return "1:1 NAT row " + std::to_string(n) + ": WAN IP \"" + r[1] + "\"";
  }
  return {};
}

}  // namespace gw
