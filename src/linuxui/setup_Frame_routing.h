#pragma once
// The 1:1 NAT pairs: LAN address or network = WAN addresses or networks.
#include <QWidget>

#include "setup_LinuxConf_NetValues.h"
#include "setup_entryGrid.h"

namespace gw {

class TFrame_routing : public QWidget {
  Q_OBJECT
 public:
  explicit TFrame_routing(QWidget* parent = nullptr);
  void Setroutes(const TNameValueStrings& list);
  void Getroutes(TNameValueStrings& list) const;
  // name=address/prefix lines of the local networks; the LAN side must lie in one.
  void SetnetworkCheckList(const TStrings& list);
  const TStrings& networkCheckList() const { return FNetCheckList; }
  // The first pair to be stored that is not valid, as "row N: LAN IP"; empty when none.
  std::string FirstInvalidPair() const;

  TEntryGrid* AdvStringGrid_Routes;

 private:
  int Verdict(int col, const TEntryGrid::TRow& cells) const;
  TStrings FNetCheckList;
};

}  // namespace gw
