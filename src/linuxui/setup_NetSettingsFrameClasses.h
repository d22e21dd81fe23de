#pragma once
// The lists with which the network settings build their interface tabs: tab sheets,
// interface pages and bridge pairs, every new component named with a number that only
// grows for the lifetime of its list.
#include <QWidget>
#include <memory>
#include <vector>

#include "setup_Frame_Bridge.h"
#include "setup_Frame_InterfaceConfig.h"

class QTabWidget;

namespace gw {

template <class T>
class TBaseTabControl {
 public:
  const std::vector<T*>& items() const { return FItems; }
  int Count() const { return static_cast<int>(FItems.size()); }

 protected:
  int NextCompIndex() { return ++FCompIndex; }
  std::vector<T*> FItems;

 private:
  int FCompIndex = 0;
};

class TTabSheetControlList : public TBaseTabControl<QWidget> {
 public:
  // A new last page "LACx" (the caller sets the real caption).
  QWidget* Add(QTabWidget* pageControl);
  // Frees every page with the frames on it.
  void ClearAndFree();
};

class TEthTabControlList : public TBaseTabControl<TFrame_InterfaceConfig> {
 public:
  TFrame_InterfaceConfig* Add(QWidget* parent, TLinuxConf_Network_ethX* ethX);
  void Apply();
  void Clear() { FItems.clear(); }
};

class TBridgeTabControlItem {
 public:
  explicit TBridgeTabControlItem(QWidget* owner);
  void Apply();
  bool isInBridge(const TFrame_InterfaceConfig* ifframe) const;
  TFrame_Bridge* br;
  TFrame_InterfaceConfig* eth;
};

class TBridgeTabControlList : public TBaseTabControl<TBridgeTabControlItem> {
 public:
  ~TBridgeTabControlList();
  TBridgeTabControlItem* Add(QWidget* parent, TLinuxConf_Network_ethBrX* brX);
  void Apply();
  void ClearAndFreeItems();
  TBridgeTabControlItem* isInBridge(const TFrame_InterfaceConfig* ifframe) const;

 private:
  std::vector<std::unique_ptr<TBridgeTabControlItem>> Fowned;
};

}  // namespace gw
